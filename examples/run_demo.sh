#!/bin/sh
# Grades every example test with its program, as a harness would: each
# program's tests one after another in one scratch directory, test number N
# for the N-th case, the case's files copied in before its run. Then shows the
# score sheet and the tally that the runs produced, as they are (CR LF).
# Fails when a program is missing or when anything it shows differs, byte for
# byte, from examples/demo.expected.
#   sh examples/run_demo.sh [BIN]      (default build/bin)
# DEMO_UPDATE=1 writes what it shows to examples/demo.expected instead.
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
examples=$(cd "$(dirname "$0")" && pwd)
programs=$(cat "$examples/../checkers/programs.txt")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/checker-demo-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

for program in $programs; do
  if [ ! -x "$bin/$program" ] || [ ! -d "$examples/$program" ]; then
    echo "demo: $bin/$program or its examples $examples/$program is missing" >&2
    exit 1
  fi
done

grade_examples() {
  program=$1
  work="$scratch/$program"
  mkdir -p "$work"
  echo "== $program"
  number=0
  for case_dir in "$examples/$program"/*/; do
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
      cat "$work/$result"
    fi
  done
  echo
}

shown="$scratch/shown"
for program in $programs; do
  grade_examples "$program"
done >"$shown"
cat "$shown"

if [ "${DEMO_UPDATE:-}" = 1 ]; then
  cp "$shown" "$examples/demo.expected"
  echo "demo: examples/demo.expected written"
elif cmp -s "$examples/demo.expected" "$shown"; then
  echo "demo: all of it matches examples/demo.expected"
else
  echo "demo: what it shows differs from examples/demo.expected (CR shown as ^M):" >&2
  cat -v "$examples/demo.expected" >"$scratch/expected.visible" 2>/dev/null || true
  cat -v "$shown" >"$scratch/shown.visible"
  diff "$scratch/expected.visible" "$scratch/shown.visible" >&2 || true
  exit 1
fi
