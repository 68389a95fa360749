#!/bin/sh
# Builds emfsrc as a user would (a plain configure), installs it into a temporary prefix and
# builds small programs against the installed files: with find_package and with pkg-config, in
# C++ (the standalone host) and in C (the module's header). Checks the man page (when help2man is
# there to write it), the bash completion, the licence and the pkg-config files on the way.
# usage: install_and_consume.sh [ROOT]   (ROOT defaults to the checkout holding this script)
set -eu

root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
jobs=${JOBS:-4}

step() { echo "-- $*"; }

step "plain configure, build and install into $prefix"
cmake -S "$root" -B "$work/build" -DCMAKE_INSTALL_PREFIX="$prefix" >"$work/configure.log"
grep -q "^CMAKE_BUILD_TYPE:STRING=Release" "$work/build/CMakeCache.txt"
grep -q "^EMFSRC_WITH_TESTS:BOOL=OFF" "$work/build/CMakeCache.txt"
cmake --build "$work/build" -j"$jobs" >"$work/build.log"
cmake --install "$work/build" >"$work/install.log"

step "installed files"
libdir=$(dirname "$(find "$prefix" -name 'libemfsrc.so.*.*.*' | head -n 1)")
test -x "$prefix/bin/emfsrc"
test -L "$libdir/libemfsrc.so"
test -f "$libdir/libemfsrc-host.a"
readelf -d "$libdir/libemfsrc.so" | grep -q 'SONAME.*\[libemfsrc\.so\.1\]'
test -f "$prefix/include/emfsrc/module/emfsrc.h"
test -f "$prefix/include/emfsrc/module/host/objects.h"
test -f "$prefix/include/emfsrc/standalone/emfsrc_host.h"
test -f "$libdir/cmake/emfsrc/emfsrcConfig.cmake"
test -f "$libdir/pkgconfig/emfsrc.pc"
test -f "$libdir/pkgconfig/emfsrc-host.pc"
test -f "$libdir/pkgconfig/emfsrc-convert.pc"
test -f "$prefix/include/emfsrc/convert.h"
test -f "$prefix/include/emfsrc/version.h"
readelf -d "$libdir/libemfsrc-convert.so" | grep -q 'SONAME.*\[libemfsrc-convert\.so\.1\]'
# The converter exports its C interface alone.
test -z "$(nm -D --defined-only "$libdir/libemfsrc-convert.so" | awk '{print $3}' | grep -v '^emfsrc_' | grep -v '^$')"
"$prefix/bin/emfsrc" --version | tee "$work/version.txt"
grep -q '^License: MIT' "$work/version.txt"
"$prefix/bin/emfsrc" svg "$root/examples/sample.emf" -o "$work/sample.svg"
grep -q '</svg>' "$work/sample.svg"
# The installed command paints through the painter installed for it, when the build has one.
if grep -q 'emfsrc-paint' "$work/install.log"; then
    test -x "$prefix/libexec/emfsrc/emfsrc-paint"
    "$prefix/bin/emfsrc" png "$root/examples/sample.emf" -o "$work/sample.png"
    head -c 4 "$work/sample.png" | grep -q PNG
fi
# The pkg-config files leave the language standard to the program that uses them.
if grep -n -- '-std=' "$libdir"/pkgconfig/*.pc; then
    echo "a pkg-config file sets the language standard"
    exit 1
fi

step "documents, man page and bash completion"
test -f "$prefix/share/doc/emfsrc/LICENSE"
test -f "$prefix/share/doc/emfsrc/CHANGELOG.md"
page=$prefix/share/man/man1/emfsrc.1
if command -v help2man >/dev/null; then
    grep -q '^\.TH EMFSRC "1"' "$page"
    grep -q '^\.SS "emfsrc svg"' "$page"
    grep -q 'out\\-dir' "$page"
    if command -v man >/dev/null; then
        LC_ALL=C MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man-warnings.txt"
        grep -q -- '--emfplus=off' "$work/man.txt"
        grep -q 'MIT' "$work/man.txt"
        test ! -s "$work/man-warnings.txt"
    fi
else
    test ! -e "$page"
    grep -q "help2man not found" "$work/configure.log"
fi
completions=$prefix/share/bash-completion/completions
if pkg-config --exists bash-completion; then
    completions=$(pkg-config --define-variable=prefix="$prefix" --define-variable=datadir="$prefix/share" \
        --variable=completionsdir bash-completion)
fi
bash -c '. "$1" && complete -p emfsrc' sh "$completions/emfsrc" | grep -q -- '-F _emfsrc emfsrc'

step "find_package consumers (C++ host, C module)"
cmake -S "$root/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    -DEMFSRC_EXAMPLE="$root/examples/read_objects.cpp" >"$work/consumer-configure.log"
cmake --build "$work/consumer" -j"$jobs" >"$work/consumer-build.log"
"$work/consumer/read_objects" "$root/examples/sample.emf"
"$work/consumer/module_consumer"
"$work/consumer/convert_consumer" "$root/examples/sample.emf"
"$work/consumer/convert_consumer_cxx" "$root/examples/sample.emf"

step "pkg-config consumers (C++ host, C module)"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
c++ -std=c++20 -o "$work/read_objects_pc" "$root/examples/read_objects.cpp" $(pkg-config --cflags --libs emfsrc-host)
# shellcheck disable=SC2046
cc -std=c11 -pedantic -Wall -Wextra -Werror -o "$work/module_consumer_pc" \
    "$root/tests/install/consumer/module_consumer.c" $(pkg-config --cflags --libs emfsrc)
# The converter with only include/ on the path, in C and in C++ of a newer standard.
# shellcheck disable=SC2046
cc -std=c99 -pedantic -Wall -Wextra -Werror -o "$work/convert_consumer_pc" \
    "$root/tests/install/consumer/convert_consumer.c" $(pkg-config --cflags --libs emfsrc-convert)
# shellcheck disable=SC2046
c++ -std=c++23 -pedantic -Wall -Wextra -Werror -o "$work/convert_consumer_cxx_pc" \
    "$root/tests/install/consumer/convert_consumer.cpp" $(pkg-config --cflags --libs emfsrc-convert)
LD_LIBRARY_PATH="$libdir" "$work/convert_consumer_pc" "$root/examples/sample.emf"
LD_LIBRARY_PATH="$libdir" "$work/convert_consumer_cxx_pc" "$root/examples/sample.emf"
"$work/read_objects_pc" "$root/examples/sample.emf"
LD_LIBRARY_PATH="$libdir" "$work/module_consumer_pc"
echo "install and consume: ok"
