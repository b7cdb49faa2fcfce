#!/usr/bin/env python3
"""quarn's repetitions against the peer's repeats on the same records.

usage: peer_found.py [--sample N] [--seed S] QUARN.bed PEER.ngs [FASTA]

QUARN.bed is a quarn `-o bed=` file (0-based half-open, the period in the
seventh column); PEER.ngs the peer's -ngs output (1-based inclusive; its
columns: start end period copies consensus_size percent_matches
percent_indels score A C G T entropy consensus sequence, then the flanks).

A peer repeat counts as found when one quarn repetition of the same record
covers at least half of it with the peer's period P (within tol(P) = the
larger of 1 and 2 % of P, rounded down), or with a divisor of it: P within
tol(P) of 2, 3 or 4 times quarn's period. Printed as a markdown table per
period band (1-6, 7-50, 51-500) and the peer's own share of inserted and
deleted letters (0, 1-5, over 5 %): the share found and the number of the
peer's repeats. A last column gives the share of all when the length of the
peer's consensus may stand for its period.

A quarn repetition counts as listed by the peer when one peer repeat covers
at least half of it with quarn's period q (within tol(q)), or with 2, 3 or 4
times it, or a period 2, 3 or 4 times smaller (either of the peer's period
and consensus length): the share per band of quarn's period. With FASTA,
N (default 10) of the quarn repetitions the peer does not list, drawn at
random (seeded), are printed with their letters, for a look by hand.
"""
import argparse
import bisect
import random

BANDS = ((1, 6), (7, 50), (51, 500), (501, 1 << 40))
INDEL_CLASSES = (("0", 0, 0), ("1-5", 1, 5), ("over 5", 6, 100))


def tol(p):
    return max(1, int(0.02 * p))


def band_of(p):
    return next(i for i, (lo, hi) in enumerate(BANDS) if lo <= p <= hi)


def band_label(i):
    lo, hi = BANDS[i]
    return "%d-%d" % (lo, hi) if hi < 1 << 39 else "over %d" % (lo - 1)


def read_quarn(path):
    reps = []
    with open(path) as f:
        for line in f:
            x = line.rstrip("\n").split("\t")
            if len(x) >= 10 and not line.startswith(("#", "track", "browser")):
                reps.append((x[0], int(x[1]), int(x[2]), int(x[6]), line.rstrip("\n")))
    return reps


def read_peer(path):
    reps, name = [], ""
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("@"):
                name = line[1:].split()[0] if line[1:].split() else ""
                continue
            x = line.split()
            if len(x) >= 14 and all(v.isdigit() for v in x[:3]):
                # 0-based half-open; period, consensus length, % indels
                reps.append((name, int(x[0]) - 1, int(x[1]), int(x[2]), int(x[4]), int(x[6])))
    return reps


class Index:
    """Intervals of each record and period, sorted by begin."""

    def __init__(self, items):
        self.by = {}
        for rec, b, e, p in items:
            self.by.setdefault((rec, p), []).append((b, e))
        self.longest = {}
        for k, v in self.by.items():
            v.sort()
            self.longest[k] = max(e - b for b, e in v)

    def covers_half(self, rec, b, e, periods):
        """One interval of one of `periods` covers at least half of [b, e)."""
        need = (e - b) / 2
        for q in periods:
            items = self.by.get((rec, q))
            if not items:
                continue
            i = bisect.bisect_left(items, (b - self.longest[(rec, q)], -1))
            while i < len(items) and items[i][0] < e:
                lb, le = items[i]
                if min(le, e) - max(lb, b) >= need:
                    return True
                i += 1
        return False


def near(p):
    return range(p - tol(p), p + tol(p) + 1)


