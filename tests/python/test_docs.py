"""The Python examples of docs/python.md and README.md, run as one session per document."""

import doctest
import pathlib
import re

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


def python_blocks(path):
    """The ```python blocks of a document: (line number, text)."""
    text = path.read_text(encoding="utf-8")
    for match in re.finditer(r"^```python\n(.*?)^```$", text, re.S | re.M):
        yield text.count("\n", 0, match.start()) + 2, match.group(1)


@pytest.mark.parametrize("document", ["docs/python.md", "README.md"])
def test_examples_run_as_shown(document):
    path = ROOT / document
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    session = {}
    examples = 0
    for line, block in python_blocks(path):
        test = parser.get_doctest(block, session, document, str(path), line)
        test.globs = session  # one session for the whole document, not a copy per block
        examples += len(test.examples)
        runner.run(test, clear_globs=False)
    assert examples > 0, f"no examples in {document}"
    assert runner.failures == 0, f"{runner.failures} example(s) of {document} failed (see the output above)"
