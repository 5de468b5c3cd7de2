#!/usr/bin/env bash
# Compares the dynamic symbols that the engine library defines with the committed list, so that
# an export added or lost shows up in review.
#
#   check-exports.sh NM LIBRARY LIST            check; prints the difference on failure
#   check-exports.sh NM LIBRARY LIST --update   rewrite LIST from LIBRARY
#
# Symbols are listed demangled, one a line, sorted. Symbols that sanitizer builds
# add are left out, so both builds check against one list.
set -euo pipefail
nm_tool="$1"; library="$2"; list="$3"

exported() {
    "$nm_tool" -D --defined-only --format=posix "$library" \
        | awk '{ print $1 }' \
        | grep -Ev '^(__odr_asan|__asan|__ubsan|__sancov|__lsan|__tsan)' \
        | c++filt \
        | LC_ALL=C sort -u
}

if [ "${4:-}" = "--update" ]; then
    exported > "$list"
    echo "wrote $(wc -l < "$list") symbols to $list"
    exit 0
fi

if ! diff -u --label committed --label built "$list" <(exported); then
    echo "The exported symbols of $library differ from $list (- committed, + built)." >&2
    echo "If the change is intended, update the list:" >&2
    echo "  $0 $nm_tool $library $list --update" >&2
    exit 1
fi
