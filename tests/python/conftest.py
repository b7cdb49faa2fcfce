"""What the tests of the quarn package share: the command-line binary run on
the same input with the same options (its -o bed file, its listing, its
message and status), the inputs both are given, and the check that no call
writes to the process's standard streams.

The binary is $QUARN_BINARY (default build/quarn, from the directory the
tests run in); the package is imported through PYTHONPATH (build/python).
"""

import dataclasses
import gzip
import itertools
import os
import random
import shutil
import subprocess
import sys
import tempfile
import warnings
from pathlib import Path
from typing import Dict, List, Optional

import pytest

import quarn

# The tests leave no compiled modules in the source tree.
sys.dont_write_bytecode = True

FIXTURES = Path(__file__).resolve().parents[1] / "e2e" / "fixtures"
BINARY = os.path.abspath(os.environ.get("QUARN_BINARY", "build/quarn"))

_own_basetemp = None


@pytest.hookimpl(tryfirst=True)
def pytest_configure(config):
    # pytest keeps the directories of its last runs in the temporary
    # directory; these tests put theirs in one that the end of the run
    # removes, so that they leave nothing there.
    global _own_basetemp
    if config.option.basetemp is None:
        _own_basetemp = tempfile.mkdtemp(prefix="quarn-pytest-")
        config.option.basetemp = _own_basetemp


def pytest_unconfigure(config):
    if _own_basetemp is not None:
        shutil.rmtree(_own_basetemp, ignore_errors=True)


@pytest.fixture(autouse=True)
def _silent_calls(capfd):
    """No call of the package writes to standard output or standard error
    (the binary's runs are captured by subprocess and do not count)."""
    yield
    out, err = capfd.readouterr()
    assert (out, err) == ("", ""), "a call wrote to the process's streams"


# The options as keyword arguments and as the command line writes them.
CLI_NAMES = {
    "res": "-res",
    "minperiod": "-minperiod",
    "maxperiod": "-maxperiod",
    "minsize": "-minsize",
    "maxsize": "-maxsize",
    "exp": "-exp",
    "maxerr": "-maxerr",
    "allowsmall": "-allowsmall",
    "frm": "-from",
    "to": "-to",
    "win": "-win",
    "gaps": "-gaps",
    "nooverlap": "-nooverlap",
    "indels": "-indels",
    "minscore": "-minscore",
    "threads": "-t",
}


def cli_options(options: dict) -> List[str]:
    args = []
    for key, value in options.items():
        if value is True:
            args.append(CLI_NAMES[key])
        elif value is not False and value is not None:
            args += [CLI_NAMES[key], str(value)]
    return args


def _text(data: bytes) -> str:
    return data.decode("utf-8", "surrogateescape")


@dataclasses.dataclass
class CliRun:
    status: int
    stdout: str
    stderr: str
    bed: Optional[str]  # the -o bed file; None when the run left none


_runs = itertools.count()


def run_cli(directory: Path, options: dict, *, sequence=None,
            path=None, fasta: bool = False, bed: bool = True) -> CliRun:
    """The binary on `sequence` (-s; str or bytes) or the file `path`, run
    in `directory`."""
    args = [BINARY] + (["-fasta"] if fasta else []) + cli_options(options)
    bed_path = directory / f"cli-{next(_runs)}.bed"
    if bed:
        args += ["-o", f"bed={bed_path}"]
    args += ["-s", sequence] if sequence is not None else [os.fspath(path)]
    done = subprocess.run(args, cwd=directory, capture_output=True, timeout=120)
    text = None
    if bed and bed_path.exists():
        text = _text(bed_path.read_bytes())
        bed_path.unlink()
    return CliRun(done.returncode, _text(done.stdout), _text(done.stderr), text)


def listed_copies(listing: str):
    """(from, to, copies, tab-separated fields) of each line of the text
    listing: 1-based ends, the copies last on the line."""
    rows = []
    for line in listing.splitlines():
        head = line.split(":", 1)[0].split("->")
        if len(head) == 2 and head[0].strip().isdigit() and head[1].strip().isdigit():
            fields = line.rstrip(" ").split("\t")
            rows.append((int(head[0]), int(head[1]), fields[-1], fields))
    return rows


def assert_same_as_bed(repeats, bed: str):
    """The repetitions are the lines of the bed output: byte for byte and
    field for field."""
    assert "".join(r.to_bed() for r in repeats) == bed
    lines = bed.splitlines()
    assert len(repeats) == len(lines)
    for r, line in zip(repeats, lines):
        f = line.split("\t")
        assert (r.seqname, r.start, r.end, r.period, r.length) == (f[0], int(f[1]), int(f[2]), int(f[6]), int(f[9]))
        assert (r.copies, r.error_rate) == (float(f[7]), float(f[8]))
        if len(r.unit) <= 255:
            assert r.unit == f[3]
        else:
            # The bed name is cut; the field keeps the whole consensus.
            mark = f"_len{r.period}"
            assert f[3].endswith(mark) and r.unit.startswith(f[3][: -len(mark)])


