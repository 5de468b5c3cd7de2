"""What the generators of tools/ share: a generated file is written, or with --check compared
with what would be written (the tests run each generator so)."""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def emit(target, text, generator, check):
    """Writes text to target; with check, answers 1 and says so when target differs from text."""
    if check:
        if target.read_text(encoding="utf-8") != text:
            print(f"{target.relative_to(ROOT)} is out of date: run {pathlib.Path(generator).resolve().relative_to(ROOT)}",
                  file=sys.stderr)
            return 1
        return 0
    target.write_text(text, encoding="utf-8")
    return 0
