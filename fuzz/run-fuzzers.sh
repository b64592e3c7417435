#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time over a copy of its
# committed seed corpus (the committed corpus is never changed). Prints, per target, the run time
# and the number of inputs executed. Exits non-zero when a fuzzer finds a crash, a sanitizer
# report, a broken invariant or a hang; the input that caused it is kept under
# build/fuzz/findings/<target>/ together with the fuzzer's log.
#
# Usage: fuzz/run-fuzzers.sh [-t SECONDS] [REPO_ROOT]
#   -t SECONDS  run time per target (default 15, or $FUZZ_SECONDS)
#   REPO_ROOT   the repository to build (default: the one holding this script)
# Needs clang++ and the libFuzzer runtime (Debian: clang, libclang-rt-14-dev), cmake and ninja.
set -euo pipefail

usage() {
  sed -n '8,11p' "$0" | sed 's/^# \{0,1\}//'
}

seconds=${FUZZ_SECONDS:-15}
while getopts "t:h" option; do
  case $option in
    t) seconds=$OPTARG ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "run-fuzzers: the run time must be a whole number of seconds, not '$seconds'" >&2
  exit 2
fi
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
if [ ! -d "$root/fuzz/corpus" ]; then
  echo "run-fuzzers: $root holds no fuzz/corpus" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null; then
  echo "run-fuzzers: clang++ not found (Debian: apt-get install clang libclang-rt-14-dev)" >&2
  exit 2
fi

targets=(fuzz_text_helpers fuzz_csv_writer fuzz_options_reader fuzz_row_values)
build=$root/build/fuzz
findings=$build/findings

work=$(mktemp -d "${TMPDIR:-/tmp}/kinloom-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Building the fuzz targets in $build"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
         -DKINLOOM_BUILD_FUZZERS=ON -DKINLOOM_BUILD_TESTS=OFF \
         -DKINLOOM_WERROR="${KINLOOM_WERROR:-OFF}" &&
       cmake --build "$build" -j "${FUZZ_JOBS:-2}" --target "${targets[@]}"; } \
     >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "run-fuzzers: the build failed" >&2
  exit 2
fi

failed=0
summary=()
for target in "${targets[@]}"; do
  run=$work/$target
  mkdir -p "$run/corpus" "$findings/$target"
  cp -R "$root/fuzz/corpus/$target/." "$run/corpus/"
  log=$run/fuzzer.log
  echo "Running $target for $seconds s"
  start=$(date +%s.%N)
  status=0
  # TMPDIR: whatever a fuzzer creates for itself (the options fuzzer's home folder) stays in the
  # working folder. -timeout: an input that takes this long is reported as a hang.
  (cd "$run" && TMPDIR=$run "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
     -print_final_stats=1 -artifact_prefix="$findings/$target/" "$run/corpus") \
    >"$log" 2>&1 || status=$?
  end=$(date +%s.%N)

  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  executions=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
  if [ -z "$executions" ]; then
    executions=$(sed -n 's/^Done \([0-9]*\) runs in .*/\1/p' "$log" | tail -n 1)
  fi
  executions=${executions:-?}
  if [ "$status" -eq 0 ]; then
    result="no finding"
  else
    failed=1
    kept=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    cp "$log" "$findings/$target/fuzzer.log"
    result="FINDING (exit $status): ${kept:-no input written}; log $findings/$target/fuzzer.log"
    grep -E 'invariant broken|ERROR:|SUMMARY:|runtime error' "$log" | head -n 5 >&2 || true
  fi
  summary+=("$(printf '%-20s %8s s %12s executions  %s' "$target" "$elapsed" "$executions" "$result")")
done

echo
echo "Fuzzing summary ($seconds s per target)"
printf '%s\n' "${summary[@]}"
exit "$failed"
