#!/usr/bin/env bash
# The sanitizer run's own scripts, fed fabricated logs and randomisation settings.
#   sanitizer_scripts_test.sh SOURCE_FOLDER
set -u
source_dir=${1:?usage: sanitizer_scripts_test.sh SOURCE_FOLDER}
work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
failures=0
expect() { local what=$1; shift; "$@" || { echo "FAILED: $what"; failures=$((failures + 1)); }; }
has() { grep -qF -- "$1" "$work/out"; }

# One program reported a race, one died of a fatal message, two said only their module map
# (one with the list print_suppressions=1 adds).
mkdir "$work/logs"
map=$'==9==Process memory map follows:\n\t0x7f00-0x7f10\t/usr/lib/libavcodec.so.59\n==9==End of process memory map.'
printf '%s\n' '==================' 'WARNING: ThreadSanitizer: data race (pid=1)' '==================' >"$work/logs/tsan.1"
echo "==2==ThreadSanitizer: library 'x/libavcodec.so.59' that was matched against called_from_lib suppression '/libavcodec.so' is unloaded" >"$work/logs/tsan.2"
printf '%s\n' "$map" >"$work/logs/tsan.3"
printf '%s\n' 'ThreadSanitizer: Matched 1 suppressions (pid=4):' '3 race:Racer' '' "$map" >"$work/logs/tsan.4"
printf '%s\n' called_from_lib:/libavcodec.so called_from_lib:/libswscale.so race:Racer >"$work/supp"
bash "$source_dir/Tools/tsan_summary.sh" "$work/logs" "$work/supp" >"$work/out" 2>&1
expect "the summary fails when a program said more" [ $? -ne 0 ]
expect "the report and the fatal message are named and printed" has "---- $work/logs/tsan.1"
expect "the fatal message is named" has "---- $work/logs/tsan.2"
expect "the fatal message is printed" has "is unloaded"
expect "module maps and matched lists are not reported" bash -c "! grep -qE 'tsan\.[34]$|^3 race' '$work/out'"
expect "two programs are counted" has "ThreadSanitizer: 2 programs said more than their module map"
expect "silenced reports are counted" bash -c "grep -qE '^  race:Racer +3 reports silenced, in 1 programs' '$work/out'"
expect "a library's figure is the programs that loaded it" \
  bash -c "grep -qE '^  called_from_lib:/libavcodec.so +loaded, its calls unwatched, in 2 programs' '$work/out'"

# Randomisation is kept only where GCC 12's sanitizers are known to start under it.
. "$source_dir/Tools/sanitizer_runner.sh"
off="setarch $(uname -m) -R"
[ "$(uname -m)" = x86_64 ] && at28="" || at28=$off
for setting in "28:$at28" "32:$off" "29:$off" "none:$off" "missing:$off"; do
  echo "${setting%%:*}" >"$work/bits"
  [ "${setting%%:*}" = missing ] && rm "$work/bits"
  got=$(SanitizerRunner thread "$work/bits" >/dev/null 2>&1; echo "${runner[*]}")
  expect "vm.mmap_rnd_bits ${setting%%:*} starts under '${setting#*:}', not '$got'" [ "$got" = "${setting#*:}" ]
done

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
