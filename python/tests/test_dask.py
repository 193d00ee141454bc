"""The Dask example of docs/python.md, run as it stands on a distributed.LocalCluster of two worker
processes on this machine (loopback only), against korimo-cli fits and catalog --json."""
import json
import os
import re

import pytest

from conftest import REPO, demo_oes

distributed = pytest.importorskip("distributed")

MARK = "<!-- python/tests/test_dask.py runs this block as it stands -->"


def documented_example():
    """The functions of the marked code block of docs/python.md."""
    text = (REPO / "docs" / "python.md").read_text()
    block = re.search(re.escape(MARK) + r"\n```python\n(.*?)```", text, re.S)
    assert block, "docs/python.md has no marked Dask example"
    namespace = {"__name__": "docs_python_md"}
    exec(compile(block.group(1), "docs/python.md", "exec"), namespace)  # pylint: disable=exec-used
    return namespace


@pytest.fixture(scope="module")
def client():
    # The workers inherit the environment: PYTHONPATH to the package under test.
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None)
    with cluster, distributed.Client(cluster) as connected:
        yield connected


def test_dask_converts_and_catalogues_as_korimo_cli(client, cli, demo, tmp_path):
    example = documented_example()
    paths = [str(p) for p in demo_oes(demo)]
    out = tmp_path / "dask"
    out.mkdir()

    with distributed.get_task_stream(client) as tasks:
        written = example["convert_archive"](paths, str(out), created=946684800)
        records = example["catalog_archive"](paths)

    workers = set(client.scheduler_info()["workers"])
    assert len(workers) == 2
    # Keys are "('convert-<token>', 0)": the task's name and its partition.
    ran = [task for task in tasks.data if task["key"].startswith(("('convert-", "('lambda-"))]
    assert len(ran) >= 2 * len(paths) and {task["worker"] for task in ran} <= workers
    expected = tmp_path / "cli"
    assert cli("fits", "-o", expected, *paths,
               env=dict(os.environ, SOURCE_DATE_EPOCH="946684800")).returncode == 0
    assert [os.path.basename(w) for w in written] == [os.path.basename(p)[:-4] + ".fits"
                                                      for p in paths]
    for name in written:
        assert (out / os.path.basename(name)).read_bytes() == \
            (expected / os.path.basename(name)).read_bytes(), name
    assert records == json.loads(cli("catalog", "--json", *paths).stdout)
