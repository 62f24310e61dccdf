# Sourced by test.sh and run_whole_suites.sh. SanitizerRunner FLAG sets the array `runner`
# to the prefix under which programs built with -fsanitize=FLAG (thread, address) start.
#
# GCC 12's sanitizers know only so much mmap randomisation: beyond it (vm.mmap_rnd_bits=32)
# an instrumented program dies at start (ThreadSanitizer mostly saying "unexpected memory
# mapping", sometimes by SIGSEGV with no word; AddressSanitizer in a loop of DEADLYSIGNAL).
# A program that does nothing tells, by its status over several starts. Where it fails,
# the run goes without randomisation (setarch -R, inherited by every program it starts),
# which changes nothing outside it.
SanitizerRunner() {
  local flag=$1 folder
  runner=()
  folder=$(mktemp -d)
  echo 'int main() {}' | g++ -x c++ -fsanitize="$flag" - -o "$folder/probe"
  starts() {
    local i
    for i in 1 2 3 4 5 6 7 8 9 10; do
      # In a subshell of its own, whose word of a crash goes with the probe's output.
      (timeout 20 "${runner[@]}" "$folder/probe"; exit $?) >/dev/null 2>&1 || return 1
    done
  }
  if ! starts; then
    runner=(setarch "$(uname -m)" -R)
    if ! starts; then
      rm -rf "$folder"
      echo "the $flag sanitizer's programs cannot start on this machine, even without address randomisation" >&2
      return 1
    fi
    echo "address randomisation off for the $flag sanitizer (setarch -R)"
  fi
  rm -rf "$folder"
}
