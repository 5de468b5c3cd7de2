#!/usr/bin/env python3
"""Fails on a reference from a lower layer of the engine to a higher one.

The layers, their order and the allowed exceptions are the tables "Layers" and "Allowed
exceptions" of docs/architecture.md: the page and this check cannot disagree. Two kinds of
reference are checked:

  * includes: every `#include "..."` or `#include <...>` of a file under src/, include/,
    tools/, python/ and examples/ that names a file of the project;
  * link-level references (with --objects): every symbol an object file of the library uses
    and another object file of it defines, read with nm. This catches what an include does not
    show, such as a function declared in a lower layer's header and defined in a higher one.

A file belongs to the layer of the longest path of the table that it starts with; a file that
no path covers is an error, so a new folder or public header must be placed in the table. Two
layers of the same rank may not reference each other. An exception that no reference uses any
more is an error too, so that the list stays the list of what is left.

Usage: tools/check-layers.py [--objects MANIFEST] [--nm NM] [--list] [--root DIR]
  MANIFEST  lines "source DIR" (the source folder of a target) each followed by the paths of
            that target's object files, one a line (the build writes it: tests/CMakeLists.txt)
  --list    print every file with its layer, and the exceptions, instead of checking
  --root    the source tree to check (by default the one this script is in)
Exit status 1 when a reference points up, a file has no layer or an exception is unused.
"""
import argparse
import os
import pathlib
import re
import subprocess
import sys

from sourcetree import MAP, ROOT, sources, table

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
PATH = re.compile(r"`([^`]+)`")
OBJECT = re.compile(r"CMakeFiles/[^/]+\.dir/(.+?)\.(?:o|obj)$")


def rows(text, heading):
    found = table(text, heading)
    if found is None:
        sys.exit(f"{MAP}: no section '{heading}'")
    return found


class Layers:
    def __init__(self, text):
        self.paths = {}  # path (folder ending in "/", or file) -> (rank, layer name)
        for cells in rows(text, "Layers"):
            rank, name, holds = int(cells[0]), cells[1], cells[2]
            for path in PATH.findall(holds):
                self.paths[path] = (rank, name)
        # (from path, to path, reason): a reference from a file under the first to a file
        # under the second is allowed.
        self.exceptions = []
        for cells in rows(text, "Allowed exceptions"):
            sources, targets, reason = PATH.findall(cells[0]), PATH.findall(cells[1]), cells[2]
            for source in sources:
                for target in targets:
                    self.exceptions.append((source, target, reason))

    def of(self, path):
        best = None
        for prefix, layer in self.paths.items():
            if (path == prefix or (prefix.endswith("/") and path.startswith(prefix))) and (
                best is None or len(prefix) > len(best[0])
            ):
                best = (prefix, layer)
        return best[1] if best else None

    def allowed(self, source, target):
        for exception in self.exceptions:
            if covers(exception[0], source) and covers(exception[1], target):
                return exception
        return None


def covers(prefix, path):
    return path == prefix or (prefix.endswith("/") and path.startswith(prefix)) or (
        prefix.endswith("*") and path.startswith(prefix[:-1])
    )


def includes(root, files):
    """(including file, included file) for each include that names a file of the project."""
    known = set(files)
    for path in files:
        text = (root / path).read_text(encoding="utf-8", errors="replace")
        here = posixdir(path)
        for name in INCLUDE.findall(text):
            for base in (here, "include", "src"):
                candidate = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
                if candidate in known:
                    yield path, candidate, name
                    break


def posixdir(path):
    return path.rsplit("/", 1)[0] if "/" in path else "."


def objects(root, manifest):
    """(source file, object file) of each object the manifest lists."""
    source_dir = None
    for line in pathlib.Path(manifest).read_text().splitlines():
        if line.startswith("source "):
            source_dir = pathlib.Path(line[len("source "):])
        elif line.strip():
            match = OBJECT.search(line)
            source = (source_dir / match.group(1)).resolve() if match else None
            if source and source.is_file():  # not generated code (the translation resources)
                yield source.relative_to(root).as_posix(), line


def symbols(nm, obj):
    """The symbols obj defines (strongly) and the symbols it uses from elsewhere."""
    out = subprocess.run([nm, "--format=posix", str(obj)], check=True, capture_output=True, text=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            used.add(name)
        elif kind in "TDBRGS":  # weak and common definitions belong to whoever uses them
            defined.add(name)
    return defined, used


def links(root, manifest, nm):
    """(using source, defining source, symbol) for each symbol used across object files."""
    owner = {}
    uses = []
    for source, obj in objects(root, manifest):
        defined, used = symbols(nm, obj)
        for name in defined:
            owner[name] = source
        uses.append((source, used))
    for source, used in uses:
        for name in sorted(used):
            if name in owner and owner[name] != source:
                yield source, owner[name], name


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True, text=True).stdout
        return out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objects", help="the manifest of the library's object files")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--root", type=pathlib.Path, default=ROOT)
    args = parser.parse_args()
    root = args.root.resolve()

    layers = Layers((root / MAP).read_text(encoding="utf-8"))
    files = list(sources(root))
    faults = []
    unplaced = [path for path in files if layers.of(path) is None]
    faults += [f"{path}: in no layer of {MAP}" for path in unplaced]

    if args.list:
        for path in files:
            layer = layers.of(path)
            print(f"{layer[0] if layer else '-'} {layer[1] if layer else '(none)':10} {path}")
        for source, target, reason in layers.exceptions:
            print(f"allowed: {source} -> {target}: {reason}")
        return 0

    used = set()

    def check(source, target, what):
        a, b = layers.of(source), layers.of(target)
        if a is None or b is None or a == b or a[0] > b[0]:
            return
        exception = layers.allowed(source, target)
        if exception:
            used.add(exception)
            return
        direction = "up" if a[0] < b[0] else "across"
        faults.append(f"{source} ({a[1]}) -> {target} ({b[1]}): {what} points {direction}")

    for source, target, name in includes(root, files):
        check(source, target, f"the include of {name}")
    if args.objects:
        found = list(links(root, args.objects, args.nm))
        readable = demangle([name for _, _, name in found])
        seen = set()
        for (source, target, _), name in zip(found, readable):
            if (source, target) not in seen:  # one line for each pair of files
                seen.add((source, target))
                check(source, target, f"the symbol {name}")
        link_checked = True
    else:
        link_checked = False

    for exception in layers.exceptions:
        if exception in used:
            continue
        # An exception for link-level references only is unused when they were not read.
        if not link_checked and not exception[1].endswith((".h", "/")):
            continue
        faults.append(f"allowed exception {exception[0]} -> {exception[1]} is used by no reference: drop it "
                      f"from {MAP}")

    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
