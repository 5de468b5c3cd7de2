#!/usr/bin/env bash
# Installs the built engine into a temporary prefix and builds hosts against that prefix only:
# examples/host with CMake (find_package), the same program with the pkg-config line of the
# README, and runs both and the installed zan tool.
#
#   install-test.sh BUILD_DIR SOURCE_DIR CXX_COMPILER GENERATOR [CXX_FLAGS]
set -euo pipefail
build="$1"; source="$2"; cxx="$3"; generator="$4"; flags="${5:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() { echo "install test: $*" >&2; exit 1; }
expect_output() { # PROGRAM EXPECTED
    local got
    got="$("$1")" || fail "$1 failed"
    [ "$got" = "$2" ] || fail "$1 printed '$got', expected '$2'"
}

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

for f in include/zan/ZANClient.h include/zan/ZANEngine.h include/zan/common/KoConvert.h \
         lib/cmake/ZANEngine/ZANEngineConfig.cmake lib/cmake/ZANEngine/ZANEngineConfigVersion.cmake \
         lib/cmake/ZANEngine/ZANEngineTargets.cmake lib/pkgconfig/zanengine.pc lib/libZANEngine.so bin/zan; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
soname="$(objdump -p "$prefix/lib/libZANEngine.so" | awk '$1 == "SONAME" { print $2 }')"
[ "$soname" = "libZANEngine.so.0" ] || fail "SONAME is '$soname'"
[ -e "$prefix/lib/$soname" ] || fail "$soname is not installed"

expected="$(printf '15\n24\n21.6')"

# CMake: the example finds the package under the prefix and nothing else.
cmake -S "$source/examples/host" -B "$work/example" -G "$generator" \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$work/configure.log" || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$work/example" > "$work/build.log" || { cat "$work/build.log"; fail "build"; }
expect_output "$work/example/zan_host_example" "$expected"

# pkg-config, as the README writes it.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++17 -fPIC $flags "$source/examples/host/main.cpp" -o "$work/host" \
    $(pkg-config --cflags --libs zanengine) -Wl,-rpath,"$(pkg-config --variable=libdir zanengine)"
expect_output "$work/host" "$expected"

expect_output_of_zan() {
    local got
    got="$("$prefix/bin/zan" eval "1 + 2 * 3")" || fail "zan failed"
    [ "$got" = "7 : Integer" ] || fail "zan printed '$got'"
}
expect_output_of_zan
echo "install test passed"
