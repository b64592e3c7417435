#!/usr/bin/env bash
# Times kinloom-extract against the sqlite3 shell writing the same columns of the same rows, and
# measures kinloom-extract's peak memory on a database of a quarter of the size. See README.md.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=$ROOT/bench
OUT=$BENCH/out
BUILD=$ROOT/build/release
SCALE=1000
DB=""
SMALL_DB=""
RUNS=5
ONLY=""
TIMING=1
MEMORY=1
CHECK=0
KEEP_OUTPUT=0

# Export name, target ratio (our time / the shell's time) and, where memory may grow with the
# data, the most peak memory allowed at the benchmark's scale in KB. Menu order within each family.
EXPORTS=(
  "FTDNA_Segments 0.65"
  "MyHeritage_Segments 0.65"
  "Other_ICWs 0.65"
  "MyHeritage_ICWs 0.65"
  "FTDNA_ICWs 0.65"
  "FTDNA_Relatives 1.0"
  "MyHeritage_Relatives 1.0"
  "Other_Relatives 1.0"
  "FTDNA_Trees 0.45 262144"
  "MyHeritage_Trees 0.45 262144"
)
# Otherwise peak memory at four times the rows may be at most this many times the peak at the
# small size. The tree walks hold the person table in memory, so theirs grows with it.
MEMORY_TARGET=1.1

usage() {
  cat <<EOF
Usage: bench/run-benchmarks.sh [options]

Builds kinloom-extract and kinloom-sample-db (Release), makes the sample database when missing,
then for each export times kinloom-extract against the sqlite3 shell (hyperfine, alternating
rounds) and measures kinloom-extract's peak memory (/usr/bin/time -v) at the scale and at a
quarter of it. Results go to bench/out/results/<date-time>/.

Options:
  --db PATH        database to benchmark (default bench/out/Kinloom-scale<SCALE>.db, made when
                   missing); it is opened read-write: kinloom-extract only adds missing schema
                   and runs "PRAGMA optimize" when it closes
  --scale N        scale of that database (default $SCALE); the memory comparison uses N/4
  --small-db PATH  the quarter-size database (default bench/out/Kinloom-scale<N/4>.db, made when
                   missing)
  --runs N         measured rounds per export after one warm-up round (default $RUNS)
  --only A,B       only these exports (names as in the table below)
  --build DIR      build folder (default build/release)
  --keep-output    keep the written CSV files (about 2 GB per run at scale 1000); by default
                   only the logs, timings and summaries stay
  --no-timing      skip the timing comparison
  --no-memory      skip the peak-memory comparison
  --check          afterwards compare our files with the shell's, row by row (check-peers.py;
                   about a minute at scale 1000)
  --help           this text

Exports and target ratios:
$(printf '  %s\n' "${EXPORTS[@]}")
EOF
}

while [ $# -gt 0 ]; do
  case "$1" in
    --db) DB=$2; shift 2 ;;
    --scale) SCALE=$2; shift 2 ;;
    --small-db) SMALL_DB=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    --no-timing) TIMING=0; shift ;;
    --no-memory) MEMORY=0; shift ;;
    --check) CHECK=1; shift ;;
    --keep-output) KEEP_OUTPUT=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "Unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

for tool in hyperfine sqlite3 python3 /usr/bin/time cmake; do
  command -v "$tool" >/dev/null || { echo "Needs $tool (Debian: hyperfine sqlite3 python3 time cmake)" >&2; exit 2; }
done

# --- build (only the two tools; at most two jobs, the machine is shared)
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKINLOOM_BUILD_TESTS=OFF
fi
cmake --build "$BUILD" --target kinloom-extract kinloom-sample-db -j2
EXTRACT=$BUILD/src/cli/kinloom-extract
SAMPLE=$BUILD/tools/kinloom-sample-db
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$BUILD/CMakeCache.txt"; then
  echo "Warning: $BUILD is not a Release build; the numbers will not be representative." >&2
fi

# --- databases
mkdir -p "$OUT"
make_db() { # path scale
  if [ ! -f "$1" ]; then
    echo "Making $1 (scale $2) ..."
    "$SAMPLE" --out "$1" --scale "$2"
  fi
}
[ -n "$DB" ] || { DB=$OUT/Kinloom-scale$SCALE.db; make_db "$DB" "$SCALE"; }
[ -f "$DB" ] || { echo "No database $DB" >&2; exit 2; }
SMALL_SCALE=$((SCALE / 4))
if [ "$MEMORY" = 1 ]; then
  [ "$SMALL_SCALE" -ge 1 ] || { echo "--scale must be at least 4 for the memory comparison" >&2; exit 2; }
  [ -n "$SMALL_DB" ] || { SMALL_DB=$OUT/Kinloom-scale$SMALL_SCALE.db; make_db "$SMALL_DB" "$SMALL_SCALE"; }
  [ -f "$SMALL_DB" ] || { echo "No database $SMALL_DB" >&2; exit 2; }
