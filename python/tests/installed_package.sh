#!/bin/sh
# Installs a build into a temporary root (DESTDIR) and converts the sample with the package as
# installed there, from outside the build: the extension needs no file of the build.
# usage: installed_package.sh BUILD_DIR PACKAGE_DIR PYTHON SAMPLE
set -eu
build=$1 package_dir=$2 python=$3 sample=$4
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" >"$root/install.log"
site=$root$package_dir
for f in __init__.py py.typed _emfsrc.pyi pillow.py; do test -f "$site/emfsrc/$f"; done
cd "$root"
PYTHONPATH=$site "$python" -c '
import sys, emfsrc
assert emfsrc.__file__.startswith(sys.argv[1]), emfsrc.__file__
assert emfsrc.to_svg(open(sys.argv[2], "rb").read()).endswith("</svg>\n")
print("emfsrc", emfsrc.__version__, "from", emfsrc.__file__)
' "$site/emfsrc/" "$sample"
