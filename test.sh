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
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:print_suppressions=1:suppressions=$PWD/Tests/tsan.supp"

runner=()
. Tools/sanitizer_runner.sh
if [ "$preset" = tsan ]; then SanitizerRunner thread; fi
if [ "$preset" = asan ]; then SanitizerRunner address; fi

cmake --preset "$preset" >/dev/null
"${runner[@]}" cmake --build --preset "$preset"
if [ "$preset" != tsan ]; then
  "${runner[@]}" ctest --preset "$preset"
  exit
fi
# Each test program (and each Game a test starts) logs to build-tsan/tsan-log; what they
# said is summed up and printed whether the run passed or not, and fails it if any program
# said more than its module map.
rm -rf build-tsan/tsan-log && mkdir -p build-tsan/tsan-log
status=0
"${runner[@]}" ctest --preset "$preset" || status=$?
Tools/tsan_summary.sh build-tsan/tsan-log Tests/tsan.supp || { [ "$status" -ne 0 ] || status=1; }
exit "$status"
