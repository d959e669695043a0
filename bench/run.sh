#!/bin/bash
# Times each program on huge hostile outputs beside `cat` of the same file, and
# on a small correct test beside /bin/true, and measures its peak resident
# memory, dynamically and statically linked. Prints a Markdown table.
#   bash bench/run.sh [RUNS]      (default 10 timed runs per command)
# BUILD_DIR (default build-bench) is where the programs are built, with a
# static twin in BUILD_DIR-static; BENCH_BIN and BENCH_STATIC_BIN use programs
# already built instead. TMPDIR holds the generated files (about 4.6 GiB),
# which are removed at the end. Exits 1 when a bar is not met: a huge case at
# most 1.5 times `cat` of its file (the judge programs and judge-bridge too,
# on LF and on CR LF lines), olmo over many short lines at most 3 times `cat`
# of its two files, peak resident memory under 4 MiB, the statically linked
# program (the default build) on the small test at most 1.1 times /bin/true,
# a statically linked judge program (the testlib form's too) at most 1.2 times.
set -euo pipefail
runs=${1:-10}
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-$root/build-bench}
gib=$((1024 * 1024 * 1024))
mib=$((1024 * 1024))

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

if [ -z "${BENCH_BIN:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCHECKERS_TESTS=OFF -DCHECKERS_STATIC=OFF >/dev/null
  cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null
  cmake -S . -B "$build-static" -DCMAKE_BUILD_TYPE=Release -DCHECKERS_TESTS=OFF -DCHECKERS_STATIC=ON >/dev/null
  cmake --build "$build-static" -j "${JOBS:-$(nproc)}" >/dev/null
fi
bin=${BENCH_BIN:-$build/bin}
static_bin=${BENCH_STATIC_BIN:-$build-static/bin}
programs=$(cat checkers/programs.txt)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/checker-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
free_kib=$(df -Pk "$scratch" | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt $((5 * 1024 * 1024)) ]; then
  echo "bench: need 5 GiB free in $scratch" >&2
  exit 1
fi

# `count` bytes of one line repeated, the line being `text` then LF.
repeat_line() {
  local text=$1 count=$2
  { yes "$text" || true; } | head -c "$count"
}

# Every case's files in one directory, as a harness leaves them: the names differ.
cd "$scratch"
printf '17\r\n' >Vilmak.ok
printf '5 3 4\r\n' >Tavik.in
printf '12 2\r\n' >Tavik.ok
printf '3 2\r\n' >Zarpa.in
printf '1 2 3\r\n4 5 6\r\n' >Zarpa.ok
letters=$(printf '%255s' '' | tr ' ' a)
printf '%szzz\r\n' "$letters" >olmo.ok

mkdir small
cp Vilmak.ok Tavik.in Tavik.ok Zarpa.in Zarpa.ok olmo.ok small/
printf '17\r\n' >small/vilmak.out
printf '12 2\r\n' >small/tavik.out
printf '1 2 3\r\n4 5 6\r\n' >small/zarpa.out
printf '%s\r\n' "$letters" >small/olmo.out

echo "generating the huge outputs in $scratch ..." >&2
{ repeat_line "$(printf '%62s\r' '')" $gib; printf '17\r\n'; } >vilmak.out
# The same lines as a program on Linux writes them, ended by LF alone.
{ repeat_line "$(printf '%62s' '')" $gib; printf '17\n'; } >vilmak-lf.out
{ repeat_line "$(printf ' \t%.0s' {1..30}) "$'\r' $gib; printf '12 2\r\n'; } >tavik.out
{ printf '1 2 3\r\n4 5 6\r\n'; repeat_line $'\r' $gib; } >zarpa.out
{ head -c $((256 * mib)) /dev/zero | tr '\0' a; printf '\r\n'; } >olmo.out
# 100 MiB of equal lines of 30 letters in both files: the cost of each line read.
mkdir lines
repeat_line "$(printf '%30s\r' '' | tr ' ' q)" $((100 * mib)) >lines/olmo.out
cp lines/olmo.out lines/olmo.ok
# The same lines ended by LF alone, both files, as a judge holds them.
tr -d '\r' <lines/olmo.out >lines/olmo-lf.out
cp lines/olmo-lf.out lines/olmo-lf.ok

# The verdict line a case must give, so that a fast wrong answer is not timed.
expect_ok() {
  local program=$1 screen status=0
  screen=$("$bin/$program" output 3) || status=$?
  if [ "$status" -ne 0 ] || [[ "$screen" != *"Test 3 OK! 10 puncte"* ]]; then
    echo "bench: $program did not accept its case (status $status): $screen" >&2
    exit 1
  fi
}

# Peak resident memory in KiB of the command, the largest of three runs.
peak_kib() {
  local peak=0 value
  for _ in 1 2 3; do
    /usr/bin/time -f '%M' -o "$scratch/peak" "$@" >/dev/null 2>&1
    value=$(tail -1 "$scratch/peak")
    [ "$value" -gt "$peak" ] && peak=$value
  done
  echo "$peak"
}

# hyperfine, its warnings kept aside and shown only when it fails.
timed() {
  hyperfine -N --style none "$@" >/dev/null 2>"$scratch/hyperfine.err" || { cat "$scratch/hyperfine.err" >&2; exit 1; }
}

# Median seconds of each command of a hyperfine CSV export, in order.
medians() { awk -F, 'NR > 1 { print $4 }' "$1"; }

# One row of the table from program_s, cat_s, rss and static_rss: met when the
# program takes at most `factor` times cat and under 4 MiB either way.
failed=0
bar_row() {
  local label=$1 factor=$2 verdict
  verdict=$(awk -v p="$program_s" -v c="$cat_s" -v r="$rss" -v s="$static_rss" -v f="$factor" \
    'BEGIN { ok = p <= f * c && r < 4096 && s < 4096; print ok ? "met" : "NOT MET" }')
  [ "$verdict" = met ] || failed=1
  awk -v l="$label" -v p="$program_s" -v c="$cat_s" -v r="$rss" -v s="$static_rss" -v v="$verdict" \
    'BEGIN { printf "| %s | %.1f ms | %.1f ms | %.2f | %.0f KiB | %.0f KiB | %s |\n", l, p * 1000, c * 1000, p / c, r, s, v }'
}

echo
echo "| case | program median | cat median | ratio | peak RSS dynamic | peak RSS static | bars |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | --- |"
for entry in "vilmak:1 GiB of spaces and CR LF, then the count" \
             "tavik:1 GiB of blanks, then the two numbers" \
             "zarpa:the matrix, then 1 GiB of blank lines" \
             "olmo:one 256 MiB line"; do
  program=${entry%%:*}
  label=${entry#*:}
  expect_ok "$program"
  cat "$program.out" >/dev/null
  timed --warmup 1 --runs "$runs" --export-csv "$program.csv" "$bin/$program output 3" "cat $program.out"
  { read -r program_s; read -r cat_s; } < <(medians "$program.csv")
  rss=$(peak_kib "$bin/$program" output 3)
  static_rss=$(peak_kib "$static_bin/$program" output 3)
  bar_row "$program: $label" 1.5
done

# A judge's call in CMS's form (input correct_output user_output): the team
# output is read where it lies, LF lines as they are. The score must be 1.0.
expect_judge_ok() {
  local screen
  screen=$("$@" 2>/dev/null) || true
  if [ "$screen" != "1.0" ]; then
    echo "bench: $* did not accept its case: $screen" >&2
    exit 1
  fi
}

# judge_row EXPECT LABEL OUTPUT PROGRAM WORDS...: a judge's call beside `cat
# OUTPUT`, once EXPECT (expect_judge_ok, expect_testlib_ok) has seen it accept.
judge_row() {
  local expect=$1 label=$2 output=$3 program=$4
  shift 4
  "$expect" "$bin/$program" "$@"
  cat "$output" >/dev/null
  timed --warmup 1 --runs "$runs" --export-csv judge.csv "$bin/$program $*" "cat $output"
  { read -r program_s; read -r cat_s; } < <(medians judge.csv)
  rss=$(peak_kib "$bin/$program" "$@")
  static_rss=$(peak_kib "$static_bin/$program" "$@")
  bar_row "$label" 1.5
}

# CMS's call names the files as CMS does: links to the huge outputs.
mkdir cms-lf cms-crlf
ln -s ../Vilmak.ok cms-lf/correct_output.txt
ln -s ../vilmak-lf.out cms-lf/user_output.txt
ln -s ../Vilmak.ok cms-crlf/correct_output.txt
ln -s ../vilmak.out cms-crlf/user_output.txt
judge_row expect_judge_ok "judge-vilmak: 1 GiB of spaces and LF, then the count" vilmak-lf.out \
  judge-vilmak /dev/null cms-lf/correct_output.txt cms-lf/user_output.txt
judge_row expect_judge_ok "judge-vilmak: 1 GiB of spaces and CR LF, then the count" vilmak.out \
  judge-vilmak /dev/null cms-crlf/correct_output.txt cms-crlf/user_output.txt
judge_row expect_judge_ok "judge-bridge cms vilmak: 1 GiB of spaces and LF, then the count" vilmak-lf.out \
  judge-bridge cms vilmak /dev/null Vilmak.ok vilmak-lf.out

# testlib's call (INPUT OUTPUT ANSWER, the output second): its verdict is
# `ok OK!` on standard error and exit 0.
expect_testlib_ok() {
  local errors status=0
  errors=$("$@" 2>&1 >/dev/null) || status=$?
  if [ "$status" -ne 0 ] || [ "$errors" != "ok OK!" ]; then
    echo "bench: $* did not accept its case (status $status): $errors" >&2
    exit 1
  fi
}

judge_row expect_testlib_ok "testlib-vilmak: 1 GiB of spaces and LF, then the count" vilmak-lf.out \
  testlib-vilmak /dev/null vilmak-lf.out Vilmak.ok

cd lines
expect_ok olmo
cat olmo.out olmo.ok >/dev/null
timed --warmup 1 --runs "$runs" --export-csv lines.csv "$bin/olmo output 3" "cat olmo.out olmo.ok"
{ read -r program_s; read -r cat_s; } < <(medians lines.csv)
rss=$(peak_kib "$bin/olmo" output 3)
static_rss=$(peak_kib "$static_bin/olmo" output 3)
bar_row "olmo: 100 MiB of equal 30-byte lines in both files (cat of both)" 3
# The same through judge-olmo, both files ended by LF alone, named as CMS names them.
ln -s olmo-lf.ok correct_output.txt
ln -s olmo-lf.out user_output.txt
expect_judge_ok "$bin/judge-olmo" /dev/null correct_output.txt user_output.txt
cat olmo-lf.out olmo-lf.ok >/dev/null
timed --warmup 1 --runs "$runs" --export-csv judge-lines.csv \
  "$bin/judge-olmo /dev/null correct_output.txt user_output.txt" "cat olmo-lf.out olmo-lf.ok"
{ read -r program_s; read -r cat_s; } < <(medians judge-lines.csv)
rss=$(peak_kib "$bin/judge-olmo" /dev/null correct_output.txt user_output.txt)
static_rss=$(peak_kib "$static_bin/judge-olmo" /dev/null correct_output.txt user_output.txt)
bar_row "judge-olmo: 100 MiB of equal 30-byte LF lines in both files (cat of both)" 3
cd ..

cd small
# The input, reference and output of a checker's small test.
test_files() {
  case $1 in
    tavik) echo "Tavik.in Tavik.ok tavik.out" ;;
    zarpa) echo "Zarpa.in Zarpa.ok zarpa.out" ;;
    vilmak) echo "/dev/null Vilmak.ok vilmak.out" ;;
    *) echo "/dev/null $1.ok $1.out" ;;
  esac
}
# A judge program's small test, in CMS's form, under CMS's names: links in cms-<program>/.
judge_words() {
  local input reference output
  read -r input reference output < <(test_files "$1")
  if [ ! -d "cms-$1" ]; then
    mkdir "cms-$1"
    ln -s "../$reference" "cms-$1/correct_output.txt"
    ln -s "../$output" "cms-$1/user_output.txt"
  fi
  echo "$input cms-$1/correct_output.txt cms-$1/user_output.txt"
}
# The same in testlib's form: input, output, answer.
testlib_words() {
  local input reference output
  read -r input reference output < <(test_files "$1")
  echo "$input $output $reference"
}
commands=(/bin/true)
for program in $programs; do
  expect_ok "$program"
  commands+=("$bin/$program output 3" "$static_bin/$program output 3")
