#!/bin/sh
# Runs the layering check on a small fixture tree and expects exactly its planted violations.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
# One fixture file for each way of breaking the table, and files beside them that keep it.
expected='dump/reaches_up.h: includes svg/svg_writer.h, which the rule for dump/ forbids
module/geometry/reaches_text.cpp: includes module/text/text.h, which the rule for module/geometry/ forbids
module/host/reaches_up.h: includes module/instance/emf_source.h, which the rule for module/host/ forbids
module/host/reaches_up.h: includes ../record/record.h, which is not a path from the repository root
module/instance/emf_source.h: includes module/frame/frame.h, which the rule for module/instance/ forbids
module/instance/emf_source.h: includes module/objects/objects.h, which the rule for module/instance/ forbids
module/state/angle_include.cpp: includes module/geometry/geometry.h, which the rule for module/state/ forbids
module/unplaced/orphan.cpp: no floor of the layering table covers it
standalone/reaches_in.cpp: includes module/frame/source.h, which the rule for standalone/ forbids
standalone/reaches_in.cpp: includes module/emfsrc.hpp, which the rule for standalone/ forbids
standalone/reaches_tests.cpp: includes tests/support/emf_writer.h, which the rule for standalone/ forbids
svg/reaches_up.cpp: includes tools/walk.h, which the rule for svg/ forbids
tools/reaches_fuzz.cpp: includes fuzz/recipe.h, which the rule for tools/ forbids'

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
