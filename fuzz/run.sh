#!/bin/bash
# Builds the fuzz targets (the reading rules, the block tests, the line ends,
# each checker and each judge program, judge_<checker>) and runs each of them
# for SECONDS seconds, JOBS of them at once (one core each), starting from the
# seeds committed in fuzz/corpus/<target>/ and, for each checker's two targets,
# those that fuzz/example_seeds.sh makes from the examples. Exits non-zero when
# a target finds a crash, a sanitizer report or a broken property; the input
# that did it is kept in build-fuzz/artifacts/<target>/.
#   bash fuzz/run.sh [SECONDS]     (default 60)
# BUILD_DIR and JOBS (default: the number of cores, which also caps the
# build) may be set in the environment.
set -euo pipefail
seconds=${1:-60}
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz/run.sh: JOBS must be a whole number of cores, 1 or more, not '$jobs'" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-$root/build-fuzz}
mapfile -t programs <checkers/programs.txt
targets=(reading block_tests line_ends "${programs[@]}" "${programs[@]/#/judge_}")

# A clang of 16 or later, with its libFuzzer runtime.
find_clang() {
  local version
  for version in 19 18 17 16; do
    if command -v "clang++-$version" >/dev/null; then
      local resource
      resource=$("clang++-$version" -print-resource-dir)
      if find "$resource/lib" -name 'libclang_rt.fuzzer-*.a' 2>/dev/null | grep -q .; then
        echo "clang++-$version"
        return 0
      fi
    fi
  done
  return 1
}

if ! compiler=$(find_clang); then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y clang-16 libclang-rt-16-dev
  compiler=$(find_clang)
fi
command -v cmake >/dev/null || { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y cmake make; }

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
# The checker and judge targets' seeds follow the examples: made anew at each run.
bash fuzz/example_seeds.sh "$build/seeds"

# One target's run, in the background; its process id in `pid`.
start_target() {
  local target=$1 corpus=$build/corpus/$1 artifacts=$build/artifacts/$1 seeds folder
  mkdir -p "$corpus" "$artifacts"
  # New inputs go to the scratch corpus, the first; the seeds are only read,
  # from the folders that a target has (a new checker may have none yet).
  seeds=()
  for folder in "$build/seeds/$target" "$root/fuzz/corpus/$target"; do
    [ ! -d "$folder" ] || seeds+=("$folder")
  done
  "$build/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$root/fuzz/tokens.dict" -artifact_prefix="$artifacts/" \
    "$corpus" "${seeds[@]}" >"$build/$target.log" 2>&1 &
  pid=$!
}

# Waits for one target's run and says what it found; 1 when it found something.
report_target() {
  local target=$1 runs coverage
  if wait "$2"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || true)
    coverage=$(grep -o 'cov: [0-9]*' "$build/$target.log" | tail -1 || true)
    echo "fuzz $target: no finding in ${seconds}s (${runs:-?} runs, ${coverage:-cov: ?})"
    return 0
  fi
  echo "fuzz $target: FINDING (log $build/$target.log)" >&2
  grep -E 'ERROR|SUMMARY|Test unit written|artifact' "$build/$target.log" >&2 || tail -40 "$build/$target.log" >&2
  return 1
}

# The targets in batches of `jobs`: every target runs for the same time, so a
# batch ends together.
failed=0
for ((first = 0; first < ${#targets[@]}; first += jobs)); do
  batch=("${targets[@]:first:jobs}")
  pids=()
  for target in "${batch[@]}"; do
    start_target "$target"
    pids+=("$pid")
  done
  for i in "${!batch[@]}"; do
    report_target "${batch[$i]}" "${pids[$i]}" || failed=1
  done
done
exit "$failed"
