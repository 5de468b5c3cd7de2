#!/usr/bin/env python3
"""Fails on a compiler extension outside the portability header, and on per-thread state
declared or listed anywhere but where it belongs.

  * A compiler's own spelling (__builtin_*, __attribute__, [[gnu::...]], __declspec,
    __restrict, __forceinline, __has_feature, the compilers' and sanitizers' macros) may
    stand only in include/zan/KoCompiler.h; the code uses its macros and Qt's (Q_LIKELY,
    Q_NEVER_INLINE, ...).
  * The library's per-thread variables are declared with KO_THREAD_POINTER or KO_THREAD_WORD
    (src/common/KoThreadLocal.h): no thread_local or __thread elsewhere in src/ and include/.
  * Each of them is a row of the table "Per-thread variables" of docs/architecture.md, and each
    row of that table names one of them.

Usage: tools/check-portability.py [--root DIR]
"""
import argparse
import pathlib
import re
import sys

from sourcetree import MAP, ROOT, sources, table

LIBRARY = ("src/", "include/")
HEADER = "include/zan/KoCompiler.h"
THREAD_HEADER = "src/common/KoThreadLocal.h"

EXTENSION = re.compile(
    r"__builtin_\w+|__attribute__|\[\[\s*(?:gnu|clang|msvc)::|__declspec|__restrict\w*|__forceinline"
    r"|__has_feature|__has_builtin|\b_MSC_VER\b|\b__GNUC__\b|\b__clang__\b|__SANITIZE_\w+"
)
THREAD_STORAGE = re.compile(r"\bthread_local\b|\b__thread\b|\bKO_THREAD_FAST\b")
THREAD_VARIABLE = re.compile(r"^(?!\s*(?:#|extern\b)).*\bKO_THREAD_(?:POINTER|WORD)\((?:[^,()]+,\s*)?(\w+)\)", re.M)

def code(text):
    """text without its comments and string literals, line breaks kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: "\n" * m.group(0).count("\n") if m.group(0)[0] == "/" else '""', text)


def listed_variables(text):
    """The names in the first column of the table "Per-thread variables", or None."""
    found = table(text, "Per-thread variables")
    if found is None:
        return None
    return {name for cells in found for name in re.findall(r"`(\w+)`", cells[0])}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=ROOT)
    root = parser.parse_args().root.resolve()

    faults = []
    declared = {}
    for path in sources(root):
        text = code((root / path).read_text(encoding="utf-8", errors="replace"))
        for number, line in enumerate(text.splitlines(), 1):
            if path != HEADER and EXTENSION.search(line):
                faults.append(f"{path}:{number}: {EXTENSION.search(line).group(0)}: use a macro of {HEADER}")
            if path.startswith(LIBRARY) and path not in (HEADER, THREAD_HEADER) and THREAD_STORAGE.search(line):
                faults.append(f"{path}:{number}: {THREAD_STORAGE.search(line).group(0)}: declare per-thread "
                              f"variables with KO_THREAD_POINTER or KO_THREAD_WORD ({THREAD_HEADER})")
        if path.startswith(LIBRARY) and path != THREAD_HEADER:
            for name in THREAD_VARIABLE.findall(text):
                declared[name] = path

    listed = listed_variables((root / MAP).read_text(encoding="utf-8"))
    if listed is None:
        faults.append(f"{MAP}: no section 'Per-thread variables'")
    else:
        for name, path in sorted(declared.items()):
            if name not in listed:
                faults.append(f"{path}: the per-thread variable {name} is not in the table of {MAP}")
        for name in sorted(listed - set(declared)):
            faults.append(f"{MAP}: the per-thread variable {name} is declared nowhere")

    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
