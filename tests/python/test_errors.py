"""Values the command line refuses raise quarn.Error with its message and
status; input it refuses raises after the sequences searched before; the
call after an error is as good as any; keywords that are no options are
refused by Python itself."""

import gzip

import pytest

import quarn
from conftest import assert_same_as_bed, random_letters, run_cli

TWELVE = "ACGTACGTAAAA"

# (options, letters): each a value the command line refuses.
REFUSED = [
    # -from: beyond the range of an int, saturated, then beyond the sequence.
    ({"frm": 4294967297}, "ACGT"),
    ({"frm": 2147483648}, "ACGT"),
    # -from below 1.
    ({"frm": 0}, "ACGT"),
    # -to before -from.
    ({"frm": 5, "to": 3}, "ACGTACGT"),
    # -to below 1.
    ({"to": 0}, "ACGTACGT"),
    # -minsize: negative beyond the range of an int, saturated.
    ({"minsize": -99999999999}, "ACGT"),
    # -minsize negative after a blank.
    ({"minsize": " -3"}, "ACGT"),
    # -minsize no number, its control byte shown escaped.
    ({"minsize": "\x1b[2J"}, "ACGT"),
    # -maxsize empty: no number.
    ({"maxsize": ""}, "ACGT"),
    # -maxsize below -minsize.
    ({"minsize": 5, "maxsize": 4}, "ACGTAC"),
    # -maxperiod beyond an int, lowered to the sequence's, below -minperiod.
    ({"maxperiod": 99999999999, "minperiod": 7}, TWELVE),
    # -maxperiod below -minperiod.
    ({"minperiod": 3, "maxperiod": 2}, "ACGTAC"),
    # -maxperiod lowered to half the sequence, below -minperiod.
    ({"minperiod": 4, "maxperiod": 9}, "ACGTAC"),
    # -exp: not a number (nan, -nan), negative, 1 (not above 1), a word.
    ({"exp": "nan"}, "ACGT"),
    ({"exp": "-nan"}, "ACGT"),
    ({"exp": -3}, "ACGT"),
    ({"exp": 1}, "ACGT"),
    ({"exp": "three"}, "ACGT"),
    # -res below 0, a word.
    ({"res": -1}, "ACGT"),
    ({"res": "abc"}, "ACGT"),
    # -res beyond an int (saturated) and 3: too many errors for 8 letters.
    ({"res": 4294967297}, "ACGTACGT"),
    ({"res": 3}, "ACGTACGT"),
    # -win: a word, 0, negative.
    ({"win": "abc"}, "ACGT"),
    ({"win": 0}, "ACGT"),
    ({"win": -3}, "ACGT"),
    # -maxerr: above 1, negative, words, trailing letters, nan, empty.
    ({"maxerr": 1.5}, "ACGT"),
    ({"maxerr": -0.01}, "ACGT"),
    ({"maxerr": "abc"}, "ACGT"),
    ({"maxerr": "0.1x"}, "ACGT"),
    ({"maxerr": "nan"}, "ACGT"),
    ({"maxerr": ""}, "ACGT"),
    # -minscore as -minsize: 0, negative, a word, empty, beyond an int.
    ({"indels": True, "minscore": 0}, "ACGTACGT"),
    ({"indels": True, "minscore": -5}, "ACGTACGT"),
    ({"indels": True, "minscore": "x"}, "ACGTACGT"),
    ({"indels": True, "minscore": ""}, "ACGTACGT"),
    ({"indels": True, "minscore": -99999999999}, "ACGTACGT"),
    # -t: 0, negative, a word.
    ({"threads": 0}, "ACGT"),
    ({"threads": -2}, "ACGT"),
    ({"threads": "two"}, "ACGT"),
    # -gaps: 0, a word.
    ({"gaps": 0}, "ACGT"),
    ({"gaps": "x"}, "ACGT"),
    # A refused value on a run with several threads (in a child process).
    ({"threads": 2, "exp": 1}, "ACGT"),
    ({"threads": 3, "minsize": -3}, "ACGTACGT"),
]

# -from past the end of the sequence: refused when the sequence is given
# (find, -s), whose length is known before the run; a file's is not.
REFUSED_GIVEN = [({"frm": 9}, "ACGTACGT")]

CASES = [pytest.param(via, options, letters, id=f"{via}-{options!r}")
         for via in ("find", "scan")
         for options, letters in REFUSED + (REFUSED_GIVEN if via == "find" else [])]


@pytest.fixture(scope="module")
def reference(tmp_path_factory):
    """A sequence and the bed output of its search with one error allowed."""
    letters = "TTGACCAGCAGCAGCAACAGCAGGTTACGGATAGATAGATAGACAGATAGTCCTGA" * 3
    cli = run_cli(tmp_path_factory.mktemp("reference"), {"res": 1}, sequence=letters)
    assert cli.status == 0 and cli.bed
    return letters, cli.bed


def assert_next_call_is_right(reference):
    letters, bed = reference
    assert_same_as_bed(quarn.find(letters, res=1), bed)


