#!/usr/bin/env bash
# Times two builds of kinloom-extract against each other, export by export, on one database:
# a warm-up run of each that also checks that both write the same bytes, then alternating
# rounds (hyperfine, one run of each command per round, the order swapped every round). Prints
# per export the old and the new mean, the ratio new/old, the spread of the per-round ratios
# (min-max, and a 95 % confidence interval of their mean), each side's relative standard
# deviation, the CPU-time (user + system) ratio, and the load average before the rounds.
#   bench/compare-builds.sh OLD_TOOL NEW_TOOL [--db DB] [--runs N] [--out DIR] [--only A,B]
#   bench/compare-builds.sh --summarize RUN_DIR      (the table of an earlier run again)
# The export names come from NEW_TOOL --help (OLD_TOOL must list the same); "all" at the end
# times a run of every export in one call. See README.md, "Comparing two builds".
set -euo pipefail
cd "$(dirname "$0")/.."
summarize() { # RUN_DIR
python3 - "$1" <<'PY'
import json, math, statistics, sys
from pathlib import Path
run = Path(sys.argv[1])
rows = [line.split() for line in (run / "rounds.txt").read_text().splitlines()]
names = list(dict.fromkeys(r[0] for r in rows))
# Two-sided 95 % quantiles of Student's t for 1-30 degrees of freedom; 1.96 beyond.
T95 = [12.71, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228, 2.201, 2.179, 2.160,
       2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086, 2.080, 2.074, 2.069, 2.064, 2.060, 2.056,
       2.052, 2.048, 2.045, 2.042]
def interval(xs):  # 95 % confidence interval of the mean of xs
    m = statistics.mean(xs)
    if len(xs) < 2:
        return m, m
    half = (T95[len(xs) - 2] if len(xs) - 1 <= len(T95) else 1.96) * statistics.stdev(xs) / math.sqrt(len(xs))
    return m - half, m + half
rsd = lambda xs: statistics.stdev(xs) / statistics.mean(xs) if len(xs) > 1 else 0.0
print("| export | old mean s | new mean s | new/old | per-round new/old min-max (median) "
      "| 95% CI of the per-round mean | old rsd | new rsd | cpu new/old (95% CI per round) | verdict |")
print("|---|---:|---:|---:|---|---|---:|---:|---|---|")
loads = []
for name in names:
    old, new, oldCpu, newCpu = [], [], [], []
    for r in (r for r in rows if r[0] == name):
        loads.append(float(r[2]))
        data = {x["command"]: x for x in json.loads((run / "json" / f"{name}-{r[1]}.json").read_text())["results"]}
        old.append(data["old"]["mean"]); new.append(data["new"]["mean"])
        oldCpu.append(data["old"]["user"] + data["old"]["system"])
        newCpu.append(data["new"]["user"] + data["new"]["system"])
    ratios = [n / o for n, o in zip(new, old)]
    cpuRatios = [n / o for n, o in zip(newCpu, oldCpu)]
    low, high = interval(ratios)
    cpuLow, cpuHigh = interval(cpuRatios)
    om, nm = statistics.mean(old), statistics.mean(new)
    # Beyond the spread: every round says so; "(CI)": the interval of the mean says so.
    verdict = ("slower" if min(ratios) > 1 else "faster" if max(ratios) < 1 else
               "slower (CI)" if low > 1 else "faster (CI)" if high < 1 else "same within spread")
    print(f"| {name} | {om:.3f} | {nm:.3f} | **{nm / om:.3f}** | {min(ratios):.3f}-{max(ratios):.3f} "
          f"({statistics.median(ratios):.3f}) | {low:.3f}-{high:.3f} | {rsd(old):.1%} | {rsd(new):.1%} | "
          f"{sum(newCpu) / sum(oldCpu):.3f} ({cpuLow:.3f}-{cpuHigh:.3f}) | {verdict} |")
print(f"\nload average (1 min) before the rounds: {min(loads):.2f}-{max(loads):.2f}")
PY
}

