#!/usr/bin/python3
"""Converts a folder of EMF files to SVG, PNG or PDF on a Dask cluster, one task a file.

usage: dask_convert.py [--scheduler ADDRESS | --workers N] [--threads-per-worker T]
                       [-r] [-B] [--emfplus=off] [-q] [--format svg|png|pdf]
                       [--dpi N | --width W | --height H] [--background COLOUR] IN_DIR OUT_DIR

Each file IN_DIR/NAME.emf (.emf in any case) becomes OUT_DIR/NAME.svg, the document
`emfsrc svg` writes, byte for byte (--format png: NAME.png, as `emfsrc png` paints it with the
same --dpi, --width, --height and --background; --format pdf: NAME.pdf, as `emfsrc pdf` writes
it); with -r the folders under IN_DIR are converted too, into the same folders under OUT_DIR. --scheduler names a running cluster's scheduler
(tcp://host:8786); without it a LocalCluster of N worker processes (default: one a processor)
of T threads each (default 1) runs on this machine.

Each task reads its file and writes its document on the worker, and hands the client only a short
report. A document is often larger than its metafile: returned to the client, every document
would cross the network twice (worker to scheduler to client) and one process would write them
all, so one disk and one connection would bound the whole cluster. Written where it is made, the
work spreads over the workers; the price is that IN_DIR and OUT_DIR must be on a file system
every worker sees (always so for a LocalCluster). A document is written to a temporary file
beside its place and renamed into it, so a failure never leaves part of a file there.

What a picture lacks is said on standard error as the command says it (-q: only the failures).
Exit status: 0 every file converted, 1 a file failed, 2 a usage error.
"""

from __future__ import annotations

import argparse
import contextlib
import os
import pathlib
import sys
import uuid
from typing import Any

import emfsrc
from dask.distributed import Client, LocalCluster, as_completed


# What a task hands back: (the input, whether its document is in place, why it is not or what the
# picture lacks, "" when nothing). A plain tuple: a class of this script would travel to the
# workers by value, which classes of the typing module cannot.
Report = tuple[str, bool, str]


def write_whole(target: pathlib.Path, document: bytes) -> None:
    """Writes `document` into `target` through a temporary file renamed over it."""
    temporary = target.with_name(f".{target.name}.{uuid.uuid4().hex}.tmp")
    try:
        # 0o666 less the umask, as any new file of the user's.
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
        with os.fdopen(fd, "wb") as out:
            out.write(document)
        os.replace(temporary, target)
    except BaseException:
        temporary.unlink(missing_ok=True)
        raise


def convert_file(source: str, target: str, format: emfsrc.Format, base_objects: bool, emfplus: bool,
                 canvas: dict[str, Any]) -> Report:
    """The task: one metafile into one document of `format`, on a worker; `canvas` holds the
    PNG's dpi, width, height and background."""
    try:
        data = pathlib.Path(source).read_bytes()
        conversion = emfsrc.convert(data, format=format, base_objects=base_objects, emfplus=emfplus, **canvas)
        document = conversion.document
        pathlib.Path(target).parent.mkdir(parents=True, exist_ok=True)
        write_whole(pathlib.Path(target), document.encode() if isinstance(document, str) else document)
    except emfsrc.Error as e:
        return (source, False, str(e))
    except OSError as e:
        return (source, False, f"{e.strerror or e}: {e.filename or source}")
    return (source, True, conversion.missing)


def metafiles(in_dir: pathlib.Path, recursive: bool) -> list[pathlib.Path]:
    found = in_dir.rglob("*") if recursive else in_dir.iterdir()
    return sorted(p for p in found if p.suffix.lower() == ".emf" and p.is_file())