@pytest.mark.parametrize("via,options,letters", CASES)
def test_refused_value_raises_the_command_lines_message(tmp_path, reference, via, options, letters):
    if via == "find":
        cli = run_cli(tmp_path, options, sequence=letters, bed=False)
        call = lambda: quarn.find(letters, **options)
    else:
        path = tmp_path / "in.seq"
        path.write_text(letters + "\n")
        cli = run_cli(tmp_path, options, path=path, bed=False)
        call = lambda: list(quarn.scan(path, **options))
    assert cli.status != 0
    with pytest.raises(quarn.Error) as raised:
        call()
    assert str(raised.value) == cli.stderr[:-1] and cli.stderr.endswith("\n")
    assert raised.value.status == cli.status
    assert_next_call_is_right(reference)


def test_error_is_a_value_error():
    assert issubclass(quarn.Error, ValueError)


RECORDS = [
    ("first", "GATCCTGAAGCAGCAGCATCAGCAGCTTGGACCTAGTTACGGTCAGGTCAGGTCAGGTCACTGATCCA"),
    ("second", "TGCATTGGACGTACGTACCTACCTGAXTCAGTCCAGGCTATATATATATATA"),
    ("third", "ACACACACACACGTTGTTGTTGTTGTTAGCAAGCAAGCAAGCAAGC"),
    ("fourth", "TTAGGGTTAGGGTTAGGGTTAGGGCCATG"),
]


@pytest.mark.parametrize("threads", [1, 4])
def test_bad_letter_in_record_two_of_four(tmp_path, reference, threads):
    whole = tmp_path / "four.fa"
    whole.write_text("".join(f">{n}\n{s}\n" for n, s in RECORDS))
    first = tmp_path / "first.fa"
    first.write_text(f">{RECORDS[0][0]}\n{RECORDS[0][1]}\n")
    options = {"res": 1, "threads": threads}
    cli = run_cli(tmp_path, options, path=whole, fasta=True, bed=False)
    assert cli.status == 16
    alone = run_cli(tmp_path, options, path=first, fasta=True)
    assert alone.status == 0 and alone.bed

    run = quarn.scan(whole, **options)
    name, repeats = next(run)
    assert name == "first"
    assert_same_as_bed(repeats, alone.bed)
    with pytest.raises(quarn.Error) as raised:
        next(run)
    assert str(raised.value) == cli.stderr.rstrip("\n")
    assert raised.value.status == 16
    assert_next_call_is_right(reference)


# Letters that are no DNA, given to find: the message of -s, which names the
# byte as shown and its position. A zero byte cannot be given on a command
# line: its message is written here as the command line words it for files.
BAD_LETTERS = [
    (b"ACGTACGTXACGT", 1),
    (b"ACGTACGTXACGT", 2),
    (b"AC\xffGTACGT", 1),
    ("ACGTACGTACGTÄ".encode(), 1),
]


@pytest.mark.parametrize("letters,threads", BAD_LETTERS)
def test_bad_letter_given_to_find(tmp_path, reference, letters, threads):
    cli = run_cli(tmp_path, {"threads": threads}, sequence=letters, bed=False)
    assert cli.status == 16
    with pytest.raises(quarn.Error) as raised:
        quarn.find(letters, threads=threads)
    assert (str(raised.value), raised.value.status) == (cli.stderr.rstrip("\n"), 16)
    assert_next_call_is_right(reference)


def test_zero_byte_given_to_find(reference):
    with pytest.raises(quarn.Error) as raised:
        quarn.find("ACGT\0ACGTACGTACGT")
    assert str(raised.value) == ("Error: input sequence has incorrect symbol \\0 at position 5 of the -s sequence\n"
                                 "       Only the letters A, C, G, T and N are read, in either case.")
    assert raised.value.status == 16
    assert_next_call_is_right(reference)


_GZIPPED = gzip.compress(f">r\n{random_letters(8, 20000, 10)}\n".encode())

# Files the command line refuses: (contents, read as FASTA).
FILES = [
    pytest.param(None, False, id="missing"),
    pytest.param(b">r\nACGTACGT\n", False, id="fasta-read-as-plain"),
    pytest.param(b"ACGTACGT\n", True, id="plain-read-as-fasta"),
    pytest.param(b"@r\nACGT\n+\nIIII\n", True, id="fastq"),
    pytest.param(_GZIPPED[: len(_GZIPPED) // 2], True, id="gzip-cut-short"),
]


@pytest.mark.parametrize("contents,fasta", FILES)
def test_refused_file(tmp_path, reference, contents, fasta):
    path = tmp_path / "in.fa"
    if contents is not None:
        path.write_bytes(contents)
    cli = run_cli(tmp_path, {}, path=path, fasta=fasta, bed=False)
    assert cli.status != 0
    with pytest.raises(quarn.Error) as raised:
        list(quarn.scan(path, fasta=fasta))
    assert (str(raised.value), raised.value.status) == (cli.stderr.rstrip("\n"), cli.status)
    assert_next_call_is_right(reference)


@pytest.mark.parametrize("call", [
    lambda: quarn.find("ACGT", bogus=1),
    lambda: quarn.find("ACGT", t=2),           # the command line's name, no keyword
    lambda: quarn.find("ACGT", fasta=True),    # an option of scan only
    lambda: quarn.scan("in.fa", s="ACGT"),
    lambda: quarn.scan("in.fa", threads=2, xmloutput="o.xml"),
])
def test_keyword_that_is_no_option_raises_type_error(call):
    with pytest.raises(TypeError):
        call()
