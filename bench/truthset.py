#!/usr/bin/env python3
"""A truth set of tandem repeats with substitutions, insertions and
deletions, and the recall of a listing against it.

usage: truthset.py make [--seed S] [--per-class N] [--jobs J] OUT.fa OUT.tsv
       truthset.py score [--peer NAME] [--peer-max P] TRUTH.tsv NAME=LISTING ...

make: plants repetitions of a random primitive unit into random flanks (one
record, seeded, the same file for the same arguments). The periods fall in
four bands (1-6, 7-50, 51-500, 501-2000); each band holds N repetitions
(default 30) of every divergence class: substitution rate 0, 1-5, 5-10 or
10-15 %, times indel rate 0, 1-5 or 5-10 % (the rate drawn uniformly in its
class). Each unit letter of the array is deleted with half the indel rate,
else written (substituted with the substitution rate) and followed by a
random inserted letter with half the indel rate.

The tsv, one planted repetition a line after a header: record, begin, end
(0-based, half-open, as BED), period, copies (unit letters run through /
period), subs and indels (the realised shares of the unit letters, in %),
the classes' nominal rates, score, unit. `score` is the best local
wraparound alignment of the planted letters against the unit under the
model's weights (+2 match, -7 mismatch, -7 per inserted or deleted letter):
exact for periods up to 64 (a dynamic programme over every unit letter of
every row); above that a lower bound, the same programme kept within 16 unit
letters of the phase where the planting put each letter.

score: reads a quarn `-o bed=` file (0-based half-open; the period in the
seventh column) or the peer's -ngs output (recognised by its '@' lines;
1-based inclusive; its period is the period it lists or the length of its
consensus, whichever matches: both are its estimates of the unit). A planted repetition is found when a listed one has the
same period +-1 and the two overlap by at least 80 % of each (reciprocal
overlap). Printed per period band and divergence class, as markdown tables:
the recall over all planted repetitions and over those whose score is at
least 100; then the recall when a listed period that is a multiple or a
divisor (the larger within 1 of 2..10 times the smaller) also counts, and
the median distance of the ends of the found ones (each end's distance to
the planted end, both ends pooled). The peer (default: the listing in -ngs
form) is only compared on periods up to --peer-max (default 500, the
longest period its recommended parameters search).
"""
import argparse
import bisect
import random
import statistics
import sys
from multiprocessing import Pool

MATCH, MISMATCH, INDEL = 2, -7, -7
BANDS = ((1, 6), (7, 50), (51, 500), (501, 2000))
SUBS = ((0, 0), (1, 5), (5, 10), (10, 15))
INDELS = ((0, 0), (1, 5), (5, 10))
# letters of the planted array per band: (least copies, most copies, least letters)
COPIES = ((2, 50, 12), (2, 15, 20), (2, 8, 0), (2, 4, 0))
EXACT_MAX_PERIOD = 64
BAND_HALF_WIDTH = 16


def band_label(lo, hi):
    return "%d-%d" % (lo, hi)


def rate_label(lo, hi):
    return "0" if hi == 0 else "%d-%d" % (lo, hi)


def primitive(unit):
    p = len(unit)
    return all(unit != unit[d:] + unit[:d] for d in range(1, p) if p % d == 0)


def random_unit(rng, p):
    while True:
        u = "".join(rng.choice("ACGT") for _ in range(p))
        if primitive(u):
            return u


def plant(rng, unit, letters, subs, indels):
    """The array's text, the absolute unit letter each text letter follows,
    and the counts of substitutions, insertions and deletions."""
    p = len(unit)
    text, phase = [], []
    ns = ni = nd = 0
    for j in range(letters):
        if rng.random() < indels / 2:
            nd += 1
            continue
        c = unit[j % p]
        if rng.random() < subs:
            c = rng.choice([x for x in "ACGT" if x != c])
            ns += 1
        text.append(c)
        phase.append(j)
        if rng.random() < indels / 2:
            text.append(rng.choice("ACGT"))
            phase.append(j)
            ni += 1
    return "".join(text), phase, ns, ni, nd