def peer_periods_found(p):
    """quarn periods q that find a peer repeat of period p: q near p, or p
    near 2, 3 or 4 times q."""
    qs = set(near(p))
    for k in (2, 3, 4):
        qs.update(q for q in range((p - tol(p)) // k, (p + tol(p)) // k + 2) if abs(p - k * q) <= tol(p))
    return sorted(q for q in qs if q > 0)


def quarn_periods_listed(q):
    """peer periods that list a quarn repetition of period q: near q, near
    2, 3 or 4 times q, or q near 2, 3 or 4 times them."""
    ps = set(near(q))
    for k in (2, 3, 4):
        ps.update(near(k * q))
    ps.update(peer_periods_found(q))
    return sorted(p for p in ps if p > 0)


def read_fasta(path):
    seqs, name, parts = {}, None, []
    with open(path) as f:
        for line in f:
            if line.startswith(">"):
                if name is not None:
                    seqs[name] = "".join(parts)
                name, parts = (line[1:].split() or [""])[0], []
            else:
                parts.append(line.strip())
    if name is not None:
        seqs[name] = "".join(parts)
    return seqs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sample", type=int, default=10)
    ap.add_argument("--seed", type=int, default=24)
    ap.add_argument("quarn")
    ap.add_argument("peer")
    ap.add_argument("fasta", nargs="?")
    a = ap.parse_args()
    quarn, peer = read_quarn(a.quarn), read_peer(a.peer)
    qi = Index((r[0], r[1], r[2], r[3]) for r in quarn)
    pi = Index([(r[0], r[1], r[2], r[3]) for r in peer] + [(r[0], r[1], r[2], r[4]) for r in peer if r[4] != r[3]])

    cells = {}  # (band, indel class) -> [count, found]
    either = {}  # band -> [count, found with period or consensus length]
    for rec, b, e, p, cons, ind in peer:
        bi = band_of(p)
        ci = next(i for i, (_, lo, hi) in enumerate(INDEL_CLASSES) if lo <= ind <= hi)
        hit = qi.covers_half(rec, b, e, peer_periods_found(p))
        for key in ((bi, ci), (bi, None)):
            c = cells.setdefault(key, [0, 0])
            c[0] += 1
            c[1] += hit
        c = either.setdefault(bi, [0, 0])
        c[0] += 1
        c[1] += hit or (cons != p and qi.covers_half(rec, b, e, peer_periods_found(cons)))

    def cell(c):
        return "%.2f (%d)" % (c[1] / c[0], c[0]) if c and c[0] else "-"

    print("Share of the peer's repeats found by quarn (share, number of the peer's repeats)")
    print()
    print("| peer's periods | no indels | 1-5 % indels | over 5 % indels | all | all, consensus length as period too |")
    print("|---|---|---|---|---|---|")
    for bi in range(len(BANDS)):
        if (bi, None) not in cells:
            continue
        print("| %s | %s | %s |" % (band_label(bi), " | ".join(cell(cells.get((bi, ci))) for ci in range(len(INDEL_CLASSES))),
                                    " | ".join((cell(cells[(bi, None)]), cell(either[bi])))))
    tot = [sum(cells[(bi, None)][k] for bi in range(len(BANDS)) if (bi, None) in cells) for k in (0, 1)]
    print("| all | | | | %s | |" % cell(tot))
    print()

    listed = {}
    unlisted = []
    for r in quarn:
        rec, b, e, q, _ = r
        hit = pi.covers_half(rec, b, e, quarn_periods_listed(q))
        c = listed.setdefault(band_of(q), [0, 0])
        c[0] += 1
        c[1] += hit
        if not hit:
            unlisted.append(r)
    print("Share of quarn's repetitions that the peer lists (share, number of quarn's repetitions)")
    print()
    print("| quarn's periods | listed by the peer |")
    print("|---|---|")
    for bi in sorted(listed):
        print("| %s | %s |" % (band_label(bi), cell(listed[bi])))
    print("| all | %s |" % cell([sum(c[k] for c in listed.values()) for k in (0, 1)]))

    if a.fasta and unlisted and a.sample:
        seqs = read_fasta(a.fasta)
        pick = random.Random(a.seed).sample(unlisted, min(a.sample, len(unlisted)))
        print()
        print("%d of the %d quarn repetitions the peer does not list (bed line, then the letters; 1-based from..to):" % (len(pick), len(unlisted)))
        for rec, b, e, q, line in sorted(pick, key=lambda r: (r[0], r[1])):
            letters = seqs.get(rec, "")[b:e]
            shown = letters if len(letters) <= 300 else letters[:300] + "... (%d letters)" % len(letters)
            print()
            print("  %s:%d..%d  period %d   %s" % (rec, b + 1, e, q, line))
            print("  " + shown)


if __name__ == "__main__":
    main()
