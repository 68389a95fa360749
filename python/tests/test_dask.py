# examples/dask_convert.py on a local cluster of worker processes writes, for each file, the
# document the command writes; a file it cannot convert gets none and a line on standard error.
from __future__ import annotations

import pathlib
import shutil
import subprocess
import sys

import pytest

from inputs import CORPUS_DIR, SAMPLE, SOURCE_DIR, corpus_files, run_command, undated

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


# --format and its options, and the command's arguments for the same document
PICTURE_CASES = [
    pytest.param(["--format", "png", "--width", "120", "--background", "transparent"],
                 ["png", "--width", "120", "--background", "transparent"], id="png"),
    pytest.param(["--format", "pdf"], ["pdf"], id="pdf"),
]


def run_example(*args: str) -> subprocess.CompletedProcess[str]:
    return subprocess.run([sys.executable, str(EXAMPLE), "--workers", "1", *args], capture_output=True, text=True,
                          timeout=600, check=False)


@pytest.mark.parametrize("options, command_args", PICTURE_CASES)
def test_a_cluster_writes_the_pictures_the_command_paints(
    tmp_path: pathlib.Path, options: list[str], command_args: list[str]
) -> None:
    in_dir, out_dir = tmp_path / "in", tmp_path / "out"
    (in_dir / "sub").mkdir(parents=True)
    shutil.copyfile(SAMPLE, in_dir / "sample.emf")
    shutil.copyfile(SAMPLE, in_dir / "sub" / "SAMPLE.EMF")
    run = run_example(*options, "-r", str(in_dir), str(out_dir))
    assert run.returncode == 0, run.stderr
    suffix = "." + command_args[0]
    expected = undated(run_command(*command_args, str(SAMPLE), "-o", "-").stdout)
    for written in [out_dir / "sample", out_dir / "sub" / "SAMPLE"]:
        assert undated(written.with_suffix(suffix).read_bytes()) == expected, written


def test_a_picture_option_out_of_range_is_refused_before_the_work_starts(tmp_path: pathlib.Path) -> None:
    run = run_example("--format", "png", "--dpi", "0", str(tmp_path), str(tmp_path / "out"))
    assert run.returncode == 2
    assert "error: dpi must be a number from 1 to 10000, not 0.0" in run.stderr
    assert not (tmp_path / "out").exists()
