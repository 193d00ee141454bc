"""korimo.catalog against korimo-cli catalog --json, and threads over files."""
import concurrent.futures
import json
import shutil

import numpy as np
import pytest

import korimo
from conftest import demo_oes


@pytest.fixture(scope="module")
def archive(demo, tmp_path_factory):
    """A tree of demo files: the demo folder at the top and a copy of it one level down."""
    root = tmp_path_factory.mktemp("archive")
    for path in demo.iterdir():
        shutil.copy(path, root / path.name)
        (root / "nacht2").mkdir(exist_ok=True)
        shutil.copy(path, root / "nacht2" / path.name)
    return root


@pytest.mark.parametrize("recursive", [False, True], ids=["folder", "recursive"])
def test_catalog_equals_korimo_cli_catalog_json(cli, archive, recursive):
    args = ["catalog", "--json"] + (["-r"] if recursive else []) + [archive]
    expected = json.loads(cli(*args).stdout)
    assert korimo.catalog(archive, recursive=recursive) == expected
    assert len(expected) == len(demo_oes(archive)) * (2 if recursive else 1)


def test_catalog_of_named_files_in_byte_order_each_once(cli, archive):
    named = [archive / "nacht2" / "m42-orionnebel.oes", archive / "m51-strudelgalaxie.oes",
             archive / "m51-strudelgalaxie.oes"]
    expected = json.loads(cli("catalog", "--json", *named).stdout)
    assert korimo.catalog(named) == expected
    assert [r["file"] for r in expected] == sorted({str(p) for p in named})


def test_catalog_refuses_a_named_file_that_is_no_oes_file(archive):
    with pytest.raises(korimo.FormatError, match="Dies ist keine OES-Datei"):
        korimo.catalog([archive / "m42-orionnebel.oes", archive / "notizen.txt"])


def test_catalog_raises_where_korimo_cli_catalog_reports(cli, tmp_path):
    from conftest import write_oes

    write_oes(tmp_path / "a.oes", 1, 1, 9, np.array([[1]]))
    (tmp_path / "notizen.txt").write_text("Himmel klar")
    (tmp_path / "w.oes").symlink_to(tmp_path / "weg.oes")  # its target is gone
    result = cli("catalog", "--json", tmp_path)
    assert result.returncode == 1
    assert result.stderr.decode() == f"{tmp_path / 'w.oes'}: Die Datei kann nicht geöffnet werden\n"
    with pytest.raises(FileNotFoundError, match="Die Datei kann nicht geöffnet werden") as raised:
        korimo.catalog(tmp_path)
    assert raised.value.filename == str(tmp_path / "w.oes")
    (tmp_path / "w.oes").unlink()
    assert korimo.catalog(tmp_path) == json.loads(cli("catalog", "--json", tmp_path).stdout)


def test_catalog_as_astropy_table_and_pandas_dataframe(archive):
    records = korimo.catalog(archive)
    table = korimo.catalog(archive, output="astropy")
    frame = korimo.catalog(archive, output="pandas")
    assert table.colnames == list(records[0]) == list(frame.columns)
    assert len(table) == len(frame) == len(records)
    # date_obs as astropy Time and as datetime64 of the records' texts.
    assert list(table["date_obs"].isot) == [r["date_obs"] for r in records]
    assert [t.isoformat(timespec="milliseconds") for t in frame["date_obs"]] == \
        [r["date_obs"] for r in records]
    assert list(frame["dx"]) == [r["dx"] for r in records]
    with pytest.raises(ValueError):
        korimo.catalog(archive, output="csv")


def test_catalog_table_masks_missing_values(tmp_path):
    from conftest import write_oes

    write_oes(tmp_path / "a.oes", 1, 1, 9, np.array([[1]]), floats={128: -20.0})
    write_oes(tmp_path / "b.oes", 1, 1, 9, np.array([[1]]), floats={128: -500.0})
    table = korimo.catalog(tmp_path, output="astropy")
    assert list(table["temperature_c"].mask) == [False, True]
    assert table["temperature_c"][0] == -20.0


def fingerprint(path):
    """Everything the module makes of one file."""
    exposure = korimo.open(path)
    indices, palette = exposure.preview()
    return (exposure.data.tobytes(), exposure.samples.tobytes(), indices.tobytes(),
            palette.tobytes(), exposure.header.raw, korimo.catalog(path), exposure.stats())


def test_threads_give_the_results_of_one(demo):
    paths = demo_oes(demo) * 4
    alone = [fingerprint(p) for p in paths]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        assert list(pool.map(fingerprint, paths)) == alone
        fits_alone = [korimo.open(p)._file.fits_bytes(0) for p in paths]
        assert list(pool.map(lambda p: korimo.open(p)._file.fits_bytes(0), paths)) == fits_alone
        # One exposure measured by several threads at once: its pixels are read in once.
        shared = korimo.open(paths[0])
        expected = korimo.open(paths[0]).stats(region=(1, 1, 50, 40))
        assert list(pool.map(lambda _: shared.stats(region=(1, 1, 50, 40)), range(8))) == \
            [expected] * 8
