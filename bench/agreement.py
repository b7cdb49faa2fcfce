#!/usr/bin/env python3
"""Agreement between quarn's listing and the peer finder's on the same
records, by period class: the share of the peer's repeats that quarn lists,
and the share of quarn's that the peer lists.

usage: agreement.py QUARN_LISTING PEER_NGS_OUTPUT

A repeat counts as found by the other tool when that tool lists a repeat of
the same period on the same record covering at least half of it.
"""
import re
import sys
from bisect import bisect_left

QUARN_NAME = re.compile(r"^Processing sequence '(.*)'$")
QUARN_LINE = re.compile(r"^\s*(\d+)\s+->\s+(\d+)\s+:\s+(\d+)\s+<(\d+)>")
CLASSES = ((1, 6), (7, 50), (51, 500), (501, 1 << 62))


def first_word(name):
    return name.split()[0] if name.split() else ""


def read_quarn(path):
    reps, name = {}, ""
    with open(path, errors="replace") as f:
        for line in f:
            m = QUARN_NAME.match(line.rstrip("\n"))
            if m:
                name = first_word(m.group(1))
                continue
            m = QUARN_LINE.match(line)
            if m:
                reps.setdefault(name, set()).add((int(m.group(1)), int(m.group(2)), int(m.group(4))))
    return {k: sorted(v) for k, v in reps.items()}


def read_peer(path):
    reps, name = {}, ""
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("@"):
                name = first_word(line[1:])
                continue
            fields = line.split()
            if len(fields) >= 3 and all(x.isdigit() for x in fields[:3]):
                reps.setdefault(name, set()).add((int(fields[0]), int(fields[1]), int(fields[2])))
    return {k: sorted(v) for k, v in reps.items()}


def covered(other, starts, s, e, p):
    reps = other
    half = (e - s + 1) / 2
    i = bisect_left(starts, s - 200000)
    while i < len(reps) and reps[i][0] <= e:
        a, b, q = reps[i]
        if q == p and min(b, e) - max(a, s) + 1 >= half:
            return True
        i += 1
    return False


def shares(mine, other):
    """Per period class: (count, found) of `mine`'s repeats in `other`."""
    out = [[0, 0] for _ in CLASSES]
    for name, reps in mine.items():
        theirs = other.get(name, [])
        starts = [r[0] for r in theirs]
        for s, e, p in reps:
            k = next(i for i, (lo, hi) in enumerate(CLASSES) if lo <= p <= hi)
            out[k][0] += 1
            out[k][1] += covered(theirs, starts, s, e, p)
    return out


def main():
    quarn, peer = read_quarn(sys.argv[1]), read_peer(sys.argv[2])
    a, b = shares(peer, quarn), shares(quarn, peer)
    print("%-9s %10s %17s %10s %17s" % ("period", "peer", "found by quarn", "quarn", "found by peer"))
    for (lo, hi), (pn, pf), (qn, qf) in zip(CLASSES, a, b):
        label = "%d-%d" % (lo, hi) if hi < 1 << 60 else ">%d" % (lo - 1)
        pct = lambda f, n: "%.1f%%" % (100.0 * f / n) if n else "-"
        print("%-9s %10d %17s %10d %17s" % (label, pn, pct(pf, pn), qn, pct(qf, qn)))


if __name__ == "__main__":
    main()
