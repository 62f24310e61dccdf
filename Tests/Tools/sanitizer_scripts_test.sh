#!/usr/bin/env bash
# The sanitizer run's own scripts, fed fabricated logs and randomisation settings.
set -u
src=${1:?usage: sanitizer_scripts_test.sh SOURCE_FOLDER}
work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# A race report, a fatal message, and two logs of only a module map (one also with the list
# of matched suppressions print_suppressions=1 adds).
mkdir "$work/logs" && cd "$work/logs" || exit 1
map=$'==9==Process memory map follows:\n\t0x7f00-0x7f10\t/usr/lib/libavcodec.so.59\n==9==End of process memory map.'
printf '%s\n' '==================' 'WARNING: ThreadSanitizer: data race (pid=1)' >tsan.1
echo "==2==ThreadSanitizer: library 'x/libavcodec.so.59' that was matched against called_from_lib suppression '/libavcodec.so' is unloaded" >tsan.2
printf '%s\n' "$map" >tsan.3
printf '%s\n' 'ThreadSanitizer: Matched 1 suppressions (pid=4):' '3 race:Racer' '' "$map" >tsan.4
printf '%s\n' called_from_lib:/libavcodec.so race:Racer >../supp
bash "$src/Tools/tsan_summary.sh" . ../supp >../out 2>&1 && fail "the summary passed though programs reported"
while read -r line; do grep -qE -- "$line" ../out || fail "no line matching: $line"; done <<'EOF'
^---- \./tsan\.1$
^WARNING: ThreadSanitizer: data race
^---- \./tsan\.2$
is unloaded$
^ThreadSanitizer: 2 programs said more than their module map
^  race:Racer +3 reports silenced, in 1 programs$
^  called_from_lib:/libavcodec.so +loaded, its calls unwatched, in 2 programs$
EOF
grep -E 'tsan\.[34]$|^3 race' ../out && fail "a module map or a list of matched suppressions reported"

# Randomisation is kept only where GCC 12's sanitizers are known to start under it.
. "$src/Tools/sanitizer_runner.sh"
off="setarch $(uname -m) -R"
[ "$(uname -m)" = x86_64 ] && at28="" || at28=$off
for setting in "28:$at28" "29:$off" "32:$off" "none:$off" "missing:$off"; do
  bits=${setting%%:*} && echo "$bits" >bits && { [ "$bits" != missing ] || rm bits; }
  got=$(SanitizerRunner thread bits >/dev/null 2>&1; echo "${runner[*]}")
  [ "$got" = "${setting#*:}" ] || fail "vm.mmap_rnd_bits $bits: started under '$got'"
done
exit "$failures"
