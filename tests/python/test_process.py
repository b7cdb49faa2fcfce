"""What calls leave in the process: no memory that grows, no state that
changes the next call, no file; and the documented example holds."""

import doctest
import gc
import io
import os
import random

import pytest

import quarn
from conftest import assert_same_as_bed, random_letters, run_cli


def resident_kib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS in /proc/self/status")


def test_many_calls_leave_the_resident_memory_flat():
    rng = random.Random(9)
    sequences = ["".join(rng.choice("ACGT") for _ in range(60)) for _ in range(300)]
    # Every tenth call fails on a bad letter: the way out of a run leaks
    # nothing either.
    sequences = [s[:30] + "X" + s[31:] if i % 10 == 9 else s for i, s in enumerate(sequences)]

    def calls(n):
        for i in range(n):
            try:
                quarn.find(sequences[i % len(sequences)], res=1)
            except quarn.Error:
                pass

    calls(1000)
    gc.collect()
    before = resident_kib()
    calls(10000)
    gc.collect()
    assert resident_kib() - before < 20 * 1024


# A call with the first options, then one with the second.
FOLLOWED = [
    ({"res": 3, "minsize": 30, "indels": True}, {}),
    ({"win": 50, "frm": 10, "to": 400, "nooverlap": True}, {"res": 1}),
    ({"gaps": 3, "allowsmall": True, "exp": 3, "maxerr": 0.05}, {}),
    ({"threads": 4, "res": 2, "maxperiod": 5}, {"res": 2}),
    ({"minperiod": 4, "maxsize": 20, "minscore": 90, "indels": True}, {"indels": True}),
    ({"exp": 1}, {}),  # a refused value
]


@pytest.mark.parametrize("first,second", FOLLOWED)
def test_a_call_leaves_no_state_for_the_next(tmp_path, first, second):
    letters = random_letters(31, 1500, 10)
    path = tmp_path / "in.seq"
    path.write_text(letters + "\n")
    alone = run_cli(tmp_path, second, sequence=letters)
    alone_file = run_cli(tmp_path, second, path=path)
    assert alone.status == 0 and alone.bed and alone_file.status == 0
    for earlier in (lambda: quarn.find(letters, **first), lambda: list(quarn.scan(path, **first))):
        try:
            earlier()
        except quarn.Error:
            pass
        assert_same_as_bed(quarn.find(letters, **second), alone.bed)
        assert_same_as_bed([r for _, rs in quarn.scan(path, **second) for r in rs], alone_file.bed)


def test_a_scan_left_early_leaves_no_state(inputs):
    given = inputs["gapped"]
    whole = [(n, [(r, r.to_bed()) for r in rs]) for n, rs in quarn.scan(given.path, **given.options)]
    for _ in range(3):
        for _ in quarn.scan(given.path, **given.options):
            break
    run = quarn.scan(given.path, res=2, **given.options)
    next(run)
    run.close()
    assert [(n, [(r, r.to_bed()) for r in rs]) for n, rs in quarn.scan(given.path, **given.options)] == whole


def test_calls_leave_no_file_in_the_temporary_directory(tmp_path, monkeypatch, inputs):
    temporary = tmp_path / "tmp"
    temporary.mkdir()
    monkeypatch.setenv("TMPDIR", os.fspath(temporary))
    list(quarn.scan(inputs["gapped-gzip"].path, threads=2, **inputs["gapped-gzip"].options))
    list(quarn.scan(inputs["random1"].path, res=1))
    quarn.find(random_letters(4, 800, 5), res=2, threads=3)
    with pytest.raises(quarn.Error):
        quarn.find("ACGTNNACGT")
    assert list(temporary.iterdir()) == []


def test_the_documented_example_holds():
    report = io.StringIO()
    runner = doctest.DocTestRunner()
    for test in doctest.DocTestFinder().find(quarn):
        runner.run(test, out=report.write)
    assert runner.failures == 0, report.getvalue()
    assert runner.tries > 0
