# Sourced by test.sh and run_whole_suites.sh. SanitizerRunner FLAG [RND_BITS_FILE] sets the
# array `runner` to the prefix under which programs built with -fsanitize=FLAG (thread,
# address) start; RND_BITS_FILE (for tests) stands in for /proc/sys/vm/mmap_rnd_bits.
#
# GCC 12's sanitizers know only so much mmap randomisation: ThreadSanitizer wants every
# library in the top 1.5 TiB of the x86_64 address space, which the kernel's random offset
# of up to 2^(bits + 12) bytes keeps only up to vm.mmap_rnd_bits=28 (x86_64's default and
# least). Beyond it (Ubuntu sets 32) a program dies at start, or only at some starts:
# ThreadSanitizer mostly saying "unexpected memory mapping", AddressSanitizer in a loop
# of DEADLYSIGNAL. So the setting decides, not a trial: on x86_64 at 28 or less programs
# start as they are; anywhere else, or when the setting cannot be read, the run goes without
# randomisation (setarch -R, inherited by every program it starts), which changes nothing
# outside it.
SanitizerRunner() {
  local flag=$1 bits
  runner=()
  bits=$(cat "${2:-/proc/sys/vm/mmap_rnd_bits}" 2>/dev/null)
  if [ "$(uname -m)" = x86_64 ] && [[ "$bits" =~ ^[0-9]+$ ]] && [ "$bits" -le 28 ]; then
    return 0
  fi
  runner=(setarch "$(uname -m)" -R)
  if ! "${runner[@]}" true 2>/dev/null; then
    echo "the $flag sanitizer's programs need address randomisation off (vm.mmap_rnd_bits is ${bits:-unreadable}), and setarch -R is refused here" >&2
    return 1
  fi
  echo "address randomisation off for the $flag sanitizer (vm.mmap_rnd_bits is ${bits:-unreadable}): setarch -R"
}
