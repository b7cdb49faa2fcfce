"""Imports the package quarn, which must come from below the folder given
(an install tree, an unpacked package, a virtual environment), and runs one
search with each build of the module: ACACACACACAC holds one repetition, of
period 2, over its 12 letters.

    PYTHONPATH=SITE /usr/bin/python3 -s scripts/check-import.py FOLDER
"""
import sys
from pathlib import Path

folder = Path(sys.argv[1]).resolve()
import quarn  # noqa: E402 (the folder is checked first)

where = Path(quarn.__file__).resolve()
if folder not in where.parents:
    sys.exit(f"quarn is imported from {where}, not from below {folder}")
# Both builds of the module: the one imported, and the one imported where
# the first cannot load.
import quarn._quarn_dynamic  # noqa: E402

for build in (quarn._quarn, quarn._quarn_dynamic):
    quarn._quarn = build
    found = [(r.start, r.end, r.period) for r in quarn.find("ACACACACACAC")]
    if found != [(0, 12, 2)]:
        sys.exit(f"{build.__name__}: quarn.find('ACACACACACAC') gives {found}, not one repetition of period 2 over 0-12")
print(f"quarn imports from {where.parent}")