fi

SELECTED=()
for entry in "${EXPORTS[@]}"; do
  name=${entry%% *}
  if [ -z "$ONLY" ] || [[ ",$ONLY," == *",$name,"* ]]; then SELECTED+=("$entry"); fi
done
[ ${#SELECTED[@]} -gt 0 ] || { echo "No export matches --only $ONLY" >&2; exit 2; }

RUN=$OUT/results/$(date +%Y%m%d-%H%M%S)
mkdir -p "$RUN/ours" "$RUN/shell" "$RUN/json" "$RUN/mem"
{
  echo "date: $(date -Iseconds)"
  echo "host: $(uname -srm), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
  echo "git: $(git -C "$ROOT" describe --always --dirty 2>/dev/null || echo unknown)$(
    changed=$(git -C "$ROOT" status --porcelain -- src tools 2>/dev/null | wc -l)
    [ "$changed" = 0 ] || echo " ($changed uncommitted changes under src/ and tools/ built in)")"
  echo "database: $DB (scale $SCALE)"
  [ "$MEMORY" = 1 ] && echo "small database: $SMALL_DB (scale $SMALL_SCALE)"
  echo "sqlite3: $(sqlite3 --version | cut -d' ' -f1), hyperfine: $(hyperfine --version | cut -d' ' -f2)"
  echo "rounds: 1 warm-up + $RUNS measured, order alternating"
} | tee "$RUN/environment.txt"
echo "Results in $RUN"

load() { cut -d' ' -f1-3 /proc/loadavg; }

# --- timing: one warm-up round that also checks both commands, then alternating measured rounds
if [ "$TIMING" = 1 ]; then
  for entry in "${SELECTED[@]}"; do
    read -r name target _ <<<"$entry"
    ours="'$EXTRACT' --db '$DB' --out '$RUN/ours' $name >/dev/null"
    shell="sqlite3 -csv -header '$DB' < '$BENCH/peers/$name.sql' > '$RUN/shell/$name.csv'"
    echo "== $name (load $(load))"
    # Warm-up: fills the page cache, checks the exit status and keeps our status log.
    "$EXTRACT" --db "$DB" --out "$RUN/ours" "$name" >"$RUN/ours/$name.log"
    sqlite3 -csv -header "$DB" <"$BENCH/peers/$name.sql" >"$RUN/shell/$name.csv"
    written=$(grep -Eo '[0-9]+ written' "$RUN/ours/$name.log" | cut -d' ' -f1 || true)
    for ((round = 1; round <= RUNS; round++)); do
      before=$(load)
      if ((round % 2)); then
        hyperfine --runs 1 --style none --export-json "$RUN/json/$name-$round.json" \
          -n kinloom-extract "$ours" -n sqlite3 "$shell"
      else
        hyperfine --runs 1 --style none --export-json "$RUN/json/$name-$round.json" \
          -n sqlite3 "$shell" -n kinloom-extract "$ours"
      fi
      echo "$name $round ${written:-0} $target $before" >>"$RUN/timing-rounds.txt"
      python3 "$BENCH/summarize.py" round "$RUN/json/$name-$round.json" "$before"
    done
  done
fi

# --- peak memory of kinloom-extract at the small scale and at four times its rows
if [ "$MEMORY" = 1 ]; then
  rss() { # database export -> kbytes
    /usr/bin/time -v "$EXTRACT" --db "$1" --out "$RUN/mem" "$2" 2>"$RUN/mem/$2.time" >/dev/null
    grep 'Maximum resident set size' "$RUN/mem/$2.time" | grep -Eo '[0-9]+$'
  }
  for entry in "${SELECTED[@]}"; do
    read -r name _ cap <<<"$entry"
    before=$(load)
    small=$(rss "$SMALL_DB" "$name")
    large=$(rss "$DB" "$name")
    echo "$name $small $large $MEMORY_TARGET ${cap:-0} $before" >>"$RUN/memory.txt"
    echo "memory $name: scale $SMALL_SCALE $small KB, scale $SCALE $large KB (load $before)"
  done
fi

python3 "$BENCH/summarize.py" report "$RUN" | tee "$RUN/summary.md"
if [ "$TIMING" = 1 ] && [ "$CHECK" = 1 ]; then
  echo
  python3 "$BENCH/check-peers.py" "$RUN" | tee "$RUN/check.txt"
fi
if [ "$KEEP_OUTPUT" = 0 ]; then
  rm -f "$RUN"/ours/*.csv "$RUN"/shell/*.csv "$RUN"/mem/*.csv
fi
