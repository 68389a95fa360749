#!/usr/bin/env bash
# Runs the release command over crafted hostile metafiles and checks the resource bound of the
# README: for an input of N bytes, peak memory at most 64 MB + 2N (and a PNG's pixels), output at most 64N + 1 MB,
# and time within a linear allowance (2 s + 1 s per MB of input).
# Usage: fuzz/bounds.sh [BUILD_DIR]   (default build/release; needs emfsrc_make_hostile there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tool=$build/tools/emfsrc
work=$build/bounds
rm -rf "$work"
mkdir -p "$work"
"$build/emfsrc_make_hostile" "$work"

failures=0
for input in "$work"/*.emf; do
  n=$(stat -c %s "$input")
  memory_limit=$(( (64 << 20) + 2 * n ))
  output_limit=$(( 64 * n + (1 << 20) ))
  time_limit=$(( 2000 + n / 1000 ))   # milliseconds
  for command in info dump svg png pdf; do
    out=$work/out
    start=$(date +%s%N)
    case $command in
      svg | png | pdf) /usr/bin/time -f %M -o "$work/rss" "$tool" $command "$input" -o "$out" 2>"$work/err" >/dev/null || true ;;
      *) /usr/bin/time -f %M -o "$work/rss" "$tool" "$command" "$input" >"$out" 2>"$work/err" || true ;;
    esac
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    rss=$(( $(tail -n 1 "$work/rss") * 1024 ))
    size=$(stat -c %s "$out" 2>/dev/null || echo 0)
    # A PNG holds its pixels as well, read from the size in its header: four bytes each, and five
    # more under a clip drawn through its coverage (the group drawn, and the coverage).
    memory_limit=$(( (64 << 20) + 2 * n ))
    # A PDF page keeps its paintings until it ends: at most 8192 + N/128 of about 2 KB each.
    [ $command = pdf ] && memory_limit=$(( memory_limit + (16 << 20) + 16 * n ))
    if [ $command = png ] && [ "$size" -ge 24 ]; then
      pixels=$(( $(od -An -tu4 --endian=big -j16 -N4 "$out") * $(od -An -tu4 --endian=big -j20 -N4 "$out") ))
      memory_limit=$(( memory_limit + 9 * pixels ))
    fi
    verdict=ok
    if (( rss > memory_limit || size > output_limit || elapsed > time_limit )); then
      verdict=FAILED
      failures=$((failures + 1))
    fi
    printf '%-26s %-4s in %9d B  peak %5d MB (limit %5d)  out %10d B (limit %10d)  %6d ms (limit %6d)  %s\n' \
      "$(basename "$input")" "$command" "$n" $((rss >> 20)) $((memory_limit >> 20)) "$size" \
      "$output_limit" "$elapsed" "$time_limit" "$verdict"
    rm -f "$out"
  done
done
if (( failures > 0 )); then
  echo "bounds: $failures runs beyond the bound"
  exit 1
fi
echo "bounds: every run within the bound"
