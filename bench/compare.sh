#!/usr/bin/env bash
# Throughput of the emfsrc command on the large inputs against a peer converter and the I/O floor.
# usage: bench/compare.sh [-b EMFSRC] [-i INPUTS] [-r ROUNDS] [-c CORPUS] [-n MAXJOBS]
#   EMFSRC  the command to measure (default build/release/tools/emfsrc)
#   INPUTS  the folder bench/make_inputs.sh wrote (default build/bench-inputs)
#   ROUNDS  runs of every command per file, taken in turn (default 3); the best is printed
#   CORPUS  files for the batch scaling (default ../shared/corpus beside the checkout)
# For each file: MB/s of `emfsrc svg`, emf2svg-conv (Debian package emf2svg), `emfsrc info`
# and `cat` (from the page cache), the ratios, and the peak RSS of each emfsrc command
# (/usr/bin/time -v). Then `emfsrc svg -d DIR -j N` over the corpus against one worker, beside
# the capacity of the machine for N copies of that one-worker run; and the large image against
# libpng alone encoding its pixels (emfsrc_png_floor beside the command's build).
# Output goes to a scratch folder on the same file system for every converter.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$here/../build/release/tools/emfsrc
inputs=$here/../build/bench-inputs
rounds=3
corpus=$here/../../shared/corpus
maxjobs=$(nproc)
while getopts b:i:r:c:n: opt; do
  case $opt in
    b) bin=$OPTARG ;; i) inputs=$OPTARG ;; r) rounds=$OPTARG ;; c) corpus=$OPTARG ;; n) maxjobs=$OPTARG ;;
    *) sed -n 3,7p "$0" >&2; exit 2 ;;
  esac
