#!/bin/sh
# Grades every example test with its program, as a harness would: each
# program's tests one after another in one scratch directory, test number N
# for the N-th case, the case's files copied in before its run. Then shows the
# score sheet and the tally that the runs produced.
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
examples=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/checker-demo-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

for program_dir in "$examples"/*/; do
  program=$(basename "$program_dir")
  [ -x "$bin/$program" ] || continue
  work="$scratch/$program"
  mkdir -p "$work"
  echo "== $program"
  number=0
  for case_dir in "$program_dir"*/; do
    [ -d "$case_dir" ] || continue
    # Only the result files stay from one test to the next.
    find "$work" -mindepth 1 ! -name borderou.rez ! -name PUNCTAJ.TXT -exec rm -rf {} +
    cp -R "$case_dir". "$work"/
    echo "-- test $number: $(basename "$case_dir")"
    status=0
    (cd "$work" && "$bin/$program" "$program.out" "$number") || status=$?
    echo "   (exit status $status)"
    number=$((number + 1))
  done
  for result in borderou.rez PUNCTAJ.TXT; do
    if [ -f "$work/$result" ]; then
      echo "-- $result"
      tr -d '\r' < "$work/$result"
    fi
  done
  echo
done
