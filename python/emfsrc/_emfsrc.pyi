# The types of the extension emfsrc._emfsrc, the converter library's call on a buffer.
from typing import Final

from _typeshed import ReadableBuffer

FORMAT_SVG: Final[int]
FORMAT_SVGZ: Final[int]
FORMAT_JSON: Final[int]
FORMAT_INFO_JSON: Final[int]
FORMAT_PNG: Final[int]
FORMAT_PDF: Final[int]
BACKGROUND_TRANSPARENT: Final[int]
BANDS_AUTO: Final[int]
OK: Final[int]
PARTIAL: Final[int]
ERROR_ARGUMENT: Final[int]
ERROR_NOT_EMF: Final[int]
ERROR_MEMORY: Final[int]
ERROR_FAILED: Final[int]

# A PNG's (dpi, width or 0, height or 0, background 0xRRGGBB or BACKGROUND_TRANSPARENT, bands:
# 0 or 1 whole, 2 to 8, or BANDS_AUTO).
_Canvas = tuple[float, int, int, int, int]

def convert(
    data: ReadableBuffer, format: int, base_objects: bool, emfplus: bool, canvas: _Canvas
) -> tuple[
    int,  # status: OK, PARTIAL or a negative ERROR_
    str,  # message
    str | bytes | None,  # the document: bytes for FORMAT_SVGZ, FORMAT_PNG and FORMAT_PDF, None on an error
    tuple[int, int, int, int],  # frame
    float,  # width_mm
    float,  # height_mm
    dict[str, int],  # not_drawn
    dict[str, int],  # failed
    bool,  # ended_early
]: ...
def accounting_after(data: ReadableBuffer, format: int, base_objects: bool, emfplus: bool, canvas: _Canvas) -> str: ...
def png_size(
    data: ReadableBuffer, base_objects: bool, emfplus: bool, canvas: _Canvas
) -> tuple[int, str, int, int]: ...  # status, message, width, height
def size_accounting_after(data: ReadableBuffer, base_objects: bool, emfplus: bool, canvas: _Canvas) -> str: ...
def version() -> str: ...
