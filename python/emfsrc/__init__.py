"""Windows Enhanced Metafiles (EMF) to SVG, PNG, PDF, JSON lines or the info document, from their bytes.

    import pathlib, emfsrc
    svg = emfsrc.to_svg(pathlib.Path("picture.emf").read_bytes())
    png = emfsrc.to_png(data, dpi=150)             # bytes of a PNG; to_pdf(data): of a PDF
    result = emfsrc.convert(data, format="svgz")   # the document and a report of what is missing
    facts = emfsrc.info(data)                      # what `emfsrc info --json` prints

`import emfsrc.pillow` lets PIL.Image.open read EMF files (see emfsrc.pillow).

Every function takes the metafile's bytes: bytes, bytearray, memoryview or any other C-contiguous
buffer (read as its raw bytes), never a file name. A bytes object is read where it lies; any
other buffer is copied first, so that it may change or grow on another thread meanwhile. The
conversion runs without the GIL, so threads convert files at the same time, and conversions
share nothing. The documents are those of the `emfsrc` command, byte for byte.
"""

from __future__ import annotations

import dataclasses
import json
import numbers
import warnings
from typing import TYPE_CHECKING, Any, Literal, Union, cast

from . import _emfsrc

if TYPE_CHECKING:
    from _typeshed import ReadableBuffer
else:
    ReadableBuffer = Union[bytes, bytearray, memoryview]

__all__ = [
    "Background",
    "Conversion",
    "ConversionWarning",
    "Error",
    "Format",
    "ERROR_ARGUMENT",
    "ERROR_FAILED",
    "ERROR_MEMORY",
    "ERROR_NOT_EMF",
    "convert",
    "info",
    "to_pdf",
    "to_png",
    "to_svg",
    "version",
]

Format = Literal["svg", "svgz", "json", "info", "png", "pdf"]

_FORMATS: dict[str, int] = {
    "svg": _emfsrc.FORMAT_SVG,
    "svgz": _emfsrc.FORMAT_SVGZ,
    "json": _emfsrc.FORMAT_JSON,
    "info": _emfsrc.FORMAT_INFO_JSON,
    "png": _emfsrc.FORMAT_PNG,
    "pdf": _emfsrc.FORMAT_PDF,
}

# A PNG's background: "#rrggbb", "#rgb", "white", "black", "transparent" (or "none"), or (r, g, b).
Background = Union[str, tuple[int, int, int]]

# The ranges emfsrc_convert takes.
_MAX_DPI = 10000
_MAX_SIDE = 32767
_MOST_BANDS = 8

# The statuses an Error carries.
ERROR_ARGUMENT: int = _emfsrc.ERROR_ARGUMENT
ERROR_NOT_EMF: int = _emfsrc.ERROR_NOT_EMF
ERROR_MEMORY: int = _emfsrc.ERROR_MEMORY
ERROR_FAILED: int = _emfsrc.ERROR_FAILED


class Error(Exception):
    """A conversion that gave no document: the bytes are not an EMF file, memory ran out, ...

    `status` is the converter's negative status (ERROR_NOT_EMF, ...), `message` says why.
    """

    def __init__(self, message: str, status: int = ERROR_FAILED) -> None:
        super().__init__(message)
        self.message = message
        self.status = status

    def __reduce__(self) -> tuple[type[Error], tuple[str, int]]:
        # Keeps the status when the error travels between processes (a Dask task's).
        return (type(self), (self.message, self.status))


class ConversionWarning(UserWarning):
    """to_svg's word that part of a picture is missing: records not drawn or not read, or an
    end cut off. convert() reports the same in its result instead."""


