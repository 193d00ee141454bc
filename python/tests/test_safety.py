"""No file lost, no other file read, no interpreter killed: the input is never an output, a zero
byte in a path is refused, a file cut shorter after it was opened raises, one exposure is one
file, threads on other exposures never wait, the errors come with the system's reason, and an
unfinished FITS file is removed when the process is ended."""
import errno
import io
import os
import shutil
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np
import pytest
from astropy.nddata import CCDData

import korimo
from conftest import demo_oes, write_oes

PYTHON_ENV = dict(os.environ)


def run_python(script, *args, **kwargs):
    """Runs script in a fresh interpreter (the package under test on its PYTHONPATH)."""
    return subprocess.run([sys.executable, "-c", textwrap.dedent(script), *map(str, args)],
                          capture_output=True, text=True, env=PYTHON_ENV, check=False, **kwargs)


# Ways of naming the input as the output, each made in folder from the OES file at input.
SAME_FILE_CASES = {
    "the same name": lambda input, folder: input,
    "a hard link": lambda input, folder: (os.link(input, folder / "hart.fits"),
                                          folder / "hart.fits")[1],
    "a symbolic link": lambda input, folder: (os.symlink(input, folder / "sym.fits"),
                                              folder / "sym.fits")[1],
}


@pytest.mark.parametrize("overwrite", [False, True])
@pytest.mark.parametrize("case", SAME_FILE_CASES.values(), ids=SAME_FILE_CASES.keys())
def test_the_input_is_never_an_output(demo, tmp_path, case, overwrite):
    # An OES file named .fits, as korimo-cli fits --force refuses to convert onto itself.
    input = tmp_path / "aufnahme.fits"
    original = (demo / "m51-strudelgalaxie.oes").read_bytes()
    input.write_bytes(original)
    out = case(input, tmp_path)
    with pytest.raises(shutil.SameFileError, match="Die Zieldatei ist eine der Eingabedateien"):
        korimo.to_fits(input, out, overwrite=overwrite)
    with korimo.open(input) as exposure, pytest.raises(shutil.SameFileError):
        exposure.to_fits(out, overwrite=overwrite)
    assert input.read_bytes() == original
    assert sorted(p.name for p in tmp_path.iterdir() if not p.name.startswith(".")) == \
        sorted({input.name, os.path.basename(out)})
    assert not [p for p in tmp_path.iterdir() if p.name.startswith(".")]


# Every call that takes a path, with a path that holds a zero byte before which an OES file's
# name stands.
NUL_CALLS = {
    "open": lambda p, d: korimo.open(p),
    "catalog": lambda p, d: korimo.catalog(p),
    "catalog of a list": lambda p, d: korimo.catalog([d / "a"] + [p]),
    "to_fits": lambda p, d: korimo.to_fits(p, d / "out.fits"),
    "to_fits out": lambda p, d: korimo.to_fits(d / "a", str(d / "out") + "\0.fits"),
    "to_hdulist": lambda p, d: korimo.to_hdulist(p),
    "CCDData.read": lambda p, d: CCDData.read(p, format="oes"),
}


@pytest.mark.parametrize("call", NUL_CALLS.values(), ids=NUL_CALLS.keys())
def test_a_zero_byte_in_a_path_is_a_value_error(tmp_path, call):
    write_oes(tmp_path / "a", 2, 1, 9, np.array([[1, 2]]))
    for path in (str(tmp_path / "a") + "\0b.oes", bytes(tmp_path / "a") + b"\0b.oes"):
        with pytest.raises(ValueError, match="embedded null byte"):
            call(path, tmp_path)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a"]


# What is called after the file was cut shorter than its header promises: each must raise
# korimo.TruncatedError, none may end the interpreter (SIGBUS through a map).
CUT_CALLS = {
    "stats": "exposure.stats()",
    "star": "exposure.star(5, 5)",
    "to_hdulist": "exposure.to_hdulist()",
    "korimo.to_hdulist": "korimo.to_hdulist(path)",
    "samples": "exposure.samples",
    "preview": "exposure.preview()",
    "to_fits": "exposure.to_fits(path + '.fits')",
    "data without a map": "korimo.open(path, memmap=False).data",
}