def called(call):
    """call()'s result and the messages of the quarn.Warning it raised."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    assert all(issubclass(w.category, quarn.Warning) for w in caught), caught
    return result, [str(w.message) for w in caught]


def expected_warnings(run: CliRun) -> List[str]:
    """A successful run's standard error comes as a warning, then each line
    of its standard output that starts with "Warning", once, without its
    "Warning: "."""
    lines = []
    for line in run.stdout.splitlines():
        if line.startswith("Warning") and line not in lines:
            lines.append(line)
    return ([run.stderr.rstrip("\n")] if run.stderr else []) + [line.removeprefix("Warning: ") for line in lines]


# Sequences made up for the tests: random letters with approximate tandem
# repeats planted in them (a few letters changed, inserted or deleted).
def random_letters(seed: int, length: int, planted: int, long_period: int = 0) -> str:
    rng = random.Random(seed)
    letters = [rng.choice("ACGT") for _ in range(length)]

    def plant(period, copies):
        unit = [rng.choice("ACGT") for _ in range(period)]
        text = []
        for i in range(period * copies + rng.randrange(period)):
            roll = rng.random()
            if roll < 0.04:
                text.append(rng.choice("ACGT"))  # changed
            elif roll < 0.05:
                text += [unit[i % period], rng.choice("ACGT")]  # inserted
            elif roll >= 0.99:
                continue  # deleted
            else:
                text.append(unit[i % period])
        at = rng.randrange(length - len(text))
        letters[at:at + len(text)] = text

    for _ in range(planted):
        plant(rng.randint(1, 40), rng.randint(3, 9))
    if long_period:
        plant(long_period, 3)
    return "".join(letters)


@dataclasses.dataclass
class Input:
    path: Path
    fasta: bool
    names: List[str]          # the sequences' names, as scan yields them
    letters: Optional[str]    # the letters, when the file holds one sequence
    options: Dict[str, object]  # what every run on it takes


def _fasta_records(path: Path):
    records, name, letters = [], None, []
    for line in path.read_bytes().decode("utf-8", "surrogateescape").splitlines():
        if line.startswith(">"):
            if name is not None:
                records.append((name, "".join(letters)))
            name, letters = line[1:].split()[0], []
        else:
            letters.append(line.strip())
    records.append((name, "".join(letters)))
    return records


def _soft_masked(letters: str, upto: int) -> str:
    return letters[:upto].lower() + letters[upto:]


def gapped_fasta() -> str:
    """Three records with runs of N: runs of 20 and 50, one of 8 (a gap only
    at -gaps 8 or less), a record that starts and ends with N's."""
    a = random_letters(11, 1500, 8)
    b = random_letters(12, 1200, 6)
    c = random_letters(13, 900, 5)
    first = a[:400] + "N" * 20 + a[400:1000] + "n" * 50 + a[1000:]
    second = b[:600] + "N" * 8 + b[600:]
    third = "N" * 30 + c + "N" * 12
    return "".join(f">{name} gapped\n{seq}\n" for name, seq in (("g1", first), ("g2", second), ("g3", third)))


FIXTURE_FILES = ["catalogs.fa", "compound.fa", "crlf.fa", "flanks.fa", "html.fa", "outputs.fa",
                 "periods.fa", "windows.fa"]
# flanks.fa holds 100 N's: too many for a window of 200 letters unless a gap.
FIXTURE_OPTIONS = {"flanks.fa": {"gaps": 50}}
MADE = ["caccacca", "random1", "random1-gzip", "random2", "gapped", "gapped-gzip", "names"]

# Names of any bytes (UTF-8 and not), an empty record, one of N's only.
NAMED = (b">\xc3\xbcn\xc3\xaf first\nGATCCTGAAGCAGCAGCATCAGCAGCTTGGACCTAGTTACGGTCAGGTCAGGTCAGGTCACTGATCCA\n"
         b">empty\n>\xffx\nTGCATTGGACGTACGTACCTACCTGATTCAGTCCAGGCtatatatatatata\n"
         b">allN\n" + b"N" * 30 + b"\n>last\nACACACACACACGTTGTTGTTGTTGTTAGCAAGCAAGCAAGCAAGC\n")
INPUT_NAMES = FIXTURE_FILES + MADE


@pytest.fixture(scope="session")
def inputs(tmp_path_factory) -> Dict[str, Input]:
    made = tmp_path_factory.mktemp("inputs")
    table = {}
    for name in FIXTURE_FILES:
        records = _fasta_records(FIXTURES / name)
        letters = records[0][1] if len(records) == 1 else None
        table[name] = Input(FIXTURES / name, True, [n for n, _ in records], letters, FIXTURE_OPTIONS.get(name, {}))
    plain = {
        "caccacca": ("caccacca", {"allowsmall": True}),
        "random1": (random_letters(1, 3000, 14), {}),
        # Soft-masked in part, with a planted unit longer than the bed name.
        "random2": (_soft_masked(random_letters(2, 5000, 20, long_period=300), 2500), {}),
    }
    for name, (letters, options) in plain.items():
        path = made / f"{name}.seq"
        path.write_text(letters + "\n")
        table[name] = Input(path, False, [name], letters, options)
    path = made / "random1.seq.gz"
    path.write_bytes(gzip.compress(table["random1"].path.read_bytes()))
    table["random1-gzip"] = Input(path, False, ["random1"], table["random1"].letters, {})
    text = gapped_fasta()
    path = made / "gapped.fa"
    path.write_text(text)
    names = ["g1", "g2", "g3"]
    table["gapped"] = Input(path, True, names, None, {"gaps": 10})
    path = made / "gapped.fa.gz"
    path.write_bytes(gzip.compress(text.encode()))
    table["gapped-gzip"] = Input(path, True, names, None, {"gaps": 10})
    path = made / "names.fa"
    path.write_bytes(NAMED)
    table["names"] = Input(path, True, [n for n, _ in _fasta_records(path)], None, {"gaps": 10})
    return table
