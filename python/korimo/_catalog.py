"""The header catalogue of an archive, as ``korimo-cli catalog --json`` makes it."""
import json
import os

from . import _core


def _listing(folder, recursive):
    """The files in folder (bytes), with recursive those of its whole tree; symbolic links to
    folders are not followed inside it."""
    with os.scandir(folder) as entries:
        entries = list(entries)
    for entry in entries:
        if entry.is_file():
            yield entry.path
        elif recursive and entry.is_dir(follow_symlinks=False):
            yield from _listing(entry.path, recursive)


def _inputs(paths, recursive):
    """(path, named) for each file that paths stand for, in the byte order of the paths, each
    once (as it came first): a file as given, a folder for the files in it."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    inputs = {}
    for path in paths:
        path = os.fsencode(path)
        if os.path.isdir(path):
            for listed in _listing(path, recursive):
                inputs.setdefault(listed, False)
        else:
            inputs.setdefault(path, True)
    return sorted(inputs.items())


def _table(records, columns):
    from astropy.table import MaskedColumn, Table

    table = Table()
    for name in columns:
        values = [record[name] for record in records]
        present = [v for v in values if v is not None]
        if len(present) == len(values):
            table[name] = values
        else:
            fill = type(present[0])() if present else 0.0
            table[name] = MaskedColumn([fill if v is None else v for v in values],
                                       mask=[v is None for v in values])
    return table


def catalog(paths, recursive=False, output="records"):
    """The header catalogue of the OES files that ``paths`` stand for: the records of
    ``korimo-cli catalog --json``, the same columns with the same values.

    ``paths``: a path or a list of paths. A file is taken as given and must be an OES file
    (else ``korimo.FormatError``; ``OSError`` when it cannot be opened); a folder stands for the
    OES files in it (others are passed over), with ``recursive`` for those of its whole tree
    (symbolic links to folders are not followed). Each file once, in the byte order of the paths.
    Every record is read from the file's 512-byte header alone, whatever its pixel type and size.

    ``output``: ``"records"`` gives a list of dicts (column name to value, ``None`` where the
    catalogue has none), ``"astropy"`` an ``astropy.table.Table`` (masked where ``None``),
    ``"pandas"`` a ``pandas.DataFrame``.
    """
    if output not in ("records", "astropy", "pandas"):
        raise ValueError(f"output must be 'records', 'astropy' or 'pandas', not {output!r}")
    records = []
    for path, named in _inputs(paths, recursive):
        try:
            records.append(json.loads(_core.catalog_record(path)))
        except (ValueError, OSError):
            if named:
                raise
    columns = _core.catalog_columns()
    if output == "astropy":
        return _table(records, columns)
    if output == "pandas":
        import pandas

        return pandas.DataFrame.from_records(records, columns=columns)
    return records
