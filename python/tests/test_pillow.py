# The Pillow plugin: PIL.Image.open gives a metafile's picture, sized before it is painted, at
# the dpi and on the background load() asks for, ahead of Pillow's own WMF plugin.
from __future__ import annotations

import io
import pathlib
import warnings
from typing import Any

import pytest
from PIL import Image, UnidentifiedImageError  # type: ignore[import]

import emfsrc
import emfsrc.pillow
from inputs import SAMPLE, SAMPLE_PROBES, assert_host_clean, corpus_files_of_each_kind, label, probe


def to_png_image(data: bytes, **options: Any) -> Any:
    with Image.open(io.BytesIO(emfsrc.to_png(data, **options))) as image:
        image.load()
        return image


# load()'s options, the size and mode before and after it
LOAD_CASES = [
    pytest.param({}, (378, 265), "RGB", id="default: 96 dpi on white"),
    pytest.param({"dpi": 300}, (1181, 827), "RGB", id="dpi"),
    pytest.param({"background": "transparent"}, (378, 265), "RGBA", id="transparent"),
    pytest.param({"dpi": 48, "background": (0, 0, 255)}, (189, 132), "RGB", id="dpi on blue"),
]


@pytest.mark.parametrize("options, size, mode", LOAD_CASES)
def test_image_open_gives_the_picture_at_the_dpi_asked_for(options: dict[str, Any], size: tuple[int, int],
                                                            mode: str) -> None:
    with Image.open(SAMPLE) as image:
        assert (image.format, image.size, image.mode, image.info["dpi"]) == ("EMF", (378, 265), "RGB", (96, 96))
        image.load(**options)
        assert (image.size, image.mode) == (size, mode)
        assert image.info["dpi"] == (options.get("dpi", 96),) * 2
        assert image.fp is None, "the file is closed once painted, as Pillow's own plugins close theirs"
        assert image.tobytes() == to_png_image(SAMPLE.read_bytes(), **options).tobytes()
        assert probe(image, SAMPLE_PROBES["ellipse"][0])[:3] == SAMPLE_PROBES["ellipse"][1]
        image.load(**options)  # the same again changes nothing
    assert_host_clean(SAMPLE.read_bytes(), "png", **options)


def test_what_the_plugin_refuses_says_why(tmp_path: pathlib.Path) -> None:
    with Image.open(SAMPLE) as image:
        with pytest.raises(ValueError, match="dpi must be a number from 1 to 10000, not 0"):
            image.load(dpi=0)
        with pytest.raises(ValueError, match="background must be"):
            image.load(background="red")
        assert (image.size, image.mode) == ((378, 265), "RGB"), "a refused choice changes nothing"
        with pytest.raises(emfsrc.Error, match="^the picture would be 39370 x 27559 pixels"):
            image.load(dpi=10000)
        image.load(dpi=24)
        image.load(dpi=24.0, background="#FFF")  # the same choice, written otherwise
        with pytest.raises(ValueError, match="painted already, at 24 dpi"):
            image.load(dpi=300)
    # A header record of type 1 without the EMF signature is no EMF file, here or for Pillow's plugin.
    not_emf = tmp_path / "not.emf"
    not_emf.write_bytes(b"\x01\x00\x00\x00" + b"\x00" * 100)
    with pytest.raises(UnidentifiedImageError):
        Image.open(not_emf)


def test_the_plugin_goes_before_pillows_own_however_it_was_loaded() -> None:
    Image.init()  # every plugin of Pillow's, its WMF plugin with them
    Image.ID.remove("EMF")
    Image.ID.append("EMF")  # as if Pillow's had been registered first
    with Image.open(SAMPLE) as image:
        assert image.format == "WMF"
    emfsrc.pillow.register()
    emfsrc.pillow.register()
    assert Image.ID.count("EMF") == 1 and Image.ID.index("EMF") < Image.ID.index("WMF")
    with Image.open(SAMPLE) as image:
        assert image.format == "EMF"


CORPUS = {name: path for name, path in corpus_files_of_each_kind().items() if name != "not an EMF file"}


@pytest.mark.parametrize("path", CORPUS.values(), ids=[label(p) for p in CORPUS.values()])
def test_a_corpus_file_opens_as_its_png(path: pathlib.Path) -> None:
    data = path.read_bytes()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", emfsrc.ConversionWarning)  # a file cut short says so
        with Image.open(path) as image:
            assert image.size == emfsrc._png_size(data)
            image.load(dpi=24)
            expected = to_png_image(data, dpi=24)
            assert (image.size, image.mode) == (expected.size, "RGB")
            middle = (image.width // 2, image.height // 2)
            assert image.getpixel(middle) == expected.getpixel(middle)
            assert image.tobytes() == expected.tobytes()
    assert_host_clean(data, "png", dpi=24)
