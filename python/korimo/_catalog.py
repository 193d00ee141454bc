"""The header catalogue of an archive, as ``korimo-cli catalog --json`` makes it."""
import json
import os

from . import _core, _source

_ERRORS = ("raise", "skip", "collect")
_OUTPUTS = ("records", "astropy", "pandas")


def _reals(values):
    # JSON holds a float that is no number as its text.
    return [float(v) if isinstance(v, str) else v for v in values]


def _table(records, columns, types):
    """An astropy Table: each column of its type whatever the values (masked where missing),
    date_obs as astropy Time."""
    import numpy
    from astropy.table import MaskedColumn, Table
    from astropy.time import Time

    table = Table()
    for name, kind in zip(columns, types):
        values = [record[name] for record in records]
        missing = [v is None for v in values]
        if kind == "time":
            present = [v for v in values if v is not None]
            times = Time(present or [], format="isot", scale="utc", precision=3)
            if any(missing):
                full = Time(["2000-01-01T00:00:00.000"] * len(values), format="isot",
                            scale="utc", precision=3)
                full[[i for i, m in enumerate(missing) if not m]] = times
                full[[i for i, m in enumerate(missing) if m]] = numpy.ma.masked
                times = full
            table[name] = times
            continue
        dtype = {"text": str, "integer": numpy.int64, "real": numpy.float64}[kind]
        fill = {"text": "", "integer": 0, "real": numpy.nan}[kind]
        filled = [fill if v is None else v for v in values]
        if kind == "real":
            filled = _reals(filled)
        column = numpy.array(filled, dtype=dtype) if filled else numpy.array([], dtype=dtype)
        table[name] = MaskedColumn(column, mask=missing, dtype=dtype)
    return table


def _frame(records, columns, types):
    """A pandas DataFrame: each column of its type whatever the values, date_obs as
    datetime64[ns] (NaT where missing), whole numbers as Int64 (pandas' missing value)."""
    import pandas

    data = {}
    for name, kind in zip(columns, types):
        values = [record[name] for record in records]
        if kind == "time":
            data[name] = pandas.to_datetime(pandas.Series(values, dtype=object),
                                            format="%Y-%m-%dT%H:%M:%S.%f")
        elif kind == "integer":
            data[name] = pandas.Series(values, dtype="Int64")
        elif kind == "real":
            data[name] = pandas.Series(_reals([float("nan") if v is None else v
                                               for v in values]), dtype="float64")
        else:
            data[name] = pandas.Series(values, dtype=object)
    return pandas.DataFrame(data, columns=columns)


def catalog(paths, recursive=False, output="records", errors="raise"):
    """The header catalogue of the OES files that ``paths`` stand for: the records of
    ``korimo-cli catalog --json``, the same columns with the same values.

    ``paths``: a path or a list of paths, walked by the rule of ``korimo-cli catalog`` (the same
    code). A file is taken as given and must be an OES file (else ``korimo.FormatError``); a
    folder stands for the OES files in it (others are passed over), with ``recursive`` for those
    of its whole tree (symbolic links to folders are not followed). Each file once, in the byte
    order of the paths. Every record is read from the file's 512-byte header alone, whatever its
    pixel type and size.

    ``errors``: what happens where ``korimo-cli catalog`` reports an input and goes on (a named
    file that is no OES file, a file that cannot be opened, named or in a folder, a folder that
    cannot be listed): ``"raise"`` (the default) raises at the first such input in that order
    (``korimo.FormatError``; ``OSError`` with ``errno`` and ``filename``); ``"skip"`` passes over
    them; ``"collect"`` passes over them too and returns ``(catalogue, failures)``, the failures
    the exceptions that ``"raise"`` would raise, in that order, each with its ``filename``.

    ``output``: ``"records"`` gives a list of dicts (column name to value, ``None`` where the
    catalogue has none): the JSON of ``korimo-cli catalog --json``, but ``file`` as
    ``os.fsdecode`` gives the name, so that it opens the file again whatever its bytes; ``"astropy"`` an
    ``astropy.table.Table``, ``"pandas"`` a ``pandas.DataFrame``. In both every column has one
    type whatever the files hold (texts; 64-bit whole numbers, pandas' ``Int64``; 64-bit floats,
    with NaN for a float that is no number; missing values masked, ``NA`` or ``NaN``), so that
    tables of two batches stack; ``date_obs`` is an astropy ``Time`` (UTC, the camera system's
    clock) or ``datetime64[ns]`` (``NaT`` where missing). The columns include the site's
    ``site_latitude_deg`` and ``site_longitude_deg``, as the header decodes them.
    """
    if output not in _OUTPUTS:
        raise ValueError(f"output must be 'records', 'astropy' or 'pandas', not {output!r}")
    if errors not in _ERRORS:
        raise ValueError(f"errors must be 'raise', 'skip' or 'collect', not {errors!r}")
    if _source.is_path(paths):
        paths = [paths]
    results = _core.catalog_records([_source.path_bytes(path) for path in paths],
                                    bool(recursive))
    records = []
    failures = []
    for result in results:
        if isinstance(result, BaseException):
            if errors == "raise":
                raise result
            failures.append(result)
        else:
            path, text = result
            record = json.loads(text)
            # The name as os.fsdecode gives it (as Exposure.path), which opens the file again
            # also when it is no UTF-8 (the JSON text shows such bytes as Windows-1252).
            record["file"] = os.fsdecode(path)
            records.append(record)
    columns = _core.catalog_columns()
    types = _core.catalog_column_types()
    if output == "astropy":
        table = _table(records, columns, types)
    elif output == "pandas":
        table = _frame(records, columns, types)
    else:
        table = records
    return (table, failures) if errors == "collect" else table

