"""Calls from several Python threads get what each gets alone, and the
core's threads (threads=n) give the result of one."""

from concurrent.futures import ThreadPoolExecutor

import pytest

import quarn
from conftest import random_letters


def rows(repeats):
    # Repeat's equality leaves the bed line out: compare it too.
    return [(r, r.to_bed()) for r in repeats]


def test_eight_python_threads_get_the_serial_results():
    calls = []
    for i in range(400):
        options = {"res": i % 3}
        if i % 4 == 1:
            options["win"] = 150
        if i % 25 == 7:
            options["threads"] = 2  # a child process amid the other calls
        calls.append((random_letters(1000 + i, 400 + i % 7 * 60, 4), options))
    serial = [rows(quarn.find(letters, **options)) for letters, options in calls]
    assert sum(map(len, serial)) > 400

    def run(call):
        letters, options = call
        return rows(quarn.find(letters, **options))

    with ThreadPoolExecutor(max_workers=8) as pool:
        futures = [pool.submit(run, call) for call in calls]
        together = [f.result(timeout=60) for f in futures]
    assert together == serial


@pytest.mark.parametrize("options", [{}, {"res": 2, "win": 250}, {"indels": True, "win": 300}])
def test_core_threads_give_the_one_thread_result_of_find(options):
    letters = random_letters(77, 4000, 20)
    one = rows(quarn.find(letters, threads=1, **options))
    assert one
    assert rows(quarn.find(letters, threads=4, **options)) == one


@pytest.mark.parametrize("name", ["gapped", "catalogs.fa", "html.fa"])
def test_core_threads_give_the_one_thread_result_of_scan(inputs, name):
    given = inputs[name]
    options = {**given.options, "res": 1, "win": 200}
    one = [(n, rows(r)) for n, r in quarn.scan(given.path, threads=1, **options)]
    assert sum(len(r) for _, r in one) > 0
    assert [(n, rows(r)) for n, r in quarn.scan(given.path, threads=4, **options)] == one