def wrap_score_exact(text, unit):
    """Best local alignment of text against unit repeated without end,
    starting at any phase: O(len(text) * period)."""
    p = len(unit)
    prev = [0] * p
    best = 0
    for c in text:
        cur = [0] * p
        for j in range(p):
            v = prev[j - 1] + (MATCH if unit[j] == c else MISMATCH)
            w = prev[j] + INDEL  # the text letter inserted
            if w > v:
                v = w
            cur[j] = v if v > 0 else 0
        # a unit letter deleted: along the row, round the unit twice
        for _ in range(2):
            changed = False
            for j in range(p):
                v = cur[j - 1] + INDEL
                if v > cur[j]:
                    cur[j] = v
                    changed = True
            if not changed:
                break
        m = max(cur)
        if m > best:
            best = m
        prev = cur
    return best


def wrap_score_band(text, unit, phase, half=BAND_HALF_WIDTH):
    """The same alignment with the unit letter of text[i] kept within `half`
    of phase[i] (absolute unit letters, so no wraparound is needed): a lower
    bound of the exact score."""
    p = len(unit)
    width = 2 * half + 1
    prev, prev_base = [0] * width, phase[0] - half - 1
    best = 0
    for i, c in enumerate(text):
        base = phase[i] - half
        cur = [0] * width
        for k in range(width):
            jabs = base + k
            # prev row holds unit letters prev_base .. prev_base + width - 1
            d = jabs - 1 - prev_base
            v = (prev[d] if 0 <= d < width else 0) + (MATCH if unit[jabs % p] == c else MISMATCH)
            u = jabs - prev_base
            if 0 <= u < width and prev[u] + INDEL > v:
                v = prev[u] + INDEL
            if k and cur[k - 1] + INDEL > v:
                v = cur[k - 1] + INDEL
            cur[k] = v if v > 0 else 0
        m = max(cur)
        if m > best:
            best = m
        prev, prev_base = cur, base
    return best


def model_score(args):
    text, unit, phase = args
    if len(unit) <= EXACT_MAX_PERIOD:
        return wrap_score_exact(text, unit)
    return wrap_score_band(text, unit, phase)


def make(a):
    rng = random.Random(a.seed)
    plan = []
    for bi, (lo, hi) in enumerate(BANDS):
        for si, (slo, shi) in enumerate(SUBS):
            for ii, (ilo, ihi) in enumerate(INDELS):
                for _ in range(a.per_class):
                    plan.append((bi, si, ii))
    rng.shuffle(plan)
    parts, rows, jobs, length = [], [], [], 0
    for bi, si, ii in plan:
        lo, hi = BANDS[bi]
        clo, chi, least = COPIES[bi]
        p = rng.randint(lo, hi)
        letters = max(round(rng.uniform(clo, chi) * p), 2 * p, least)
        subs = rng.uniform(*SUBS[si]) / 100
        indels = rng.uniform(*INDELS[ii]) / 100
        flank = "".join(rng.choice("ACGT") for _ in range(rng.randint(200, 2000)))
        parts.append(flank)
        length += len(flank)
        unit = random_unit(rng, p)
        text, phase, ns, ni, nd = plant(rng, unit, letters, subs, indels)
        parts.append(text)
        rows.append([length, length + len(text), p, letters / p, 100.0 * ns / letters,
                     100.0 * (ni + nd) / letters, rate_label(*SUBS[si]), rate_label(*INDELS[ii]), unit])
        jobs.append((text, unit, phase))
        length += len(text)
    parts.append("".join(rng.choice("ACGT") for _ in range(2000)))
    with Pool(a.jobs) as pool:
        scores = pool.map(model_score, jobs, chunksize=4)
    seq = "".join(parts)
    with open(a.fasta, "w") as f:
        f.write(">truth\n")
        for i in range(0, len(seq), 60):
            f.write(seq[i:i + 60] + "\n")
    with open(a.tsv, "w") as f:
        f.write("record\tbegin\tend\tperiod\tcopies\tsubs\tindels\tsubs_class\tindels_class\tscore\tunit\n")
        for r, s in zip(rows, scores):
            f.write("truth\t%d\t%d\t%d\t%.2f\t%.2f\t%.2f\t%s\t%s\t%d\t%s\n" % (*r[:8], s, r[8]))


