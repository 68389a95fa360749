# to_png and to_pdf: the picture at the size and on the background asked for, a partial picture
# with a warning, and options out of range refused with a clear error.
from __future__ import annotations

import io
import pathlib
import shutil
import subprocess
from typing import Any, Callable, Literal

import pytest
from PIL import Image  # type: ignore[import]

import emfsrc
from inputs import SAMPLE, SAMPLE_PROBES, assert_host_clean, probe

SAMPLE_BYTES = SAMPLE.read_bytes()

# options, the PNG's size and mode, and the colour where nothing is drawn
PNG_CASES = [
    pytest.param({}, (378, 265), "RGB", (255, 255, 255), id="default: 96 dpi on white"),
    pytest.param({"dpi": 300}, (1181, 827), "RGB", (255, 255, 255), id="dpi"),
    pytest.param({"width": 1000}, (1000, 700), "RGB", (255, 255, 255), id="width"),
    pytest.param({"height": 140}, (200, 140), "RGB", (255, 255, 255), id="height"),
    pytest.param({"background": "transparent"}, (378, 265), "RGBA", (0, 0, 0, 0), id="transparent"),
    pytest.param({"background": "#0f0"}, (378, 265), "RGB", (0, 255, 0), id="#rgb"),
    pytest.param({"background": (0, 0, 255), "dpi": 48}, (189, 132), "RGB", (0, 0, 255), id="(r, g, b)"),
    pytest.param({"bands": 4}, (378, 265), "RGB", (255, 255, 255), id="in bands"),
]


@pytest.mark.parametrize("options, size, mode, empty", PNG_CASES)
def test_a_png_is_the_page_at_the_size_and_on_the_background_asked_for(
    options: dict[str, Any], size: tuple[int, int], mode: str, empty: tuple[int, ...]
) -> None:
    png = emfsrc.to_png(SAMPLE_BYTES, **options)
    assert emfsrc._png_size(SAMPLE_BYTES, **{k: v for k, v in options.items() if k not in ("background", "bands")}) == size
    with Image.open(io.BytesIO(png)) as image:
        assert (image.format, image.size, image.mode) == ("PNG", size, mode)
        opaque = (255,) if mode == "RGBA" else ()
        for name, (where, colour) in SAMPLE_PROBES.items():
            assert probe(image, where) == (empty if colour is None else colour + opaque), name
    assert_host_clean(SAMPLE_BYTES, "png", **options)


def test_a_pdf_is_one_page_of_the_picture(tmp_path: pathlib.Path) -> None:
    pdf = emfsrc.to_pdf(SAMPLE_BYTES)
    assert pdf.startswith(b"%PDF-") and pdf.rstrip().endswith(b"%%EOF")
    assert_host_clean(SAMPLE_BYTES, "pdf")
    if not shutil.which("pdftoppm"):
        pytest.skip("no pdftoppm to paint the PDF with")
    (tmp_path / "sample.pdf").write_bytes(pdf)
    subprocess.run(["pdftoppm", "-r", "96", "-png", "-singlefile", str(tmp_path / "sample.pdf"),
                    str(tmp_path / "page")], check=True, timeout=60)
    with Image.open(tmp_path / "page.png") as page:
        assert page.size in {(378, 265), (377, 265), (378, 264)}  # 100 x 70 mm, as pdftoppm rounds it
        for name, (where, colour) in SAMPLE_PROBES.items():
            assert probe(page.convert("RGB"), where) == (colour or (255, 255, 255)), name


@pytest.mark.parametrize("format", ["png", "pdf"])
def test_a_picture_cut_short_is_painted_as_far_as_it_goes(format: Literal["png", "pdf"]) -> None:
    data = SAMPLE_BYTES[:-20]  # 20: the end-of-file record
    with pytest.warns(emfsrc.ConversionWarning, match="the data ends before the end-of-file record"):
        document = emfsrc.to_png(data) if format == "png" else emfsrc.to_pdf(data)
    conversion = emfsrc.convert(data, format=format)
    assert (conversion.partial, conversion.ended_early) == (True, True)
    assert document[:4] == conversion.document[:4] == (b"\x89PNG" if format == "png" else b"%PDF")
    assert_host_clean(data, format)


