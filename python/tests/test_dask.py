# examples/dask_convert.py on a local cluster of two worker processes writes, for each file, the
# SVG the command writes; a file it cannot convert gets no SVG and a line on standard error.
from __future__ import annotations

import pathlib
import shutil
import subprocess
import sys

import pytest

from inputs import CORPUS_DIR, SAMPLE, SOURCE_DIR, corpus_files, run_command

EXAMPLE = SOURCE_DIR / "examples" / "dask_convert.py"

# Inputs that get no SVG, and what is said of each.
REFUSED = {
    "not-an-emf.emf": (b"not an EMF", "not an EMF file"),
    "twice.emf": (SAMPLE.read_bytes(), "{out}/twice.svg would also be written from"),
    "twice.EMF": (SAMPLE.read_bytes(), "{out}/twice.svg would also be written from"),
}


def test_a_cluster_writes_what_the_command_writes(tmp_path: pathlib.Path) -> None:
    files = corpus_files(20)
    if not files:
        pytest.skip(f"no corpus at {CORPUS_DIR}")
    in_dir, out_dir = tmp_path / "in", tmp_path / "out"
    in_dir.mkdir()
    for i, path in enumerate(files):
        # Numbered: files of different folders may share a name.
        shutil.copyfile(path, in_dir / f"{i:02d}-{path.name}")
    for name, (data, _) in REFUSED.items():
        (in_dir / name).write_bytes(data)
    run = subprocess.run(
        [sys.executable, str(EXAMPLE), "--workers", "2", "--threads-per-worker", "1", "-q", str(in_dir), str(out_dir)],
        capture_output=True, text=True, timeout=600, check=False,
    )
    assert run.returncode == 1, run.stderr
    written = []
    for source in sorted(in_dir.iterdir()):
        target = out_dir / (source.stem + ".svg")
        if source.name in REFUSED:
            assert f"emfsrc: {source}: {REFUSED[source.name][1].format(out=out_dir)}" in run.stderr
            assert not target.exists()
            continue
        expected = run_command("svg", str(source), "-o", "-").stdout
        assert expected, f"the command converts {source.name}"
        assert target.read_bytes() == expected, source.name
        written.append(target.name)
    assert sorted(p.name for p in out_dir.iterdir()) == written, "no temporary file is left"
    assert f"emfsrc: {len(REFUSED)} of {len(files) + len(REFUSED)} files failed: " in run.stderr