def test_a_file_cut_shorter_after_opening_raises_and_never_kills(tmp_path):
    path = tmp_path / "cut.oes"
    write_oes(path, 2048, 2048, 9, np.ones((2048, 2048), np.int16))
    script = """
        import os, sys, korimo
        path = sys.argv[1]
        calls = dict(arg.split("=", 1) for arg in sys.argv[2:])
        for name, call in calls.items():
            with open(path, "r+b") as f:
                f.truncate(512 + 2048 * 2048 * 2)
            exposure = korimo.open(path)
            if name == "data without a map":
                exposure = korimo.open(path, memmap=False)
            with open(path, "r+b") as f:
                f.truncate(512 + 1000)
            try:
                eval(call)
                print(name, "no error", flush=True)
            except Exception as error:
                print(name, type(error).__name__, flush=True)
    """
    result = run_python(script, path, *(f"{name}={call}" for name, call in CUT_CALLS.items()))
    assert result.returncode == 0, (result.returncode, result.stdout, result.stderr)
    lines = result.stdout.splitlines()
    assert lines == [f"{name} TruncatedError" for name in CUT_CALLS]


def test_one_exposure_is_one_file(demo, tmp_path):
    path = tmp_path / "bild.oes"
    shutil.copy(demo / "m51-strudelgalaxie.oes", path)
    exposure = korimo.open(path)
    expected = {"data": exposure.data.copy(), "header": exposure.header.bytes,
                "stats": exposure.stats(), "samples": korimo.open(path).samples.copy(),
                "preview": korimo.open(path).preview().indices.copy(),
                "fits": korimo.to_hdulist(path, created=0)[0].data.copy()}
    korimo.to_fits(path, tmp_path / "expected.fits", created=0)
    # The name given to another file, then removed: the exposure keeps its own file.
    shutil.copy(demo / "m27-hantelnebel.oes", tmp_path / "anders.oes")
    os.replace(tmp_path / "anders.oes", path)
    assert korimo.open(path).data.shape != exposure.data.shape
    for step in ("replaced", "removed"):
        np.testing.assert_array_equal(exposure.data, expected["data"], step)
        assert exposure.header.bytes == expected["header"]
        assert exposure.stats() == expected["stats"]
        np.testing.assert_array_equal(exposure.samples, expected["samples"])
        np.testing.assert_array_equal(exposure.preview().indices, expected["preview"])
        np.testing.assert_array_equal(exposure.to_hdulist(created=0)[0].data, expected["fits"])
        out = tmp_path / f"{step}.fits"
        exposure.to_fits(out, created=0)
        assert out.read_bytes() == (tmp_path / "expected.fits").read_bytes()
        if step == "replaced":
            os.unlink(path)


class _Blocking:
    """An ExposureFile whose samples wait until released: the first thread stays inside."""

    def __init__(self, file):
        self._file = file
        self.entered = threading.Event()
        self.release = threading.Event()

    def samples(self):
        self.entered.set()
        self.release.wait(30)
        return self._file.samples()


def test_samples_of_one_exposure_never_wait_for_another(demo):
    path = demo_oes(demo)[0]
    busy, free = korimo.open(path), korimo.open(path)
    blocking = _Blocking(busy._file)
    busy._file = blocking
    first = threading.Thread(target=lambda: busy.samples)
    first.start()
    try:
        assert blocking.entered.wait(30)
        second = threading.Thread(target=lambda: free.samples)
        second.start()
        second.join(20)
        assert not second.is_alive(), "samples of another exposure waited for the first"
    finally:
        blocking.release.set()
        first.join()
    np.testing.assert_array_equal(busy.samples, free.samples)


def test_a_file_without_read_permission_is_a_permission_error(demo, tmp_path):
    path = tmp_path / "geheim.oes"
    shutil.copy(demo_oes(demo)[0], path)
    path.chmod(0)
    script = """
        import errno, sys, korimo
        try:
            korimo.open(sys.argv[1])
        except PermissionError as error:
            assert error.errno == errno.EACCES, error.errno
            assert error.filename == sys.argv[1]
            print(error.strerror)
    """
    # Root reads every file: the check runs as nobody then.
    user = {"user": 65534} if os.geteuid() == 0 else {}
    tmp_path.chmod(0o755)
    result = run_python(script, path, cwd="/", **user)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "Die Datei kann nicht geöffnet werden: Zugriff verweigert"


