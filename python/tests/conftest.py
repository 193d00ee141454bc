"""Fixtures of the korimo package's tests: korimo-cli as the peer (KORIMO_CLI), its demo files,
the golden cases, and small OES files written here."""
import os
import pathlib
import struct
import subprocess

import numpy as np
import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]
GOLDEN = REPO / "tests" / "golden" / "cases"
MAGIC = struct.pack("<ii", 19590804, 19870818)
DTYPES = {4: "u1", 9: "<i2", 32: "<f4", 34: "<f4"}


@pytest.fixture(scope="session")
def cli():
    """Runs korimo-cli with the arguments; returns the finished process (output as bytes)."""
    program = os.environ.get("KORIMO_CLI")
    assert program, "KORIMO_CLI names the korimo-cli to compare with"

    def run(*args, env=None):
        return subprocess.run([program, *map(os.fspath, args)], capture_output=True, env=env,
                              check=False)

    return run


@pytest.fixture(scope="session")
def demo(cli, tmp_path_factory):
    """The folder of demo files that korimo-cli sample writes."""
    folder = tmp_path_factory.mktemp("demo")
    assert cli("sample", folder).returncode == 0
    return folder


def demo_oes(folder):
    return sorted(folder.glob("*.oes"))


def write_oes(path, columns, rows, typ, pixels=b"", *, dx=None, dy=None, floats=None,
              remarks=(), magic=MAGIC):
    """An OES file: a header with the size, the type, the magic numbers and the float fields
    given by offset, then the pixels (an array of the type's values, or bytes)."""
    header = bytearray(512)
    struct.pack_into("<6i", header, 0, columns if dx is None else dx, rows if dy is None else dy,
                     0, 0, typ, 0)
    for offset, value in (floats or {}).items():
        struct.pack_into("<f", header, offset, value)
    header[248:256] = magic
    for i, text in enumerate(remarks):
        raw = text.encode("cp1252")[:64]
        header[256 + 64 * i:256 + 64 * i + len(raw)] = raw
    if isinstance(pixels, np.ndarray):
        pixels = pixels.astype(DTYPES[typ]).tobytes()
    path.write_bytes(bytes(header) + pixels)
    return path


def read_bmp(data):
    """The palette indices (top line first) and the palette (red, green, blue) of an 8-bit BMP
    file image as the file view writes it."""
    width, height = struct.unpack_from("<ii", data, 18)
    palette = np.frombuffer(data, np.uint8, 1024, 54).reshape(256, 4)[:, 2::-1]
    pixels = np.frombuffer(data, np.uint8, width * height, 1078).reshape(height, width)
    return pixels[::-1], palette


def cli_preview(cli, path, tmp_path):
    """What korimo-cli preview writes for path, read as by read_bmp."""
    out = tmp_path / (path.stem + ".bmp")
    assert cli("preview", path, out).returncode == 0
    return read_bmp(out.read_bytes())


def cli_failure(cli, path, tmp_path):
    """The reason with which korimo-cli fits refuses path (its line is "PATH: REASON")."""
    result = cli("fits", "-o", tmp_path / "refused", path)
    assert result.returncode == 1
    line = result.stderr.decode().strip()
    return line.split(": ", 1)[1]
