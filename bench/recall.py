#!/usr/bin/env python3
"""Share of planted repeats that a tool's listing finds, by period band and
by substitution rate.

usage: recall.py PLANTED.tsv NAME=LISTING [NAME=LISTING ...]

A LISTING is either quarn's text table or the -ngs output of the peer tool
(recognised by its lines). A planted repeat counts as found when a listed
repeat of the same period covers at least half of it.
"""
import re
import sys
from bisect import bisect_left

QUARN_LINE = re.compile(r"^\s*(\d+)\s+->\s+(\d+)\s+:\s+(\d+)\s+<(\d+)>")


def read_listing(path):
    reps = []
    with open(path, errors="replace") as f:
        for line in f:
            m = QUARN_LINE.match(line)
            if m:
                reps.append((int(m.group(1)), int(m.group(2)), int(m.group(4))))
                continue
            fields = line.split()
            if len(fields) >= 14 and fields[0].isdigit() and fields[1].isdigit() and fields[2].isdigit():
                reps.append((int(fields[0]), int(fields[1]), int(fields[2])))
    reps.sort()
    return reps


def found(reps, starts, s, e, p):
    half = (e - s + 1) / 2
    i = bisect_left(starts, s - 100000)
    while i < len(reps) and reps[i][0] <= e:
        a, b, q = reps[i]
        if q == p and min(b, e) - max(a, s) + 1 >= half:
            return True
        i += 1
    return False


def main():
    planted = [tuple(float(x) if "." in x else int(x) for x in l.split()) for l in open(sys.argv[1])]
    tools = [arg.split("=", 1) for arg in sys.argv[2:]]
    listings = {}
    for name, path in tools:
        reps = read_listing(path)
        listings[name] = (reps, [r[0] for r in reps])
    groups = {}
    for s, e, p, _copies, rate in planted:
        band = "1-6" if p <= 6 else "7-50" if p <= 50 else "51-500"
        for key in ("period " + band, "subst ~%d%%" % (round(rate * 20) * 5)):
            groups.setdefault(key, []).append((s, e, p))
    print("%-16s %6s" % ("planted", "count") + "".join(" %10s" % name for name, _ in tools))
    for key in sorted(groups):
        items = groups[key]
        row = "%-16s %6d" % (key, len(items))
        for name, _ in tools:
            reps, starts = listings[name]
            hit = sum(found(reps, starts, s, e, p) for s, e, p in items)
            row += " %9.1f%%" % (100.0 * hit / len(items))
        print(row)


if __name__ == "__main__":
    main()
