#!/usr/bin/env bash
# Reads the ThreadSanitizer logs of a ./test.sh --tsan run (one file per program, the
# Games the process tests start included) and says which suppressions fired and how
# often, then prints every report in full: CTest shows a program's output only when its
# test fails, and a Game's not at all.
#   Tools/tsan_summary.sh LOG_FOLDER SUPPRESSIONS_FILE
set -uo pipefail
logs=${1:?usage: tsan_summary.sh LOG_FOLDER SUPPRESSIONS_FILE}
suppressions=${2:?usage: tsan_summary.sh LOG_FOLDER SUPPRESSIONS_FILE}
shopt -s nullglob
files=("$logs"/tsan.*)
echo "ThreadSanitizer: ${#files[@]} programs logged"
[ ${#files[@]} -eq 0 ] && exit 0

# A report suppression that matched is listed at exit as "COUNT TYPE:PATTERN" under
# "Matched N suppressions"; a called_from_lib entry applies in every program that loaded
# its library, which the module map each program prints at exit tells.
echo "Suppressions that fired:"
awk -v supp="$suppressions" '
  BEGIN {
    while ((getline line < supp) > 0)
      if (line ~ /^called_from_lib:/) libs[substr(line, 17)] = 0
  }
  FNR == 1 { listing = 0; delete seen }
  /^ThreadSanitizer: Matched [0-9]+ suppressions/ { listing = 1; next }
  listing && /^[0-9]+ [a-z_]+:/ { reports[$2] += $1; programs[$2]++; next }
  { listing = 0 }
  /^\t0x[0-9a-f]+-0x[0-9a-f]+\t/ {
    for (lib in libs)
      if (!(lib in seen) && index($0, lib)) { seen[lib] = 1; libs[lib]++ }
  }
  END {
    for (e in reports) printf "  %-34s %7d reports silenced, in %d programs\n", e, reports[e], programs[e]
    for (lib in libs) printf "  %-34s its calls left unwatched in %d programs\n", "called_from_lib:" lib, libs[lib]
  }' "${files[@]}" | sort

reported=0
for f in "${files[@]}"; do
  if grep -qE "WARNING: ThreadSanitizer|FATAL: ThreadSanitizer|ThreadSanitizer: CHECK failed|ERROR: ThreadSanitizer" "$f"; then
    reported=$((reported + 1))
    echo "---- $f"
    grep -vE $'^\t0x|memory map follows' "$f"
  fi
done
echo "ThreadSanitizer: $reported programs reported"
