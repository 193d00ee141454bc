"""Exposure.stats and Exposure.star: the numbers of korimo-cli stats and star, exactly, and those
numbers against numpy's and astropy's on small synthetic files of every pixel type."""
import json
import math
import pickle
import re

import numpy as np
import pytest
from astropy.stats import mad_std
from astropy.visualization import ZScaleInterval

import korimo
from conftest import write_oes

FWHM_PER_SIGMA = 2 * math.sqrt(2 * math.log(2))


def cli_json(cli, *args):
    """The JSON object that korimo-cli prints, its strings "nan", "inf", "-inf" as floats."""
    result = cli(*args, "--json")
    assert result.returncode == 0, result.stderr.decode()
    return json.loads(result.stdout, object_hook=lambda o: {k: from_json(v) for k, v in o.items()})


def from_json(value):
    if isinstance(value, list):
        return tuple(from_json(v) for v in value)
    return float(value) if isinstance(value, str) else value


def same(a, b):
    """Equal, NaN equal to NaN, field by field."""
    if isinstance(a, tuple):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return (isinstance(a, float) and math.isnan(a) and math.isnan(b)) or a == b


def noise(rng, typ, shape):
    """Values of the type: integers over most of their range, floats with the ones that are not
    finite among them."""
    if typ == 4:
        return rng.integers(0, 256, shape)
    if typ == 9:
        return rng.normal(-200, 3000, shape).round()
    values = rng.normal(0.5, 0.2, shape) * (1e3 if typ == 32 else 1e-3)
    values.flat[[3, 50, 77]] = [np.nan, np.inf, -np.inf]
    return values


# (x0, y0, x1, y1) as given, and the rows and columns of the array it names.
REGIONS = {
    "whole image": (None, np.s_[:, :]),
    "inside": ((3, 2, 20, 11), np.s_[1:11, 2:20]),
    "corners reversed": ((20, 11, 3, 2), np.s_[1:11, 2:20]),
    "reaching out": ((-4, 18, 40, 99), np.s_[17:, :]),
    "one pixel": ((37, 23, 37, 23), np.s_[22:23, 36:37]),
}


@pytest.mark.parametrize("typ", [4, 9, 32, 34])
def test_stats_equal_korimo_cli_stats_and_the_numpy_model(cli, tmp_path, typ):
    data = noise(np.random.default_rng(typ), typ, (23, 37))
    path = write_oes(tmp_path / "bild.oes", 37, 23, typ, data)
    exposure = korimo.open(path)
    assert exposure.stats() is not None  # the image is copied in once, then kept
    for name, (region, rows_columns) in REGIONS.items():
        stats = exposure.stats(region=region)
        args = ["stats", path] + ([f"--region={','.join(map(str, region))}"] if region else [])
        assert list(stats._fields) == list(cli_json(cli, *args))
        assert same(tuple(stats), tuple(cli_json(cli, *args).values())), name

        values = exposure.data[rows_columns].astype(np.float64).ravel()  # the file's order
        finite = values[np.isfinite(values)]
        assert (stats.count, stats.nonfinite) == (finite.size, values.size - finite.size), name
        assert (stats.min, stats.max) == (finite.min(), finite.max()), name
        assert stats.median == np.median(finite), name
        assert stats.mad_std == pytest.approx(mad_std(finite), rel=1e-15, abs=0), name
        assert stats.mean == pytest.approx(finite.mean(), rel=1e-12, abs=1e-300), name
        assert stats.stddev == pytest.approx(finite.std(), rel=1e-9, abs=1e-300), name
        spread = finite.max() - finite.min()
        low, high = ZScaleInterval().get_limits(finite)
        assert stats.zscale == pytest.approx((low, high), abs=1e-9 * spread), name


def test_stats_of_nothing_finite_are_nan(tmp_path):
    path = write_oes(tmp_path / "nan.oes", 3, 2, 32, np.full((2, 3), np.nan))
    stats = korimo.open(path).stats()
    assert (stats.count, stats.nonfinite) == (0, 6)
    assert all(math.isnan(v) for v in (stats.min, stats.median, stats.mad_std, *stats.zscale))


