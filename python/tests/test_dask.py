"""korimo.dask on a distributed.LocalCluster of two worker processes on this machine (loopback
only): the files and records of korimo-cli fits and catalog --json, a batch of files per task."""
import json
import os

import pytest

from conftest import demo_oes

distributed = pytest.importorskip("distributed")
import korimo.dask  # noqa: E402  (after the skip: it needs Dask)


@pytest.fixture(scope="module")
def client():
    # The workers inherit the environment: PYTHONPATH to the package under test.
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None)
    with cluster, distributed.Client(cluster) as connected:
        yield connected


def test_dask_converts_and_catalogues_as_korimo_cli(client, cli, demo, tmp_path):
    # Many files: copies of the demo files under other names.
    archive = tmp_path / "archiv"
    archive.mkdir()
    for i in range(12):
        for path in demo_oes(demo):
            os.link(path, archive / f"{i:02}-{path.name}")
    paths = sorted(str(p) for p in archive.iterdir())
    out = tmp_path / "dask"

    with distributed.get_task_stream(client) as tasks:
        written = korimo.dask.convert(paths, out, created=946684800)
        records = korimo.dask.catalog(paths)

    workers = set(client.scheduler_info()["workers"])
    assert len(workers) == 2
    converted = [task for task in tasks.data if "convert_batch" in task["key"]]
    catalogued = [task for task in tasks.data if "catalog_batch" in task["key"]]
    # Batches of files: two tasks for each worker thread to convert, one to catalogue.
    assert len(converted) == 4 and len(catalogued) == 2
    assert {task["worker"] for task in converted} == workers
    expected = tmp_path / "cli"
    assert cli("fits", "-o", expected, *paths,
               env=dict(os.environ, SOURCE_DATE_EPOCH="946684800")).returncode == 0
    assert written == [str(out / (os.path.basename(p)[:-4] + ".fits")) for p in paths]
    for name in written:
        assert (out / os.path.basename(name)).read_bytes() == \
            (expected / os.path.basename(name)).read_bytes(), name
    assert records == json.loads(cli("catalog", "--json", *paths).stdout)
    assert records == korimo.catalog(paths)


def test_dask_failures_as_korimo_raises_them(client, demo, tmp_path):
    paths = [str(p) for p in demo_oes(demo)] + [str(demo / "notizen.txt")]
    records, failures = korimo.dask.catalog(paths, errors="collect")
    assert len(records) == len(paths) - 1
    assert [type(f) for f in failures] == [korimo.FormatError]
    with pytest.raises(korimo.FormatError):
        korimo.dask.convert(paths, tmp_path)
    assert len(list(tmp_path.iterdir())) == len(paths) - 1
