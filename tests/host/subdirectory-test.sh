#!/usr/bin/env bash
# Builds a host project that adds the engine's source tree with add_subdirectory, written with
# the README's three lines (its first cmake block that calls add_subdirectory), and runs it.
# There the engine's own tool, example, tests and benchmarks must be left out.
#
#   subdirectory-test.sh SOURCE_DIR WORK_DIR CXX_COMPILER GENERATOR
#
# WORK_DIR is kept, so that a second run builds nothing again.
set -euo pipefail
source="$1"; work="$2"; cxx="$3"; generator="$4"

fail() { echo "subdirectory test: $*" >&2; exit 1; }

lines="$(awk '/^```cmake$/ { block = 1; text = ""; next }
              block && /^```$/ { if (text ~ /add_subdirectory\(/) { printf "%s", text; exit } block = 0; next }
              block { text = text $0 "\n" }' "$source/README.md")"
[ "$(printf '%s\n' "$lines" | grep -c .)" -eq 3 ] || fail "the README's block is not three lines: $lines"

project="$work/project"
mkdir -p "$project/third_party"
ln -sfn "$source" "$project/third_party/ZANEngine"
cp "$source/examples/host/main.cpp" "$project/main.cpp"
{
    echo "cmake_minimum_required(VERSION 3.25)"
    echo "project(subdirectory_host LANGUAGES CXX)"
    echo "set(CMAKE_CXX_STANDARD 17)"
    printf '%s\n' "$lines"
} > "$project/CMakeLists.txt.new"
# Unchanged text keeps the configured build as it is.
cmp -s "$project/CMakeLists.txt.new" "$project/CMakeLists.txt" 2>/dev/null \
    && rm "$project/CMakeLists.txt.new" || mv "$project/CMakeLists.txt.new" "$project/CMakeLists.txt"

build="$work/build"
cmake -S "$project" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" > "$work/configure.log" \
    || { cat "$work/configure.log"; fail "configure"; }
targets="$(cmake --build "$build" --target help)"
for left_out in zan zan_tool zan_host_example test_host test_language zan_test_plugin_a bench_parser; do
    if printf '%s\n' "$targets" | grep -Eq "(^|[ /])$left_out(:| |$)"; then
        fail "the target $left_out is defined under add_subdirectory"
    fi
done
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --build "$build" --target myhost -j "$jobs" -- -l "$jobs" > "$work/build.log" \
    || { tail -50 "$work/build.log"; fail "build"; }
got="$("$build/myhost")" || fail "myhost failed"
[ "$got" = "$(printf '15\n24\n21.6')" ] || fail "myhost printed '$got'"
echo "subdirectory test passed"
