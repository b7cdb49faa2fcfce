"""Imports the package quarn, which must come from below the folder given
(an install tree, an unpacked package, a virtual environment), and runs one
search: ACACACACACAC holds one repetition, of period 2, over its 12 letters.

    PYTHONPATH=SITE /usr/bin/python3 -s scripts/check-import.py FOLDER
"""
import sys
from pathlib import Path

folder = Path(sys.argv[1]).resolve()
import quarn  # noqa: E402 (the folder is checked first)

where = Path(quarn.__file__).resolve()
if folder not in where.parents:
    sys.exit(f"quarn is imported from {where}, not from below {folder}")
found = [(r.start, r.end, r.period) for r in quarn.find("ACACACACACAC")]
if found != [(0, 12, 2)]:
    sys.exit(f"quarn.find('ACACACACACAC') gives {found}, not one repetition of period 2 over 0-12")
print(f"quarn imports from {where.parent}")
