"""korimo.open: the header, the raw pixels, the viewer's samples and preview, and the errors."""
import errno
import pickle
import struct

import numpy as np
import pytest

import korimo
from conftest import GOLDEN, cli_failure, cli_preview, demo_oes, read_bmp, write_oes

# Typ, Maximum, Minimum, pixel values and the samples the reader's rule gives for them.
SAMPLE_CASES = {
    "typ4-bytes": (4, 0, 0, [0, 1, 255], [0, 15, 3825]),
    "typ9-clamp": (9, 0, 0, [-5, 0, 1000, 32767], [0, 0, 1000, 32766]),
    "typ34-minimum0": (34, 0, 0, [1.0, 2.0, 2.6, 3.0, -0.5, 0.001], [12288, 24576, 31947, 32766, 0,
                                                                      12]),
    "typ32-factor-float": (32, 100, -100, [0, 100, -100, -150], [6141, 12285, 0, 0]),
    "typ32-narrow-range": (32, 1.0005, 1.0, [0.0, 1.0], [12288, 24576]),
    "typ32-falling-range": (32, -10, 10, [0.0, 5.0], [0, 0]),
}


def reference_samples(header, pixels):
    """The reader's rule, written out with numpy's 80-bit long double: Typ 4 times 15, Typ 9
    limited to 0..32766, the float types (|Minimum| + v) * factor cut toward zero, negatives 0,
    times 3 and capped."""
    if header.typ == 4:
        return pixels.astype(np.int16) * 15
    if header.typ == 9:
        return np.clip(pixels, 0, 32766).astype(np.int16)
    minimum = np.longdouble(header.raw["Minimum"])
    factor = np.longdouble(4096)
    if header.typ == 32:
        d = np.longdouble(header.raw["Maximum"]) - minimum
        if abs(d) > np.longdouble("0.001"):
            factor = np.longdouble(np.float32(np.longdouble(4096) / d))
    x = (abs(minimum) + pixels.astype(np.longdouble)) * factor
    t = np.maximum(np.trunc(x), 0)
    return np.minimum(3 * t, 32766).astype(np.int16)


def raw_pixels(path, exposure):
    """The pixel area's bytes as an array of the file's type and the viewer's shape."""
    rows, columns = exposure.data.shape
    return np.frombuffer(path.read_bytes(), exposure.data.dtype, rows * columns,
                         512).reshape(rows, columns)


def test_demo_files_cover_every_type(demo):
    assert {korimo.open(p).header.typ for p in demo_oes(demo)} == {4, 9, 32, 34}


def test_data_is_the_raw_pixels_mapped_read_only(demo):
    for path in demo_oes(demo):
        exposure = korimo.open(path)
        data = exposure.data
        assert data.dtype == {4: np.uint8, 9: np.dtype("<i2"), 32: np.dtype("<f4"),
                              34: np.dtype("<f4")}[exposure.header.typ]
        assert data.shape == (exposure.header.rows, exposure.header.columns)
        np.testing.assert_array_equal(data, raw_pixels(path, exposure))
        assert not data.flags.writeable and not data.flags.owndata
        with pytest.raises(ValueError):
            data[0, 0] = 1


def test_data_outlives_the_exposure(demo):
    path = demo_oes(demo)[0]
    data = korimo.open(path).data
    expected = raw_pixels(path, korimo.open(path))
    np.testing.assert_array_equal(data, expected)


@pytest.mark.parametrize("case", SAMPLE_CASES.values(), ids=SAMPLE_CASES.keys())
def test_samples_follow_the_readers_rule(tmp_path, case):
    typ, maximum, minimum, values, expected = case
    pixels = np.array([values])
    path = write_oes(tmp_path / "f.oes", len(values), 1, typ, pixels,
                     floats={88: maximum, 92: minimum})
    exposure = korimo.open(path)
    np.testing.assert_array_equal(exposure.samples, [expected])
    np.testing.assert_array_equal(reference_samples(exposure.header, exposure.data), [expected])


def test_samples_of_demo_files_equal_the_rule(demo):
    for path in demo_oes(demo):
        exposure = korimo.open(path)
        assert exposure.samples.dtype == np.int16
        np.testing.assert_array_equal(exposure.samples,
                                      reference_samples(exposure.header, exposure.data))


