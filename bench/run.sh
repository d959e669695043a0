#!/bin/bash
# Times each program, as the default build links it (statically), on huge
# hostile outputs beside `cat` of the same file, and on a small correct test
# beside /bin/true (dynamically linked too), and measures its peak resident
# memory, dynamically and statically linked. Beside each huge case it times
# the floor of its files, a program that only reads them and loads each byte
# once (read_floor.cpp). Prints a Markdown table.
#   bash bench/run.sh [RUNS]      (default 10 timed runs per command)
# BUILD_DIR (default build-bench) is where the programs are built, with a
# static twin in BUILD_DIR-static; BENCH_BIN and BENCH_STATIC_BIN use programs
# already built instead. TMPDIR holds the generated files (about 6.8 GiB),
# which are removed at the end. Exits 1 when a bar is not met: a huge case at
# most 1.5 times `cat` of its file (the judge programs and judge-bridge too,
# on LF and on CR LF lines), olmo over many short lines (equal, or with a
# letter to penalise on each, or 1 GiB in each file) at most 3 times `cat`
# of its two files, peak resident memory under 4 MiB, the statically linked
# program (the default build) on the small test at most 1.1 times /bin/true,
# a statically linked judge program (the testlib form's too) at most 1.2 times. Each ratio is the
# median of RUNS rounds, each round timing the program and its base one after
# the other, and is printed with the lowest and highest round; a ratio over
# its bar is measured a second time before it counts as a failure.
set -euo pipefail
runs=${1:-10}
# Programs built elsewhere, named from where the script was started: the cases
# run in a scratch folder, so their paths are made absolute here.
for given in BENCH_BIN BENCH_STATIC_BIN; do
  if [ -n "${!given:-}" ]; then
    path=$(cd "${!given}" && pwd) || { echo "bench: $given ${!given} is not a folder" >&2; exit 1; }
    printf -v "$given" '%s' "$path"
  fi
done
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
examples=$(pwd)/examples

