# The package emfsrc: each format is the command's document, the report says what is missing,
# bad input gets a clear error, and threads converting at once get what one at a time gets.
from __future__ import annotations

import array
import concurrent.futures
import gzip
import json
import mmap
import pathlib
import pickle
import re
from typing import Any, Callable

import numpy
import pytest

import emfsrc
from inputs import SAMPLE, assert_host_clean, corpus_files, corpus_files_of_each_kind, run_command, undated

FILES = {"the sample": SAMPLE, **corpus_files_of_each_kind()}

# format, options, the command's arguments before FILE
CASES = [
    pytest.param("svg", {}, ["svg", "-o", "-"], id="svg"),
    pytest.param("svg", {"base_objects": True}, ["svg", "-B", "-o", "-"], id="svg -B"),
    pytest.param("svg", {"emfplus": False}, ["svg", "--emfplus=off", "-o", "-"], id="svg --emfplus=off"),
    pytest.param("svgz", {}, ["svg", "-o", "-"], id="svgz"),
    pytest.param("json", {}, ["dump", "--json"], id="json"),
    pytest.param("json", {"base_objects": True}, ["dump", "--json", "-B"], id="json -B"),
    pytest.param("info", {}, ["info", "--json"], id="info"),
    pytest.param("png", {}, ["png", "-o", "-"], id="png"),
    pytest.param("png", {"width": 200, "background": "transparent", "emfplus": False},
                 ["png", "--width", "200", "--background", "transparent", "--emfplus=off", "-o", "-"],
                 id="png --width --background --emfplus=off"),
    pytest.param("png", {"dpi": 30.5, "background": (0, 0x80, 0xff)}, ["png", "--dpi", "30.5", "--background", "#0080ff",
                 "-o", "-"], id="png --dpi --background"),
    pytest.param("pdf", {}, ["pdf", "-o", "-"], id="pdf"),
]


def command_text(document: str | bytes, format: str) -> bytes:
    """A document as the command writes it: SVG uncompressed, a PDF undated."""
    if format == "svgz":
        assert isinstance(document, bytes)
        return gzip.decompress(document)
    if format in ("png", "pdf"):
        assert isinstance(document, bytes)
        return undated(document)
    assert isinstance(document, str)
    return document.encode()


@pytest.mark.parametrize("path", FILES.values(), ids=FILES.keys())
@pytest.mark.parametrize("format, options, args", CASES)
def test_each_format_is_the_commands_document(
    path: pathlib.Path, format: str, options: dict[str, Any], args: list[str]
) -> None:
    data = path.read_bytes()
    out = run_command(*args, str(path))
    try:
        conversion = emfsrc.convert(data, format=format, **options)  # type: ignore[arg-type]
    except emfsrc.Error as e:
        assert out.returncode == 1
        assert e.message.encode() in out.stderr
        return
    expected = undated(out.stdout)
    if format == "info":
        # The command names the file; the library has only its bytes.
        named = b'"file": ' + json.dumps(str(path), ensure_ascii=False).encode()
        expected = expected.replace(named, b'"file": "<memory>"', 1)
    assert command_text(conversion.document, format) == expected
    assert_host_clean(data, format, **options)


@pytest.mark.parametrize("path", FILES.values(), ids=FILES.keys())
def test_the_report_is_what_info_says(path: pathlib.Path) -> None:
    data = path.read_bytes()
    try:
        conversion = emfsrc.convert(data)
    except emfsrc.Error as e:
        assert e.status == emfsrc.ERROR_NOT_EMF
        return
    facts = emfsrc.info(data)
    assert facts["schema"] == 1
    assert facts["file"] == "<memory>"
    frame = facts["pageFrame"]
    assert conversion.frame == (frame["left"], frame["top"], frame["right"], frame["bottom"])
    assert conversion.width_mm == pytest.approx(facts["pageSize"]["widthMillimetres"], abs=1e-4)
    assert conversion.height_mm == pytest.approx(facts["pageSize"]["heightMillimetres"], abs=1e-4)
    assert conversion.not_drawn == facts["notDrawn"]
    assert conversion.ended_early == facts["endedBeforeEof"]
    assert conversion.partial == (conversion.ended_early or bool(conversion.failed))
    assert (conversion.message == "") == (not conversion.partial)
    assert_host_clean(data)


def test_the_sample_converts_whole() -> None:
    conversion = emfsrc.convert(SAMPLE.read_bytes())
    assert (conversion.frame, conversion.width_mm, conversion.height_mm) == ((0, 0, 1000, 700), 100.0, 70.0)
    assert (conversion.not_drawn, conversion.failed, conversion.ended_early) == ({}, {}, False)
    assert (conversion.partial, conversion.message) == (False, "")
    assert isinstance(conversion.document, str) and conversion.document.endswith("</svg>\n")
    with pytest.raises(AttributeError):
        conversion.partial = True  # type: ignore[misc]
    assert hash(conversion) == hash(emfsrc.convert(SAMPLE.read_bytes()))


