#!/usr/bin/env bash
# Writes the list of the dynamic symbols that the engine library defines, so that an export
# added or lost shows up in review (tests/host/exported-symbols.txt, checked by test_host_exports).
#
#   gen-exports.sh NM LIBRARY LIST           rewrite LIST from LIBRARY
#   gen-exports.sh --check NM LIBRARY LIST   compare; prints the difference and fails when they differ
#
# Symbols are listed demangled, one a line, sorted. Symbols that sanitizer builds
# add are left out, so both builds check against one list.
set -euo pipefail
check=false
if [ "${1:-}" = "--check" ]; then
    check=true
    shift
fi
nm_tool="$1"; library="$2"; list="$3"

exported() {
    "$nm_tool" -D --defined-only --format=posix "$library" \
        | awk '{ print $1 }' \
        | grep -Ev '^(__odr_asan|__asan|__ubsan|__sancov|__lsan|__tsan)' \
        | c++filt \
        | LC_ALL=C sort -u
}

if ! $check; then
    exported > "$list"
    echo "wrote $(wc -l < "$list") symbols to $list"
    exit 0
fi

if ! diff -u --label committed --label built "$list" <(exported); then
    echo "The exported symbols of $library differ from $list (- committed, + built)." >&2
    echo "If the change is intended, write the list again:" >&2
    echo "  $0 $nm_tool $library $list" >&2
    exit 1
fi
