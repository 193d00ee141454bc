"""Korimo for Python: OES image files for numpy, astropy, pandas and Dask.

An OES file is an exposure of an astronomical CCD camera system: a 512-byte header, then the
pixels. This package reads them with Korimo's own C++ core, so its values are those of the viewer
and of ``korimo-cli``, by the same code.

    >>> import korimo
    >>> with korimo.open("m42.oes") as exposure:   # a path, a file object or io.BytesIO
    ...     exposure.data                  # the raw pixels, numpy, mapped from the file
    ...     exposure.header["Typ"], exposure.header.date_obs, exposure.header.temperature
    ...     indices, palette = exposure.preview()      # the viewer's preview
    ...     exposure.stats().median, exposure.stats(region=(100, 80, 180, 140)).zscale
    ...     exposure.star(110, 150).fwhm               # as korimo-cli stats and star
    >>> korimo.to_fits("m42.oes", "m42.fits")      # as korimo-cli fits
    >>> hdulist = korimo.to_hdulist("m42.oes")     # the same, in memory
    >>> korimo.statistics(data - dark)             # any uint8, int16 or float32 array
    >>> korimo.catalog("archive/", recursive=True, output="pandas", errors="collect")

With astropy, ``astropy.nddata.CCDData.read("m42.oes")`` reads an OES file as it reads the FITS
file of the export.

Errors (chosen by the kind of the core's error, never by its text): ``OSError`` for a file that
cannot be opened, its subclass by the errno; ``korimo.FormatError`` (a ``ValueError``) for a file
that is no OES file or of a pixel type Korimo does not read, ``korimo.TruncatedError`` (a
``FormatError`` and an ``EOFError``) for a file shorter than its header promises,
``korimo.MeasurementError`` (a ``ValueError``) when a star measurement finds no star. The messages
are the program's own (German) texts.

Files are read, converted and written with Python's interpreter lock released, so a pool of
threads over files works on as many files at once as there are cores.
"""
from . import _astropy_io
from ._catalog import catalog
from ._errors import FormatError, MeasurementError, TruncatedError
from ._exposure import (Exposure, Header, Preview, StarMeasurement, Statistics, measure_star,
                        open, statistics, to_fits, to_hdulist)
from ._version import __version__

__all__ = ["open", "Exposure", "Header", "Preview", "Statistics", "StarMeasurement", "to_fits",
           "to_hdulist", "statistics", "measure_star", "catalog", "FormatError",
           "TruncatedError", "MeasurementError", "__version__"]

_astropy_io.install()