def test_samples_raise_where_the_reader_does(tmp_path):
    path = write_oes(tmp_path / "nan.oes", 2, 1, 34, np.array([[1.0, np.nan]]))
    exposure = korimo.open(path)
    assert np.isnan(exposure.data[0, 1])
    with pytest.raises(FloatingPointError, match="Fehler bei Flie\u00dfkommaoperation"):
        exposure.samples


def preview_cases(demo):
    return demo_oes(demo) + sorted(p for p in GOLDEN.glob("*.oes") if p.with_suffix(".bmp").exists())


def test_preview_equals_korimo_cli_preview(cli, demo, tmp_path):
    for path in preview_cases(demo):
        indices, palette = korimo.open(path).preview()
        expected_indices, expected_palette = cli_preview(cli, path, tmp_path)
        np.testing.assert_array_equal(indices, expected_indices, err_msg=path.name)
        np.testing.assert_array_equal(palette, expected_palette, err_msg=path.name)
        if (GOLDEN / (path.stem + ".bmp")).exists():
            golden = read_bmp((GOLDEN / (path.stem + ".bmp")).read_bytes())
            np.testing.assert_array_equal(indices, golden[0], err_msg=path.name)


def test_header_fields_raw_and_shown(demo):
    path = demo / "m51-strudelgalaxie.oes"
    header = korimo.open(path).header
    raw = path.read_bytes()[:512]
    assert header.bytes == raw
    assert len(header) == 39 and "Reserved" not in header and "Magic1" not in header
    assert list(header)[:6] == ["dx", "dy", "PxLen", "Sign", "Typ", "Status"]
    assert header.raw["Magic1"] == 19590804 and header.raw["Magic2"] == 19870818
    assert header.raw["Reserved"] == raw[132:240] and header.raw["Bem1"] == raw[256:320]
    assert header["Temperature"] == struct.unpack_from("<f", raw, 128)[0]
    assert header["YeMoDa"] == struct.unpack_from("<f", raw, 24)[0]
    assert header["Bem1"] == raw[256:320].split(b"\0")[0].decode("cp1252")
    assert header.remarks[0] == header["Bem1"]


def test_decoded_header_equals_the_catalogue(cli, demo):
    import json

    records = json.loads(cli("catalog", "--json", demo).stdout)
    assert len(records) == len(demo_oes(demo))
    for record in records:
        header = korimo.open(record["file"]).header
        assert header.date_obs.isoformat(timespec="milliseconds") == record["date_obs"]
        # The catalogue writes a 4-byte float as its shortest text, which reads back as the same
        # 4-byte float.
        assert header.exposure_time == np.float32(record["exposure_s"])
        assert header.temperature == np.float32(record["temperature_c"])
        assert (header.ra, header.ra_hms) == (record["ra_deg"], record["ra_hms"])
        assert (header.dec, header.dec_dms) == (record["dec_deg"], record["dec_dms"])
        assert (header.columns, header.rows, header.typ) == (record["columns"], record["rows"],
                                                             record["pixel_type"])
        assert list(header.remarks) == [record[f"remark{i}"] for i in range(1, 5)]
        assert header.site_longitude == pytest.approx(8.0)
        assert header.problems == {}


def test_decoded_values_out_of_range_are_none_with_the_reason(tmp_path):
    path = write_oes(tmp_path / "odd.oes", 1, 1, 9, np.array([[0]]),
                     floats={24: 2012 * 512 + 13 * 32 + 1, 128: -300.0})
    header = korimo.open(path).header
    assert header.date_obs is None and "month 13" in header.problems["start"]
    assert header.temperature is None and "temperature" in header.problems


