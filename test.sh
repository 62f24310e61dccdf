#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
#   ./test.sh           normal build in build/
#   ./test.sh --asan    AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   ./test.sh --tsan    ThreadSanitizer build in build-tsan/: every test but the long run and
#                       the end-to-end ones; any report fails its test
set -euo pipefail
cd "$(dirname "$0")"
bash Tools/bootstrap.sh

preset=default
if [ "${1:-}" = "--asan" ]; then preset=asan; fi
if [ "${1:-}" = "--tsan" ]; then preset=tsan; fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
# Children (the Game the process tests start, the content generators the build runs)
# inherit these.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/Tests/tsan.supp"

runner=()
if [ "$preset" = tsan ]; then
  # GCC 12's TSan knows only so much mmap randomisation: beyond it every instrumented
  # program dies at start with "unexpected memory mapping". Lower it (as root) or run
  # without randomisation.
  probe=$(mktemp -d)
  trap 'rm -rf "$probe"' EXIT
  echo 'int main() {}' | g++ -x c++ -fsanitize=thread - -o "$probe/probe"
  mapping_fails() { "${runner[@]}" "$probe/probe" 2>&1 | grep -q "unexpected memory mapping"; }
  if mapping_fails; then
    if [ "$(id -u)" -eq 0 ] && sysctl -qw vm.mmap_rnd_bits=28 && ! mapping_fails; then
      echo "test.sh: vm.mmap_rnd_bits lowered to 28 for ThreadSanitizer"
    else
      runner=(setarch "$(uname -m)" -R)
      echo "test.sh: address randomisation off for ThreadSanitizer (setarch -R)"
    fi
  fi
fi

cmake --preset "$preset" >/dev/null
"${runner[@]}" cmake --build --preset "$preset"
"${runner[@]}" ctest --preset "$preset"
