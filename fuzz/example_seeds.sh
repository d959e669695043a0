#!/bin/bash
# Writes fuzz seeds made from the examples, for each checker of
# checkers/programs.txt, into FOLDER: fuzz/run.sh makes them in its build
# folder at each run, so that they follow the examples and a new checker has
# seeds with nothing committed. The seeds committed in fuzz/corpus/<target>/
# are written by hand or were found by the fuzzer.
# - FOLDER/<checker>/: each example test (examples/<checker>/*/) as the
#   harness lays it out, as test 3 (see checker_fuzz.cpp for the layout).
# - FOLDER/judge_<checker>/: the example tests and the packages' tests
#   (examples/packages/<checker>/data/*/, each answer as the team output), each
#   under several calls (judge-<checker> and judge-bridge, both protocols,
#   partial and raw, a pipe, the answer file as the output; testlib-<checker>,
#   with a result file and its XML), and, for the first test of each checker,
#   its answer cut before its last number, broken judge files and calls
#   refused for their words (see judge_fuzz.cpp).
#   bash fuzz/example_seeds.sh FOLDER
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: bash fuzz/example_seeds.sh FOLDER" >&2
  exit 2
fi
mkdir -p "$1"
seeds=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
mapfile -t programs <checkers/programs.txt
scratch=$(mktemp -d "${TMPDIR:-/tmp}/example-seeds-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
separator=$'~~~\n'

# The file of folder $1 whose name ends in $2 regardless of case, or nothing.
file_in() { find "$1" -maxdepth 1 -type f -iname "*$2" | head -1; }

# seed NAME CHOICES OUTPUT ANSWER INPUT: the files' paths, /dev/null for none.
seed() {
  { printf '%s' "$2$separator"; cat "$3"; printf '%s' "$separator"; cat "$4"; printf '%s' "$separator"; cat "$5"; } \
    >"$corpus/$1"
}

# checker_seed FOLDER: the example test in FOLDER, graded as test 3; its
# output absent when the example has none.
checker_seed() {
  local output answer input choices=00000
  output=$(file_in "$1" .out)
  answer=$(file_in "$1" .ok)
  input=$(file_in "$1" .in)
  [ -n "$output" ] || choices=03000
  {
    printf '%s' "$choices$separator"
    printf 'output\000'
    printf '3%s' "$separator"
    cat "${output:-/dev/null}"
    printf '%s' "$separator"
    cat "${answer:-/dev/null}"
    printf '%s' "$separator"
    cat "${input:-/dev/null}"
  } >"$seeds/$program/example-$(basename "$1")"
}

for program in "${programs[@]}"; do
  rm -rf "${seeds:?}/$program"
  mkdir -p "$seeds/$program"
  for folder in examples/"$program"/*/; do checker_seed "$folder"; done
done

# Choices: caller, flags, team output, judge files, and for a refused call
# its fault and the word it takes (judge_fuzz.cpp).
calls=(0000 1000 2110 3200 0320 1@00 2010 33p0 4000 4100 4300 4920)
broken=(0001 0002 0003 0004 1001 1003 1010 4001 4002 4010)
# Calls refused for their words: a fault and the word it takes follow.
refused=(000010 100011 200012 300010 410013 000020 100021 300023 400024 000031 200032 400033 430035 000043
         300040 410041 000050 100051 400052 200053 000060 300060 410060 000070 100070 410070 410073 420071 431072)

for program in "${programs[@]}"; do
  corpus=$seeds/judge_$program
  rm -rf "$corpus"
  mkdir -p "$corpus"
  first=""
  for folder in examples/"$program"/*/; do
    output=$(file_in "$folder" .out)
    [ -n "$output" ] || continue  # a missing output is the harness's case, not a judge's
    answer=$(file_in "$folder" .ok)
    input=$(file_in "$folder" .in)
    name=$(basename "$folder")
    for choices in "${calls[@]}"; do seed "$name-$choices" "$choices" "$output" "$answer" "${input:-/dev/null}"; done
    [ -n "$first" ] || first="$output|$answer|${input:-/dev/null}"
  done
  for answer in examples/packages/"$program"/data/*/*.ans; do
    input=${answer%.ans}.in
    name=package-$(basename "$(dirname "$answer")")-$(basename "$answer" .ans)
    for choices in "${calls[@]}"; do seed "$name-$choices" "$choices" "$answer" "$answer" "$input"; done
  done
  IFS='|' read -r output answer input <<<"$first"
  for choices in "${broken[@]}"; do seed "broken-$choices" "$choices" "$output" "$answer" "$input"; done
  for choices in "${refused[@]}"; do seed "refused-$choices" "$choices" "$output" "$answer" "$input"; done
  # The answer, and the input, without their last number: a judge error.
  cut=$scratch/cut
  sed -E '$ s/[^[:space:]]+[[:space:]]*$//' "$answer" >"$cut"
  seed answer-cut-0000 0000 "$output" "$cut" "$input"
  seed answer-cut-1200 1200 "$output" "$cut" "$input"
  if [ "$input" != /dev/null ]; then
    sed -E '$ s/[^[:space:]]+[[:space:]]*$//' "$input" >"$cut"
    seed input-cut-0000 0000 "$output" "$answer" "$cut"
    seed input-cut-3000 3000 "$output" "$answer" "$cut"
  fi
done

# Bytes written out: write NAME CHOICES OUTPUT ANSWER INPUT (printf formats).
write() {
  printf "$3" >"$scratch/output"
  printf "$4" >"$scratch/answer"
  printf "$5" >"$scratch/input"
  seed "$1" "$2" "$scratch/output" "$scratch/answer" "$scratch/input"
}

# The smallest and the largest partial score and the one past each, in both
# protocols: olmo at 1, 9, 10 and 11 letters off.
corpus=$seeds/judge_olmo
for letters in X XXXXXXXX XXXXXXXXX XXXXXXXXXX XXXXXXXXXXX; do
  answer=$(printf '%s' "$letters" | tr X x)
  for choices in 0100 1100 2300 4000 4300; do write "partial-${#letters}-$choices" "$choices" "$letters\n" "$answer\n" "1\n"; done
done
# A number the team output spells wrong, and the same in the answer too.
for choices in 0000 1000 2210 4000; do
  corpus=$seeds/judge_vilmak
  write "wrong-number-$choices" "$choices" "17x\n" "17\n" ""
  write "wrong-number-both-$choices" "$choices" "17x\n" "x\n" ""
  corpus=$seeds/judge_tavik
  write "wrong-number-$choices" "$choices" "12x 3\n" "12 2\n" "5 3 4\n"
  corpus=$seeds/judge_zarpa
  write "wrong-number-$choices" "$choices" "1 2 3x\n4 5 6\n" "1 2 3 4 5 6\n" "3 2\n"
  write "too-large-$choices" "$choices" "1\n" "1\n" "51 1\n"
done