# Files that korimo.open takes whatever their size: the fields, the file's size, the shape of
# data and the header's (rows, columns), the low 16 bits of dy and dx, signed.
SHAPE_CASES = {
    "size-of-an-st4-file": (dict(columns=100, rows=100, typ=9), 31872, (100, 100), (100, 100)),
    "header-only-no-pixels": (dict(columns=0, rows=0, typ=9), 512, (0, 0), (0, 0)),
    "dx-low-16-bits": (dict(columns=100, rows=2, typ=4, dx=65636), 512 + 200, (2, 100), (2, 100)),
    "dy-negative": (dict(columns=3, rows=2, typ=4, dy=-2), 520, (0, 0), (-2, 3)),
    "dy-bit-15": (dict(columns=3, rows=2, typ=4, dy=0x8001), 520, (0, 0), (-32767, 3)),
    "longer-than-promised": (dict(columns=2, rows=2, typ=34), 1000, (2, 2), (2, 2)),
}


@pytest.mark.parametrize("case", SHAPE_CASES.values(), ids=SHAPE_CASES.keys())
def test_any_size_with_the_viewers_shape(tmp_path, case):
    fields, size, shape, header_size = case
    path = write_oes(tmp_path / "f.oes", **fields)
    path.write_bytes(path.read_bytes() + bytes(size - 512))
    exposure = korimo.open(path)
    assert exposure.data.shape == shape
    assert exposure.samples.shape == shape
    assert (exposure.header.rows, exposure.header.columns) == header_size


ERROR_CASES = {
    "missing": (lambda d: d / "nicht-da.oes", FileNotFoundError, None),
    "folder": (lambda d: d, IsADirectoryError, lambda d: d / "nicht-da.oes"),
    "text-file": (lambda d: d / "notizen.txt", korimo.FormatError, None),
    "short-file": (lambda d: d / "aufnahme.fts", korimo.FormatError, None),
    "typ-16": (lambda d: GOLDEN / "typ16-refused.oes", korimo.FormatError, None),
    "cut-short": (lambda d: GOLDEN / "cut-short.oes", korimo.TruncatedError, None),
}


@pytest.mark.parametrize("case", ERROR_CASES.values(), ids=ERROR_CASES.keys())
def test_errors_by_kind_with_the_programs_text(cli, demo, tmp_path, case):
    where, kind, peer = case
    path = where(demo)
    with pytest.raises(kind) as raised:
        korimo.open(path)
    error = raised.value
    assert error.filename == str(path)
    message = error.strerror if isinstance(error, OSError) else error.args[0]
    if isinstance(error, OSError):
        # korimo-cli's text, then the system's reason.
        reason = {errno.ENOENT: "Datei oder Ordner nicht gefunden",
                  errno.EISDIR: "Das ist ein Ordner"}[error.errno]
        assert message == cli_failure(cli, (peer or where)(demo), tmp_path) + ": " + reason
    else:
        assert message == cli_failure(cli, (peer or where)(demo), tmp_path)
    if isinstance(error, OSError):
        assert error.errno in (errno.ENOENT, errno.EISDIR)
    else:
        assert isinstance(error, ValueError)
        assert str(pickle.loads(pickle.dumps(error))) == str(error)


def test_truncated_is_an_eof_error_and_a_format_error():
    with pytest.raises(EOFError):
        korimo.open(GOLDEN / "cut-short.oes")
    with pytest.raises(korimo.FormatError, match="Lesen nach Dateiende"):
        korimo.open(GOLDEN / "cut-short.oes")


def test_paths_as_bytes_and_not_utf8(demo, tmp_path):
    name = b"aufnahme-\xe4.oes"
    data = (demo / "m27-hantelnebel.oes").read_bytes()
    with open(bytes(tmp_path) + b"/" + name, "wb") as f:
        f.write(data)
    by_bytes = korimo.open(bytes(tmp_path) + b"/" + name)
    by_str = korimo.open(tmp_path / name.decode("utf-8", "surrogateescape"))
    np.testing.assert_array_equal(by_bytes.data, by_str.data)


def test_preview_follows_the_viewers_kind_detection(tmp_path):
    # An OES file of the exact size of an ST-4 file: opened, but the viewer does not show it.
    path = write_oes(tmp_path / "st4-size.oes", 100, 100, 9)
    path.write_bytes(path.read_bytes() + bytes(31872 - 512))
    exposure = korimo.open(path)
    assert exposure.data.shape == (100, 100)
    with pytest.raises(korimo.FormatError, match="Dies ist keine OES-Datei"):
        exposure.preview()
