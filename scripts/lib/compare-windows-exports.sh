#!/usr/bin/env bash
# Every export of a sample database, written by the Linux build and by the Windows build under
# Wine, compared byte for byte: in turn, with four jobs, and in parts. The status log the tools
# print must be the same text, with the platform's own end of line (CR LF on Windows).
# Usage: compare-windows-exports.sh WINDOWS_BUILD_FOLDER [SCALE]
# KINLOOM_COMPARE_MODES="turn jobs parts" (the default) chooses the runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
windows=$1
scale=${2:-20}

# The Linux programs: those of scripts/test's build when it is there (as in continuous
# integration), else a release build of the programs alone (shared with scripts/run).
linux=""
for tree in build/test build/release; do
  if [ -f "$tree/CMakeCache.txt" ]; then linux=$tree; break; fi
done
if [ -z "$linux" ]; then
  linux=build/release
  build_tree "$linux" -DCMAKE_BUILD_TYPE=Release -DKINLOOM_BUILD_TESTS=OFF
else
  cmake --build "$linux" -j "$(nproc)" --target kinloom-extract kinloom-sample-db >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux/tools/kinloom-sample-db" --out "$work/sample.db" --scale "$scale" >/dev/null

failed=0
for mode in ${KINLOOM_COMPARE_MODES:-turn jobs parts}; do
  case $mode in
    turn) args=(--jobs 1) ;;
    jobs) args=(--jobs 4) ;;
    parts) args=(--jobs 2 --split-lines 5000) ;;
  esac
  for side in linux windows; do
    # Each run gets its own copy: the statistics one run leaves must not steer the other's plans.
    mkdir -p "$work/$side-$mode/out" "$work/$side-$mode/home"
    cp "$work/sample.db" "$work/$side-$mode/Kinloom.db"
    status=0
    if [ $side = linux ]; then
      HOME="$work/$side-$mode/home" "$linux/src/cli/kinloom-extract" \
        --db "$work/$side-$mode/Kinloom.db" --out "$work/$side-$mode/out" "${args[@]}" \
        >"$work/$side-$mode/stdout" 2>"$work/$side-$mode/stderr" || status=$?
    else
      "$windows/wine-run" "$windows/bin/kinloom-extract.exe" \
        --db "$work/$side-$mode/Kinloom.db" --out "$work/$side-$mode/out" "${args[@]}" \
        >"$work/$side-$mode/stdout" 2>"$work/$side-$mode/stderr" || status=$?
    fi
    echo "$status" >"$work/$side-$mode/status"
  done
  files=$(find "$work/linux-$mode/out" -type f | wc -l)
  if ! diff -r "$work/linux-$mode/out" "$work/windows-$mode/out" >"$work/$mode.diff"; then
    echo "FAILED ($mode): the files differ"; head -20 "$work/$mode.diff"; failed=1
  elif ! cmp -s "$work/linux-$mode/status" "$work/windows-$mode/status"; then
    echo "FAILED ($mode): exit status $(cat "$work/linux-$mode/status") on Linux," \
      "$(cat "$work/windows-$mode/status") on Windows"; failed=1
  elif ! tr -d '\r' <"$work/windows-$mode/stdout" | cmp -s - "$work/linux-$mode/stdout"; then
    echo "FAILED ($mode): the printed status logs differ"
    diff <(tr -d '\r' <"$work/windows-$mode/stdout") "$work/linux-$mode/stdout" | head -20
    failed=1
  elif grep -q $'[^\r]$' "$work/windows-$mode/stdout" || grep -q '^$' "$work/windows-$mode/stdout"; then
    echo "FAILED ($mode): a line of the Windows status log does not end with CR LF"; failed=1
  else
    echo "same ($mode): $files files, $(du -sh "$work/linux-$mode/out" | cut -f1)," \
      "status log and exit status $(cat "$work/linux-$mode/status")"
  fi
done
exit $failed