# Files that are no regular files: no errno (the system refused nothing), the reason in the
# message.
def _fifo(folder):
    os.mkfifo(folder / "pipe")
    return folder / "pipe"


NOT_A_FILE_CASES = {
    "pipe": (_fifo, "Das ist eine Pipe (FIFO)"),
    "device": (lambda folder: "/dev/null", "Das ist ein Gerät"),
}


@pytest.mark.parametrize("case", NOT_A_FILE_CASES.values(), ids=NOT_A_FILE_CASES.keys())
def test_a_file_that_is_no_regular_file_says_what_it_is(tmp_path, case):
    make, reason = case
    path = make(tmp_path)
    for call in (korimo.open, lambda p: korimo.to_fits(p, tmp_path / "x.fits")):
        with pytest.raises(OSError) as raised:
            call(path)
        assert raised.value.errno is None
        assert raised.value.strerror == f"Die Datei kann nicht geöffnet werden: {reason}"
        assert raised.value.filename == str(path)


def test_reading_does_not_depend_on_source_date_epoch(demo, monkeypatch):
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "morgen")
    ccd = CCDData.read(demo / "m51-strudelgalaxie.oes")
    assert ccd.shape == korimo.open(demo / "m51-strudelgalaxie.oes").shape
    # Writing still refuses it, as korimo-cli fits does.
    with pytest.raises(ValueError, match="SOURCE_DATE_EPOCH"):
        korimo.to_hdulist(demo / "m51-strudelgalaxie.oes")


def test_an_unfinished_fits_file_is_removed_when_the_process_is_ended(tmp_path):
    path = write_oes(tmp_path / "gross.oes", 4096, 4096, 9,
                     np.arange(4096 * 4096, dtype=np.int16).reshape(4096, 4096))
    out = tmp_path / "out"
    out.mkdir()
    script = """
        import sys, korimo
        while True:
            korimo.to_fits(sys.argv[1], sys.argv[2], overwrite=True, created=0)
    """
    child = subprocess.Popen([sys.executable, "-c", textwrap.dedent(script), str(path),
                              str(out / "gross.fits")], env=PYTHON_ENV)
    try:
        deadline = time.monotonic() + 60
        while not any(p.name.startswith(".gross.fits.") for p in out.iterdir()):
            assert time.monotonic() < deadline, "no temporary file seen"
            assert child.poll() is None
        child.send_signal(signal.SIGTERM)
        assert child.wait(60) == -signal.SIGTERM
    finally:
        if child.poll() is None:
            child.kill()
    assert [p.name for p in out.iterdir() if p.name != "gross.fits"] == []


def test_file_objects_and_bytes_in_memory_are_taken_where_a_path_is(demo, tmp_path):
    path = demo / "m42-orionnebel.oes"
    by_path = korimo.open(path)
    with open(path, "rb") as file:
        by_file = korimo.open(file)
    by_bytes = korimo.open(io.BytesIO(path.read_bytes()))
    for exposure in (by_file, by_bytes):
        np.testing.assert_array_equal(exposure.data, by_path.data)
        assert exposure.stats() == by_path.stats()
        np.testing.assert_array_equal(exposure.preview().indices, by_path.preview().indices)
    assert by_file.path == str(path) and by_bytes.path is None
    korimo.to_fits(io.BytesIO(path.read_bytes()), tmp_path / "a.fits", created=0)
    korimo.to_fits(path, tmp_path / "b.fits", created=0)
    written = io.BytesIO()
    korimo.to_fits(path, written, created=0)
    assert (tmp_path / "a.fits").read_bytes() == (tmp_path / "b.fits").read_bytes() == \
        written.getvalue()
    ccd = CCDData.read(io.BytesIO(path.read_bytes()), format="oes")
    np.testing.assert_array_equal(ccd.data, by_path.data[::-1])
    with pytest.raises(korimo.FormatError):
        korimo.open(io.BytesIO(b"kein OES"))


