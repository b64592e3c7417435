#!/usr/bin/env python3
"""Checks that each sqlite3 peer wrote the rows kinloom-extract wrote.

  check-peers.py RUN_DIR    compares RUN_DIR/ours/NAME.csv with RUN_DIR/shell/NAME.csv

Segments, ICWs and Relatives are compared line by line (after the header): how many lines are
equal, and per column how many differ. The expected differences are the cleaning that only
kinloom-extract does (quotes, names, initials, the FTDNA duplicate pairs) and SQLite's printf,
which rounds some values that lie just below a half upward (13.85 is stored as 13.8499...; the
shell writes 13.9, kinloom-extract the correctly rounded 13.8). Trees are compared as sets of
(match key, number): every pair we wrote must be in the peer's output; the peer has more because
it ignores the "Private" rules.
"""
import csv
import sys
from pathlib import Path

csv.field_size_limit(1 << 30)


def rows(path):
    with open(path, newline="", encoding="utf-8", errors="replace") as f:
        reader = csv.reader(f)
        next(reader, None)
        yield from reader


def compare_lines(name, ours_path, shell_path):
    equal = total_ours = total_shell = 0
    column_diffs = None
    for ours, shell in zip(rows(ours_path), rows(shell_path)):
        if column_diffs is None:
            column_diffs = [0] * max(len(ours), len(shell))
        if ours == shell:
            equal += 1
        else:
            for i in range(len(column_diffs)):
                a = ours[i] if i < len(ours) else None
                b = shell[i] if i < len(shell) else None
                if a != b:
                    column_diffs[i] += 1
    total_ours = sum(1 for _ in rows(ours_path))
    total_shell = sum(1 for _ in rows(shell_path))
    diffs = ", ".join(f"col {i + 1}: {n}" for i, n in enumerate(column_diffs or []) if n)
    print(f"{name}: ours {total_ours:,} lines, shell {total_shell:,}, equal {equal:,}"
          f"{'; differing ' + diffs if diffs else ''}")


def compare_trees(name, ours_path, shell_path):
    ours = {(r[0], r[1]) for r in rows(ours_path)}
    shell = {(r[0], r[1]) for r in rows(shell_path)}
    print(f"{name}: ours {len(ours):,} (match, number) pairs in {len({k for k, _ in ours}):,} "
          f"trees, shell {len(shell):,} in {len({k for k, _ in shell}):,}; ours missing from "
          f"shell: {len(ours - shell):,}; shell only: {len(shell - ours):,}")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    run = Path(argv[1])
    for shell_path in sorted((run / "shell").glob("*.csv")):
        name = shell_path.stem
        ours_path = run / "ours" / f"{name}.csv"
        if not ours_path.exists():
            continue
        if name.endswith("_Trees"):
            compare_trees(name, ours_path, shell_path)
        else:
            compare_lines(name, ours_path, shell_path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
