"""Tandem repeats in DNA: the search of the quarn program, called from Python.

    >>> import quarn
    >>> for r in quarn.find("ACGTACGTACGTTCGTACGTAAAAAAAAAAAAGGCGGCGGCGGCGG", res=1):
    ...     print(r.start, r.end, r.period, r.unit, r.copies, r.error_rate)
    0 21 4 ACGT 5.25 0.059
    20 32 1 A 12.0 0.0
    32 46 3 GGC 4.67 0.0

find(sequence, **options) searches one sequence given as str or bytes;
scan(path, **options) searches a file as the command line reads it (plain
or FASTA, gzip-compressed or not) and yields (name, repeats) for each
record as soon as the record is searched. Both return the repetitions that
the command line writes to its bed output (-o bed=FILE), as Repeat objects.

The options are keyword arguments named as the command line's options,
with the same values and checks:

    res=k          repetitions with up to k mismatches (default 0: exact)
    minperiod=n    maxperiod=n    minsize=n    maxsize=n
    exp=x          repetitions whose exponent is at least x
    maxerr=x       repetitions whose error rate is at most x
    allowsmall=True  also the small repetitions that occur at random
    frm=n to=n     only the letters from n to n (1-based, inclusive; -from, -to)
    win=n          search by windows of 2n letters overlapping by n
    gaps=n         runs of at least n N's are gaps between separate stretches
    nooverlap=True no two overlapping repetitions (the best of each overlap)
    indels=True    repetitions whose copies also differ by insertions and
                   deletions; minscore=n their least alignment score
    threads=n      the search on n threads; the result is that of one thread
    region="chr1:1,000-2,000" (scan; or a list of them) only those records
                   and ranges, as -region (1-based, inclusive)
    fasta=True     (scan) the file holds FASTA records; by default a file
                   whose first byte is '>' does

A value the command line refuses raises quarn.Error, a ValueError whose
message is the command line's and whose status attribute is its exit
status; so does input it refuses (a letter other than A, C, G, T or N, a
file that cannot be read). A keyword that is no option raises TypeError.

Calls release the interpreter's lock while they search; calls from several
threads take turns (the search of one sequence runs on one thread unless
threads=n asks for more, which runs it in a child process). scan always
searches in a child process, so the sequences it yields take no turn.
"""

import dataclasses
import gzip
import os
import warnings
from typing import Iterator, List, Optional, Tuple

try:
    from . import _quarn
except ImportError as error:
    # The fast build reaches its thread-local state in the C library's block
    # of static thread-local storage; where modules loaded before have used
    # that block up, the build that reaches it dynamically loads instead.
    if "static TLS" not in str(error):
        raise
    from . import _quarn_dynamic as _quarn

__all__ = ["find", "scan", "Repeat", "Error", "Warning"]


class Error(ValueError):
    """A run that the command line ends with a message and a non-zero status.

    str(error) is the message (without its last line feed) and
    error.status the exit status the command line gives.
    """

    def __init__(self, message: str, status: int):
        super().__init__(message)
        self.status = status


class Warning(UserWarning):  # noqa: A001 (the package's own warning class)
    """What a successful run writes to standard error, and each line of its
    standard output that starts with "Warning" (once), as a warning."""


@dataclasses.dataclass(frozen=True, order=True)
class Repeat:
    """One listed repetition, as a line of the bed output gives it.

    start is 0-based and end past the last letter (half-open, as in BED);
    copies is the exponent (length / period) and error_rate the error rate,
    both as listed (2 and 3 decimals); unit is the consensus in upper case
    (the bed output cuts a unit longer than 255 letters, this field keeps it
    whole); copies_text the copies as the listing shows them, separated by
    blanks (copy_list splits them). With indels=True, align_score is the
    alignment's score and insertions and deletions its inserted and deleted
    letters; align_score is None for the other repetitions.
    """

    seqname: str
    start: int
    end: int
    period: int
    length: int
    copies: float
    error_rate: float
    unit: str
    copies_text: str = dataclasses.field(repr=False)
    align_score: Optional[int] = None
    insertions: int = 0
    deletions: int = 0
    _bed: str = dataclasses.field(default="", repr=False, compare=False)

    def to_bed(self) -> str:
        """The line the command line writes for this repetition to its bed
        output, line feed included."""
        return self._bed

    @property
    def copy_list(self) -> List[str]:
        """The copies as listed, one string each."""
        return self.copies_text.split(" ")