if [ "${1:-}" = --summarize ]; then summarize "$2"; exit; fi
old=""; new=""; db=""; runs=5; out=bench/out/builds; only=""
while [ $# -gt 0 ]; do
  case $1 in
    --db) db=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    -*) echo "unknown argument $1" >&2; exit 2 ;;
    *) if [ -z "$old" ]; then old=$1; elif [ -z "$new" ]; then new=$1; else
         echo "one OLD_TOOL and one NEW_TOOL" >&2; exit 2; fi; shift ;;
  esac
done
[ -n "$old" ] && [ -n "$new" ] || { echo "usage: $0 OLD_TOOL NEW_TOOL [--db DB] [--runs N]" >&2; exit 2; }
[ -n "$db" ] || db=bench/out/Kinloom-scale250.db
[ -f "$db" ] || { echo "no database $db (make one: kinloom-sample-db --out $db --scale 250)" >&2; exit 2; }
for tool in hyperfine python3 cmp; do
  command -v "$tool" >/dev/null || { echo "Needs $tool (Debian: hyperfine python3 diffutils)" >&2; exit 2; }
done
old=$(realpath "$old"); new=$(realpath "$new"); db=$(realpath "$db")

# The names between the line that introduces them in --help and the next blank line.
names() { "$1" --help | sed -n '/runs every export in menu order:/,/^$/p' | sed -n 's/^  \([^ ]\+\)$/\1/p'; }
mapfile -t exports < <(names "$new")
[ "${#exports[@]}" -gt 0 ] || { echo "$new --help lists no exports" >&2; exit 2; }
[ "$(names "$old")" = "$(names "$new")" ] || { echo "the two tools list different exports" >&2; exit 2; }
if [ -n "$only" ]; then IFS=, read -r -a exports <<<"$only"; else exports+=(all); fi

run=$out/$(date +%Y%m%d-%H%M%S)
mkdir -p "$run/json" "$run/old" "$run/new"
rounds="$run/rounds.txt"
: > "$rounds"
load() { cut -d' ' -f1-3 /proc/loadavg; }
{
  echo "date: $(date -Is)"
  echo "machine: $(nproc) cores, $(uname -sr)"
  echo "old: $old"
  echo "new: $new"
  echo "database: $db ($(stat -c %s "$db") bytes)"
  echo "rounds: $runs; hyperfine $(hyperfine --version | cut -d' ' -f2)"
} | tee "$run/environment.txt"

for name in "${exports[@]}"; do
  args=$name; [ "$name" = all ] && args=""
  echo "== $name (load $(load))"
  # Warm-up: fills the page cache, checks both exit statuses and both outputs byte for byte.
  for side in old new; do
    tool=$old; [ $side = new ] && tool=$new
    rm -rf "$run/$side/$name"
    # shellcheck disable=SC2086
    "$tool" --db "$db" --out "$run/$side/$name" $args >"$run/$side/$name.log"
  done
  cmp "$run/old/$name.log" "$run/new/$name.log"
  diff -r "$run/old/$name" "$run/new/$name"
  for ((round = 1; round <= runs; round++)); do
    before=$(load)
    oldCmd="'$old' --db '$db' --out '$run/old/$name' $args >/dev/null"
    newCmd="'$new' --db '$db' --out '$run/new/$name' $args >/dev/null"
    if ((round % 2)); then
      hyperfine --runs 1 --style none --export-json "$run/json/$name-$round.json" \
        -n old "$oldCmd" -n new "$newCmd" >/dev/null
    else
      hyperfine --runs 1 --style none --export-json "$run/json/$name-$round.json" \
        -n new "$newCmd" -n old "$oldCmd" >/dev/null
    fi
    echo "$name $round $before" >>"$rounds"
  done
  rm -rf "$run/old/$name" "$run/new/$name"
done

summarize "$run" | tee "$run/summary.md"
