#!/usr/bin/env python3
"""Writes include/zan/ZANClientClasses.h, the client value classes, from the interfaces.

The one list of operations of each value class is its interface in include/zan/ZANInterfaces.h:
every `virtual R name(params) = 0;` of an interface becomes a member function of its value
class that forwards to the held pointer, by these rules:

- an interface pointer argument (IZANNode* node) is taken as its value class
  (const ZANNode& node) and passed as the pointer it holds;
- an output argument (KoString* token, unsigned char* dataType) is taken by reference and
  passed as its address; an interface pointer output (IZANCustomFunction** function) is taken
  as a value class reference that adopts the pointer the operation stores;
- other arguments (numbers, bool, const KoString&, const GUID&, KoVariant, void*, IStream*) are
  passed as they are;
- a returned interface pointer is adopted by the returned value class (the reference the
  operation added passes to it), except where UNCOUNTED_RESULTS says the operation adds none.

Run it after changing an interface; `--check` exits with status 1 when the committed header
differs from what it would write (a test runs that).
"""
import re
import sys

from generated import ROOT, emit

INTERFACES = ROOT / "include/zan/ZANInterfaces.h"
OUTPUT = ROOT / "include/zan/ZANClientClasses.h"

# Interfaces without a value class: the stream is the platform's own.
SKIPPED = {"IStream"}
# Operations whose returned pointer carries no reference: the value class adds its own. The
# parser keeps the host's value callback without a reference and answers it the same way.
UNCOUNTED_RESULTS = {("IZANParser", "onQueryVarValue")}
# Members a value class has beyond its interface's operations: (declaration, definition),
# each resting on the library's exported functions.
EXTRA_MEMBERS = {
    "IZANParser": [
        ("    // Where the last evaluate() raised: the innermost node whose evaluation raised (empty\n"
         "    // when it ended well or the node is not one parsed from the text; see zanErrorNode),\n"
         "    // and the position in the text where that node starts (-1 when there is none).\n"
         "    ZANNode errorNode() const;\n"
         "    int32_t errorPosition() const;",
         "inline ZANNode ZANParser::errorNode() const\n{\n    return ZANNode(zanErrorNode(checked()), true);\n}\n\n"
         "inline int32_t ZANParser::errorPosition() const\n{\n    return zanErrorPosition(checked());\n}"),
    ],
}


def value_class(interface):
    return "ZANInterface" if interface == "IUnknown" else interface[1:]


def parse_interfaces(text):
    """[(interface, base, [(return type, name, [(type, name)])])] in declaration order."""
    interfaces = []
    for match in re.finditer(r"^class (I\w+) : public (I\w+) \{\n(.*?)^\};", text, re.S | re.M):
        name, base, body = match.groups()
        if name in SKIPPED:
            continue
        body = re.sub(r"//[^\n]*", "", body)
        operations = []
        for op in re.finditer(r"virtual\s+(.+?)\s*\b(\w+)\s*\((.*?)\)\s*=\s*0\s*;", body, re.S):
            result, op_name, params = op.groups()
            parsed = []
            for param in filter(None, (p.strip() for p in " ".join(params.split()).split(","))):
                ptype, pname = re.match(r"(.*?)\s*(\w+)$", param).groups()
                parsed.append((ptype.replace(" *", "*").replace(" &", "&"), pname))
            operations.append((" ".join(result.split()), op_name, parsed))
        interfaces.append((name, base, operations))
    return interfaces


def is_interface(ctype, known):
    return ctype.endswith("*") and ctype[:-1] in known


def forward(interface, op, known):
    result, name, params = op
    decl, args, before, after = [], [], [], []
    for ptype, pname in params:
        if ptype.endswith("**") and ptype[:-2] in known:
            iface = ptype[:-2]
            decl.append(f"{value_class(iface)}& {pname}")
            before.append(f"{iface}* {pname}Out = nullptr;")
            args.append(f"&{pname}Out")
            after.append(f"{pname} = {value_class(iface)}({pname}Out, true);")
        elif is_interface(ptype, known):
            decl.append(f"const {value_class(ptype[:-1])}& {pname}")
            args.append(f"{pname}.get()")
        elif ptype.endswith("*") and ptype not in ("void*", "IStream*"):
            decl.append(f"{ptype[:-1]}& {pname}")
            args.append(f"&{pname}")
        else:
            decl.append(f"{ptype} {pname}")
            args.append(pname)
    returned = value_class(result[:-1]) if is_interface(result, known) else result
    call = f"checked()->{name}({', '.join(args)})"
    lines = [f"inline {returned} {value_class(interface)}::{name}({', '.join(decl)}) const", "{"]
    lines += [f"    {line}" for line in before]
    if result == "void":
        lines.append(f"    {call};")
    elif is_interface(result, known) and (interface, name) in UNCOUNTED_RESULTS:
        lines.append(f"    return {returned}({call});")
    elif is_interface(result, known):
        lines.append(f"    return {returned}({call}, true);")
    elif after:
        lines.append(f"    {result} answer = {call};")
    else:
        lines.append(f"    return {call};")
    lines += [f"    {line}" for line in after]
    if result != "void" and after:
        lines.append("    return answer;")
    lines.append("}")
    declaration = f"    {returned} {name}({', '.join(decl)}) const;"
    return declaration, "\n".join(lines)


def generate():
    interfaces = parse_interfaces(INTERFACES.read_text())
    known = {name for name, _, _ in interfaces} | {"IUnknown"}
    out = [
        "// Generated by tools/gen-client.py from ZANInterfaces.h: do not edit by hand.",
        "// Client value classes: one per interface, holding one counted pointer (see ZANClient.h).",
        "#pragma once",
        "",
        '#include "ZANEngine.h"',
        '#include "ZANValueObject.h"',
        "",
        "// Carrier of interface-typed values (IZANData::asInterface, setAsInterface).",
        "class ZANInterface : public ZANValueObject<IUnknown> {",
        "public:",
        "    using ZANValueObject::ZANValueObject;",
        "};",
        "",
    ]
    for name, _, _ in interfaces:
        out.append(f"class {value_class(name)};")
    out.append("")
    definitions = []
    for name, base, operations in interfaces:
        cls = value_class(name)
        holder = (f"ZANValueObject<{name}>" if base == "IUnknown"
                  else f"ZANDerivedValueObject<{name}, {value_class(base)}>")
        inherited = "ZANValueObject" if base == "IUnknown" else "ZANDerivedValueObject"
        out += [f"class {cls} : public {holder} {{", "public:", f"    using {inherited}::{inherited};"]
        for op in operations:
            declaration, definition = forward(name, op, known)
            out.append(declaration)
            definitions.append(definition)
        for declaration, definition in EXTRA_MEMBERS.get(name, []):
            out.append(declaration)
            definitions.append(definition)
        out += ["};", ""]
    out += ["\n\n".join(definitions), ""]
    return "\n".join(out)


def main():
    return emit(OUTPUT, generate(), __file__, "--check" in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
