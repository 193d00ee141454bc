"""korimo.to_fits and to_hdulist against korimo-cli fits, and OES in astropy's unified I/O."""
import datetime
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest
from astropy import units
from astropy.io import fits
from astropy.nddata import CCDData

import korimo
from conftest import demo_oes, write_oes


@pytest.fixture(scope="module")
def cli_fits(cli, demo, tmp_path_factory):
    """The FITS files of korimo-cli fits for the demo files, written at a fixed DATE."""
    out = tmp_path_factory.mktemp("cli-fits")
    env = dict(os.environ, SOURCE_DATE_EPOCH="946684800")
    assert cli("fits", "-o", out, demo, env=env).returncode == 0
    return lambda oes: out / (oes.stem + ".fits")


def test_to_fits_writes_the_bytes_of_korimo_cli_fits(demo, cli_fits, tmp_path):
    for path in demo_oes(demo):
        out = tmp_path / (path.stem + ".fits")
        korimo.to_fits(path, out, created=946684800)
        assert out.read_bytes() == cli_fits(path).read_bytes(), path.name


def test_the_time_written_as_date(demo, tmp_path):
    path = demo_oes(demo)[0]
    when = datetime.datetime(2001, 2, 3, 4, 5, 6, tzinfo=datetime.timezone.utc)
    assert korimo.to_hdulist(path, created=when)[0].header["DATE"] == "2001-02-03T04:05:06"
    assert korimo.to_hdulist(path, created=0)[0].header["DATE"] == "1970-01-01T00:00:00"
    for wrong in (-1, korimo._core.LATEST_CREATION_TIME + 1):
        with pytest.raises(ValueError):
            korimo.to_fits(path, tmp_path / "x.fits", created=wrong)
    assert list(tmp_path.iterdir()) == []


def test_without_a_time_given_source_date_epoch_is_taken_as_korimo_cli_takes_it(
        demo, cli_fits, tmp_path, monkeypatch):
    path = demo_oes(demo)[0]
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "946684800")
    out = tmp_path / "set.fits"
    korimo.to_fits(path, out)
    assert out.read_bytes() == cli_fits(path).read_bytes()
    assert korimo.to_hdulist(path)[0].header["DATE"] == "2000-01-01T00:00:00"
    for malformed in ("1e9", "12abc", "-1", "1.5", "", "253402300800"):
        monkeypatch.setenv("SOURCE_DATE_EPOCH", malformed)
        with pytest.raises(ValueError, match="SOURCE_DATE_EPOCH muss eine ganze Zahl"):
            korimo.to_fits(path, tmp_path / "malformed.fits")
    assert not (tmp_path / "malformed.fits").exists()
    # A time given wins over the environment.
    assert korimo.to_hdulist(path, created=0)[0].header["DATE"] == "1970-01-01T00:00:00"


def test_to_fits_keeps_an_existing_file_unless_overwrite(demo, tmp_path):
    path = demo_oes(demo)[0]
    out = tmp_path / "out.fits"
    out.write_bytes(b"alt")
    with pytest.raises(FileExistsError, match="Die Zieldatei existiert bereits"):
        korimo.to_fits(path, out)
    assert out.read_bytes() == b"alt"
    korimo.to_fits(path, out, overwrite=True)
    assert out.read_bytes()[:6] == b"SIMPLE"
    assert [p.name for p in tmp_path.iterdir()] == ["out.fits"]


def test_to_fits_names_an_output_that_cannot_be_made(demo, tmp_path):
    out = tmp_path / "fehlt" / "out.fits"
    with pytest.raises(FileNotFoundError) as raised:
        korimo.to_fits(demo_oes(demo)[0], out)
    assert raised.value.filename == str(out)
    assert "Der Ordner existiert nicht" in str(raised.value)


def test_to_fits_refuses_as_korimo_open(demo, tmp_path):
    with pytest.raises(korimo.FormatError):
        korimo.to_fits(demo / "notizen.txt", tmp_path / "n.fits")
    with pytest.raises(FileNotFoundError):
        korimo.to_fits(demo / "fehlt.oes", tmp_path / "n.fits")
    assert list(tmp_path.iterdir()) == []


def test_to_hdulist_equals_the_file_of_korimo_cli_fits(demo, cli_fits):
    for path in demo_oes(demo):
        with fits.open(cli_fits(path)) as written:
            diff = fits.FITSDiff(korimo.to_hdulist(path), written,
                                 ignore_keywords=["DATE", "CHECKSUM"])
            assert diff.identical, diff.report()


def test_ccddata_read_equals_reading_the_exported_fits(demo, cli_fits):
    for path in demo_oes(demo):
        typ = korimo.open(path).header.typ
        unit = None if typ in (4, 9) else units.electron
        ccd = CCDData.read(path, unit=unit)
        assert ccd.unit == (units.adu if typ in (4, 9) else units.electron)
        expected = CCDData.read(cli_fits(path), unit=unit)
        np.testing.assert_array_equal(ccd.data, expected.data)
        assert ccd.data.dtype.newbyteorder("=") == expected.data.dtype.newbyteorder("=")
        assert ccd.unit == expected.unit
        assert ccd.wcs is None and expected.wcs is None
        keys = [k for k in expected.meta if k not in ("DATE", "CHECKSUM")]
        assert [k for k in ccd.meta if k not in ("DATE", "CHECKSUM")] == keys
        assert all(ccd.meta[k] == expected.meta[k] for k in keys if k not in
                   ("COMMENT", "HISTORY"))


def test_ccddata_read_with_format_and_adu_unless_a_unit_is_given(demo, tmp_path):
    path = tmp_path / "bild.dat"  # no telling extension: identified by its header alone
    path.write_bytes((demo / "m13-kugelsternhaufen.oes").read_bytes())
    assert CCDData.read(path, format="oes", unit="adu").shape == korimo.open(path).data.shape
    # The float types: the FITS file has no BUNIT, the OES reader takes adu (as for 4 and 9).
    assert CCDData.read(path).unit == units.adu
    assert CCDData.read(path, unit="electron").unit == units.electron


def test_ccddata_identifies_only_oes_files(demo):
    with pytest.raises(Exception) as raised:
        CCDData.read(demo / "notizen.txt")
    assert not isinstance(raised.value, korimo.FormatError)


@pytest.mark.parametrize("order", ["korimo-first", "astropy-first"])
def test_the_format_is_registered_whatever_is_imported_first(demo, order):
    imports = ["import korimo", "from astropy.nddata import CCDData"]
    if order == "astropy-first":
        imports.reverse()
    script = textwrap.dedent(f"""
        import sys
        {imports[0]}
        if "{order}" == "korimo-first":
            assert "astropy" not in sys.modules, "import korimo imported astropy"
        {imports[1]}
        print(CCDData.read(sys.argv[1]).shape)
    """)
    path = demo / "m51-strudelgalaxie.oes"
    result = subprocess.run([sys.executable, "-c", script, str(path)], capture_output=True,
                            text=True, check=False)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == str(korimo.open(path).data.shape)


def test_empty_image_gives_an_empty_fits_image(tmp_path):
    path = write_oes(tmp_path / "leer.oes", 0, 0, 9)
    hdulist = korimo.to_hdulist(path)
    assert hdulist[0].header["NAXIS1"] == 0 and hdulist[1].name == "OESHEAD"
