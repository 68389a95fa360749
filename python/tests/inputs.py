# The metafiles the package's tests convert, and the emfsrc command they compare with.
from __future__ import annotations

import os
import pathlib
import subprocess

import pytest

import emfsrc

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
