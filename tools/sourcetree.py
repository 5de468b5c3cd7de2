"""What the checks of tools/ share: the project's source files, and the tables of
docs/architecture.md that they read."""
import os
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAP = "docs/architecture.md"
SCANNED = ["src", "include", "tools", "python", "examples"]
SUFFIXES = (".h", ".hpp", ".cpp", ".c")


def sources(root):
    """Every C and C++ file under the scanned folders of root, as a path relative to root."""
    for top in SCANNED:
        for folder, _, names in os.walk(root / top):
            for name in sorted(names):
                if name.endswith(SUFFIXES):
                    yield (pathlib.Path(folder) / name).relative_to(root).as_posix()


def table(text, heading):
    """The rows of the first Markdown table in the section headed heading, each a list of its
    cells, without the header row; None when there is no such section."""
    section = re.search(r"^#+ " + re.escape(heading) + r"\s*$(.*?)(?=^#+ |\Z)", text, re.M | re.S)
    if not section:
        return None
    rows = []
    for line in section.group(1).splitlines():
        line = line.strip()
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if all(re.fullmatch(r":?-+:?", cell) for cell in cells):
            continue
        rows.append(cells)
    return rows[1:]