def plan(in_dir: pathlib.Path, out_dir: pathlib.Path, recursive: bool,
         suffix: str) -> tuple[dict[str, str], list[Report]]:
    """Each input's output, and the inputs refused because another input would write theirs."""
    sources_of: dict[str, list[str]] = {}
    for source in metafiles(in_dir, recursive):
        target = out_dir / source.relative_to(in_dir).with_suffix(suffix)
        sources_of.setdefault(str(target), []).append(str(source))
    outputs: dict[str, str] = {}
    refused: list[Report] = []
    for output, sources in sources_of.items():
        if len(sources) == 1:
            outputs[sources[0]] = output
        else:
            refused += [(s, False, f"{output} would also be written from {', '.join(sources)}") for s in sources]
    return outputs, refused


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(
        description="Converts a folder of EMF files to SVG, PNG or PDF on a Dask cluster.")
    parser.add_argument("in_dir", type=pathlib.Path, metavar="IN_DIR")
    parser.add_argument("out_dir", type=pathlib.Path, metavar="OUT_DIR")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="a running cluster's scheduler, tcp://host:8786")
    where.add_argument("--workers", type=int, default=os.cpu_count() or 1, metavar="N",
                       help="worker processes of the local cluster (default: one a processor)")
    parser.add_argument("--threads-per-worker", type=int, default=1, metavar="T")
    parser.add_argument("-r", "--recursive", action="store_true", help="convert the folders under IN_DIR too")
    parser.add_argument("-B", "--base-objects", action="store_true", help="the base catalogue of objects only")
    parser.add_argument("--emfplus", choices=["on", "off"], default="on", help="off: draw the GDI records")
    parser.add_argument("-q", "--quiet", action="store_true", help="say only what failed")
    parser.add_argument("--format", choices=["svg", "png", "pdf"], default="svg", help="the documents written")
    size = parser.add_mutually_exclusive_group()
    size.add_argument("--dpi", type=float, default=96, help="a PNG's pixels an inch (default 96)")
    size.add_argument("--width", type=int, help="a PNG's width in pixels, its height following the page")
    size.add_argument("--height", type=int, help="a PNG's height in pixels, its width following the page")
    parser.add_argument("--background", default="#ffffff", metavar="COLOUR",
                        help="a PNG's background: #rrggbb, #rgb, white, black or transparent (default white)")
    args = parser.parse_args(argv)
    if args.workers < 1 or args.threads_per_worker < 1:
        parser.error("--workers and --threads-per-worker take a number from 1")
    if not args.in_dir.is_dir():
        parser.error(f"{args.in_dir} is not a folder")
    canvas = {"dpi": args.dpi, "width": args.width, "height": args.height, "background": args.background}
    # The options are checked here, before any work starts: no bytes are no EMF file, but a PNG
    # option out of range is refused first.
    try:
        emfsrc.convert(b"", format=args.format, **canvas)
    except ValueError as e:
        parser.error(str(e))
    except emfsrc.Error:
        pass

    outputs, reports = plan(args.in_dir, args.out_dir, args.recursive, "." + args.format)
    args.out_dir.mkdir(parents=True, exist_ok=True)
    with contextlib.ExitStack() as stack:
        if args.scheduler:
            client = stack.enter_context(Client(args.scheduler))
        else:
            cluster = stack.enter_context(LocalCluster(
                n_workers=args.workers, threads_per_worker=args.threads_per_worker, processes=True,
                dashboard_address=None))
            client = stack.enter_context(Client(cluster))
        # pure=False: a task writes a file, so it is run even when one like it ran before.
        futures = client.map(convert_file, list(outputs), list(outputs.values()), format=args.format,
                             base_objects=args.base_objects, emfplus=args.emfplus == "on", canvas=canvas, pure=False)
        source_of = dict(zip(futures, outputs))
        for future in as_completed(futures):
            try:
                reports.append(future.result())
            except Exception as e:  # a worker lost, or a fault of ours: that file failed
                reports.append((source_of[future], False, f"{type(e).__name__}: {e}"))
    failed = sorted(source for source, written, _ in reports if not written)
    for source, written, message in sorted(reports):
        if message and (not written or not args.quiet):
            print(f"emfsrc: {source}: {message}", file=sys.stderr)
    if failed:
        print(f"emfsrc: {len(failed)} of {len(reports)} files failed: {', '.join(failed)}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