done
[ -x "$bin" ] || { echo "no emfsrc at $bin: build the release preset" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
peer=$(command -v emf2svg-conv || true)
[ -n "$peer" ] || echo "emf2svg-conv missing (apt-get install emf2svg): its column stays empty" >&2
shopt -s nullglob
files=("$inputs"/*.emf)
[ ${#files[@]} -gt 0 ] || { echo "no inputs in $inputs: run bench/make_inputs.sh" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Intervals are read off the shell's own clock, in microseconds (${EPOCHREALTIME//[!0-9]/}):
# starting `date` for each reading would add its start-up, a millisecond or more here, to
# every interval, which matters for the batch runs of a few tens of milliseconds.
[ -n "${EPOCHREALTIME:-}" ] || { echo "needs bash 5 (EPOCHREALTIME)" >&2; exit 2; }

# run NAME CMD...: times one run (nanoseconds into $scratch/NAME.ns, appended) and keeps its peak RSS in kB.
run() {
  local name=$1; shift
  local t0 t1
  t0=${EPOCHREALTIME//[!0-9]/}
  /usr/bin/time -v -o "$scratch/time.txt" "$@" >/dev/null 2>"$scratch/err.txt" || {
    echo "failed: $* ($(tail -1 "$scratch/err.txt"))" >&2; }
  t1=${EPOCHREALTIME//[!0-9]/}
  echo $(((t1 - t0) * 1000)) >> "$scratch/$name.ns"
  awk -F': ' '/Maximum resident set size/ {print $2}' "$scratch/time.txt" >> "$scratch/$name.rss"
}
best() { sort -n "$scratch/$1.ns" | head -1; }
maxrss() { sort -n "$scratch/$1.rss" | tail -1; }
mbps() { awk -v b="$1" -v ns="$2" 'BEGIN { printf "%.0f", b / 1e6 / (ns / 1e9) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else printf "-" }'; }

echo "emfsrc: $bin"
echo "machine: $(nproc) cores, $(uname -r); best of $rounds alternating runs; MB = 10^6 bytes"
printf '%-26s %6s | %8s %8s %8s %9s | %7s %9s | %8s %8s\n' file MB svg peer info cat \
  svg/peer info/cat 'svg RSS' 'info RSS'
for f in "${files[@]}"; do
  rm -f "$scratch"/*.ns "$scratch"/*.rss
  bytes=$(stat -c %s "$f")
  cat "$f" >/dev/null
  for ((r = 0; r < rounds; r++)); do
    run cat cat "$f"
    run info "$bin" info "$f"
    run svg "$bin" svg "$f" -o "$scratch/out.svg"
    [ -n "$peer" ] && run peer "$peer" -i "$f" -o "$scratch/peer.svg"
    rm -f "$scratch/out.svg" "$scratch/peer.svg"
  done
  svg=$(mbps "$bytes" "$(best svg)"); info=$(mbps "$bytes" "$(best info)"); c=$(mbps "$bytes" "$(best cat)")
  if [ -n "$peer" ]; then p=$(mbps "$bytes" "$(best peer)"); else p=0; fi
  printf '%-26s %6.1f | %8s %8s %8s %9s | %7s %9s | %7sM %7sM\n' "$(basename "$f")" \
    "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "$svg" "$p" "$info" "$c" \
    "$(ratio "$svg" "$p")" "1/$(ratio "$c" "$info")" \
    "$(( $(maxrss svg) / 1024 ))" "$(( $(maxrss info) / 1024 ))"
  [ -n "$peer" ] && echo "  peer peak RSS: $(( $(maxrss peer) / 1024 ))M"
done

# The large image against the floor for writing its pixels: libpng alone encoding them with the
# settings the SVG writer takes (bench/floor/png_floor.cpp).
floor=$(dirname "$bin")/../emfsrc_png_floor
if [ -e "$inputs/large-image.emf" ] && [ -x "$floor" ]; then
  rm -f "$scratch"/*.ns "$scratch"/*.rss
  for ((r = 0; r < rounds; r++)); do
    run floor "$floor" "$inputs/large-image.emf"
    run svg "$bin" svg "$inputs/large-image.emf" -o "$scratch/out.svg"
    rm -f "$scratch/out.svg"
  done
  echo
  awk -v s="$(best svg)" -v f="$(best floor)" \
    'BEGIN { printf "large-image.emf: svg %.3f s, libpng alone %.3f s: %.2f x the floor\n", s / 1e9, f / 1e9, s / f }'
fi

# Batch scaling: the corpus, converted into a folder, by 1, 2, 4 ... workers.
# Beside it, what the machine itself gives for the same work with N cores busy: N separate
# one-worker batches run at once, each over its own copy of the corpus, sharing nothing but
# the kernel and the hardware. Their capacity is N times the fastest one-worker run over the
# time from the first copy's start to the last copy's end, the same measure as a batch's
# speed-up: N on a machine whose cores keep their speed when all are busy, less where they
# share caches, memory or, on a virtual machine, physical cores. (Copies that read the same
# files would share those files' cached pages; and a sum of each copy's own speed would
# credit the copies that happen to finish early, which a batch, done only when its last file
# is, never gets.) A batch of N workers cannot beat that capacity by more than the noise.
if [ -d "$corpus" ]; then
  mapfile -t cfiles < <(find "$corpus" -type f ! -name MANIFEST.tsv | sort)
  echo
  echo "batch: svg -d DIR -j N over ${#cfiles[@]} files of $corpus (best of $rounds)"
  echo "capacity: N one-worker batches at once, each over its own copy of the corpus:"
  echo "          N x the fastest -j 1 over the time from the first start to the last end"
  printf '%4s %9s %8s %10s %9s %13s\n' N seconds speedup 'speedup/N' capacity 'speedup/cap.'
  jobs_list=(1); n=2
  while [ "$n" -le "$maxjobs" ]; do jobs_list+=("$n"); n=$((n * 2)); done
  [ "${jobs_list[-1]}" -eq "$maxjobs" ] || jobs_list+=("$maxjobs")
  rm -f "$scratch"/*.ns "$scratch"/*.rss "$scratch"/copies-*.ns
  mapfile -t relative < <(cd "$corpus" && find . -type f ! -name MANIFEST.tsv | sort)
  for ((k = 0; k < maxjobs; k++)); do cp -r "$corpus" "$scratch/corpus-$k"; done
  for ((r = 0; r < rounds; r++)); do
    for j in "${jobs_list[@]}"; do
      rm -rf "$scratch/out"; mkdir "$scratch/out"
      # Some corpus files are hostile on purpose: a failed file is part of the work.
      t0=${EPOCHREALTIME//[!0-9]/}
      "$bin" svg -d "$scratch/out" -j "$j" "${cfiles[@]}" >/dev/null 2>&1 || true
      t1=${EPOCHREALTIME//[!0-9]/}
      echo $(((t1 - t0) * 1000)) >> "$scratch/j$j.ns"
      # N copies at once, each over its own copy of the corpus; each notes its start and end.
      rm -rf "$scratch"/copy-*
      for ((k = 0; k < j; k++)); do
        (
          mkdir "$scratch/copy-$k"
          a=${EPOCHREALTIME//[!0-9]/}
          "$bin" svg -d "$scratch/copy-$k" -j 1 "${relative[@]/#./$scratch/corpus-$k}" >/dev/null 2>&1 || true
          b=${EPOCHREALTIME//[!0-9]/}
          echo "$a $b" > "$scratch/copy-$k.ns"
        ) &
      done
      wait
      # One line per round: the copies' span, from the first start to the last end, in ns.
      cat "$scratch"/copy-*.ns | awk '{ if (NR == 1 || $1 < s) s = $1; if ($2 > e) e = $2 } END { print (e - s) * 1000 }' \
        >> "$scratch/copies-$j.ns"
    done
  done
  # The one-worker figure every ratio is taken against: the fastest of all one-worker runs,
  # the single copies included, as a lucky or an unlucky core moves it most.
  one=$(cat "$scratch/copies-1.ns" "$scratch/j1.ns" | sort -n | head -1)
  for j in "${jobs_list[@]}"; do
    t=$(best "j$j")
    capacity=$(awk -v one="$one" -v j="$j" '{ c = j * one / $1; if (c > m) m = c } END { print m }' "$scratch/copies-$j.ns")
    awk -v j="$j" -v t="$t" -v one="$one" -v cap="$capacity" \
      'BEGIN { printf "%4d %9.3f %8.2f %10.2f %9.2f %13.2f\n", j, t / 1e9, one / t, one / t / j, cap, one / t / cap }'
  done
fi