@dataclasses.dataclass(frozen=True)
class Conversion:
    """A document and what its conversion reports.

    document     the SVG, JSON lines or info JSON as str; the gzip-compressed SVG, the PNG and
                 the PDF as bytes
    frame        the picture's frame in reference-device units: (left, top, right, bottom)
    width_mm, height_mm   the picture's size
    not_drawn    records read but not drawn, by name ("EMR_EXTFLOODFILL", "EmfPlusDrawImage", ...)
    failed       records that could not be read, by name
    ended_early  the data ended before the end-of-file record
    partial      part of the picture is missing: the data ended early, or records could not be read
    message      why the picture is partial, or "" when it is not
    missing      (a property) all it lacks, records not drawn too, in the command's words
    """

    document: str | bytes = dataclasses.field(repr=False)
    frame: tuple[int, int, int, int]
    width_mm: float
    height_mm: float
    not_drawn: dict[str, int] = dataclasses.field(hash=False)
    failed: dict[str, int] = dataclasses.field(hash=False)
    ended_early: bool
    partial: bool
    message: str

    @property
    def missing(self) -> str:
        """What the picture lacks, in the command's words ("2 records not drawn: EMR_FRAMERGN
        \u00d72; ..."), or "" when it lacks nothing."""
        parts = []
        for counts, what in ((self.not_drawn, "not drawn"), (self.failed, "could not be read")):
            if counts:
                total = sum(counts.values())
                kinds = ", ".join(f"{name} \u00d7{n}" for name, n in counts.items())
                parts.append(f"{total} record{'' if total == 1 else 's'} {what}: {kinds}")
        if self.ended_early:
            parts.append("the data ends before the end-of-file record")
        return "; ".join(parts)


def _background_code(background: Background) -> int:
    """emfsrc_convert's background: 0xRRGGBB, or BACKGROUND_TRANSPARENT."""
    if isinstance(background, str):
        named = {"transparent": _emfsrc.BACKGROUND_TRANSPARENT, "none": _emfsrc.BACKGROUND_TRANSPARENT,
                 "white": 0xFFFFFF, "black": 0x000000}
        if background in named:
            return named[background]
        digits = background[1:]
        if len(digits) == 3:
            digits = "".join(d * 2 for d in digits)
        if background.startswith("#") and len(digits) == 6 and all(d in "0123456789abcdefABCDEF" for d in digits):
            return int(digits, 16)
    elif isinstance(background, tuple) and len(background) == 3 and all(
        isinstance(c, numbers.Integral) and not isinstance(c, bool) and 0 <= c <= 255 for c in background
    ):
        r, g, b = (int(c) for c in background)
        return r << 16 | g << 8 | b
    raise ValueError(
        'background must be "#rrggbb", "#rgb", "white", "black", "transparent" or an (r, g, b) tuple of '
        f"0 to 255, not {background!r}"
    )


def _canvas(
    dpi: float, width: int | None, height: int | None, background: Background, bands: int = 1
) -> tuple[float, int, int, int, int]:
    """A PNG's options checked, as the extension takes them: (dpi, width or 0, height or 0,
    background, bands: 1 whole, 2 to 8, or BANDS_AUTO for 0)."""
    if isinstance(dpi, bool) or not isinstance(dpi, numbers.Real) or not 1 <= dpi <= _MAX_DPI:
        raise ValueError(f"dpi must be a number from 1 to {_MAX_DPI}, not {dpi!r}")
    for name, side in (("width", width), ("height", height)):
        if side is not None and (
            isinstance(side, bool) or not isinstance(side, numbers.Integral) or not 1 <= side <= _MAX_SIDE
        ):
            raise ValueError(f"{name} must be a whole number of pixels from 1 to {_MAX_SIDE}, not {side!r}")
    if width is not None and height is not None:
        raise ValueError("give a width or a height, not both: the other side follows the page's aspect")
    if isinstance(bands, bool) or not isinstance(bands, numbers.Integral) or not 0 <= bands <= _MOST_BANDS:
        raise ValueError(f"bands must be a whole number from 0 to {_MOST_BANDS}, not {bands!r}")
    chosen_bands = _emfsrc.BANDS_AUTO if bands == 0 else int(bands)
    return (float(dpi), int(width or 0), int(height or 0), _background_code(background), chosen_bands)


def convert(
    data: ReadableBuffer,
    *,
    format: Format = "svg",
    base_objects: bool = False,
    emfplus: bool = True,
    dpi: float = 96,
    width: int | None = None,
    height: int | None = None,
    background: Background = "#ffffff",
    bands: int = 1,
) -> Conversion:
    """Converts a metafile's bytes into a document of `format`, with a report.

    base_objects keeps to the base catalogue of objects (the command's -B); emfplus=False draws a
    file's GDI records, not its EMF+ records (--emfplus=off). dpi, width, height, background and
    bands size, fill and paint a PNG as to_png's do (they are checked for every format, used for
    "png" alone).
    A picture converted in part is returned with `partial` set. Raises Error when there is no
    document, ValueError for a format there is none of or an option out of range, TypeError for
    data that is not a buffer of bytes.
    """
    code = _FORMATS.get(format) if isinstance(format, str) else None
    if code is None:
        choices = ", ".join(repr(name) for name in _FORMATS)
        raise ValueError(f"format must be one of {choices}, not {format!r}")
    canvas = _canvas(dpi, width, height, background, bands)
    status, message, document, frame, width_mm, height_mm, not_drawn, failed, ended_early = _emfsrc.convert(
        data, code, bool(base_objects), bool(emfplus), canvas
    )
    if status < 0 or document is None:
        raise Error(message, status)
    return Conversion(
        document=document,
        frame=frame,
        width_mm=width_mm,
        height_mm=height_mm,
        not_drawn=not_drawn,
        failed=failed,
        ended_early=ended_early,
        partial=status == _emfsrc.PARTIAL,
        message=message,
    )


