#!/usr/bin/env python3
"""Writes the inputs of bench/identity.sh into a directory.

usage: identity_inputs.py DATA_DIR OUT_DIR quick|full

Generated shapes (plain files, one sequence each, seeded): random letters,
exact arrays of several units with random flanks, near-homopolymers with a few
or 1 % substitutions, (AC)^n with 1 % substitutions, a short-period array with
mismatches at regular distances, satellite-like arrays of diverged block
copies and a long single-letter stretch broken once. From the data directory: the small records
and a prefix of the long exact array of trf-test-seqs, and the N-free
stretches of the human part as FASTA records (in quick mode a 2 Mb piece of
one of them). The genomes themselves are decompressed by the caller.
"""
import gzip
import random
import re
import sys


def rnd(rng, n):
    return "".join(rng.choice("ACGT") for _ in range(n))


def substitute(rng, seq, rate=None, count=None):
    s = list(seq)
    n = len(s)
    spots = rng.sample(range(n), count) if count is not None else [i for i in range(n) if rng.random() < rate]
    for i in spots:
        s[i] = rng.choice([c for c in "ACGT" if c != s[i]])
    return "".join(s)


def write_plain(path, seq):
    with open(path, "w") as f:
        for i in range(0, len(seq), 70):
            f.write(seq[i:i + 70] + "\n")


def write_fasta(path, records):
    with open(path, "w") as f:
        for name, seq in records:
            f.write(">%s\n" % name)
            for i in range(0, len(seq), 60):
                f.write(seq[i:i + 60] + "\n")


def read_fasta(path):
    records, name, parts = [], None, []
    with gzip.open(path, "rt") as f:
        for line in f:
            line = line.strip()
            if line.startswith(">"):
                if name is not None:
                    records.append((name, "".join(parts)))
                name, parts = line[1:].split()[0], []
            else:
                parts.append(line)
    if name is not None:
        records.append((name, "".join(parts)))
    return records


def main():
    data, out, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    quick = mode == "quick"
    rng = random.Random(13)
    scale = 1 if quick else 2

    write_plain(out + "/random.txt", rnd(rng, 60000 * scale))
    arrays = []
    for unit_len, copies in ((1, 300), (2, 400), (7, 150), (125, 40), (480, 6)):
        unit = rnd(rng, unit_len)
        arrays.append(rnd(rng, 500) + unit * copies)
    write_plain(out + "/arrays.txt", "".join(arrays) + rnd(rng, 500))
    unit = rnd(rng, 125)
    write_plain(out + "/array125.txt", unit * (400 * scale))
    write_plain(out + "/homopolymer.txt", "A" * 2500 + "C" + "A" * 2499)
    write_plain(out + "/homopolymer4.txt", substitute(rng, "A" * (2500 * scale), count=4))
    write_plain(out + "/unary1pc.txt", substitute(rng, "A" * (5000 * scale), rate=0.01))
    write_plain(out + "/ac.txt", "AC" * (5000 * scale))
    write_plain(out + "/ac1pc.txt", substitute(rng, "AC" * (5000 * scale), rate=0.01))
    unit = rnd(rng, 12)
    block = list(unit * 20)
    block[len(block) - 1] = "A" if block[-1] != "A" else "C"
    mixed = rnd(rng, 300) + "".join(block) * 12 + rnd(rng, 300)
    write_plain(out + "/blockends.txt", substitute(rng, mixed, rate=0.005))

    # Satellite-like arrays: copies of one block, each with its own point
    # changes, and a long single-letter stretch broken once; on these the
    # factorization leaves its trie for the automaton.
    sat = []
    for unit_len, rate in ((171, 0.02), (171, 0.002), (5, 0.01)):
        block = rnd(rng, unit_len)
        copies = (60000 * scale) // unit_len
        sat.append(rnd(rng, 300) + "".join(substitute(rng, block, rate=rate) for _ in range(copies)))
    write_plain(out + "/satellites.txt", "".join(sat) + rnd(rng, 300))
    write_plain(out + "/homopolymer40k.txt", "A" * 20000 + "C" + "A" * 19999)

    examples = read_fasta(data + "/trf-test-seqs.fa.gz")
    small = [(n, s) for n, s in examples if len(s) < 100000]
    long = [(n, s[:100000 * scale]) for n, s in examples if len(s) >= 100000]
    write_fasta(out + "/examples.fa", small + long)

    human = read_fasta(data + "/human-chrX-part.fa.gz")[0][1]
    pieces = [p for p in re.split("N+", human) if len(p) >= 1000]
    if quick:
        pieces = [max(pieces, key=len)[:2000000]]
    write_fasta(out + "/human.fa", [("piece%d" % (i + 1), p) for i, p in enumerate(pieces)])


if __name__ == "__main__":
    main()
