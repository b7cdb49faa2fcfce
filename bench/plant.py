#!/usr/bin/env python3
"""Writes a random DNA sequence with planted tandem repeats, and the list of
what was planted.

usage: plant.py MEGABASES SEED OUT.fa OUT.tsv

Each planted repeat has a period from one of the bands 1-6, 7-50 and 51-500,
2 to 20 copies of a random unit, and 0 to 15 % of its letters substituted at
random; repeats are separated by random flanks. The tsv lists, one per line,
the 1-based first and last position, the period, the number of copies and the
share of substituted letters.
"""
import random
import sys


def main():
    megabases, seed, fa_path, tsv_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    rng = random.Random(seed)
    total = megabases * 1_000_000
    parts, planted, length = [], [], 0
    bands = [(1, 6), (7, 50), (51, 500)]
    rates = [0.0, 0.05, 0.10, 0.15]
    while True:
        flank = rng.randint(200, 3000)
        lo, hi = bands[len(planted) % 3]
        period = rng.randint(lo, hi)
        copies = rng.randint(2, 20)
        # short periods need enough copies to be a repeat worth listing
        copies = max(copies, (20 + period - 1) // period)
        rate = rates[(len(planted) // 3) % 4]
        size = period * copies
        if length + flank + size + 3000 > total:
            break
        parts.append("".join(rng.choice("ACGT") for _ in range(flank)))
        length += flank
        unit = [rng.choice("ACGT") for _ in range(period)]
        rep = [unit[i % period] for i in range(size)]
        for i in range(size):
            if rng.random() < rate:
                rep[i] = rng.choice([c for c in "ACGT" if c != rep[i]])
        parts.append("".join(rep))
        planted.append((length + 1, length + size, period, copies, rate))
        length += size
    parts.append("".join(rng.choice("ACGT") for _ in range(total - length)))
    seq = "".join(parts)
    with open(fa_path, "w") as f:
        f.write(">planted-%dMb-seed%d\n" % (megabases, seed))
        for i in range(0, len(seq), 60):
            f.write(seq[i:i + 60] + "\n")
    with open(tsv_path, "w") as f:
        for p in planted:
            f.write("%d\t%d\t%d\t%d\t%.4f\n" % p)


if __name__ == "__main__":
    main()
