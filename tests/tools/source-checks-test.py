#!/usr/bin/env python3
"""tools/check-layers.py and tools/check-portability.py on small source trees of their own: what
each must refuse and let pass; and ./run's help, which must name every command it runs."""
import pathlib
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools"
CHECK = TOOLS / "check-layers.py"

MAP = """\
# Map

## Layers

| Rank | Layer | Holds |
|---|---|---|
| 1 | low | `src/low/`, `include/low.h` |
| 2 | mid | `src/mid/` |
| 2 | side | `src/side/` |
| 3 | top | `src/top/`, `include/`, `tools/`, `python/`, `examples/` |

## Allowed exceptions

| From | To | Why |
|---|---|---|
{exceptions}

## After
"""

# nm stands in as cat: an object file of these trees is the text nm would print for it.
FAKE_NM = "#!/bin/sh\nshift\nexec cat \"$@\"\n"


class CheckLayers(unittest.TestCase):
    def run_check(self, files, exceptions="", objects=None):
        with tempfile.TemporaryDirectory() as root:
            root = pathlib.Path(root)
            (root / "docs").mkdir()
            (root / "docs" / "architecture.md").write_text(MAP.format(exceptions=exceptions))
            for path, text in files.items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text(textwrap.dedent(text))
            args = [sys.executable, str(CHECK), "--root", str(root)]
            if objects is not None:
                nm = root / "nm.sh"
                nm.write_text(FAKE_NM)
                nm.chmod(0o755)
                manifest = [f"source {root}"]
                for source, symbols in objects.items():
                    obj = root / "build" / "CMakeFiles" / "core.dir" / (source + ".o")
                    obj.parent.mkdir(parents=True, exist_ok=True)
                    obj.write_text(symbols)
                    manifest.append(str(obj))
                (root / "objects.txt").write_text("\n".join(manifest) + "\n")
                args += ["--objects", str(root / "objects.txt"), "--nm", str(nm)]
            run = subprocess.run(args, capture_output=True, text=True)
            return run.returncode, run.stderr

    def test_includes(self):
        cases = [
            # (what, files, exceptions, status, a line of the report)
            ("down and within a layer", {"src/low/a.h": "", "src/mid/b.cpp": '#include "low/a.h"\n#include "b.h"\n',
                                         "src/mid/b.h": "", "src/top/c.cpp": "#include <low.h>\n"}, "", 0, ""),
            ("up", {"src/low/a.cpp": '#include "mid/b.h"\n', "src/mid/b.h": ""}, "", 1,
             "src/low/a.cpp (low) -> src/mid/b.h (mid): the include of mid/b.h points up"),
            ("up through a public header", {"src/low/a.cpp": "#include <top.h>\n", "include/top.h": ""}, "", 1,
             "src/low/a.cpp (low) -> include/top.h (top)"),
            ("across one rank", {"src/mid/a.cpp": '#include "side/b.h"\n', "src/side/b.h": ""}, "", 1,
             "points across"),
            ("relative to the including file", {"src/low/a.cpp": '#include "../top/b.h"\n', "src/top/b.h": ""}, "", 1,
             "src/low/a.cpp (low) -> src/top/b.h (top)"),
            ("a system header is no reference", {"src/low/a.cpp": "#include <vector>\n"}, "", 0, ""),
            ("allowed", {"src/low/a.cpp": '#include "mid/b.h"\n', "src/mid/b.h": ""},
             "| `src/low/a.cpp` | `src/mid/b.h` | a reason |", 0, ""),
            ("allowed by a pattern", {"src/low/a.cpp": '#include "mid/b.h"\n', "src/mid/b.h": ""},
             "| `src/low/a.*` | `src/mid/` | a reason |", 0, ""),
            ("an exception no reference uses", {"src/low/a.h": ""}, "| `src/low/a.h` | `src/mid/b.h` | a reason |", 1,
             "allowed exception src/low/a.h -> src/mid/b.h is used by no reference"),
            ("a file in no layer", {"src/new/a.cpp": ""}, "", 1, "src/new/a.cpp: in no layer of docs/architecture.md"),
        ]
        for what, files, exceptions, status, line in cases:
            with self.subTest(what):
                code, report = self.run_check(files, exceptions)
                self.assertEqual(code, status, report)
                self.assertIn(line, report)

    def test_link_level(self):
        files = {"src/low/a.cpp": "", "src/mid/b.cpp": "", "src/top/c.cpp": ""}
        cases = [
            ("down", {"src/mid/b.cpp": "lowFn U\n", "src/low/a.cpp": "lowFn T 0 10\n"}, "", 0, ""),
            ("up", {"src/low/a.cpp": "_Z5midFnv U\n", "src/mid/b.cpp": "_Z5midFnv T 0 10\n"}, "", 1,
             "src/low/a.cpp (low) -> src/mid/b.cpp (mid): the symbol midFn() points up"),
            # A weak definition (an inline function, a template) belongs to every object that uses it.
            ("weak", {"src/low/a.cpp": "inlineFn U\n", "src/top/c.cpp": "inlineFn W 0 10\n"}, "", 0, ""),
            ("allowed", {"src/low/a.cpp": "topFn U\n", "src/top/c.cpp": "topFn T 0 10\n"},
             "| `src/low/` | `src/top/c.cpp` | a reason |", 0, ""),
            ("an exception for symbols no object uses", {"src/low/a.cpp": "", "src/top/c.cpp": "topFn T 0 10\n"},
             "| `src/low/` | `src/top/c.cpp` | a reason |", 1, "is used by no reference"),
        ]
        for what, objects, exceptions, status, line in cases:
            with self.subTest(what):
                code, report = self.run_check(files, exceptions, objects)
                self.assertEqual(code, status, report)
                self.assertIn(line, report)


