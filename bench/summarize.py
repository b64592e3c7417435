#!/usr/bin/env python3
"""Summaries for run-benchmarks.sh.

  summarize.py round FILE.json LOAD   one line for one alternating round (hyperfine JSON)
  summarize.py report RUN_DIR         the Markdown tables of a whole run, and RUN_DIR/summary.json
"""
import json
import statistics
import sys
from pathlib import Path

OURS = "kinloom-extract"
SHELL = "sqlite3"


def results(path):
    data = json.loads(Path(path).read_text())
    return {r["command"]: r for r in data["results"]}


def cpu(result):
    return result["user"] + result["system"]


def round_line(path, load):
    r = results(path)
    ours, shell = r[OURS], r[SHELL]
    print(f"  round: ours {ours['mean']:.2f} s (cpu {cpu(ours):.2f}), "
          f"sqlite3 {shell['mean']:.2f} s (cpu {cpu(shell):.2f}), "
          f"ratio {ours['mean'] / shell['mean']:.3f} (cpu {cpu(ours) / cpu(shell):.3f}), "
          f"load {load}")


def mean(values):
    return sum(values) / len(values)


def timing(run):
    rounds_file = run / "timing-rounds.txt"
    if not rounds_file.exists():
        return []
    by_export = {}
    for line in rounds_file.read_text().splitlines():
        name, number, written, target, *load = line.split()
        entry = by_export.setdefault(name, {"export": name, "written": int(written),
                                            "target": float(target), "rounds": []})
        r = results(run / "json" / f"{name}-{number}.json")
        entry["rounds"].append({
            "ours_s": r[OURS]["mean"], "shell_s": r[SHELL]["mean"],
            "ours_cpu_s": cpu(r[OURS]), "shell_cpu_s": cpu(r[SHELL]),
            "load": " ".join(load),
        })
    rows = []
    for entry in by_export.values():
        rounds = entry["rounds"]
        entry["ours_mean_s"] = mean([x["ours_s"] for x in rounds])
        entry["shell_mean_s"] = mean([x["shell_s"] for x in rounds])
        entry["ratio"] = entry["ours_mean_s"] / entry["shell_mean_s"]
        per_round = [x["ours_s"] / x["shell_s"] for x in rounds]
        entry["ratio_min"], entry["ratio_max"] = min(per_round), max(per_round)
        entry["ratio_median"] = statistics.median(per_round)
        entry["cpu_ratio"] = (mean([x["ours_cpu_s"] for x in rounds]) /
                              mean([x["shell_cpu_s"] for x in rounds]))
        entry["pass"] = entry["ratio"] <= entry["target"]
        rows.append(entry)
    return rows


def memory(run):
    memory_file = run / "memory.txt"
    if not memory_file.exists():
        return []
    rows = []
    for line in memory_file.read_text().splitlines():
        name, small, large, target, cap, *load = line.split()
        ratio = int(large) / int(small)
        # A cap in KB replaces the ratio where memory may grow with the data.
        rows.append({"export": name, "small_kb": int(small), "large_kb": int(large),
                     "ratio": ratio, "target": float(target), "cap_kb": int(cap),
                     "pass": int(large) <= int(cap) if int(cap) else ratio <= float(target),
                     "load": " ".join(load)})
    return rows


def report(run):
    run = Path(run)
    times, mems = timing(run), memory(run)
    print((run / "environment.txt").read_text().rstrip())
    if times:
        print()
        print("| export | rows | ours mean s | sqlite3 mean s | ratio | per-round ratios "
              "(median) | cpu ratio | target | verdict | load at start |")
        print("|---|---:|---:|---:|---:|---|---:|---:|---|---|")
        for t in times:
            unit = " trees" if t["export"].endswith("_Trees") else ""
            print(f"| {t['export']} | {t['written']:,}{unit} | {t['ours_mean_s']:.2f} | "
                  f"{t['shell_mean_s']:.2f} | {t['ratio']:.3f} | "
                  f"{t['ratio_min']:.3f}-{t['ratio_max']:.3f} ({t['ratio_median']:.3f}) | "
                  f"{t['cpu_ratio']:.3f} | "
                  f"<= {t['target']:g} | {'pass' if t['pass'] else 'FAIL'} | "
                  f"{t['rounds'][0]['load']} |")
    if mems:
        print()
        print("| export | peak RSS small KB | peak RSS 4x KB | ratio | target | verdict | load |")
        print("|---|---:|---:|---:|---:|---|---|")
        for m in mems:
            target = (f"4x <= {m['cap_kb']:,} KB" if m["cap_kb"] else f"ratio <= {m['target']:g}")
            print(f"| {m['export']} | {m['small_kb']:,} | {m['large_kb']:,} | {m['ratio']:.3f} | "
                  f"{target} | {'pass' if m['pass'] else 'FAIL'} | {m['load']} |")
    (run / "summary.json").write_text(json.dumps({"timing": times, "memory": mems}, indent=2))


def main(argv):
    if len(argv) == 4 and argv[1] == "round":
        round_line(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "report":
        report(argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