def read_listing(path):
    """{record: {period: sorted [(begin, end)]}}, 0-based half-open."""
    reps = {}
    with open(path, errors="replace") as f:
        lines = f.readlines()
    ngs = any(l.startswith("@") for l in lines[:1])
    name = ""
    for line in lines:
        if ngs and line.startswith("@"):
            name = line[1:].split()[0] if line[1:].split() else ""
            continue
        fields = line.split()
        if ngs:
            if len(fields) < 14 or not all(x.isdigit() for x in fields[:3]):
                continue
            # the period it detected and the length of its consensus: either may match
            rec, b, e, periods = name, int(fields[0]) - 1, int(fields[1]), {int(fields[2]), int(fields[4])}
        else:
            if len(fields) < 10 or line.startswith(("#", "track", "browser")):
                continue
            rec, b, e, periods = fields[0], int(fields[1]), int(fields[2]), {int(fields[6])}
        for p in periods:
            reps.setdefault(rec, {}).setdefault(p, []).append((b, e))
    longest = {}
    for rec, by in reps.items():
        for p in by:
            by[p].sort()
            longest[(rec, p)] = max(e - b for b, e in by[p])
    return ngs, reps, longest


def related(p, q):
    """q is a multiple or a divisor of p: the larger within 1 of k times the
    smaller, k in 2..10."""
    small, big = min(p, q), max(p, q)
    return any(abs(big - k * small) <= 1 for k in range(2, 11))


def best_match(listing, rec, b, e, periods):
    """The listed repetition of one of `periods` with the largest reciprocal
    overlap of at least 80 % with [b, e), or None."""
    _, reps, longest = listing
    by = reps.get(rec, {})
    best, best_share = None, 0.8
    for q in periods:
        items = by.get(q)
        if not items:
            continue
        i = bisect.bisect_left(items, (b - longest[(rec, q)], -1))
        while i < len(items) and items[i][0] < e:
            lb, le = items[i]
            ov = min(le, e) - max(lb, b)
            if ov > 0:
                share = min(ov / (e - b), ov / (le - lb))
                if share >= best_share:
                    best, best_share = (lb, le), share
            i += 1
    return best