ERROR_CASES: list[tuple[str, Callable[[], object], type[Exception], str, int | None]] = [
    ("not an EMF", lambda: emfsrc.to_png(b"not an EMF"), emfsrc.Error, "^not an EMF file$", emfsrc.ERROR_NOT_EMF),
    ("not an EMF, to PDF", lambda: emfsrc.to_pdf(b""), emfsrc.Error, "^not an EMF file$", emfsrc.ERROR_NOT_EMF),
    ("too many pixels", lambda: emfsrc.to_png(SAMPLE_BYTES, dpi=10000), emfsrc.Error,
     "^the picture would be 39370 x 27559 pixels, more than", emfsrc.ERROR_FAILED),
    ("sizing not an EMF", lambda: emfsrc._png_size(b"\x01\x00\x00\x00"), emfsrc.Error, "^not an EMF file$",
     emfsrc.ERROR_NOT_EMF),
    ("too many pixels, sized", lambda: emfsrc._png_size(SAMPLE_BYTES, width=32767), emfsrc.Error,
     "^the picture would be 32767 x 22937 pixels", emfsrc.ERROR_FAILED),
    ("dpi 0", lambda: emfsrc.to_png(SAMPLE_BYTES, dpi=0), ValueError, "dpi must be a number from 1 to 10000, not 0",
     None),
    ("dpi too high", lambda: emfsrc.to_png(SAMPLE_BYTES, dpi=10000.5), ValueError, "from 1 to 10000, not 10000.5",
     None),
    ("dpi nan", lambda: emfsrc.to_png(SAMPLE_BYTES, dpi=float("nan")), ValueError, "not nan", None),
    ("dpi as text", lambda: emfsrc.to_png(SAMPLE_BYTES, dpi="96"), ValueError, "not '96'", None),  # type: ignore[arg-type]
    ("dpi for svg", lambda: emfsrc.convert(SAMPLE_BYTES, dpi=-1), ValueError, "dpi must be", None),
    ("width 0", lambda: emfsrc.to_png(SAMPLE_BYTES, width=0), ValueError,
     "width must be a whole number of pixels from 1 to 32767, not 0", None),
    ("height too high", lambda: emfsrc.to_png(SAMPLE_BYTES, height=32768), ValueError, "height .* not 32768", None),
    ("width not whole", lambda: emfsrc.to_png(SAMPLE_BYTES, width=10.5), ValueError,  # type: ignore[arg-type]
     "width .* not 10.5", None),
    ("width and height", lambda: emfsrc.to_png(SAMPLE_BYTES, width=10, height=10), ValueError,
     "give a width or a height, not both", None),
    ("a colour by name", lambda: emfsrc.to_png(SAMPLE_BYTES, background="red"), ValueError,
     "background must be .*, not 'red'", None),
    ("five hex digits", lambda: emfsrc.to_png(SAMPLE_BYTES, background="#12345"), ValueError, "not '#12345'", None),
    ("a channel of 256", lambda: emfsrc.to_png(SAMPLE_BYTES, background=(256, 0, 0)), ValueError,
     r"not \(256, 0, 0\)", None),
    ("two channels", lambda: emfsrc.to_png(SAMPLE_BYTES, background=(1, 2)), ValueError,  # type: ignore[arg-type]
     r"not \(1, 2\)", None),
    ("nine bands", lambda: emfsrc.to_png(SAMPLE_BYTES, bands=9), ValueError,
     "bands must be a whole number from 0 to 8, not 9", None),
]


@pytest.mark.parametrize("name, call, error, message, status", ERROR_CASES, ids=[c[0] for c in ERROR_CASES])
def test_what_cannot_be_painted_says_why(
    name: str, call: Callable[[], object], error: type[Exception], message: str, status: int | None
) -> None:
    with pytest.raises(error, match=message) as raised:
        call()
    if status is not None:
        assert isinstance(raised.value, emfsrc.Error)
        assert raised.value.status == status
