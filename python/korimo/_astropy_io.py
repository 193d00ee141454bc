"""OES files in astropy's unified I/O: ``CCDData.read("m42.oes")`` (identified by the OES header
test, or with ``format="oes"``).

astropy is not imported for this: the format is registered as soon as ``astropy.nddata`` is
imported, before or after ``korimo``.
"""
import importlib.abc
import importlib.util
import sys
import time

from . import _core, _source
from ._exposure import Exposure

FORMAT = "oes"


def is_oes(origin, path, fileobj, *args, **kwargs):
    """astropy's identifier: a file whose first 512 bytes pass the OES header test."""
    if origin != "read":
        return False
    if fileobj is not None:
        try:
            position = fileobj.tell()
            try:
                first = fileobj.read(512)
            finally:
                fileobj.seek(position)
        except (OSError, ValueError, AttributeError):
            return False
    elif _source.is_path(path):
        try:
            with open(_source.path_bytes(path), "rb") as file:
                first = file.read(512)
        except (OSError, ValueError):
            return False
    else:
        return False
    return isinstance(first, bytes) and _core.is_oes_header(first)


def _created_now():
    """DATE of the header in meta: SOURCE_DATE_EPOCH as korimo-cli fits takes it where it is
    well-formed, else now. A read never fails for a variable meant for writing files."""
    try:
        return _core.creation_time()
    except ValueError:
        return int(time.time())


def read_ccddata(path, unit=None):
    """Reads an OES file (a path, a binary file object, or bytes in memory) as
    ``astropy.nddata.CCDData``, as ``CCDData.read`` reads the FITS file that ``korimo-cli fits``
    writes for it: the data in the FITS file's row order (the file's last row first, so that the
    picture shows upright with the origin at the bottom), mapped from the file copy-on-write as
    astropy maps FITS files (writable; what is written changes neither the file nor another
    reader's data), the primary header's keywords as ``meta``. The unit is ``adu`` unless
    ``unit=`` gives another (the FITS file says ``BUNIT = 'adu'`` for Typ 4 and 9; for the float
    types it says nothing, and ``adu`` is taken too).
    """
    from astropy import units
    from astropy.io import fits
    from astropy.nddata import CCDData

    # Without format="oes", astropy hands over the file it opened to identify the format (for a
    # compressed file, the decompressing reader): that file is read.
    exposure = Exposure(path, _mode="copy-on-write")
    try:
        header = fits.Header.fromstring(
            exposure._file.fits_primary_header(_created_now()).decode("ascii"))
        if unit is None:
            unit = header.get("BUNIT", "adu").strip().lower()
        # The export has no WCS keywords, so there is no WCS to take out of the header.
        return CCDData(exposure.data[::-1], meta=header, unit=units.Unit(unit))
    finally:
        # The map stays as long as the data.
        exposure.close()


def register():
    """Registers the format with astropy's unified I/O (once)."""
    from astropy.io import registry
    from astropy.nddata import CCDData

    if FORMAT in registry.get_formats(CCDData, "Read")["Format"]:
        return
    registry.register_reader(FORMAT, CCDData, read_ccddata)
    registry.register_identifier(FORMAT, CCDData, is_oes)


class _LoaderThenRegister(importlib.abc.Loader):
    def __init__(self, loader):
        self._loader = loader

    def create_module(self, found):
        return self._loader.create_module(found)

    def exec_module(self, module):
        self._loader.exec_module(module)
        register()


class _RegisterOnImport(importlib.abc.MetaPathFinder):
    """Registers the format right after ``astropy.nddata`` has been imported."""

    def find_spec(self, name, path=None, target=None):
        if name != "astropy.nddata":
            return None
        sys.meta_path.remove(self)
        # What the import system found for astropy.nddata, its loader wrapped.
        found = importlib.util.find_spec(name)
        if found is not None and found.loader is not None:
            found.loader = _LoaderThenRegister(found.loader)
        return found


def install():
    """Registers the format now when astropy.nddata is there, else when it is imported."""
    if "astropy.nddata" in sys.modules:
        register()
    elif not any(isinstance(f, _RegisterOnImport) for f in sys.meta_path):
        sys.meta_path.insert(0, _RegisterOnImport())
