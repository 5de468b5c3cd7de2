#!/usr/bin/env bash
# Installs the built engine into a temporary prefix and runs PROGRAM with the installed
# library's path as its last argument: a host that opens the library at run time.
#
#   with-installed.sh BUILD_DIR PROGRAM [ARGS...]
#
# Exits 77 (a skipped test) when PROGRAM is absent. ZAN_HOST_PRELOAD, when set, is preloaded into
# PROGRAM (a sanitizer's runtime into an interpreter built without it).
set -euo pipefail
build="$1"; shift
if [ ! -x "$1" ]; then
    echo "skipped: $1 is absent"
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
library="$work/prefix/lib/libZANEngine.so"
[ -e "$library" ] || { echo "with-installed: $library is not installed" >&2; exit 1; }
if [ -n "${ZAN_HOST_PRELOAD:-}" ]; then
    LD_PRELOAD="$ZAN_HOST_PRELOAD" "$@" "$library"
else
    "$@" "$library"
fi
