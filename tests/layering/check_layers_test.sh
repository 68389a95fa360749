#!/bin/sh
# Runs the layering check on a small fixture tree and expects exactly its planted violations.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
expected='dump/reaches_up.h: includes svg/svg_writer.h, which the rule for dump/ forbids
module/state/angle_include.cpp: includes module/geometry/geometry.h, which the rule for module/state/ forbids
standalone/reaches_in.cpp: includes module/frame/source.h, which the rule for standalone/ forbids
standalone/reaches_in.cpp: includes module/emfsrc.hpp, which the rule for standalone/ forbids
svg/reaches_up.cpp: includes tools/walk.h, which the rule for svg/ forbids'

if got=$(sh "$here/check_layers.sh" "$here/fixture"); then
    echo "the layering check passed a tree that breaks its rules"
    exit 1
fi
if [ "$got" != "$expected" ]; then
    echo "the layering check reported:"
    echo "$got"
    echo "instead of:"
    echo "$expected"
    exit 1
fi
