#!/usr/bin/env bash
# Times the desktop window against kinloom-extract writing the same export of the same database.
#
#   window: kinloom-window-timing, under a virtual X server (xvfb-run) with Qt's X11 platform,
#           from the menu item's trigger to the end of the command (the file is in place);
#           start-up and opening the database are not timed.
#   tool:   the whole `kinloom-extract --db DB --out DIR NAME` process (start-up, schema check,
#           the export, "PRAGMA optimize" at close), wall clock.
#
# One warm-up round per export, then --runs rounds; the order alternates (window first in odd
# rounds) so that load from other work on the machine hits both sides alike. Prints each round,
# then the median of each side, the ratio of the medians and the spread of the per-round ratios.
#
# Usage: bench/window/window-vs-cli.sh [--db FILE] [--scale N] [--runs N] [--build DIR]
#        (default: bench/out/Kinloom-scale1000.db, made when missing; 5 rounds; build/release)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$ROOT/build/release
SCALE=1000
DB=""
RUNS=5
while [ $# -gt 0 ]; do
  case "$1" in
    --db) DB=$2; shift 2 ;;
    --scale) SCALE=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

# export file name, menu item name
EXPORTS=("FTDNA_Segments FTDNASegments" "Other_ICWs OtherICWs")

if [ -z "${KINLOOM_IN_XVFB:-}" ]; then
  source "$ROOT/scripts/lib/packages.sh"
  ensure_packages xvfb xauth
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKINLOOM_BUILD_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j 2 --target kinloom-extract kinloom-sample-db kinloom-window-timing
  [ -n "$DB" ] || DB=$ROOT/bench/out/Kinloom-scale$SCALE.db
  if [ ! -f "$DB" ]; then
    mkdir -p "$(dirname "$DB")"
    "$BUILD/tools/kinloom-sample-db" --out "$DB" --scale "$SCALE"
  fi
  export KINLOOM_IN_XVFB=1 QT_QPA_PLATFORM=xcb
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    "$0" --db "$DB" --runs "$RUNS" --build "$BUILD"
fi

out=$(mktemp -d -t kinloom-window-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
results=$ROOT/bench/out/window-vs-cli-$(date +%Y%m%d-%H%M%S).txt
mkdir -p "$(dirname "$results")"

window_run() { # prints wall-clock and CPU seconds
  "$BUILD/bench/window/kinloom-window-timing" --db "$DB" --out "$out/window" --item "$1"
}
tool_run() { # prints wall-clock and CPU seconds
  /usr/bin/time -f "%e %U %S" -o "$out/time.txt" \
    "$BUILD/src/cli/kinloom-extract" --db "$DB" --out "$out/tool" "$1" >/dev/null
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$out/time.txt"
}

{
  echo "date: $(date -Iseconds)  git: $(git -C "$ROOT" rev-parse --short HEAD)  database: $DB"
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
  for entry in "${EXPORTS[@]}"; do
    read -r name item <<<"$entry"
    window_run "$item" >/dev/null; tool_run "$name" >/dev/null # warm-up
    cmp -s "$out/window/$name.csv" "$out/tool/$name.csv" || echo "$name: the two files differ!"
    rounds=""
    for round in $(seq 1 "$RUNS"); do
      load=$(cut -d' ' -f1 /proc/loadavg)
      if [ $((round % 2)) -eq 1 ]; then w=$(window_run "$item"); t=$(tool_run "$name")
      else t=$(tool_run "$name"); w=$(window_run "$item"); fi
      rounds+="$w $t $load"$'\n'
      echo "$name round $round: window $w, tool $t (wall s, cpu s), load $load"
    done
    python3 - "$name" "$rounds" <<'PY'
import statistics, sys
name = sys.argv[1]
rows = [list(map(float, line.split())) for line in sys.argv[2].splitlines() if line.strip()]
for label, w_i, t_i in (("wall", 0, 2), ("cpu", 1, 3)):
    w = [r[w_i] for r in rows]; t = [r[t_i] for r in rows]
    ratios = [a / b for a, b in zip(w, t)]
    mw, mt = statistics.median(w), statistics.median(t)
    print(f"{name} {label}: window median {mw:.3f} s ({min(w):.3f}-{max(w):.3f}), "
          f"tool median {mt:.3f} s ({min(t):.3f}-{max(t):.3f}), ratio of medians {mw / mt:.3f}, "
          f"per-round ratios {min(ratios):.3f}-{max(ratios):.3f} "
          f"(median {statistics.median(ratios):.3f})")
PY
  done
} | tee "$results"
echo "Saved to $results"
