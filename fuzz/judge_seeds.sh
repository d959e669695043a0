#!/bin/bash
# Writes the seeds of the judge fuzz targets, fuzz/corpus/judge_<checker>/,
# from the example tests (examples/<checker>/*/) and the packages' tests
# (examples/packages/<checker>/data/*/, each answer as the team output): each
# test under several calls (judge-<checker> and judge-bridge, both protocols,
# partial and raw, a pipe, the answer file as the output; testlib-<checker>,
# with a result file and its XML), and, for the first
# test of each checker, its answer cut before its last number, broken
# judge files and calls refused for their words. See judge_fuzz.cpp for the layout.
#   bash fuzz/judge_seeds.sh
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t programs <checkers/programs.txt
separator=$'~~~\n'

# The file of folder $1 whose name ends in $2 regardless of case, or nothing.
file_in() { find "$1" -maxdepth 1 -type f -iname "*$2" | head -1; }

# seed NAME CHOICES OUTPUT ANSWER INPUT: the files' paths, /dev/null for none.
seed() {
  { printf '%s' "$2$separator"; cat "$3"; printf '%s' "$separator"; cat "$4"; printf '%s' "$separator"; cat "$5"; } \
    >"$corpus/$1"
}

# Choices: caller, flags, team output, judge files, and for a refused call
# its fault and the word it takes (judge_fuzz.cpp).
calls=(0000 1000 2110 3200 0320 1@00 2010 33p0 4000 4100 4300 4920)
broken=(0001 0002 0003 0004 1001 1003 1010 4001 4002 4010)
refused=(000010 100011 200012 300010 410013 000020 100021 300023 400024 000031 200032 400033 430035 000043
         300040 410041 000050 100051 400052 200053 000060 300060 410060 000070 100070 410070 410073 420071 431072)

for program in "${programs[@]}"; do
  corpus=fuzz/corpus/judge_$program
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
  cut=$(mktemp)
  sed -E '$ s/[^[:space:]]+[[:space:]]*$//' "$answer" >"$cut"
  seed answer-cut-0000 0000 "$output" "$cut" "$input"
  seed answer-cut-1200 1200 "$output" "$cut" "$input"
  if [ "$input" != /dev/null ]; then
    sed -E '$ s/[^[:space:]]+[[:space:]]*$//' "$input" >"$cut"
    seed input-cut-0000 0000 "$output" "$answer" "$cut"
    seed input-cut-3000 3000 "$output" "$answer" "$cut"
  fi
  rm -f "$cut"
done

# Bytes written out: write NAME CHOICES OUTPUT ANSWER INPUT (printf formats).
write() {
  printf "$3" >/tmp/judge-seed-output.$$
  printf "$4" >/tmp/judge-seed-answer.$$
  printf "$5" >/tmp/judge-seed-input.$$
  seed "$1" "$2" /tmp/judge-seed-output.$$ /tmp/judge-seed-answer.$$ /tmp/judge-seed-input.$$
  rm -f /tmp/judge-seed-*.$$
}

# The smallest and the largest partial score and the one past each, in both
# protocols: olmo at 1, 9, 10 and 11 letters off.
corpus=fuzz/corpus/judge_olmo
for letters in X XXXXXXXX XXXXXXXXX XXXXXXXXXX XXXXXXXXXXX; do
  answer=$(printf '%s' "$letters" | tr X x)
  for choices in 0100 1100 2300 4000 4300; do write "partial-${#letters}-$choices" "$choices" "$letters\n" "$answer\n" "1\n"; done
done
# A number the team output spells wrong, and the same in the answer too.
for choices in 0000 1000 2210 4000; do
  write "wrong-number-$choices" "$choices" "17x\n" "17\n" "" && mv "$corpus/wrong-number-$choices" fuzz/corpus/judge_vilmak/
  write "wrong-number-both-$choices" "$choices" "17x\n" "x\n" "" && mv "$corpus/wrong-number-both-$choices" fuzz/corpus/judge_vilmak/
  write "wrong-number-$choices" "$choices" "12x 3\n" "12 2\n" "5 3 4\n" && mv "$corpus/wrong-number-$choices" fuzz/corpus/judge_tavik/
  write "wrong-number-$choices" "$choices" "1 2 3x\n4 5 6\n" "1 2 3 4 5 6\n" "3 2\n" && mv "$corpus/wrong-number-$choices" fuzz/corpus/judge_zarpa/
  write "too-large-$choices" "$choices" "1\n" "1\n" "51 1\n" && mv "$corpus/too-large-$choices" fuzz/corpus/judge_zarpa/
done
