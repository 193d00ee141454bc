"""The header catalogue of an archive, as ``korimo-cli catalog --json`` makes it."""
import json
import os

from . import _core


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

    ``paths``: a path or a list of paths, walked by the rule of ``korimo-cli catalog`` (the same
    code). A file is taken as given and must be an OES file (else ``korimo.FormatError``); a
    folder stands for the OES files in it (others are passed over), with ``recursive`` for those
    of its whole tree (symbolic links to folders are not followed). Each file once, in the byte
    order of the paths. Every record is read from the file's 512-byte header alone, whatever its
    pixel type and size.

    Where ``korimo-cli catalog`` reports an input and goes on, this raises, at the first such
    input in that order: ``OSError`` (with ``errno`` and ``filename``) for a file that cannot be
    opened, named or in a folder (no read permission, a link whose target is gone), and for a
    folder that cannot be listed.

    ``output``: ``"records"`` gives a list of dicts (column name to value, ``None`` where the
    catalogue has none), ``"astropy"`` an ``astropy.table.Table`` (masked where ``None``),
    ``"pandas"`` a ``pandas.DataFrame``.
    """
    if output not in ("records", "astropy", "pandas"):
        raise ValueError(f"output must be 'records', 'astropy' or 'pandas', not {output!r}")
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    records = [json.loads(record) for record in
               _core.catalog_records([os.fsencode(path) for path in paths], bool(recursive))]
    columns = _core.catalog_columns()
    if output == "astropy":
        return _table(records, columns)
    if output == "pandas":
        import pandas

        return pandas.DataFrame.from_records(records, columns=columns)
    return records
