"""The measurements of bench/python.sh: python_cost.py QUARN WORK RUNS N."""
import random
import statistics
import subprocess
import sys
import time

import quarn

binary, work, runs, n = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
genome = f"{work}/ecoli.fa"


def program(args):
    start = time.perf_counter()
    subprocess.run([binary, *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def read_bed(path):
    with open(path) as f:
        return f.read()


print(f"{'search':24} {'program_s':>10} {'scan_s':>10} {'scan/program':>13}")
for res in (0, 3):
    bed = f"{work}/ecoli-{res}.bed"
    args = ["-fasta", "-res", str(res), "-o", f"bed={bed}", genome]
    program(args)
    listed = "".join(r.to_bed() for _, reps in quarn.scan(genome, res=res) for r in reps)
    if listed != read_bed(bed):
        sys.exit(f"res {res}: scan and the program list different repetitions")
    times = {"program": [], "scan": []}
    for _ in range(runs):
        times["program"].append(program(args))
        start = time.perf_counter()
        for _ in quarn.scan(genome, res=res):
            pass
        times["scan"].append(time.perf_counter() - start)
    p, s = statistics.median(times["program"]), statistics.median(times["scan"])
    print(f"{'E. coli -res ' + str(res):24} {p:10.3f} {s:10.3f} {s / p:13.3f}")

rng = random.Random(25)
seqs = []
for i in range(n):
    # Random letters with a short tandem repeat planted in every other one.
    letters = [rng.choice("ACGT") for _ in range(200)]
    if i % 2 == 0:
        unit = "".join(rng.choice("ACGT") for _ in range(rng.randint(1, 6)))
        at = rng.randrange(0, 150)
        letters[at:at + 40] = list((unit * 40)[:40])
    seqs.append("".join(letters[:200]))
fasta = f"{work}/short.fa"
with open(fasta, "w") as f:
    for i, s in enumerate(seqs):
        f.write(f">s{i}\n{s}\n")
elapsed = program(["-fasta", "-o", f"bed={work}/short.bed", fasta])
start = time.perf_counter()
found = 0
for s in seqs:
    found += len(quarn.find(s))
calls = time.perf_counter() - start
lines = read_bed(f"{work}/short.bed").count("\n")
if found != lines:
    sys.exit(f"find lists {found} repetitions, the program {lines}")
print(f"\n{n} sequences of 200 letters, {found} repetitions")
print(f"{'quarn.find':24} {n / calls:10.0f} calls/s")
print(f"{'program, one FASTA file':24} {n / elapsed:10.0f} sequences/s")
print(f"{'find/program':24} {(n / calls) / (n / elapsed):10.3f}")
