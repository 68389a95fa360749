"""A Pillow plugin: PIL.Image.open reads Windows Enhanced Metafiles (EMF), painted by emfsrc.

    import emfsrc.pillow
    from PIL import Image

    with Image.open("picture.emf") as im:   # im.size: the page at 96 pixels an inch
        im.load(dpi=300)                     # optional: another resolution, before the pixels
        im.save("picture.png")

Importing the module registers the plugin; register() does it again (twice changes nothing).
Pillow's own WMF plugin recognises EMF files too but paints them only on Windows: this plugin is
put before it, and its images have the format "EMF".

An image is the PNG emfsrc.to_png paints, decoded: the page's size at 96 pixels an inch, RGB on
white, as Pillow paints a metafile on Windows. Before the pixels are first used (im.load(), or
any call that reads them),

    im.load(dpi=N)                        paints it at N pixels an inch (1 to 10000): im.size follows
    im.load(background="transparent")     paints it on no background: the image is RGBA
    im.load(background="#rrggbb")         or any other background to_png takes (RGB)

im.size and im.mode are the painted image's from the moment they are known; im.info["dpi"] is
(N, N). Once painted, asking for another dpi or background raises ValueError (open the file
again). Pillow's limit on image sizes (Image.MAX_IMAGE_PIXELS) applies to the size painted;
an option out of range raises ValueError, a picture the converter cannot paint emfsrc.Error,
and what a picture lacks is an emfsrc.ConversionWarning, as for to_png.
"""

from __future__ import annotations

import io
from typing import Any

from PIL import Image, ImageFile  # type: ignore[import]

import emfsrc

__all__ = ["EmfImageFile", "register"]

FORMAT = "EMF"

# Pillow's painter on Windows draws on white, and so does the command.
_DEFAULT_DPI = 96.0
_DEFAULT_BACKGROUND: emfsrc.Background = "#ffffff"


def _accept(prefix: bytes) -> bool:
    # An EMF file starts with its header record, of type 1 (EMR_HEADER).
    return prefix[:4] == b"\x01\x00\x00\x00"


def _set_mode(image: Any, mode: str) -> None:
    # Pillow 10.1 made `mode` a property over `_mode`; earlier versions keep it in `mode`.
    if isinstance(getattr(type(image), "mode", None), property):
        image._mode = mode
    else:
        image.mode = mode


class EmfImageFile(ImageFile.ImageFile):  # type: ignore[misc]
    """A metafile as a Pillow image, painted by emfsrc.to_png when its pixels are first needed."""

    format = FORMAT
    format_description = "Windows Enhanced Metafile"
    # Pillow's own attributes, which this class sets.
    fp: Any
    im: Any
    tile: list[Any]

    def _open(self) -> None:
        head = self.fp.read(44)
        # The reader decides what an EMF file is; this only keeps from reading the whole of a
        # file that is not one. Every EMF header carries " EMF" at byte 40.
        if head[40:44] != b" EMF":
            raise SyntaxError("not an EMF file")
        self._data: bytes = head + self.fp.read()
        self.tile = []
        self._choose(_DEFAULT_DPI, _DEFAULT_BACKGROUND)

    def _choose(self, dpi: float, background: emfsrc.Background) -> None:
        """Sizes the image at dpi on background, before it is painted."""
        # Both are checked before anything changes, so that a refused choice leaves the image as it was.
        transparent = emfsrc._canvas(dpi, None, None, background)[3] == emfsrc._emfsrc.BACKGROUND_TRANSPARENT
        try:
            size = emfsrc._png_size(self._data, dpi=dpi)
        except emfsrc.Error as e:
            if e.status == emfsrc.ERROR_NOT_EMF:
                raise SyntaxError(e.message) from e
            raise
        self._size = size
        _set_mode(self, "RGBA" if transparent else "RGB")
        self._dpi, self._background = dpi, background
        self.info["dpi"] = (dpi, dpi)

    def load(self, dpi: float | None = None, background: emfsrc.Background | None = None) -> Any:
        """Paints the picture, at `dpi` on `background` when they are given (see the module's
        documentation); returns Pillow's pixel access object, as Image.load does."""
        wanted_dpi = self._dpi if dpi is None else dpi
        wanted_background = self._background if background is None else background
        if self.im is not None:
            chosen = emfsrc._canvas(self._dpi, None, None, self._background)
            if emfsrc._canvas(wanted_dpi, None, None, wanted_background) != chosen:
                raise ValueError(
                    f"the picture is painted already, at {self._dpi} dpi on {self._background!r}: open the file "
                    "again to paint it at another dpi or on another background"
                )
            return Image.Image.load(self)
        self._choose(wanted_dpi, wanted_background)
        png = emfsrc.to_png(self._data, dpi=self._dpi, background=self._background)
        with Image.open(io.BytesIO(png), formats=["PNG"]) as painted:
            painted.load()
            if (painted.size, painted.mode) != (self.size, self.mode):
                raise OSError(f"emfsrc painted {painted.size} {painted.mode}, not the {self.size} {self.mode} sized")
            self.im = painted.im
        self.readonly = 0
        self._data = b""
        if self._exclusive_fp and self._close_exclusive_fp_after_loading:
            self.fp.close()
        self.fp = None
        return Image.Image.load(self)


def register() -> None:
    """Registers the plugin with Pillow, before Pillow's own WMF plugin (which importing this
    module does already; again changes nothing)."""
    if Image.OPEN.get(FORMAT, (None, None))[0] is not EmfImageFile:
        Image.register_open(FORMAT, EmfImageFile, _accept)
        Image.register_mime(FORMAT, "image/emf")
    # Pillow tries its plugins in the order of Image.ID, and its WMF plugin accepts EMF files.
    while FORMAT in Image.ID:
        Image.ID.remove(FORMAT)
    Image.ID.insert(Image.ID.index("WMF") if "WMF" in Image.ID else len(Image.ID), FORMAT)


register()
