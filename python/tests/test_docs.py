"""The Python examples of docs/python.md and the README run as they stand, each block on its own,
in a folder that holds the demo files under the names they use (m42.oes, m51.oes, archive/)."""
import re
import shutil

import pytest

from conftest import REPO

DOCUMENTS = ["docs/python.md", "README.md"]
BLOCK = re.compile(r"```python\n(.*?)```", re.S)


def blocks():
    for document in DOCUMENTS:
        for number, block in enumerate(BLOCK.findall((REPO / document).read_text()), 1):
            yield pytest.param(document, block, id=f"{document}-{number}")


@pytest.fixture()
def folder(demo, tmp_path):
    shutil.copy(demo / "m42-orionnebel.oes", tmp_path / "m42.oes")
    shutil.copy(demo / "m51-strudelgalaxie.oes", tmp_path / "m51.oes")
    shutil.copytree(demo, tmp_path / "archive")
    return tmp_path


@pytest.mark.parametrize("document, block", blocks())
def test_the_documents_examples_run_as_written(folder, monkeypatch, document, block):
    monkeypatch.chdir(folder)
    namespace = {"__name__": "__main__"}
    exec(compile(block, document, "exec"), namespace)  # pylint: disable=exec-used


def test_every_document_has_examples():
    assert all(BLOCK.search((REPO / document).read_text()) for document in DOCUMENTS)