def gaussian_star(shape, amplitude, cx, cy, sigma_x, sigma_y):
    """A Gaussian integrated over each pixel's square, its centre (cx, cy) in image coordinates:
    pixel (x, y) is data[y - 1, x - 1] and covers x - 0.5 .. x + 0.5."""
    def along(n, centre, sigma):
        edges = np.arange(n + 1) + 0.5 - centre
        cdf = np.array([math.erf(e / (sigma * math.sqrt(2))) for e in edges]) / 2
        return np.diff(cdf)
    rows, columns = shape
    return amplitude * np.outer(along(rows, cy, sigma_y), along(columns, cx, sigma_x)) * (
        2 * math.pi * sigma_x * sigma_y)


# Typ, sky, noise, the star's amplitude, centre and FWHM in x and y, the point given, the radius.
STARS = {
    "typ9-round": (9, 1000, 10, 700, 30.3, 21.6, 3.0, 3.0, (31, 22), 10),
    "typ32-elliptical": (32, 500, 4, 300, 22.8, 33.1, 2.5, 4.5, (21.75, 32.25), 6),
    "typ4-faint-sky": (4, 40, 2, 150, 25.5, 24.5, 4.0, 4.0, (26, 24), 10),
    "typ34-small-values": (34, 0.2, 0.002, 0.15, 33.2, 28.7, 3.2, 3.6, (33, 29), 7.5),
}


@pytest.mark.parametrize("case", STARS.values(), ids=STARS.keys())
def test_star_equals_korimo_cli_star_and_the_synthetic_star(cli, tmp_path, case):
    typ, sky, sigma, amplitude, cx, cy, fwhm_x, fwhm_y, (x, y), radius = case
    shape = (57, 61)
    values = np.random.default_rng(7).normal(sky, sigma, shape) + gaussian_star(
        shape, amplitude, cx, cy, fwhm_x / FWHM_PER_SIGMA, fwhm_y / FWHM_PER_SIGMA)
    path = write_oes(tmp_path / "stern.oes", 61, 57, typ,
                     values.round() if typ in (4, 9) else values)
    star = korimo.open(path).star(x, y, radius=radius)
    expected = cli_json(cli, "star", "--radius", str(radius), path, str(x), str(y))
    assert star._asdict() == expected
    # The centre in the file's own rows and columns, not turned over.
    assert star.x == pytest.approx(cx, abs=0.05) and star.y == pytest.approx(cy, abs=0.05)
    assert star.fwhm_x == pytest.approx(fwhm_x, rel=0.03)
    assert star.fwhm_y == pytest.approx(fwhm_y, rel=0.03)
    assert star.background == pytest.approx(sky, abs=3 * sigma)


def test_measurement_errors_as_korimo_cli_reports_them(cli, tmp_path):
    path = write_oes(tmp_path / "himmel.oes", 40, 30, 9,
                     np.random.default_rng(3).normal(1000, 10, (30, 40)).round())
    exposure = korimo.open(path)
    outside = " außerhalb des Bildes (Spalten 1 bis 40, Zeilen 1 bis 30)"

    with pytest.raises(korimo.MeasurementError) as raised:
        exposure.star(20, 20)
    assert isinstance(raised.value, ValueError) and raised.value.filename == str(path)
    result = cli("star", path, "20", "20")
    assert result.returncode == 1
    assert result.stderr.decode() == raised.value.args[0] + ".\n"
    assert raised.value.args[0].startswith("Kein Stern im Umkreis von 10 Pixeln")
    assert str(pickle.loads(pickle.dumps(raised.value))) == str(raised.value)

    # Wrong input: ValueError, and wrong usage for korimo-cli.
    for point in [(40.5, 10), (10, 0.49)]:
        with pytest.raises(ValueError, match=re.escape("Der Punkt liegt" + outside)):
            exposure.star(*point)
    # A coordinate that is not a number is no point at all.
    with pytest.raises(ValueError, match="x must be a finite number"):
        exposure.star(math.nan, 3)
    result = cli("star", path, "40.5", "10")
    assert result.returncode == 2
    assert result.stderr.decode() == "korimo-cli: Der Punkt liegt" + outside + "\n"
    for region in [(41, 1, 50, 30), (1, -5, 40, 0)]:
        with pytest.raises(ValueError, match=re.escape("Der Bereich liegt" + outside)):
            exposure.stats(region=region)
    for radius in (0, -1, 100.5, math.inf):
        with pytest.raises(ValueError, match="ist keine Zahl über 0 bis 100"):
            exposure.star(20, 20, radius=radius)
    with pytest.raises(ValueError):
        exposure.stats(region=(1, 2, 3))
    with pytest.raises(TypeError):
        exposure.stats(region=(1, 2, 3.5, 4))
