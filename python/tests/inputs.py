# The metafiles the package's tests convert, the emfsrc command they compare with, and the
# checks they share.
from __future__ import annotations

import os
import pathlib
import re
import subprocess
from typing import Any

import pytest

import emfsrc
from emfsrc import _emfsrc

SOURCE_DIR = pathlib.Path(os.environ.get("EMFSRC_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
SAMPLE = SOURCE_DIR / "examples" / "sample.emf"
CORPUS_DIR = pathlib.Path(os.environ.get("EMFSRC_CORPUS_DIR", SOURCE_DIR.parent / "shared" / "corpus"))


def corpus_files(count: int) -> list[pathlib.Path]:
    """`count` files spread evenly over the corpus in name order; none when there is no corpus."""
    if not CORPUS_DIR.is_dir():
        return []
    paths = sorted(p for p in CORPUS_DIR.rglob("*") if p.suffix.lower() == ".emf" and p.is_file())
    if len(paths) <= count:
        return paths
    return [paths[i * len(paths) // count] for i in range(count)]


def corpus_files_of_each_kind() -> dict[str, pathlib.Path]:
    """The first corpus file in name order of each kind the converter tells apart."""
    kinds: dict[str, pathlib.Path] = {}
    for path in corpus_files(1 << 30):
        data = path.read_bytes()
        try:
            conversion = emfsrc.convert(data, format="info")
        except emfsrc.Error:
            kinds.setdefault("not an EMF file", path)
            continue
        drawn = emfsrc.info(data)["objects"]
        if conversion.ended_early:
            kinds.setdefault("cut short", path)
        elif conversion.failed:
            kinds.setdefault("records not read", path)
        elif conversion.not_drawn:
            kinds.setdefault("records not drawn", path)
        elif drawn != emfsrc.info(data, emfplus=False)["objects"]:
            kinds.setdefault("drawn from EMF+ records", path)
        else:
            kinds.setdefault("drawn whole", path)
    return kinds


def assert_host_clean(data: Any, format: str = "svg", base_objects: bool = False, emfplus: bool = True,
                      dpi: float = 96, width: int | None = None, height: int | None = None,
                      background: emfsrc.Background = "#ffffff", bands: int = 1) -> None:
    """The same conversion on a host of its own (and the other bands' on theirs) leaves nothing
    allocated there, nor, for a PNG, does reading its size."""
    canvas = emfsrc._canvas(dpi, width, height, background, bands)
    assert _emfsrc.accounting_after(data, emfsrc._FORMATS[format], base_objects, emfplus, canvas) == ""
    if format == "png":
        assert _emfsrc.size_accounting_after(data, base_objects, emfplus, canvas) == ""


def command() -> str:
    """The built emfsrc command, which CMake names in EMFSRC_COMMAND."""
    path = os.environ.get("EMFSRC_COMMAND")
    if not path:
        pytest.skip("EMFSRC_COMMAND does not name the emfsrc command (ctest sets it)")
    return path


def run_command(*args: str) -> subprocess.CompletedProcess[bytes]:
    return subprocess.run([command(), *args], capture_output=True, timeout=300, check=False)


def label(path: pathlib.Path) -> str:
    """A test id for a file: its path in the corpus, or its name."""
    try:
        return str(path.relative_to(CORPUS_DIR))
    except ValueError:
        return path.name


# Colours the sample paints, at fractions of its page across and down: inside the yellow
# ellipse, inside the dark box the clip keeps, and where nothing is drawn.
SAMPLE_PROBES = {
    "ellipse": ((0.14, 0.386), (0xFA, 0xD2, 0x00)),
    "dark box": ((0.80, 0.771), (0x1E, 0x1E, 0x1E)),
    "nothing": ((0.56, 0.086), None),
}


def undated(document: bytes) -> bytes:
    """A document without a PDF's creation date, which is the clock's when it was written (any
    other document as it is)."""
    return re.sub(rb"/CreationDate \(D:[0-9]+Z?\)", b"", document) if document.startswith(b"%PDF-") else document


def probe(image: Any, where: tuple[float, float]) -> tuple[int, ...]:
    """The pixel of a PIL image at fractions of its width and height."""
    x, y = where
    return tuple(image.getpixel((int(x * image.width), int(y * image.height))))
