#!/usr/bin/python3
"""Compares `emfsrc png` with rsvg-convert's rendering of `emfsrc svg` for the same files.

usage: bench/png_compare.py [--emfsrc PATH] [--jobs N] [--dpi N] [--list WORST] [--out DIR] [--as-written] [--base-objects] [--time] FILE|DIR...

For each metafile: the PNG emfsrc paints, and rsvg-convert's PNG of emfsrc's SVG at the same
pixel size (at most 4 Mpixels: a larger page at a lower dpi), both on white; their SSIM (luminance, 7 x 7 windows, the usual constants) and the
share of pixels more than 32 levels apart. Prints one line a file (with --list, only the WORST
lowest), then the median, the lowest and the count under 0.9 and 0.98. rsvg-convert does not
place a text's characters one by one from a list of x positions (it draws them side by side from
the first): before rendering, each such text is written as one tspan a character at its own x, the
same picture in SVG's terms (--as-written renders the SVG unchanged). --base-objects converts with
-B, whose text has no placed characters. With --time, also times
`emfsrc png` against `emfsrc svg | rsvg-convert` over the files, one alternating run each.
Needs numpy and PIL (Debian python3-numpy, python3-pil) and rsvg-convert (librsvg2-bin).
"""
import argparse
import concurrent.futures
import html
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image


def metafiles(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in os.walk(path):
                for name in sorted(names):
                    if name.lower().endswith(".emf"):
                        yield os.path.join(root, name)
        else:
            yield path


def luminance(path):
    image = Image.open(path).convert("RGBA")
    white = Image.new("RGBA", image.size, (255, 255, 255, 255))
    rgb = np.asarray(Image.alpha_composite(white, image).convert("RGB"), dtype=np.float64)
    return rgb @ np.array([0.299, 0.587, 0.114])


def box_mean(a, size):
    # Mean over size x size windows, by summed-area table ("valid" windows only).
    s = np.cumsum(np.cumsum(np.pad(a, ((1, 0), (1, 0))), axis=0), axis=1)
    return (s[size:, size:] - s[:-size, size:] - s[size:, :-size] + s[:-size, :-size]) / (size * size)


def ssim(x, y, size=7):
    if x.shape != y.shape:
        return 0.0
    if min(x.shape) < size:
        return 1.0 if np.array_equal(x, y) else 0.0
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    mx, my = box_mean(x, size), box_mean(y, size)
    n = size * size
    cov = n / (n - 1)  # sample variances, as the reference implementation takes them
    vx = (box_mean(x * x, size) - mx * mx) * cov
    vy = (box_mean(y * y, size) - my * my) * cov
    vxy = (box_mean(x * y, size) - mx * my) * cov
    s = ((2 * mx * my + c1) * (2 * vxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2))
    return float(s.mean())


PLACED_TEXT = re.compile(rb'<text x="([^"]* [^"]*)"([^>]*)>([^<]*)</text>')


def escaped(text):
    return html.escape(text, quote=False).encode()


def one_tspan_a_character(match):
    xs = match.group(1).split()
    characters = html.unescape(match.group(3).decode())
    if len(xs) != len(characters):
        return match.group(0)
    spans = b"".join(b'<tspan x="' + x + b'">' + escaped(c) + b"</tspan>" for x, c in zip(xs, characters))
    return b"<text" + match.group(2) + b">" + spans + b"</text>"


def with_characters_placed(svg):
    # Each x of a list starts a text chunk of its own, so a tspan at each x draws the same.
    with open(svg, "rb") as f:
        data = f.read()
    with open(svg, "wb") as f:
        f.write(PLACED_TEXT.sub(one_tspan_a_character, data))


# Pictures are compared at most this many pixels: a larger page is compared at a lower dpi.
MAX_PIXELS = 4 << 20


def dpi_for(emfsrc, path, dpi):
    info = subprocess.run([emfsrc, "info", "--json", path], capture_output=True)
    try:
        size = json.loads(info.stdout)["pageSize"]
        inches = size["widthInches"] * size["heightInches"]
    except (ValueError, KeyError, TypeError):
        return dpi
    return min(dpi, math.sqrt(MAX_PIXELS / inches)) if inches > 0 else dpi


def compare(emfsrc, path, dpi, keep, extra=(), as_written=False):
    with tempfile.TemporaryDirectory() as work:
        ours, svg, theirs = (os.path.join(work, n) for n in ("ours.png", "ours.svg", "rsvg.png"))
        dpi = max(1, dpi_for(emfsrc, path, dpi))
        done = subprocess.run([emfsrc, "png", "-q", *extra, "--dpi", f"{dpi:.4f}", path, "-o", ours], capture_output=True)
        if done.returncode not in (0, 3) or not os.path.exists(ours):
            return path, None, None, done.stderr.decode(errors="replace").strip()
        subprocess.run([emfsrc, "svg", "-q", *extra, path, "-o", svg], capture_output=True)
        if not as_written and os.path.exists(svg):
            with_characters_placed(svg)
        width, height = Image.open(ours).size
        drawn = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", theirs, svg],
                               capture_output=True)
        if drawn.returncode != 0 or not os.path.exists(theirs):
            return path, None, None, "rsvg-convert: " + drawn.stderr.decode(errors="replace").strip()
        x, y = luminance(ours), luminance(theirs)
        if keep:
            base = os.path.join(keep, os.path.basename(path))
            os.replace(ours, base + ".emfsrc.png")
            os.replace(theirs, base + ".rsvg.png")
        return path, ssim(x, y), float((np.abs(x - y) > 32).mean()), ""