done
for program in $programs; do
  # shellcheck disable=SC2046
  expect_judge_ok "$static_bin/judge-$program" $(judge_words "$program")
  commands+=("$static_bin/judge-$program $(judge_words "$program")")
done
for program in $programs; do
  # shellcheck disable=SC2046
  expect_testlib_ok "$static_bin/testlib-$program" $(testlib_words "$program")
  commands+=("$static_bin/testlib-$program $(testlib_words "$program")")
done
timed --warmup 20 --runs $((runs * 30)) --export-csv startup.csv "${commands[@]}"
mapfile -t start_s < <(medians startup.csv)
echo
echo "| start-up, small correct test | median | ratio to /bin/true | bar |"
echo "| --- | ---: | ---: | --- |"
awk -v t="${start_s[0]}" 'BEGIN { printf "| /bin/true | %.2f ms | 1.00 | |\n", t * 1000 }'
# One row of the start-up table for the next median; `factor` empty: no bar.
index=1
startup_row() {
  local label=$1 factor=$2 verdict=
  if [ -n "$factor" ]; then
    verdict=$(awk -v m="${start_s[$index]}" -v t="${start_s[0]}" -v f="$factor" 'BEGIN { print m <= f * t ? "met" : "NOT MET" }')
    [ "$verdict" = met ] || failed=1
  fi
  awk -v l="$label" -v m="${start_s[$index]}" -v t="${start_s[0]}" -v v="$verdict" \
    'BEGIN { printf "| %s | %.2f ms | %.2f | %s |\n", l, m * 1000, m / t, v }'
  index=$((index + 1))
}
for program in $programs; do
  startup_row "$program (dynamic)" ""
  startup_row "$program (static)" 1.1
done
for program in $programs; do
  startup_row "judge-$program (static)" 1.2
done
for program in $programs; do
  startup_row "testlib-$program (static)" 1.2
done

echo
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $runs runs per command"
exit "$failed"