scratch=$(mktemp -d "${TMPDIR:-/tmp}/checker-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The floor beside each huge case: what only reading the files and loading
# each byte once costs (read_floor.cpp), statically linked as the programs are
# where the toolchain can.
floor_bin=$scratch/read_floor
"${CXX:-g++}" -std=c++17 -O2 -static -o "$floor_bin" bench/read_floor.cpp 2>/dev/null ||
  "${CXX:-g++}" -std=c++17 -O2 -o "$floor_bin" bench/read_floor.cpp
free_kib=$(df -Pk "$scratch" | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt $((7 * 1024 * 1024)) ]; then
  echo "bench: need 7 GiB free in $scratch" >&2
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

# Each checker's small test is its first example, side by side with the others'.
mkdir small
for program in $programs; do
  cp "$examples/$program/0-correct/"* small/
done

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
# An upper-case O at the end of every line, a lower-case one in the reference:
# each line costs a point, a legitimate answer of 0 points.
mkdir penalised
repeat_line "$(printf '%29sO\r' '' | tr ' ' q)" $((100 * mib)) >penalised/olmo.out
tr O o <penalised/olmo.out >penalised/olmo.ok
# 1 GiB of equal lines in each file (a copy: olmo takes an output that is its
# reference's own file, a link, for no output).
mkdir gib-lines
repeat_line "$(printf '%30s\r' '' | tr ' ' q)" $gib >gib-lines/olmo.out
cp gib-lines/olmo.out gib-lines/olmo.ok

# The verdict line a case must give, so that a fast wrong answer is not timed:
# `OK! 10 puncte` unless named.
expect_ok() {
  local program=$1 verdict=${2:-OK! 10 puncte} screen status=0
  screen=$("$static_bin/$program" output 3) || status=$?
  if [ "$status" -ne 0 ] || [[ "$screen" != *"Test 3 $verdict"* ]]; then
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

# A shared machine's load comes and goes: a command timed in one block and its
# base in another can meet different loads and give a ratio that is only
# noise. So each ratio is measured in rounds: in each round every command runs
# `per_round` times, one after another, and the round's ratio is the command's
# median over the base's median in that same round; the ratio reported is the
# median of the rounds' ratios, and their spread is shown beside it.
# measure_rounds OUT ROUNDS PER_ROUND WARMUP BASE COMMAND...: OUT gets one line
# per round, the median seconds of each command in order, the base first.
measure_rounds() {
  local out=$1 rounds=$2 per_round=$3 warmup=$4 round
  shift 4
  : >"$out"
  for ((round = 0; round < rounds; round++)); do
    timed --warmup "$((round == 0 ? warmup : 0))" --runs "$per_round" --export-csv "$scratch/round.csv" "$@"
    medians "$scratch/round.csv" | paste -sd' ' >>"$out"
  done
}

# ratio_stats ROUNDS_FILE COLUMN [BASE_COLUMN]: "median_ratio lowest highest
# command_median base_median" of the command in COLUMN against the base, in
# BASE_COLUMN (default 1, the base of the rounds).
ratio_stats() {
  awk -v k="$2" -v base="${3:-1}" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { n++; r[n] = $k / $base; c[n] = $k; b[n] = $base }
    END { m = median(r, n); printf "%.6f %.6f %.6f %.9f %.9f\n", m, r[1], r[n], median(c, n), median(b, n) }' "$1"
}

# The ratio of a command against its base, over `rounds` rounds; when it lands
# over `factor`, it is measured once more and that second measure decides, so
# that one burst of load is not called a regression. Sets ratio, low, high,
# program_s, base_s and repeated. A base that is `cat` of files has the floor
# of those files (read_floor) timed in the same rounds: floor_ratio is its
# ratio to `cat`, over_floor the command's ratio to it; both are empty for
# another base.
# paired_ratio FACTOR ROUNDS PER_ROUND WARMUP BASE COMMAND
paired_ratio() {
  local factor=$1 rounds=$2 per_round=$3 warmup=$4 base=$5 command=$6
  local commands=("$base" "$command")
  if [[ $base == "cat "* ]]; then commands+=("$floor_bin ${base#cat }"); fi
  repeated=no
  measure_rounds "$scratch/rounds" "$rounds" "$per_round" "$warmup" "${commands[@]}"
  read -r ratio low high program_s base_s < <(ratio_stats "$scratch/rounds" 2)
  if [ -n "$factor" ] && ! awk -v r="$ratio" -v f="$factor" 'BEGIN { exit !(r <= f) }'; then
    repeated=yes
    measure_rounds "$scratch/rounds" "$rounds" "$per_round" "$warmup" "${commands[@]}"
    read -r ratio low high program_s base_s < <(ratio_stats "$scratch/rounds" 2)
  fi
  floor_ratio="" over_floor=""
  if [ ${#commands[@]} -eq 3 ]; then
    read -r floor_ratio _ < <(ratio_stats "$scratch/rounds" 3)
    read -r over_floor _ < <(ratio_stats "$scratch/rounds" 2 3)
  fi
}

# One row of the table from ratio, low, high, program_s, base_s, repeated, rss
# and static_rss: met when the ratio is at most `factor` and the peak under 4
# MiB either way.
failed=0
bar_row() {
  local label=$1 factor=$2 verdict
  verdict=$(awk -v p="$ratio" -v r="$rss" -v s="$static_rss" -v f="$factor" \
    'BEGIN { ok = p <= f && r < 4096 && s < 4096; print ok ? "met" : "NOT MET" }')
  [ "$verdict" = met ] || failed=1
  [ "$repeated" = no ] || verdict="$verdict (measured twice)"
  awk -v l="$label" -v p="$program_s" -v c="$base_s" -v m="$ratio" -v lo="$low" -v hi="$high" -v r="$rss" \
    -v s="$static_rss" -v v="$verdict" -v f="$floor_ratio" -v o="$over_floor" \
    'BEGIN { printf "| %s | %.1f ms | %.1f ms | %.2f | %.2f to %.2f | %.2f | %.2f | %.0f KiB | %.0f KiB | %s |\n",
             l, p * 1000, c * 1000, m, lo, hi, f, o, r, s, v }'
}

echo
echo "| case | program median | cat median | ratio | spread | floor | over floor | peak RSS dynamic | peak RSS static | bars |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- |"
for entry in "vilmak:1 GiB of spaces and CR LF, then the count" \
             "tavik:1 GiB of blanks, then the two numbers" \
             "zarpa:the matrix, then 1 GiB of blank lines" \
             "olmo:one 256 MiB line"; do
  program=${entry%%:*}
  label=${entry#*:}
  expect_ok "$program"
  cat "$program.out" >/dev/null
  paired_ratio 1.5 "$runs" 1 1 "cat $program.out" "$static_bin/$program output 3"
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
  "$expect" "$static_bin/$program" "$@"
  cat "$output" >/dev/null
  paired_ratio 1.5 "$runs" 1 1 "cat $output" "$static_bin/$program $*"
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

# The testlib form's single source as judges build it, on the same case: with
# g++ as C++14 (Hydro's default) and statically, within the same bars; and for
# Windows with MinGW-w64, timed under Wine beside it, with no bar, as Wine is
# not Windows. The Windows build is given an empty input file, as it has no
# /dev/null. Skipped, with the reason, where a compiler or Wine is missing.
source=${BENCH_SOURCE_DIR:-$build/testlib}/vilmak/check.cpp
if [ -z "${BENCH_SOURCE_DIR:-}" ] && [ -z "${BENCH_BIN:-}" ]; then
  cmake --build "$build" --target packages -j "${JOBS:-$(nproc)}" >/dev/null
fi
if [ -f "$source" ] && command -v g++ >/dev/null; then
  mkdir single && cp "$source" single/check.cpp
  g++ -std=c++14 -O2 -static -o single/check single/check.cpp
  expect_testlib_ok single/check /dev/null vilmak-lf.out Vilmak.ok
  paired_ratio 1.5 "$runs" 1 1 "cat vilmak-lf.out" "single/check /dev/null vilmak-lf.out Vilmak.ok"
  rss=$(peak_kib single/check /dev/null vilmak-lf.out Vilmak.ok)
  static_rss=$rss
  bar_row "check.cpp of vilmak, g++ -std=c++14 -static: 1 GiB of spaces and LF, then the count" 1.5
  wine=$(command -v wine || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; } || true)
  if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -n "$wine" ]; then
    x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -static -o single/check.exe single/check.cpp
    : >single/empty.in
    # Wine's server makes a folder in TMPDIR and leaves it when it ends:
    # under the scratch folder it goes with it.
    export WINEPREFIX=$scratch/wine WINEDEBUG=-all TMPDIR=$scratch/wine-tmp
    mkdir "$WINEPREFIX" "$TMPDIR"
    # Wine's server stays for the whole measure, and its folder is made
    # first, quietly: a server or a service that a run starts would hold the
    # run's output after it, and the next run would pay for a new one.
    wineserver -p
    "$wine" wineboot --init >/dev/null 2>&1
    expect_testlib_ok "$wine" single/check.exe single/empty.in vilmak-lf.out Vilmak.ok
    paired_ratio "" "$runs" 1 1 "cat vilmak-lf.out" "$wine single/check.exe single/empty.in vilmak-lf.out Vilmak.ok"
    wineserver -k
    awk -v p="$program_s" -v c="$base_s" -v m="$ratio" -v lo="$low" -v hi="$high" -v f="$floor_ratio" -v o="$over_floor" \
      'BEGIN { printf "| check.cpp of vilmak for Windows (MinGW-w64, -std=c++17 -static) under Wine: the same | %.1f ms | %.1f ms | %.2f | %.2f to %.2f | %.2f | %.2f | | | no bar |\n",
               p * 1000, c * 1000, m, lo, hi, f, o }'
  else
    echo "| check.cpp of vilmak for Windows | | | | | | | | | skipped: needs x86_64-w64-mingw32-g++-posix and wine |"
  fi
else
  echo "| check.cpp of vilmak | | | | | | | | | skipped: no $source or no g++ |"
fi

cd lines
expect_ok olmo
cat olmo.out olmo.ok >/dev/null
paired_ratio 3 "$runs" 1 1 "cat olmo.out olmo.ok" "$static_bin/olmo output 3"
rss=$(peak_kib "$bin/olmo" output 3)
static_rss=$(peak_kib "$static_bin/olmo" output 3)
bar_row "olmo: 100 MiB of equal 30-byte lines in both files (cat of both)" 3
# The same through judge-olmo, both files ended by LF alone, named as CMS names them.
ln -s olmo-lf.ok correct_output.txt
ln -s olmo-lf.out user_output.txt
expect_judge_ok "$static_bin/judge-olmo" /dev/null correct_output.txt user_output.txt
cat olmo-lf.out olmo-lf.ok >/dev/null
paired_ratio 3 "$runs" 1 1 "cat olmo-lf.out olmo-lf.ok" "$static_bin/judge-olmo /dev/null correct_output.txt user_output.txt"
rss=$(peak_kib "$bin/judge-olmo" /dev/null correct_output.txt user_output.txt)
static_rss=$(peak_kib "$static_bin/judge-olmo" /dev/null correct_output.txt user_output.txt)
bar_row "judge-olmo: 100 MiB of equal 30-byte LF lines in both files (cat of both)" 3
cd ..

# olmo_lines_row FOLDER VERDICT LABEL: olmo in FOLDER beside `cat` of its two files.
olmo_lines_row() {
  local folder=$1 verdict=$2 label=$3
  cd "$folder"
  expect_ok olmo "$verdict"
  cat olmo.out olmo.ok >/dev/null
  paired_ratio 3 "$runs" 1 1 "cat olmo.out olmo.ok" "$static_bin/olmo output 3"
  rss=$(peak_kib "$bin/olmo" output 3)
  static_rss=$(peak_kib "$static_bin/olmo" output 3)
  bar_row "$label" 3
  cd ..
}
olmo_lines_row penalised "Caracter X sau O 0 puncte" \
  "olmo: 100 MiB of 30-byte lines, an O to penalise on each (cat of both)"
olmo_lines_row gib-lines "OK! 10 puncte" "olmo: 1 GiB of equal 30-byte lines in each file (cat of both)"

cd small
# The input, reference and output of a checker's small test, as its example
# names them; /dev/null for a checker that reads no input.
test_files() {
  local input=/dev/null reference="" output="" file
  for file in "$examples/$1/0-correct/"*; do
    case $file in
      *.in) input=${file##*/} ;;
      *.ok) reference=${file##*/} ;;
      *.out) output=${file##*/} ;;
    esac
  done
  echo "$input $reference $output"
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
# Every command in each round, 30 runs apiece: each ratio is paired with the
# runs of /bin/true of its own round.
measure_rounds "$scratch/startup" "$runs" 30 20 "${commands[@]}"
echo
echo "| start-up, small correct test | median | ratio to /bin/true | spread | bar |"
echo "| --- | ---: | ---: | ---: | --- |"
read -r _ _ _ true_s _ < <(ratio_stats "$scratch/startup" 1)
awk -v t="$true_s" 'BEGIN { printf "| /bin/true | %.2f ms | 1.00 | | |\n", t * 1000 }'
# One row of the start-up table for the next command; `factor` empty: no bar.
# A ratio over its bar is measured again, against /bin/true alone.
column=2
startup_row() {
  local label=$1 factor=$2 verdict= command=${commands[$((column - 1))]}
  read -r ratio low high program_s base_s < <(ratio_stats "$scratch/startup" "$column")
  repeated=no
  if [ -n "$factor" ] && ! awk -v r="$ratio" -v f="$factor" 'BEGIN { exit !(r <= f) }'; then
    paired_ratio "" "$runs" 30 20 /bin/true "$command"
    repeated=yes
  fi
  if [ -n "$factor" ]; then
    verdict=$(awk -v r="$ratio" -v f="$factor" 'BEGIN { print r <= f ? "met" : "NOT MET" }')
    [ "$verdict" = met ] || failed=1
    [ "$repeated" = no ] || verdict="$verdict (measured twice)"
  fi
  awk -v l="$label" -v m="$program_s" -v r="$ratio" -v lo="$low" -v hi="$high" -v v="$verdict" \
    'BEGIN { printf "| %s | %.2f ms | %.2f | %.2f to %.2f | %s |\n", l, m * 1000, r, lo, hi, v }'
  column=$((column + 1))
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
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $runs runs per command, load $(cut -d' ' -f1-3 /proc/loadavg), GLIBC_TUNABLES=${GLIBC_TUNABLES:-}"
exit "$failed"
