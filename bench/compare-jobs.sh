#!/usr/bin/env bash
# Times every export of one database with kinloom-extract's default --jobs against
# --jobs 1, in alternating order, and prints the medians, the spread, the per-round ratios and
# the load average before each run.
#   bench/compare-jobs.sh --db /work/bench-data/scale1000.db [--rounds 5] [--out DIR]
#                         [--extract build/release/src/cli/kinloom-extract]
set -euo pipefail
cd "$(dirname "$0")/.."
db=""; rounds=5; out=bench/out/jobs; extract=build/release/src/cli/kinloom-extract
while [ $# -gt 0 ]; do
  case $1 in
    --db) db=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --extract) extract=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$db" ] || { echo "--db DB is needed" >&2; exit 2; }
mkdir -p "$out"
results="$out/rounds.txt"
: > "$results"

run() { # label, then the extra arguments
  local label=$1; shift
  local load; load=$(cut -d' ' -f1-3 /proc/loadavg)
  rm -rf "$out/$label"
  /usr/bin/time -f "%e %U %S %M" -o "$out/time.txt" "$extract" --db "$db" --out "$out/$label" "$@" \
    > "$out/$label.log"
  echo "$r $label $(cat "$out/time.txt") $load" | tee -a "$results"
  rm -rf "$out/$label"
}

echo "round label wall_s user_s sys_s maxrss_kb load1 load5 load15"
# A warm-up round fills the page cache and checks that both logs are the same.
r=0
run default
run jobs1 --jobs 1
cmp "$out/default.log" "$out/jobs1.log"
: > "$results"
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then run default; run jobs1 --jobs 1; else run jobs1 --jobs 1; run default; fi
done

python3 - "$results" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
by = {}
for r, label, wall, user, sys_, rss, *load in rows:
    by.setdefault(label, {})[int(r)] = (float(wall), float(user) + float(sys_), int(rss), load[0])
d, j = by["default"], by["jobs1"]
for label, runs in (("default jobs", d), ("--jobs 1", j)):
    walls = [v[0] for v in runs.values()]
    cpus = [v[1] for v in runs.values()]
    print(f"{label}: median {statistics.median(walls):.2f} s (min {min(walls):.2f}, max {max(walls):.2f}),"
          f" cpu median {statistics.median(cpus):.2f} s, peak rss max {max(v[2] for v in runs.values())} KB")
ratios = [d[r][0] / j[r][0] for r in sorted(d)]
print("per-round ratios:", " ".join(f"{x:.3f}" for x in ratios))
print(f"ratio of medians: {statistics.median(v[0] for v in d.values()) / statistics.median(v[0] for v in j.values()):.3f};"
      f" median of per-round ratios: {statistics.median(ratios):.3f}")
print("load (1 min) before each run:", " ".join(f"{label}:{v[3]}" for label, runs in (("d", d), ("j", j)) for v in runs.values()))
PY
