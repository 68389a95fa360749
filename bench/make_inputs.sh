#!/usr/bin/env bash
# Writes the large metafiles the throughput figures are measured on into build/bench-inputs/.
# usage: bench/make_inputs.sh [OUTDIR]   (default: build/bench-inputs beside this checkout)
# The files are not kept in the repository (32-72 MB each). Three come from a real EMF writer
# of Debian 12, installed when missing: a small program on libemf-dev, and one SVG drawing
# exported by inkscape and by libreoffice-draw; two from the test-side writer. The generators use fixed seeds; other writer
# versions give other bytes with the same kind of content.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../build/bench-inputs}
mkdir -p "$out"
out=$(cd "$out" && pwd)

need=()
[ -e /usr/include/libEMF/emf.h ] || need+=(libemf-dev)
command -v inkscape >/dev/null || need+=(inkscape)
command -v soffice >/dev/null || need+=(libreoffice-draw)
command -v g++ >/dev/null || need+=(g++)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
  else
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
  fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1. Mixed records through a GDI-like API: polylines of both point widths, polygons, Bezier
#    paths under world transforms, text with advances; scale 1.5 gives about 66 MB.
g++ -O2 -Wall -o "$work/bigemf" "$here/inputs/bigemf.cpp" -lEMF
"$work/bigemf" "$out/libemf-mixed.emf" 1.5

# 2. One drawing of 10,000 paths, 600 text lines and 16 images, exported by a vector editor.
python3 "$here/inputs/bigsvg.py" "$work/ink-src.svg" 10000 600 16 320
HOME=$work inkscape "$work/ink-src.svg" --export-type=emf --export-filename="$out/inkscape-paths.emf"

# 3. 4,500 paths, 1,500 text lines and 10 images exported by an office suite's drawing program
#    (EMF+ dual records).
python3 "$here/inputs/bigsvg.py" "$work/libreoffice-drawing.svg" 4500 1500 10 320
HOME=$work soffice --headless -env:UserInstallation="file://$work/profile" \
  --convert-to emf --outdir "$out" "$work/libreoffice-drawing.svg" >/dev/null

# 4. From the test-side writer: one 6000 x 4000 photo-like EMR_STRETCHDIBITS, and an EMF+
#    drawing of 200,000 figures (bench/inputs/make_bench_inputs.cpp), built in the release tree.
release=$here/../build/release
[ -d "$release" ] || (cd "$here/.." && cmake --preset release >/dev/null)
cmake --build "$release" --target emfsrc_make_bench_inputs >/dev/null
"$release/emfsrc_make_bench_inputs" "$out"

ls -l "$out"/*.emf
