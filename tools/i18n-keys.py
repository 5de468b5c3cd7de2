#!/usr/bin/env python3
"""Lists the translation keys in use and the ones each shipped catalogue lacks.

Keys in use:
  * the catalog, description and parameter-proposal texts of every registered overload, as
    `zan --keys functions --json` prints them (untranslated, they are the keys);
  * the string literals passed as keys to getZANEnginei18nStr / getVUNi18nStr / getKOLi18nStr /
    zanError / zanErrorFmt in the engine's sources, directly, through a file constant
    (`const char* const kName = "..."`) or through a helper of the file that takes the key as a
    `const char*` parameter and hands it to a lookup (raiseKey("...")).

Usage: tools/i18n-keys.py [--zan build/bin/zan] [--json]
Exit status 1 when a catalogue lacks a key (each must hold every key).
"""
import argparse
import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ["src/builtins/functions", "src/builtins/operators", "src/common", "src/frame",
           "src/language", "src/values", "src/tree", "src/functions"]
LOOKUPS = r"(?:getZANEnginei18nStr|getVUNi18nStr|getKOLi18nStr|zanErrorFmt|zanError)"
# One C++ string literal, or several adjacent ones.
LITERAL = r'"(?:[^"\\]|\\.)*"(?:\s*"(?:[^"\\]|\\.)*")*'
ARG = r"\s*(?P<arg>" + LITERAL + r"|[A-Za-z_]\w*)\s*[,)]"


def unquote(literal):
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', literal)
    return "".join(bytes(p, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")
                   for p in parts)


def constants_of(text):
    return {m.group(1): unquote(m.group(2)) for m in re.finditer(
        r"\b([A-Za-z_]\w*)\s*(?:\[\])?\s*=\s*(" + LITERAL + r")\s*;", text)}


def source_keys():
    """Returns ({key: [file, ...]}, [(file, identifier)] of keys built at run time)."""
    keys, unresolved = {}, []
    files = [path for folder in SOURCES for path in sorted((ROOT / folder).glob("*.cpp"))]
    # Key constants, shared across files (g_InvalidInteger) or local to one.
    shared = {}
    for path in files:
        shared.update(constants_of(path.read_text(encoding="utf-8")))
    for path in files:
        text = path.read_text(encoding="utf-8")
        rel = str(path.relative_to(ROOT))
        constants = dict(shared, **constants_of(text))
        # Helpers whose const char* parameter reaches a lookup.
        helpers = [m.group(1) for m in re.finditer(
            r"\b([A-Za-z_]\w*)\s*\(\s*const\s+char\s*\*\s*(?:const\s+)?([A-Za-z_]\w*)", text)
            if re.search(LOOKUPS + r"\s*\(\s*" + re.escape(m.group(2)) + r"\b", text)]
        callers = [LOOKUPS] + [re.escape(h) for h in helpers]
        pattern = re.compile(r"\b(?:" + "|".join(callers) + r")\s*\(" + ARG)
        for m in pattern.finditer(text):
            arg = m.group("arg")
            if arg.startswith('"'):
                key = unquote(arg)
            elif arg in constants:
                key = constants[arg]
            else:
                # A parameter of a helper (followed through its callers above) or a text
                # built at run time.
                params = re.findall(r"const\s+char\s*\*\s*(?:const\s+)?" + re.escape(arg) + r"\b", text)
                if not params and arg not in ("message", "token", "format", "text"):
                    unresolved.append((rel, arg))
                continue
            keys.setdefault(key, []).append(rel)
    return keys, unresolved


def function_keys(zan):
    listed = json.loads(subprocess.run([zan, "--keys", "functions", "--json"], check=True,
                                       capture_output=True, text=True).stdout)
    catalogs = {e["catalog"] for e in listed if e["catalog"]}
    texts = {e[f] for e in listed for f in ("description", "parameters") if e[f]}
    return catalogs, texts - catalogs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zan", default=str(ROOT / "build/bin/zan"))
    parser.add_argument("--json", action="store_true", help="print the missing keys as JSON")
    args = parser.parse_args()

    messages, unresolved = source_keys()
    catalogs, texts = function_keys(args.zan)
    catalogues = {lang: json.loads((ROOT / f"src/common/i18n/{lang}.json").read_text(encoding="utf-8"))
                  for lang in ("en", "zh_CN")}
    wanted = {lang: set(messages) | catalogs | texts for lang in catalogues}
    missing = {lang: sorted(wanted[lang] - catalogues[lang].keys()) for lang in wanted}

    if args.json:
        print(json.dumps(missing, ensure_ascii=False, indent=1))
    else:
        print(f"keys in use: {len(messages)} messages, {len(catalogs)} catalogs, "
              f"{len(texts)} descriptions and proposals")
        for rel, arg in unresolved:
            print(f"built at run time: {rel}: {arg}")
        for lang, keys in missing.items():
            print(f"\n{lang}: {len(keys)} missing")
            for key in keys:
                print("  " + key)
    return 1 if any(missing.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
