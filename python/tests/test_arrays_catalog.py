"""korimo.statistics and measure_star on arrays, and the catalogue's errors, types and columns."""
import json
import os
import shutil

import numpy as np
import pytest
from astropy.table import vstack
from astropy.time import Time

import korimo
from conftest import demo_oes, write_oes


def star_field(dtype):
    """A 64 x 48 field with a flat background of 20 and a Gaussian star of 200 at column 20.3,
    row 30.6 (image coordinates from 1)."""
    y, x = np.mgrid[1:49, 1:65]
    field = 20 + 200 * np.exp(-((x - 20.3) ** 2 + (y - 30.6) ** 2) / (2 * 1.7 ** 2))
    return field.astype(dtype)


def test_arrays_are_measured_as_the_file_that_holds_them(demo):
    for path in demo_oes(demo):
        exposure = korimo.open(path)
        assert korimo.statistics(exposure.data) == exposure.stats()
        assert korimo.statistics(exposure, region=(3, 5, 40, 60)) == \
            exposure.stats(region=(3, 5, 40, 60))


@pytest.mark.parametrize("dtype", [np.uint8, np.int16, np.float32, ">i2", ">f4"])
def test_statistics_and_star_of_each_type(dtype):
    field = star_field(np.dtype(dtype).newbyteorder("=")).astype(dtype)
    values = field.astype(np.float64)
    stats = korimo.statistics(field)
    assert stats.count == field.size and stats.min == values.min() and stats.max == values.max()
    assert stats.median == np.median(values)
    assert stats.mean == pytest.approx(values.mean(), rel=1e-12)
    star = korimo.measure_star(field, 21, 31, radius=8)
    assert star.x == pytest.approx(20.3, abs=0.05) and star.y == pytest.approx(30.6, abs=0.05)


def test_origin_zero_takes_numpy_indices():
    field = star_field(np.float32)
    one = korimo.measure_star(field, 21, 31)
    zero = korimo.measure_star(field, 20, 30, origin=0)
    assert zero.x == pytest.approx(one.x - 1, abs=1e-9) and zero.y == pytest.approx(one.y - 1,
                                                                                    abs=1e-9)
    assert korimo.statistics(field, region=(0, 0, 9, 4), origin=0) == \
        korimo.statistics(field, region=(1, 1, 10, 5))
    assert korimo.statistics(field, region=(0, 0, 9, 4), origin=0).count == 50
    assert korimo.statistics(field[0:5, 0:10]) == korimo.statistics(field, region=(1, 1, 10, 5))


def test_a_difference_of_exposures_is_measured():
    light = star_field(np.int16)
    dark = np.full_like(light, 20)
    stats = korimo.statistics(light - dark)
    assert stats.min == 0 and stats.median == np.median(light - dark)
    # A view that is not contiguous is measured as its values.
    assert korimo.statistics(light[::2, ::3]) == korimo.statistics(light[::2, ::3].copy())


ARRAY_ERRORS = {
    "float64": (np.zeros((4, 4)), TypeError, "uint8, int16 or float32"),
    "one dimension": (np.zeros(4, np.int16), ValueError, "two dimensions"),
    "too wide": (np.zeros((1, 40000), np.uint8), ValueError, "32767"),
    "region outside": (np.zeros((4, 4), np.uint8), ValueError, "außerhalb"),
}


@pytest.mark.parametrize("case", ARRAY_ERRORS.values(), ids=ARRAY_ERRORS.keys())
def test_arrays_that_cannot_be_measured(case):
    array, kind, message = case
    with pytest.raises(kind, match=message):
        korimo.statistics(array, region=(10, 10, 20, 20))


def test_no_star_in_an_array_is_a_measurement_error():
    with pytest.raises(korimo.MeasurementError) as raised:
        korimo.measure_star(np.full((40, 40), 7, np.uint8), 20, 20)
    assert raised.value.filename is None


@pytest.fixture()
def archive(demo, tmp_path):
    """The demo files, a text file named .oes, a folder that cannot be read (as nobody), and a
    file whose name is no UTF-8."""
    folder = tmp_path / "archiv"
    folder.mkdir()
    for path in demo_oes(demo):
        shutil.copy(path, folder / path.name)
    with open(bytes(folder) + b"/M\xe4rz.oes", "wb") as file:
        file.write((demo / "m13-kugelsternhaufen.oes").read_bytes())
    (folder / "falsch.oes").write_text("kein OES")
    return folder


def test_catalog_errors_raise_skip_or_collect(archive):
    named = [archive / "falsch.oes", archive / "fehlt.oes", archive / "m27-hantelnebel.oes"]
    with pytest.raises(korimo.FormatError):
        korimo.catalog(named)
    skipped = korimo.catalog(named, errors="skip")
    assert [os.path.basename(r["file"]) for r in skipped] == ["m27-hantelnebel.oes"]
    records, failures = korimo.catalog(named, errors="collect")
    assert records == skipped
    assert [type(f) for f in failures] == [korimo.FormatError, FileNotFoundError]
    assert [f.filename for f in failures] == [str(named[0]), str(named[1])]
    with pytest.raises(ValueError, match="errors"):
        korimo.catalog(named, errors="ignore")


def test_catalog_file_names_open_the_file_again(archive, cli):
    records = korimo.catalog(archive)
    names = [r["file"] for r in records]
    assert os.fsdecode(bytes(archive) + b"/M\xe4rz.oes") in names
    for name in names:
        assert korimo.open(name).header.bytes
    # Everything else is korimo-cli's JSON.
    expected = json.loads(cli("catalog", "--json", archive).stdout)
    assert [dict(r, file=None) for r in records] == [dict(r, file=None) for r in expected]


def test_catalog_columns_keep_their_type_whatever_the_values(tmp_path):
    dated = write_oes(tmp_path / "a.oes", 1, 1, 9, np.array([[1]]),
                      floats={24: 1024078.0, 28: 75920.0, 120: 1.0, 128: -25.3})
    undated = write_oes(tmp_path / "b.oes", 1, 1, 34, np.array([[1.5]]),
                        floats={24: float("nan"), 128: float("inf")})
    one, two = korimo.catalog(dated, output="astropy"), korimo.catalog(undated, output="astropy")
    assert [one[c].dtype for c in one.colnames if c != "date_obs"] == \
        [two[c].dtype for c in two.colnames if c != "date_obs"]
    both = vstack([one, two])
    assert isinstance(both["date_obs"], Time) and both["date_obs"].mask.tolist() == [False, True]
    assert both["date_obs"][0].isot == "2000-02-14T21:05:20.000"
    assert np.isinf(both["Temperature"][1]) and both["temperature_c"].mask.tolist() == [False, True]
    frames = [korimo.catalog(p, output="pandas") for p in (dated, undated)]
    assert (frames[0].dtypes == frames[1].dtypes).all()
    assert str(frames[0]["date_obs"].dtype) == "datetime64[ns]"
    assert frames[1]["date_obs"].isna().all() and str(frames[0]["columns"].dtype) == "Int64"


def test_catalog_has_the_sites_coordinates_as_the_fits_export(demo, cli, tmp_path):
    from astropy.io import fits

    assert cli("fits", "-o", tmp_path, *demo_oes(demo)).returncode == 0
    for record in korimo.catalog(demo_oes(demo)):
        header = fits.getheader(tmp_path / (os.path.basename(record["file"])[:-4] + ".fits"))
        assert record["site_latitude_deg"] == header.get("SITELAT")
        assert record["site_longitude_deg"] == header.get("SITELONG")