def test_a_gzipped_oes_file_is_read_as_astropy_reads_gzipped_files(demo, tmp_path):
    import gzip

    path = tmp_path / "m51.oes.gz"
    path.write_bytes(gzip.compress((demo / "m51-strudelgalaxie.oes").read_bytes()))
    ccd = CCDData.read(path)
    np.testing.assert_array_equal(ccd.data, korimo.open(demo / "m51-strudelgalaxie.oes").data[::-1])


def test_closed_exposures_keep_what_was_taken_and_refuse_the_rest(demo):
    with korimo.open(demo / "m51-strudelgalaxie.oes") as exposure:
        data = exposure.data
        header = exposure.header
        assert not exposure.closed
    assert exposure.closed
    assert exposure.header is header and data.sum() == korimo.open(exposure.path).data.sum()
    for call in (exposure.stats, exposure.preview, lambda: exposure.samples,
                 exposure.to_hdulist):
        with pytest.raises(ValueError, match="nicht geöffnet"):
            call()
    assert exposure.shape == data.shape and exposure.dtype == data.dtype


def test_data_on_request_writable_and_in_memory(demo):
    path = demo / "m27-hantelnebel.oes"
    original = path.read_bytes()
    mapped = korimo.open(path)
    read = korimo.open(path, memmap=False)
    owned = korimo.open(path, copy=True)
    assert not mapped.data.flags.writeable and not read.data.flags.writeable
    assert owned.data.flags.writeable and owned.data.flags.owndata
    for exposure in (read, owned):
        np.testing.assert_array_equal(exposure.data, mapped.data)
    owned.data[0, 0] += 1
    ccd = CCDData.read(path)
    assert ccd.data.flags.writeable
    ccd.data[:] = 0
    assert path.read_bytes() == original and CCDData.read(path).data.any()
    array = np.asarray(mapped)
    assert array.shape == mapped.shape and array.dtype == mapped.dtype
    assert np.array(mapped, dtype=np.float64).dtype == np.float64


def test_version_and_dist_info_name_the_projects_version():
    import re

    from conftest import REPO
    version = re.search(r"project\(Korimo VERSION ([0-9.]+)",
                        (REPO / "CMakeLists.txt").read_text()).group(1)
    assert korimo.__version__ == version


# Arguments that are no numbers or not finite, and regions beyond 32-bit corners: Python's own
# errors naming what is wrong, never a point "outside the image" or pybind11's TypeError.
ARGUMENT_CASES = {
    "x a text": (lambda e: e.star("10", 10), TypeError, "x must be a real number"),
    "y not a number": (lambda e: e.star(10, float("nan")), ValueError, "y must be a finite"),
    "radius a text": (lambda e: e.star(10, 10, radius="3"), TypeError, "radius"),
    "region beyond 32 bits": (lambda e: e.stats(region=(1, 1, 10, 2**40)), ValueError,
                              r"region \(1, 1, 10, 1099511627776\)"),
    "region of texts": (lambda e: e.stats(region=("1", 1, 2, 2)), TypeError, "region"),
    "origin 2": (lambda e: e.stats(origin=2), ValueError, "origin"),
}


@pytest.mark.parametrize("case", ARGUMENT_CASES.values(), ids=ARGUMENT_CASES.keys())
def test_arguments_are_checked_as_python_checks_them(demo, case):
    call, kind, message = case
    with pytest.raises(kind, match=message):
        call(korimo.open(demo / "m51-strudelgalaxie.oes"))


def test_preview_of_a_one_pixel_image_is_empty(tmp_path, cli):
    path = write_oes(tmp_path / "eins.oes", 1, 1, 9, np.array([[5]]))
    indices, palette = korimo.open(path).preview()
    assert indices.shape == (0, 0) and palette.shape == (256, 3)


def test_errno_of_an_output_that_cannot_be_made(demo, tmp_path):
    with pytest.raises(FileNotFoundError) as raised:
        korimo.to_fits(demo / "m51-strudelgalaxie.oes", tmp_path / "fehlt" / "x.fits")
    assert raised.value.errno == errno.ENOENT