def _warn_missing(conversion: Conversion) -> None:
    """Says what a picture lacks in a ConversionWarning, from the caller of the caller."""
    if conversion.missing:
        warnings.warn(conversion.missing, ConversionWarning, stacklevel=3)


def to_svg(data: ReadableBuffer, *, base_objects: bool = False, emfplus: bool = True) -> str:
    """The SVG document of a metafile's bytes, as `emfsrc svg` writes it.

    What the picture lacks (records not drawn or not read, an end cut off) is said in a
    ConversionWarning, as the command says it on standard error; convert() reports it instead.
    """
    conversion = convert(data, format="svg", base_objects=base_objects, emfplus=emfplus)
    _warn_missing(conversion)
    return cast(str, conversion.document)


def to_png(
    data: ReadableBuffer,
    *,
    dpi: float = 96,
    width: int | None = None,
    height: int | None = None,
    background: Background = "#ffffff",
    base_objects: bool = False,
    emfplus: bool = True,
    bands: int = 1,
) -> bytes:
    """The PNG of a metafile's bytes, as `emfsrc png` paints it.

    The picture is the page's size at `dpi` pixels an inch (1 to 10000), unless `width` or
    `height` (one of them, 1 to 32767 pixels) sets one side, the other following the page's
    aspect. `background` is "#rrggbb", "#rgb", "white", "black", an (r, g, b) tuple of 0 to 255,
    or "transparent" (a PNG with an alpha channel). `bands` (2 to 8) paints that many bands of
    rows at once, each on a thread of its own, for the same PNG; 1 paints it whole on this thread;
    0 as many as the machine has processors, up to 8, for a metafile of 4 MB or more. An option
    out of range raises ValueError; a picture of more than 2**28 pixels raises Error. What the
    picture lacks is a ConversionWarning, as for to_svg.
    """
    conversion = convert(data, format="png", base_objects=base_objects, emfplus=emfplus, dpi=dpi, width=width,
                         height=height, background=background, bands=bands)
    _warn_missing(conversion)
    return cast(bytes, conversion.document)


def to_pdf(data: ReadableBuffer, *, base_objects: bool = False, emfplus: bool = True) -> bytes:
    """The one-page PDF of a metafile's bytes, as `emfsrc pdf` writes it: the page the picture's
    size, text kept as text. What the picture lacks is a ConversionWarning, as for to_svg."""
    conversion = convert(data, format="pdf", base_objects=base_objects, emfplus=emfplus)
    _warn_missing(conversion)
    return cast(bytes, conversion.document)


def _png_size(
    data: ReadableBuffer,
    *,
    dpi: float = 96,
    width: int | None = None,
    height: int | None = None,
    base_objects: bool = False,
    emfplus: bool = True,
) -> tuple[int, int]:
    """The (width, height) in pixels of the PNG to_png would paint, read from the header alone."""
    canvas = _canvas(dpi, width, height, "white")
    status, message, columns, rows = _emfsrc.png_size(data, bool(base_objects), bool(emfplus), canvas)
    if status < 0:
        raise Error(message, status)
    return (columns, rows)


def info(data: ReadableBuffer, *, base_objects: bool = False, emfplus: bool = True) -> dict[str, Any]:
    """The facts `emfsrc info --json` prints of a metafile's bytes, parsed ("file" is "<memory>")."""
    document = convert(data, format="info", base_objects=base_objects, emfplus=emfplus).document
    return cast(dict[str, Any], json.loads(document))


def version() -> str:
    """The converter library's version, MAJOR.MINOR.PATCH."""
    return _emfsrc.version()


__version__: str = version()
