"""An archive converted and catalogued with Dask, on the cores of one machine or the workers of a
cluster, a batch of files per task: a task costs the scheduler far more than one file costs
korimo, so that one task per file would leave the workers waiting on the scheduler.

    >>> import korimo.dask
    >>> written = korimo.dask.convert(paths, "/archive-fits")
    >>> records = korimo.dask.catalog(paths)

Both run on Dask's current scheduler: the default one of ``dask.bag`` (processes on this machine)
or, once a ``distributed.Client`` is made, its cluster. The workers need ``korimo`` installed and
the files at the same paths (a shared file system). Needs ``dask`` (``python3-dask``), for a
cluster ``distributed`` (``python3-distributed``).
"""
import os

from . import _catalog, _core, _exposure, _source


def _tasks(count, tasks, per_thread):
    """The number of tasks for count files: tasks when given, else per_thread for each thread of
    the cluster's workers (of the machine's cores without one), never more than the files."""
    if tasks is None:
        try:
            from distributed import default_client

            threads = sum(default_client().nthreads().values())
        except (ImportError, ValueError):
            threads = os.cpu_count() or 1
        tasks = per_thread * threads
    return max(1, min(count, int(tasks)))


def _bag(paths, tasks, per_thread):
    import dask.bag

    paths = list(paths)
    return dask.bag.from_sequence(paths, npartitions=_tasks(len(paths), tasks, per_thread))


def fits_name(path, out_dir):
    """The FITS file's name in out_dir for the OES file path, as korimo-cli fits -o names it:
    the file's name with .fits for its extension."""
    name = os.path.basename(os.fsdecode(path))
    stem, extension = os.path.splitext(name)
    return os.path.join(os.fsdecode(out_dir), (stem if extension else name) + ".fits")


def _convert_batch(paths, out_dir, overwrite, created):
    paths = list(paths)
    outputs = [fits_name(path, out_dir) for path in paths]
    failures = _core.write_fits_many([_source.path_bytes(p) for p in paths],
                                     [_source.path_bytes(o) for o in outputs], overwrite, created)
    return [(out, failure) for out, failure in zip(outputs, failures)]


def convert(paths, out_dir, overwrite=False, created=None, tasks=None):
    """Converts every OES file of paths into out_dir (made when missing), as
    ``korimo-cli fits -o out_dir`` does (the same writer, the same names, each output's folder
    synced once per task), a batch of files per task. Returns the names written, in the order of paths. The first failure is
    raised (as ``korimo.to_fits`` raises it) once all files are done.

    ``created``: the files' DATE, as for ``korimo.to_fits`` (taken once, here, so that every
    worker writes the same); ``tasks``: how many tasks (default: two for each worker thread).
    """
    created = _exposure._creation_time(created)
    os.makedirs(out_dir, exist_ok=True)
    # Two tasks a thread: a thread that finishes early takes another batch.
    results = _bag(paths, tasks, 2).map_partitions(_convert_batch, os.fsdecode(out_dir),
                                                bool(overwrite), created).compute()
    for _, failure in results:
        if failure is not None:
            raise failure
    return [out for out, _ in results]


def _catalog_batch(paths, recursive):
    records, failures = _catalog.catalog(list(paths), recursive=recursive, errors="collect")
    return [(records, failures)]


def catalog(paths, recursive=False, errors="raise", tasks=None):
    """The records of ``korimo.catalog(paths, recursive)``, a batch of paths per task, one
    ``korimo.catalog`` call per batch: the batches in the order of paths, each in the
    catalogue's order, so for sorted paths the order of ``korimo.catalog(paths)``. ``errors``
    as for ``korimo.catalog``: with ``"collect"`` returns ``(records, failures)``. ``tasks``:
    how many tasks (default: one for each worker thread)."""
    if errors not in ("raise", "skip", "collect"):
        raise ValueError(f"errors must be 'raise', 'skip' or 'collect', not {errors!r}")
    # One task a thread: a record costs microseconds, a task milliseconds.
    batches = _bag(paths, tasks, 1).map_partitions(_catalog_batch, bool(recursive)).compute()
    records = [record for batch, _ in batches for record in batch]
    failures = [failure for _, batch in batches for failure in batch]
    if errors == "raise" and failures:
        raise failures[0]
    return (records, failures) if errors == "collect" else records
