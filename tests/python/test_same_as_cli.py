"""find and scan give the repetitions of the command line's -o bed output,
line for line and field for field, for a table of inputs and option sets;
the copies they give are those of the text listing."""

import subprocess

import pytest

import quarn
from conftest import BINARY, FIXTURES, INPUT_NAMES, assert_same_as_bed, called, expected_warnings, listed_copies, run_cli

OPTION_SETS = {
    "exact": {},
    "res1": {"res": 1},
    "res2": {"res": 2},
    "res3": {"res": 3},
    "windows": {"res": 1, "win": 100},
    "bounds": {"res": 1, "minsize": 12, "maxsize": 60, "minperiod": 2, "maxperiod": 8, "exp": 2.5},
    "gaps": {"gaps": 5},
    "nooverlap": {"res": 2, "nooverlap": True},
    "fromto": {"frm": 30, "to": 2000},
    "indels": {"indels": True, "minscore": 40},
    "maxerr": {"res": 2, "maxerr": 0.1},
}

# Combinations the command line refuses: 8 letters are too few for 3 errors
# and end before letter 30.
REFUSED = {("caccacca", "res3"), ("caccacca", "fromto")}

TABLE = [pytest.param(i, o, id=f"{i}-{o}") for i in INPUT_NAMES for o in OPTION_SETS if (i, o) not in REFUSED]


@pytest.mark.parametrize("name,option_set", TABLE)
def test_scan_gives_the_bed_output(inputs, tmp_path, name, option_set):
    given = inputs[name]
    options = {**given.options, **OPTION_SETS[option_set]}
    cli = run_cli(tmp_path, options, path=given.path, fasta=given.fasta)
    assert cli.status == 0, cli.stderr
    found, warned = called(lambda: list(quarn.scan(given.path, **options)))
    assert [n for n, _ in found] == given.names
    assert all(r.seqname == n for n, repeats in found for r in repeats)
    assert_same_as_bed([r for _, repeats in found for r in repeats], cli.bed)
    assert warned == expected_warnings(cli)


SINGLE = [p for p in TABLE if p.values[0] in {"catalogs.fa", "compound.fa", "flanks.fa", "periods.fa", "caccacca",
                                               "random1", "random2"}]


@pytest.mark.parametrize("name,option_set", SINGLE)
def test_find_gives_the_bed_output(inputs, tmp_path, name, option_set):
    given = inputs[name]
    options = {**given.options, **OPTION_SETS[option_set]}
    cli = run_cli(tmp_path, options, sequence=given.letters)
    assert cli.status == 0, cli.stderr
    found, warned = called(lambda: quarn.find(given.letters, **options))
    assert_same_as_bed(found, cli.bed)
    assert warned == expected_warnings(cli)
    # bytes are letters as str is; a name replaces "sequence" in every field.
    assert quarn.find(given.letters.encode(), **options) == found
    named = quarn.find(given.letters, name="chrZ", **options)
    assert "".join(r.to_bed() for r in named) == cli.bed.replace("sequence\t", "chrZ\t")
    assert [r.seqname for r in named] == ["chrZ"] * len(found)


# The copies as the listing on standard output shows them, after the error
# rate (with indels, the aligned copies at the end of the line).
LISTED = [
    ("outputs.fa", {"res": 1}),
    ("periods.fa", {}),
    ("caccacca", {"allowsmall": True}),
    ("random1", {"res": 2}),
    ("random2", {"res": 3}),
    ("catalogs.fa", {"indels": True}),
    ("random1", {"indels": True, "minscore": 30}),
]


@pytest.mark.parametrize("name,options", LISTED)
def test_copies_are_those_of_the_listing(inputs, tmp_path, name, options):
    given = inputs[name]
    cli = run_cli(tmp_path, options, path=given.path, fasta=given.fasta, bed=False)
    assert cli.status == 0, cli.stderr
    listed = listed_copies(cli.stdout)
    assert listed, "the case lists no repetition"
    found = [r for _, repeats in quarn.scan(given.path, **options) for r in repeats]
    assert sorted((r.start + 1, r.end, r.copies_text) for r in found) == sorted(row[:3] for row in listed)
    if options.get("indels"):
        # The score is the column after the copies' number.
        assert sorted((r.start + 1, r.end, r.align_score) for r in found) == sorted(
            (a, b, int(fields[4])) for a, b, _, fields in listed)


@pytest.mark.parametrize("regions", ["chr1", ["chr2:5-", "chr1:3-60"]])
def test_scan_of_regions_gives_the_command_lines_repetitions(tmp_path, regions):
    path = FIXTURES / "outputs.fa"
    given = [regions] if isinstance(regions, str) else regions
    bed = tmp_path / "regions.bed"
    args = [BINARY, "-fasta", "-res", "1"] + [a for r in given for a in ("-region", r)]
    subprocess.run(args + ["-o", f"bed={bed}", str(path)], check=True, capture_output=True)
    found = [r for _, repeats in quarn.scan(path, res=1, region=regions) for r in repeats]
    assert found
    assert_same_as_bed(found, bed.read_text())
