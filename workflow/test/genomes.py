"""Writes the small genomes the workflow test runs on (fixed seed):
alpha.fa, several records (one without letters, one of four letters, soft
masked stretches) without any N; beta.fa, whose only N's are runs of 30
(gaps for -gaps 20); gamma.fa, whose second record holds an X."""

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
