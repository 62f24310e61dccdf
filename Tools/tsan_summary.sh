#!/usr/bin/env bash
# Reads the ThreadSanitizer logs of a ./test.sh --tsan run (one file per program, the
# Games the process tests start included) and says which suppressions applied and in how
# many programs, then prints in full every log in which TSan said anything beyond the
# module map it writes at exit (a report, a fatal message such as a called_from_lib
# library unloaded, a failed check, ...): CTest shows a program's output only when its
# test fails, and a Game's not at all. Fails when any program said more.
#   Tools/tsan_summary.sh LOG_FOLDER SUPPRESSIONS_FILE
set -uo pipefail
logs=${1:?usage: tsan_summary.sh LOG_FOLDER SUPPRESSIONS_FILE}
suppressions=${2:?usage: tsan_summary.sh LOG_FOLDER SUPPRESSIONS_FILE}
shopt -s nullglob
files=("$logs"/tsan.*)
echo "ThreadSanitizer: ${#files[@]} programs logged"
[ ${#files[@]} -eq 0 ] && exit 0

# With print_suppressions=1 a report suppression that matched is listed at exit as
# "COUNT TYPE:PATTERN" under "Matched N suppressions". A called_from_lib entry is never
# listed there: it leaves its library's calls unwatched in every program that loaded the
# library, which the module map tells, so its figure is those programs.
echo "Suppressions that applied:"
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
    for (lib in libs) printf "  %-34s loaded, its calls unwatched, in %d programs\n", "called_from_lib:" lib, libs[lib]
  }' "${files[@]}" | sort

# Everything but the module map and the list of matched suppressions, per program.
awk '
  FNR == 1 { map = 0; listing = 0 }
  /Process memory map follows:/ { map = 1; next }
  map { if (/End of process memory map/) map = 0; next }
  /^ThreadSanitizer: Matched [0-9]+ suppressions/ { listing = 1; next }
  listing && /^[0-9]+ [a-z_]+:/ { next }
  { listing = 0 }
  !(FILENAME in said) {
    if (NF == 0) next
    said[FILENAME] = 1; count++; print "---- " FILENAME
  }
  { print }
  END {
    printf "ThreadSanitizer: %d programs said more than their module map (each printed above)\n", count
    exit (count > 0)
  }' "${files[@]}"