def timed(commands):
    start = time.perf_counter()
    for command in commands:
        subprocess.run(command, shell=True, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--emfsrc", default=os.path.join(os.path.dirname(__file__), "..", "build", "release", "tools", "emfsrc"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--dpi", type=float, default=96)
    parser.add_argument("--list", type=int, default=0, help="print only the WORST lowest files")
    parser.add_argument("--out", help="keep both PNGs of each file in this folder")
    parser.add_argument("--time", action="store_true", help="time emfsrc png against emfsrc svg | rsvg-convert")
    parser.add_argument("--base-objects", action="store_true",
                        help="convert with -B: text without its placed characters, which rsvg-convert does not place")
    parser.add_argument("--as-written", action="store_true",
                        help="render the SVG as written, characters placed from a list of x positions included")
    args = parser.parse_args()
    files = list(metafiles(args.paths))
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        extra = ("-B",) if args.base_objects else ()
        results = list(pool.map(lambda f: compare(args.emfsrc, f, args.dpi, args.out, extra, args.as_written), files))
    scored = [(s, d, p) for p, s, d, _ in results if s is not None]
    failed = [(p, e) for p, s, _, e in results if s is None]
    lines = sorted(scored) if args.list else [(s, d, p) for p, s, d, _ in results if s is not None]
    for s, d, p in lines[: args.list or None]:
        print(f"{s:.4f}  {100 * d:6.2f}%  {p}")
    for p, e in failed:
        print(f"failed  {p}: {e}")
    values = np.array([s for s, _, _ in scored]) if scored else np.array([0.0])
    print(f"{len(scored)} files: SSIM median {np.median(values):.4f}, lowest {values.min():.4f}, "
          f"{int((values < 0.9).sum())} under 0.9, {int((values < 0.98).sum())} under 0.98; {len(failed)} not compared")
    if args.time:
        q = lambda s: "'" + s.replace("'", "'\\''") + "'"
        ours = [f"{q(args.emfsrc)} png -q {q(f)} -o /dev/null" for f in files]
        piped = [f"{q(args.emfsrc)} svg -q {q(f)} | rsvg-convert > /dev/null" for f in files]  # it refuses -o /dev/null
        a, b = timed(ours), timed(piped)
        print(f"time over {len(files)} files: emfsrc png {a:.2f} s, emfsrc svg | rsvg-convert {b:.2f} s ({b / a:.2f}x)")


if __name__ == "__main__":
    sys.exit(main())