STATE_MAP = """\
# Map

## Per-thread variables

| Variable | Freed |
|---|---|
| `t_cache` | at the thread's end |
"""


class CheckPortability(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as root:
            root = pathlib.Path(root)
            tree = {"docs/architecture.md": STATE_MAP, "src/common/KoThreadLocal.h": "#define KO_THREAD_WORD(n)\n",
                    "src/a/Cache.cpp": "KO_THREAD_POINTER(Cache, t_cache) = nullptr;\n"}
            tree.update(files)
            for path, text in tree.items():
                if text is not None:
                    (root / path).parent.mkdir(parents=True, exist_ok=True)
                    (root / path).write_text(text)
            run = subprocess.run([sys.executable, str(TOOLS / "check-portability.py"), "--root", str(root)],
                                 capture_output=True, text=True)
            return run.returncode, run.stderr

    def test_cases(self):
        cases = [
            ("as it should be", {"include/zan/KoCompiler.h": "#define KO_X __attribute__((cold))\n",
                                 "src/a/b.cpp": "// __builtin_expect in a comment\nconst char* s = \"__thread\";\n"},
             0, ""),
            ("a builtin", {"src/a/b.cpp": "\nif (__builtin_expect(x, 0))\n"}, 1,
             "src/a/b.cpp:2: __builtin_expect: use a macro of include/zan/KoCompiler.h"),
            ("an attribute", {"tools/zan/main.cpp": "[[gnu::noinline]] void f();\n"}, 1, "tools/zan/main.cpp:1: [[gnu::"),
            ("thread_local in the library", {"src/a/b.cpp": "thread_local int n;\n"}, 1,
             "src/a/b.cpp:1: thread_local: declare per-thread variables with KO_THREAD_POINTER"),
            ("thread_local in the tool", {"tools/zan/main.cpp": "thread_local int n;\n"}, 0, ""),
            ("a per-thread variable not listed", {"src/b/Other.cpp": "KO_THREAD_WORD(t_count) = 0;\n"}, 1,
             "src/b/Other.cpp: the per-thread variable t_count is not in the table"),
            ("a listed variable gone", {"src/a/Cache.cpp": None}, 1,
             "the per-thread variable t_cache is declared nowhere"),
        ]
        for what, files, status, line in cases:
            with self.subTest(what):
                code, report = self.run_check(files)
                self.assertEqual(code, status, report)
                self.assertIn(line, report)


class RunHelp(unittest.TestCase):
    def test_every_command_is_in_the_help(self):
        run = TOOLS.parent / "run"
        script = run.read_text()
        commands = re.search(r'^case "\$cmd" in\n(.*?)^esac', script, re.M | re.S).group(1)
        labels = [label for line in re.findall(r"^    ([^ (*][^ ]*)\)$", commands, re.M) for label in line.split("|")]
        help_text = subprocess.run([str(run), "help"], capture_output=True, text=True, check=True).stdout
        named = [label for label in labels if label not in ("-h", "--help", '""')]
        self.assertIn("setup", named)
        for label in named:
            self.assertIn(f"./run {label}", help_text)


if __name__ == "__main__":
    unittest.main()
