"""Writes the small genomes the workflow test runs on (fixed seed):
alpha.fa, several records (one without letters, one of four letters, soft
masked stretches) without any N; beta.fa, whose only N's are runs of 30
(gaps for -gaps 20); gamma.fa, whose second record holds an X; delta.fa,
whose records hold single N's, inside tandem arrays among them (a run
replaces them at random, so each job must draw as one run over the genome
does)."""

import random
import sys

rng = random.Random(15)


def random_letters(n):
    return "".join(rng.choice("ACGT") for _ in range(n))


def tandem(unit, letters, substitutions=0):
    """`letters` letters of `unit` repeated, with a few letters changed."""
    text = list((unit * (letters // len(unit) + 1))[:letters])
    for _ in range(substitutions):
        i = rng.randrange(len(text))
        text[i] = rng.choice([c for c in "ACGT" if c != text[i]])
    return "".join(text)


def with_ns(letters, count):
    """`letters` with `count` of them turned into N."""
    text = list(letters)
    for i in rng.sample(range(len(text)), count):
        text[i] = "N"
    return "".join(text)


def record(*parts):
    return "".join(parts)


def write(path, records, width):
    with open(path, "w") as f:
        for head, letters in records:
            f.write(">" + head + "\n")
            for i in range(0, len(letters), width):
                f.write(letters[i:i + width] + "\n")


out = sys.argv[1]
write(f"{out}/alpha.fa", [
    ("a1 first record, with a description", record(
        random_letters(400), tandem("AC", 30), random_letters(300),
        tandem("GATTACA", 90, 3), random_letters(900), tandem("ACGTTGCAAGTC", 150, 4),
        random_letters(1100))),
    ("a2", record(random_letters(80), tandem("TTA", 40).lower(), random_letters(80))),
    ("a3\tafter a tab", random_letters(150)),
    ("a-empty", ""),
    ("a4", record(
        random_letters(500), tandem(random_letters(70), 350, 6), random_letters(1500),
        tandem(random_letters(600), 1500, 2), random_letters(1200))),
    ("a5", "ACAC"),
], 70)
write(f"{out}/beta.fa", [
    ("b1", record(random_letters(150), "N" * 30, tandem("CAG", 45, 1), random_letters(75))),
    ("b2", record("n" * 30, random_letters(170), tandem("AT", 40), random_letters(160))),
    ("b3", record(random_letters(1000), tandem("GGAC", 80, 2), "N" * 30,
                  tandem("GGAC", 80, 2), random_letters(1300))),
    ("b4", random_letters(90)),
], 60)
write(f"{out}/gamma.fa", [
    ("g1", random_letters(300)),
    ("g2", random_letters(100) + "X" + random_letters(100)),
], 60)
write(f"{out}/delta.fa", [
    ("d1", record(random_letters(200), with_ns(tandem("AC", 60), 2), random_letters(300))),
    ("d2", record(with_ns(random_letters(400), 3), with_ns(tandem("GAT", 90), 2),
                  random_letters(500))),
    ("d3", record(random_letters(300), with_ns(tandem("TTAGG", 100), 3), "N" * 25,
                  with_ns(random_letters(500), 2))),
    ("d4", record(with_ns(tandem("CA", 50), 1), random_letters(600), with_ns(tandem("GGC", 60), 2))),
], 60)