def score(a):
    truth = []
    with open(a.truth) as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            row = dict(zip(header, line.rstrip("\n").split("\t")))
            truth.append(row)
    tools = [t.split("=", 1) for t in a.listings]
    listings = {name: read_listing(path) for name, path in tools}
    peer = a.peer or next((n for n, _ in tools if listings[n][0]), None)
    names = [n for n, _ in tools]

    # per planted repetition and tool: (found, found with a related period, end distances)
    results = []
    for t in truth:
        rec, b, e, p = t["record"], int(t["begin"]), int(t["end"]), int(t["period"])
        res = {}
        for n in names:
            if n == peer and p > a.peer_max:
                res[n] = None
                continue
            lst = listings[n]
            m = best_match(lst, rec, b, e, (p - 1, p, p + 1))
            if m:
                res[n] = (True, True, (abs(m[0] - b), abs(m[1] - e)))
                continue
            qs = [q for q in lst[1].get(rec, {}) if related(p, q)]
            m = best_match(lst, rec, b, e, qs)
            res[n] = (False, m is not None, (abs(m[0] - b), abs(m[1] - e)) if m else None)
        results.append((t, res))

    def share(items, n, key, strong_only=False):
        sel = [r for t, r in items if r[n] is not None and (not strong_only or int(t["score"]) >= 100)]
        if not sel:
            return None, 0, 0
        hit = sum(1 for r in sel if r[n][key])
        return 100.0 * hit / len(sel), hit, len(sel)

    def fmt(v):
        return "-" if v is None else "%.1f" % v

    groups = []
    for lo, hi in BANDS:
        inband = [x for x in results if lo <= int(x[0]["period"]) <= hi]
        for sc in SUBS:
            for ic in INDELS:
                items = [x for x in inband if x[0]["subs_class"] == rate_label(*sc) and x[0]["indels_class"] == rate_label(*ic)]
                if items:
                    groups.append((band_label(lo, hi), rate_label(*sc), rate_label(*ic), items))
        groups.append((band_label(lo, hi), "all", "all", inband))
    groups.append(("all", "all", "all", results))

    print("Recall: same period +-1, reciprocal overlap >= 80 %%; each cell: all planted / planted with model score >= 100 (%s only on periods <= %d)" % (peer or "-", a.peer_max))
    print()
    print("| period | subs %% | indels %% | planted | score>=100 | %s |" % " | ".join(names))
    print("|---|---|---|---|---|" + "---|" * len(names))
    for band, s, i, items in groups:
        strong = sum(1 for t, _ in items if int(t["score"]) >= 100)
        cells = ["%s / %s" % (fmt(share(items, n, 0)[0]), fmt(share(items, n, 0, True)[0])) for n in names]
        print("| %s | %s | %s | %d | %d | %s |" % (band, s, i, len(items), strong, " | ".join(cells)))
    print()
    print("Recall when a multiple or divisor of the period also counts; median distance of the ends of the found ones (letters)")
    print()
    print("| period | subs %% | indels %% | %s |" % " | ".join("%s: +mult %% | %s: ends" % (n, n) for n in names))
    print("|---|---|---|" + "---|---|" * len(names))
    for band, s, i, items in groups:
        cells = []
        for n in names:
            dist = [d for _, r in items if r[n] is not None and r[n][0] for d in r[n][2]]
            cells.append(fmt(share(items, n, 1)[0]))
            cells.append("%g" % statistics.median(dist) if dist else "-")
        print("| %s | %s | %s | %s |" % (band, s, i, " | ".join(cells)))
    print()
    print("Planted repetitions with model score >= 100 found (same period +-1, reciprocal overlap >= 80 %):")
    for n in names:
        v, hit, tot = share(results, n, 0, True)
        low = [x for x in results if int(x[0]["period"]) <= a.peer_max]
        v2, hit2, tot2 = share(low, n, 0, True)
        print("  %-16s all periods %s %% (%d of %d); periods <= %d: %s %% (%d of %d)" % (n, fmt(v), hit, tot, a.peer_max, fmt(v2), hit2, tot2))
    if peer:
        print()
        print("Divergence classes (periods <= %d) where a tool's recall over all planted is not above %s's:" % (a.peer_max, peer))
        for n in names:
            if n == peer:
                continue
            behind, tied = [], []
            for band, s, i, items in groups:
                if s == "all" or band == "all" or int(band.split("-")[0]) > a.peer_max:
                    continue
                mine, theirs = share(items, n, 0)[0], share(items, peer, 0)[0]
                label = "%s/%s/%s" % (band, s, i)
                if mine < theirs:
                    behind.append("%s (%.1f < %.1f)" % (label, mine, theirs))
                elif mine == theirs:
                    tied.append("%s (%.1f)" % (label, mine))
            print("  %s behind in %d: %s" % (n, len(behind), "; ".join(behind) or "none"))
            print("  %s tied in %d: %s" % (n, len(tied), "; ".join(tied) or "none"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)
    m = sub.add_parser("make")
    m.add_argument("--seed", type=int, default=24)
    m.add_argument("--per-class", type=int, default=30)
    m.add_argument("--jobs", type=int, default=4)
    m.add_argument("fasta")
    m.add_argument("tsv")
    s = sub.add_parser("score")
    s.add_argument("--peer", help="the listing compared against (default: the one in -ngs form)")
    s.add_argument("--peer-max", type=int, default=500)
    s.add_argument("truth")
    s.add_argument("listings", nargs="+", metavar="NAME=LISTING")
    a = ap.parse_args()
    if a.cmd == "make":
        make(a)
    else:
        if any("=" not in t for t in a.listings):
            sys.exit("truthset.py: a listing is given as NAME=FILE")
        score(a)


if __name__ == "__main__":
    main()