# The options by keyword: the command line's name, and whether it is a flag
# (None: a value that may be given more than once, as a list).
_OPTIONS = {
    "res": ("-res", False),
    "minperiod": ("-minperiod", False),
    "maxperiod": ("-maxperiod", False),
    "minsize": ("-minsize", False),
    "maxsize": ("-maxsize", False),
    "exp": ("-exp", False),
    "maxerr": ("-maxerr", False),
    "allowsmall": ("-allowsmall", True),
    "frm": ("-from", False),
    "to": ("-to", False),
    "win": ("-win", False),
    "gaps": ("-gaps", False),
    "nooverlap": ("-nooverlap", True),
    "indels": ("-indels", True),
    "minscore": ("-minscore", False),
    "threads": ("-t", False),
    "region": ("-region", None),
}


def _arguments(call: str, options: dict) -> List[str]:
    args = []
    for key, value in options.items():
        if key not in _OPTIONS:
            raise TypeError(f"{call}() got an unexpected keyword argument '{key}'")
        name, flag = _OPTIONS[key]
        if value is None:
            continue
        if flag is None:
            values = [value] if isinstance(value, str) else list(value)
            if not all(isinstance(v, str) for v in values):
                raise TypeError(f"{call}(): {key} takes a string or a list of strings")
            for v in values:
                args += [name, v]
        elif flag:
            if not isinstance(value, bool):
                raise TypeError(f"{call}(): {key} takes True or False, not {type(value).__name__}")
            if value:
                args.append(name)
        else:
            if isinstance(value, bool) or not isinstance(value, (int, float, str)):
                raise TypeError(f"{call}(): {key} takes a number, not {type(value).__name__}")
            args += [name, str(value)]
    return args


def _repeats(rows) -> List[Repeat]:
    return [Repeat(*row) for row in rows]


def _ended(status: int, message: str, warned: str) -> None:
    if status != 0:
        raise Error(message.rstrip("\n"), status)
    # What the command line writes to standard error, then the warnings of
    # its standard output, one line each (without their "Warning: ", which
    # the warning's class says).
    lines = [line.removeprefix("Warning: ") for line in warned.splitlines()]
    for text in ([message.rstrip("\n")] if message else []) + lines:
        warnings.warn(text, Warning, stacklevel=3)


def find(sequence, *, name: Optional[str] = None, **options) -> List[Repeat]:
    """The repetitions of one sequence (str or bytes of letters, as the
    command line's -s takes them), in the order of the bed output.

    Their seqname is "sequence", as the command line names a sequence given
    on it, or `name`. Options as in help(quarn).
    """
    args = _arguments("find", options)
    if isinstance(sequence, str):
        sequence = sequence.encode("utf-8", "surrogateescape")
    elif not isinstance(sequence, (bytes, bytearray, memoryview)):
        raise TypeError(f"find(): the sequence is str or bytes, not {type(sequence).__name__}")
    status, message, warned, rows = _quarn.find(args, bytes(sequence))
    _ended(status, message, warned)
    repeats = _repeats(rows)
    if name is not None:
        repeats = [dataclasses.replace(r, seqname=name, _bed=name + r._bed[len(r.seqname):]) for r in repeats]
    return repeats


def _starts_fasta(path: bytes) -> bool:
    try:
        with open(path, "rb") as f:
            head = f.read(2)
        if head == b"\x1f\x8b":
            with gzip.open(path, "rb") as f:
                head = f.read(1)
        return head[:1] == b">"
    except (OSError, EOFError):
        return False  # the run says what is wrong with the file


def scan(path, *, fasta: Optional[bool] = None, **options) -> Iterator[Tuple[str, List[Repeat]]]:
    """Searches the file at `path` as the command line reads it and yields
    (name, repeats) for each sequence as soon as it is searched: each FASTA
    record under its name, or a plain file's sequence under the file's base
    name. Options as in help(quarn); fasta=None (the default) reads the file
    as FASTA when its first byte (after gzip) is '>'.

    A run that fails raises quarn.Error when its generator reaches the
    failure, after the sequences searched before it. Leaving the loop early
    stops the search.
    """
    args = _arguments("scan", options)
    if fasta is not None and not isinstance(fasta, bool):
        raise TypeError(f"scan(): fasta takes True or False, not {type(fasta).__name__}")
    return _scanning(os.fsencode(path), fasta, args)


def _scanning(path, fasta, args):
    if fasta is None:
        fasta = path != b"-" and _starts_fasta(path)
    run = _quarn.Scan((["-fasta"] if fasta else []) + args, path)
    try:
        while True:
            item = run.next()
            if item is None:
                break
            name, rows = item
            yield name, _repeats(rows)
    finally:
        run.close()
    _ended(run.status, run.message, run.warnings)