def sample_in(kind: str) -> Any:
    """The sample's bytes lent by an object of `kind`."""
    data = SAMPLE.read_bytes()
    if kind == "bytes":
        return data
    if kind == "bytes subclass":
        return type("Named", (bytes,), {})(data)
    if kind == "bytearray":
        return bytearray(data)
    if kind == "memoryview":
        return memoryview(data)
    if kind == "memoryview of a slice":
        return memoryview(b"xyz" + data + b"tail")[3:-4]
    if kind == "array":
        return array.array("B", data)
    if kind == "numpy uint8":
        return numpy.frombuffer(data, dtype=numpy.uint8).copy()
    if kind == "numpy uint32":
        return numpy.frombuffer(data[: len(data) // 4 * 4], dtype="<u4").copy()
    raise AssertionError(kind)


@pytest.mark.parametrize("kind", ["bytes", "bytes subclass", "bytearray", "memoryview", "memoryview of a slice",
                                  "array", "numpy uint8", "numpy uint32"])
def test_every_buffer_of_bytes_converts_as_bytes_do(kind: str) -> None:
    data = sample_in(kind)
    before = bytes(memoryview(data))
    assert emfsrc.convert(data).document == emfsrc.convert(before).document
    assert bytes(memoryview(data)) == before, "the buffer is left as it was"
    if isinstance(data, bytearray):
        data.extend(b"more")  # the buffer was given back: it may grow again
    assert_host_clean(data)


def test_a_mapped_file_converts_as_its_bytes_do() -> None:
    with SAMPLE.open("rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
        assert emfsrc.to_svg(mapped) == emfsrc.to_svg(SAMPLE.read_bytes())


ERROR_CASES: list[tuple[str, Callable[[], object], type[Exception], str, int | None]] = [
    ("not an EMF", lambda: emfsrc.convert(b"not an EMF"), emfsrc.Error, "^not an EMF file$", emfsrc.ERROR_NOT_EMF),
    ("no bytes", lambda: emfsrc.to_svg(b""), emfsrc.Error, "^not an EMF file$", emfsrc.ERROR_NOT_EMF),
    ("a page of text", lambda: emfsrc.info(bytearray(b"x" * 200)), emfsrc.Error, "^not an EMF file$",
     emfsrc.ERROR_NOT_EMF),
    ("a format there is none of", lambda: emfsrc.convert(SAMPLE.read_bytes(), format="gif"),  # type: ignore[arg-type]
     ValueError, "'svg', 'svgz', 'json', 'info', 'png', 'pdf', not 'gif'", None),
    ("a format in capitals", lambda: emfsrc.convert(SAMPLE.read_bytes(), format="SVG"),  # type: ignore[arg-type]
     ValueError, "not 'SVG'", None),
    ("a format by number", lambda: emfsrc.convert(SAMPLE.read_bytes(), format=2),  # type: ignore[arg-type]
     ValueError, "not 2", None),
    ("a file name", lambda: emfsrc.to_svg(str(SAMPLE)), TypeError, "not a str.*read_bytes", None),  # type: ignore[arg-type]
    ("a path", lambda: emfsrc.to_svg(SAMPLE), TypeError, "not PosixPath", None),  # type: ignore[arg-type]
    ("nothing", lambda: emfsrc.convert(None), TypeError, "not NoneType", None),  # type: ignore[arg-type]
    ("every other byte", lambda: emfsrc.convert(memoryview(SAMPLE.read_bytes())[::2]), TypeError,
     "not contiguous", None),
]


@pytest.mark.parametrize("name, call, error, message, status", ERROR_CASES, ids=[c[0] for c in ERROR_CASES])
def test_what_cannot_be_converted_says_why(
    name: str, call: Callable[[], object], error: type[Exception], message: str, status: int | None
) -> None:
    with pytest.raises(error, match=message) as raised:
        call()
    if status is not None:
        assert isinstance(raised.value, emfsrc.Error)
        assert raised.value.status == status
        again = pickle.loads(pickle.dumps(raised.value))
        assert (str(again), again.status) == (str(raised.value), status)


@pytest.mark.parametrize("cut", [20, "half"])
def test_a_file_cut_short_is_converted_as_far_as_it_goes(tmp_path: pathlib.Path, cut: int | str) -> None:
    whole = SAMPLE.read_bytes()
    data = whole[: len(whole) // 2] if cut == "half" else whole[:-20]  # 20: the end-of-file record
    conversion = emfsrc.convert(data)
    assert (conversion.partial, conversion.ended_early) == (True, True)
    assert conversion.message == "the data ends before the end-of-file record"
    cut_file = tmp_path / "cut.emf"
    cut_file.write_bytes(data)
    assert conversion.document.encode() == run_command("svg", str(cut_file), "-o", "-").stdout  # type: ignore[union-attr]
    with pytest.warns(emfsrc.ConversionWarning, match="the data ends before the end-of-file record"):
        assert emfsrc.to_svg(data) == conversion.document
    assert_host_clean(data)


def document_or_error(data: bytes) -> str:
    try:
        return emfsrc.convert(data).document  # type: ignore[return-value]
    except emfsrc.Error as e:
        return f"Error {e.status}: {e}"


def test_threads_converting_at_once_get_what_one_at_a_time_gets() -> None:
    files = [p.read_bytes() for p in corpus_files(24)] or [SAMPLE.read_bytes()]
    alone = [document_or_error(data) for data in files]
    threads = 4
    # Each thread starts at its own file, so that different files convert at once.
    order = [(k + t * len(files) // threads) % len(files) for t in range(threads) for k in range(len(files))]
    with concurrent.futures.ThreadPoolExecutor(max_workers=threads) as pool:
        together = list(pool.map(lambda i: document_or_error(files[i]), order))
    assert together == [alone[i] for i in order]


def test_the_version_is_the_commands() -> None:
    assert re.fullmatch(r"[0-9]+\.[0-9]+\.[0-9]+", emfsrc.version())
    assert emfsrc.__version__ == emfsrc.version()
    assert run_command("--version").stdout.decode().splitlines()[0] == f"emfsrc {emfsrc.version()}"
