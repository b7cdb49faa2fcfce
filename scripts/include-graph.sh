#!/usr/bin/env bash
# Prints the include graph of src/ by folder: one line "FROM -> TO (N)" per
# pair of folders, N the number of #include lines; then the pairs of folders
# that include each other, the folder cycles (strongly connected groups) and
# the floor of each folder (the ground floor is 1: a folder stands one floor
# above the highest folder it includes, the members of a cycle sharing one).
set -euo pipefail
cd "$(dirname "$0")/../src"
python3 - <<'PY'
import os, re, collections
edges = collections.Counter()
for d, _, files in os.walk('.'):
    for f in files:
        if not f.endswith(('.h', '.cpp')):
            continue
        here = os.path.normpath(d).split(os.sep)[0]
        for line in open(os.path.join(d, f), encoding='utf-8'):
            m = re.match(r'\s*#include "([^"]+)"', line)
            if not m or '/' not in m.group(1):
                continue
            there = m.group(1).split('/')[0]
            if there != here and os.path.isdir(there):
                edges[(here, there)] += 1
for (a, b), n in sorted(edges.items()):
    print(f"{a} -> {b} ({n})")
nodes = sorted({x for e in edges for x in e})
succ = {n: [b for (a, b) in edges if a == n] for n in nodes}
mutual = sorted({tuple(sorted(e)) for e in edges if (e[1], e[0]) in edges})
print("folders including each other:", len(mutual), ' '.join('<->'.join(p) for p in mutual))
# Tarjan's strongly connected components.
index, low, stack, on, comps = {}, {}, [], set(), []
def visit(v):
    index[v] = low[v] = len(index); stack.append(v); on.add(v)
    for w in succ[v]:
        if w not in index:
            visit(w); low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        comp = []
        while True:
            w = stack.pop(); on.discard(w); comp.append(w)
            if w == v: break
        comps.append(sorted(comp))
for v in nodes:
    if v not in index: visit(v)
cycles = [c for c in comps if len(c) > 1]
print("cycles:", len(cycles), ' '.join('{' + ','.join(c) + '}' for c in cycles))
comp_of = {v: i for i, c in enumerate(comps) for v in c}
floor = {}
for i, c in enumerate(comps):  # Tarjan yields components callees first
    below = [floor[comp_of[w]] for v in c for w in succ[v] if comp_of[w] != i]
    floor[i] = 1 + max(below, default=0)
print("floors:", max(floor.values()))
for i in sorted(floor, key=lambda i: (floor[i], comps[i])):
    print(f"  {floor[i]}: {','.join(comps[i])}")
PY
