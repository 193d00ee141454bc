"""One OES exposure: its header, its pixels, the viewer's samples and preview, the image window's
statistics and star measurement, its FITS form."""
import collections
import collections.abc
import datetime
import math
import numbers
import operator
import os
import threading

import numpy

from . import _core, _source

# The fields that the header dialog shows, in header order: every field but Reserved and the two
# magic numbers.
_HIDDEN_FIELDS = ("Reserved", "Magic1", "Magic2")
_REMARK_FIELDS = ("Bem1", "Bem2", "Bem3", "Bem4")


def _creation_time(created):
    """The FITS file's DATE in seconds since 1970 (UTC): created, or when it is None the time
    korimo-cli fits would write ($SOURCE_DATE_EPOCH when it is set, else now)."""
    if created is None:
        return _core.creation_time()
    seconds = int(created.timestamp() if isinstance(created, datetime.datetime) else created)
    if not 0 <= seconds <= _core.LATEST_CREATION_TIME:
        raise ValueError(f"created must lie between 1970 and the end of 9999, not {created!r}")
    return seconds


class Header(collections.abc.Mapping):
    """The 512-byte header of an OES file.

    As a mapping it holds the 39 fields that Korimo's header dialog shows, by their names, in
    header order: ``dx``, ``dy``, ``PxLen``, ``Sign``, ``Typ``, ``Status``, ``YeMoDa``, ``HoMiSe``,
    ... ``FixOffset``, ``FixDynamic``, ``Bem1`` ... ``Bem4``. Integer fields are ``int``, float
    fields the stored 4-byte float exactly as a Python ``float``, and the four remark lines ``str``
    (their bytes up to the first zero byte, Windows-1252).

    ``raw`` holds every field as stored, ``Reserved``, ``Magic1``, ``Magic2`` included (the remark
    lines and ``Reserved`` as ``bytes``); ``bytes`` the 512 bytes verbatim.

    The decoded values follow the rules of Korimo's FITS export and catalogue, and are ``None``
    when the stored value is out of any sensible range (``problems`` then says why):
    ``date_obs`` (``datetime.datetime`` of the camera system's clock, to the millisecond),
    ``exposure_time`` (seconds), ``temperature`` (degrees Celsius), ``ra`` and ``dec`` (degrees;
    ``ra_hms`` and ``dec_dms`` as sexagesimal text), ``site_latitude`` (degrees north) and
    ``site_longitude`` (degrees east, its sign decided by the sidereal time), ``remarks`` (the four
    remark lines).
    """

    def __init__(self, header_bytes):
        if len(header_bytes) != 512:
            raise ValueError("an OES header is 512 bytes")
        self._bytes = bytes(header_bytes)
        self._raw = dict(_core.raw_fields(self._bytes))
        decoded = _core.decoded_values(self._bytes)
        self._fields = {}
        for name, value in self._raw.items():
            if name in _HIDDEN_FIELDS:
                continue
            if name in _REMARK_FIELDS:
                value = decoded["remarks"][_REMARK_FIELDS.index(name)]
            self._fields[name] = value
        self._decoded = decoded

    def __getitem__(self, name):
        return self._fields[name]

    def __iter__(self):
        return iter(self._fields)

    def __len__(self):
        return len(self._fields)

    def __repr__(self):
        return (f"<korimo.Header {self.columns} x {self.rows}, Typ {self.typ}, "
                f"date_obs {self.date_obs}>")

    @property
    def bytes(self):
        """The 512 header bytes, verbatim."""
        return self._bytes

    @property
    def raw(self):
        """Every field as stored, in header order: ``int``, ``float`` (the 4-byte float exactly),
        or ``bytes`` (``Reserved``, 108 bytes; ``Bem1`` ... ``Bem4``, 64 bytes each)."""
        return dict(self._raw)

    @property
    def typ(self):
        """The pixel type: 4 (8-bit), 9 (16-bit), 32 or 34 (4-byte float)."""
        return self._raw["Typ"]

    @property
    def columns(self):
        """The samples per row as the viewer takes them: the low 16 bits of ``dx``, signed."""
        return self._decoded["columns"]

    @property
    def rows(self):
        """The rows as the viewer takes them: the low 16 bits of ``dy``, signed."""
        return self._decoded["rows"]

    @property
    def date_obs(self):
        """The start of the exposure (``YeMoDa`` and ``HoMiSe``) as a naive ``datetime`` of the
        camera system's clock, the time rounded to milliseconds; ``None`` when not a real day of
        1900..2099 and time of day."""
        start = self._decoded["start"]
        if start is None:
            return None
        year, month, day, milliseconds = start
        return datetime.datetime(year, month, day) + datetime.timedelta(milliseconds=milliseconds)

    @property
    def exposure_time(self):
        """``Integration`` in seconds; ``None`` when not finite or negative."""
        return self._decoded["exposure"]

    @property
    def temperature(self):
        """``Temperature`` in degrees Celsius; ``None`` when outside -273.15..100."""
        return self._decoded["temperature"]

    @property
    def ra(self):
        """``Rektas`` (seconds of time) in degrees; ``None`` when outside 0..86400 s."""
        angle = self._decoded["ra"]
        return None if angle is None else angle[0]

    @property
    def ra_hms(self):
        """``Rektas`` as ``"HH MM SS.sss"``; ``None`` as for ``ra``."""
        angle = self._decoded["ra"]
        return None if angle is None else angle[1]

    @property
    def dec(self):
        """``Deklin`` (arc-seconds) in degrees; ``None`` beyond +-90 degrees."""
        angle = self._decoded["dec"]
        return None if angle is None else angle[0]

    @property
    def dec_dms(self):
        """``Deklin`` as ``"+DD MM SS.ss"``; ``None`` as for ``dec``."""
        angle = self._decoded["dec"]
        return None if angle is None else angle[1]

    @property
    def site_latitude(self):
        """``Latitude`` in degrees, north positive; ``None`` beyond +-90 degrees."""
        return self._decoded["latitude"]

    @property
    def site_longitude(self):
        """``Longitude`` in degrees, east positive. The header does not say which sign it uses;
        the sidereal time ``StarTime`` decides it (as for the FITS keyword ``SITELONG``).
        ``None`` when neither sign agrees with it, or the values needed are not given."""
        longitude = self._decoded["longitude"]
        return None if longitude is None else longitude[0]

    @property
    def remarks(self):
        """The four remark lines as ``str``: their bytes up to the first zero byte,
        Windows-1252."""
        return self._decoded["remarks"]

    @property
    def problems(self):
        """Why a decoded value is ``None``: a dict from ``"start"``, ``"exposure"``,
        ``"temperature"``, ``"ra"``, ``"dec"``, ``"latitude"``, ``"longitude"`` to the reason."""
        return dict(self._decoded["problems"])


Statistics = collections.namedtuple("Statistics", _core.STATISTICS_FIELDS)
Statistics.__doc__ = """The statistics of an image or a rectangle of it, in its raw values, as
Korimo's image window shows them and ``korimo-cli stats`` prints them (its JSON keys are these
names). Values that are not finite (NaN, infinities of the float types) are left out and counted.

``count``: the finite values; ``nonfinite``: the others; ``min``, ``max``, ``mean``; ``median``:
exact, the middle value or the mean of the two middle values; ``stddev``: the population standard
deviation (numpy's ``std``); ``mad_std``: 1.482602218505602 times the exact median absolute
deviation (astropy's ``mad_std``); ``zscale``: (low, high), the cuts of astropy's
``ZScaleInterval`` with its defaults, its sample taken from the values in the file's order. The
real numbers are NaN when ``count`` is 0.
"""

StarMeasurement = collections.namedtuple("StarMeasurement", _core.STAR_FIELDS)
StarMeasurement.__doc__ = """A star measured by ``Exposure.star`` or ``korimo.measure_star``, as
Korimo's image window and ``korimo-cli star`` measure it (its JSON keys are these names).

``x``, ``y``: the centre of the fitted Gaussian, in the coordinates of the call (``origin``: with
1, the image window's, column and row from 1, a pixel's centre at whole numbers); ``peak``: its amplitude above the
fitted level; ``background``: the median of the ring 2 to 3 radii around the peak pixel;
``fwhm_x``, ``fwhm_y``: the full widths at half maximum along the rows and the columns, ``fwhm``
their mean (pixels); ``flux``: the sum of value minus background within 2 FWHM of the centre;
``snr``: its signal-to-noise ratio against the noise of the ring (infinite when that is 0).
"""

Preview = collections.namedtuple("Preview", ["indices", "palette"])
Preview.__doc__ = """The preview bitmap of Korimo's viewer, as ``korimo-cli preview`` writes it.

``indices``: ``uint8`` array of shape (height, width), the palette index of each screen pixel,
the top line first. ``palette``: ``uint8`` array of shape (256, 3), red, green and blue of each
index. ``palette[indices]`` is the picture as an RGB array.
"""


# The image coordinates of every call that takes a point or a region: origin 1 is the image
# window's (column and row from 1, the first row of the data row 1), origin 0 numpy's indices
# (pixel (x, y) is data[y, x]), as astropy.wcs takes its origin.
def _shift(origin):
    if origin not in (0, 1) or isinstance(origin, bool):
        raise ValueError(f"origin must be 0 or 1, not {origin!r}")
    return 1 - origin


def _region(region, origin):
    """(x0, y0, x1, y1) in the core's coordinates (origin 1), or None."""
    shift = _shift(origin)
    if region is None:
        return None
    try:
        corners = tuple(operator.index(corner) for corner in region)
    except TypeError:
        raise TypeError(f"region must be four whole numbers (x0, y0, x1, y1), not {region!r}") \
            from None
    if len(corners) != 4:
        raise ValueError(f"region must be four whole numbers (x0, y0, x1, y1), not {region!r}")
    corners = tuple(corner + shift for corner in corners)
    if not all(-2**31 <= corner < 2**31 for corner in corners):
        raise ValueError(f"region {region!r}: a corner lies beyond the range of 32-bit integers")
    return corners


def _coordinate(name, value):
    if isinstance(value, (str, bytes)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    value = float(value)
    if not math.isfinite(value):
        raise ValueError(f"{name} must be a finite number, not {value!r}")
    return value


def _point(x, y, origin):
    shift = _shift(origin)
    return _coordinate("x", x) + shift, _coordinate("y", y) + shift


def _radius(radius):
    if isinstance(radius, (str, bytes)) or not isinstance(radius, numbers.Real):
        raise TypeError(f"radius must be a real number, not {type(radius).__name__}")
    return float(radius)


def _star(values, origin):
    measured = StarMeasurement(*values)
    shift = _shift(origin)
    return measured._replace(x=measured.x - shift, y=measured.y - shift)


class _Cache:
    """Values computed once per exposure, each under a lock of its own: threads on other
    exposures never wait (functools.cached_property locks the whole class on Python < 3.12)."""

    def __init__(self):
        self._lock = threading.Lock()
        self._locks = {}
        self._values = {}

    def get(self, name, compute):
        try:
            return self._values[name]
        except KeyError:
            pass
        with self._lock:
            lock = self._locks.setdefault(name, threading.Lock())
        with lock:
            if name not in self._values:
                self._values[name] = compute()
            return self._values[name]


class Exposure:
    """An OES file opened by ``korimo.open``.

    ``header`` is its ``Header``; ``data`` its raw pixels, a numpy array of shape (rows, columns)
    in the file's own type (``uint8`` for Typ 4, ``<i2`` for Typ 9, ``<f4`` for Typ 32 and 34),
    the rows in the file's order. ``shape`` and ``dtype`` are those of ``data`` (without reading
    it); ``numpy.asarray(exposure)`` is ``data``.

    The image size is the viewer's: the low 16 bits of ``dx`` and ``dy`` as signed numbers; when
    either is 0 or negative the image has no pixels and ``data`` has the shape (0, 0).

    An exposure is one file: the file opened stays open until ``close()`` (or the end of a
    ``with`` block), and everything is read from it, also when its name is removed or given to
    another file meanwhile. ``stats``, ``star``, ``samples``, ``preview``, ``to_fits`` and
    ``to_hdulist`` read it through its descriptor, never through a map: a file cut shorter
    meanwhile raises ``korimo.TruncatedError``. See ``korimo.open`` for ``data``.
    """

    def __init__(self, source, memmap=True, copy=False, _mode=None):
        mode = _mode or ("map" if memmap and not copy else "read")
        self._file = _source.open_file(source, mode)
        self._path = source if _source.is_path(source) else _source.name_of(source)
        self._copy = bool(copy)
        self._cache = _Cache()

    def __repr__(self):
        rows, columns = self._file.shape
        name = "<memory>" if self._path is None else repr(os.fsdecode(self._path))
        closed = ", closed" if self.closed else ""
        return f"<korimo.Exposure {name} {columns} x {rows}, Typ {self.header.typ}{closed}>"

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    def close(self):
        """Closes the file. ``header``, ``shape``, ``dtype`` and a ``data`` taken before stay;
        what would read the file raises ``ValueError``."""
        self._file.close()

    @property
    def closed(self):
        """Whether the file is closed."""
        return self._file.closed

    @property
    def path(self):
        """The path the exposure was opened with (the file object's name for a file object,
        None for bytes in memory)."""
        return self._path

    @property
    def header(self):
        """The file's ``Header``."""
        return self._cache.get("header", lambda: Header(self._file.header_bytes))

    @property
    def shape(self):
        """(rows, columns) of ``data``."""
        return tuple(self._file.shape)

    @property
    def dtype(self):
        """The numpy type of ``data``: ``uint8``, ``<i2`` or ``<f4``."""
        return self._file.dtype

    @property
    def data(self):
        """The raw pixels: a numpy array (rows, columns) of the file's pixel type, the rows in the
        file's order (the first row of the file is row 0). Read-only and without a copy: mapped
        from the file, or with ``memmap=False`` read into memory at the first use. With
        ``copy=True`` an array of its own, writable."""
        if self._copy:
            return self._cache.get("data", lambda: numpy.array(self._file.data))
        return self._file.data

    def __array__(self, dtype=None, copy=None):
        data = self.data
        if copy:
            data = data.copy()
        return data if dtype is None else data.astype(dtype, copy=False)

    @property
    def samples(self):
        """The viewer's 16-bit samples (``int16``, 0..32766), as Korimo's reader converts the
        pixels: Typ 4 times 15, Typ 9 with negatives as 0, the float types scaled by ``Minimum``
        and ``Maximum``. Shape as ``data``. Raises ``FloatingPointError`` where the reader does
        ("Fehler bei Fließkommaoperation": a float pixel that cannot be converted). Read once and
        kept."""
        return self._cache.get("samples", self._file.samples)

    def preview(self):
        """The viewer's preview bitmap as a ``Preview`` (indices, palette), equal byte for byte
        to the bitmap of ``korimo-cli preview``. Raises ``korimo.FormatError`` for a file that
        the viewer does not show (one of the exact sizes of other kinds of image file, or of
        512 bytes, or a name with a program's extension such as ``.exe``)."""
        indices, palette = self._file.preview()
        return Preview(indices, palette)

    def stats(self, region=None, origin=1):
        """The ``Statistics`` of the raw values, of the whole image or of ``region``, equal to the
        numbers of ``korimo-cli stats`` (``--region``).

        ``region``: ``(x0, y0, x1, y1)``, whole numbers, two opposite corners: x the column and y
        the row (with ``origin=1`` from 1, so the pixel ``data[y - 1, x - 1]``; with
        ``origin=0`` numpy's indices, ``data[y, x]``), both corners included, in any order; the
        part outside the image is left out. Raises ``ValueError`` when no pixel of it lies in the
        image.

        The first call (of ``stats`` or ``star``) reads the pixels through the file's descriptor
        into memory (with ``memmap=False`` the pixels of ``data``, read once), which the exposure
        then keeps and measures without a copy; the work runs with the interpreter lock
        released.
        """
        return Statistics(*self._file.statistics(_region(region, origin)))

    def star(self, x, y, radius=_core.DEFAULT_STAR_RADIUS, origin=1):
        """Measures the star nearest the point (``x``, ``y``) as a ``StarMeasurement``, equal to
        the numbers of ``korimo-cli star``.

        ``x``, ``y``: coordinates as for ``stats``, with fractions; a pixel covers half a pixel
        on each side of its centre. The brightest pixel within ``radius`` (above 0, at most 100)
        is the peak; a Gaussian with its axes along the rows and the columns, plus a flat level,
        is fitted around it. The radius should be about the star's FWHM or more. The result's
        ``x`` and ``y`` are given with the same ``origin``.

        Raises ``TypeError`` for a coordinate that is no number, ``ValueError`` for one that is
        not finite, a point outside the image or a radius out of range, and
        ``korimo.MeasurementError`` when there is nothing to measure (no pixel within the radius
        more than 5 sigma above the background). The work runs with the interpreter lock
        released.
        """
        x, y = _point(x, y, origin)
        return _star(self._file.star(x, y, _radius(radius)), origin)

    def to_fits(self, out, overwrite=False, created=None):
        """Writes the FITS file of ``korimo-cli fits`` to ``out``. See ``korimo.to_fits``."""
        created = _creation_time(created)
        if _source.is_path(out):
            self._file.write_fits(_source.path_bytes(out), bool(overwrite), created)
        elif hasattr(out, "write"):
            out.write(self._file.fits_bytes(created))
        else:
            raise TypeError(f"out must be a path or a binary file object, not "
                            f"{type(out).__name__}")

    def to_hdulist(self, created=None):
        """The FITS file of ``korimo-cli fits`` as an ``astropy.io.fits.HDUList``, built in
        memory. See ``korimo.to_hdulist``."""
        from astropy.io import fits

        hdulist = fits.HDUList.fromstring(self._file.fits_bytes(_creation_time(created)))
        hdulist.readall()
        return hdulist


def open(source, memmap=True, copy=False):  # pylint: disable=redefined-builtin
    """Opens an OES file as an ``Exposure``: ``source`` is a path (``str``, ``bytes`` or
    ``os.PathLike``), a binary file object with a descriptor (``fileno()``; its descriptor is
    duplicated, the object may be closed), or a binary file object in memory (``io.BytesIO``).

    Takes every file whose header passes the OES test (the two magic numbers at bytes 248..255)
    and names a pixel type that Korimo reads (4, 9, 32, 34), whatever the file's size.

    ``memmap``: with ``True`` (the default) ``data`` shows the file mapped into memory, read-only,
    without reading it; as with every memory map (``numpy.memmap``, astropy's ``memmap=True``), a
    file that another program cuts shorter while it is mapped ends the process with SIGBUS when
    ``data`` touches the lost part. With ``False`` ``data`` is read into memory through the
    file's descriptor at its first use (no map, so no SIGBUS: a file cut shorter raises
    ``korimo.TruncatedError``). ``copy=True`` makes ``data`` an array of its own, writable, read
    without a map. The measurements, the samples, the preview and the FITS export read through
    the descriptor whatever ``memmap`` says.

    Raises ``OSError`` (its subclass for the errno: ``FileNotFoundError``, ``PermissionError``,
    ``IsADirectoryError``; ``errno`` None for a pipe, a socket or a device, the reason in the
    message) when the file cannot be opened, ``korimo.FormatError`` for a file that is no OES
    file or of another pixel type, ``korimo.TruncatedError`` when it is shorter than its header
    promises, ``ValueError`` for a path with a zero byte. The messages are the program's own
    texts.
    """
    return Exposure(source, memmap=memmap, copy=copy)


def to_fits(path, out, overwrite=False, created=None):
    """Converts the OES file ``path`` into the FITS file ``out``, exactly as ``korimo-cli fits``
    does (the same writer): the pixels raw, the rows in reverse order so that FITS viewers show
    the picture upright, the standard keywords, every header field raw, and the 512 header bytes
    in the extension OESHEAD. ``out`` appears only when complete and on the disk; a temporary file
    of an unfinished one is removed also when the process is ended by SIGTERM or SIGHUP (unless
    the program handles those signals itself). An existing ``out`` is kept and
    ``FileExistsError`` raised unless ``overwrite``; ``out`` is never the input itself (the same
    file, by device and inode, whatever its name): ``shutil.SameFileError``, with or without
    ``overwrite``, as ``korimo-cli fits --force`` refuses it.

    ``path``: as for ``korimo.open``; ``out``: a path, or a binary file object that the bytes are
    written to. ``created``: the time written as ``DATE``, seconds since 1970 (UTC) or a
    ``datetime``. When not given, the time ``korimo-cli fits`` takes: ``SOURCE_DATE_EPOCH`` when
    it is set (for reproducible files; ``ValueError`` when it is not a whole number of seconds
    from 0 to the end of 9999), else now. With the same time the file is the one
    ``korimo-cli fits`` writes, byte for byte.

    Raises as ``korimo.open``; ``OSError`` when ``out`` cannot be written.
    """
    created = _creation_time(created)
    with Exposure(path, _mode="read") as exposure:
        exposure.to_fits(out, overwrite, created)


def to_hdulist(path, created=None):
    """The FITS file that ``korimo.to_fits`` writes for the OES file ``path`` (as for
    ``korimo.open``), as an ``astropy.io.fits.HDUList`` built in memory (no file is written).
    Imports astropy."""
    with Exposure(path, _mode="read") as exposure:
        return exposure.to_hdulist(created)


_IMAGE_TYPES = {numpy.dtype(numpy.uint8), numpy.dtype(numpy.int16), numpy.dtype(numpy.float32)}


def _image_array(array):
    """array as a C-contiguous 2-d array of a type the image window measures, in the machine's
    byte order; a copy only where that needs one."""
    values = numpy.asarray(array)
    native = values.dtype.newbyteorder("=")
    if native not in _IMAGE_TYPES:
        raise TypeError(f"the array's type must be uint8, int16 or float32, not {values.dtype}"
                        " (astype converts it)")
    if values.ndim != 2:
        raise ValueError(f"the array must have two dimensions (rows, columns), not {values.ndim}")
    return numpy.ascontiguousarray(values, dtype=native)


def statistics(array, region=None, origin=1):
    """The ``Statistics`` of a two-dimensional ``uint8``, ``int16`` or ``float32`` array (a
    ``data - dark``, a ``CCDData``'s data, another program's image), or of a region of it, by the
    image window's core, as ``Exposure.stats`` gives them for a file: ``region`` and ``origin``
    as there, the rows of the array as given (row 1, with ``origin=1``, is ``array[0]``). The
    array's own memory is measured, no copy is made (except of an array that is not C-contiguous
    or not in the machine's byte order); the work runs with the interpreter lock released.

    Raises ``TypeError`` for another type (``astype`` converts it), ``ValueError`` for another
    number of dimensions, a side longer than 32767, or a region outside the array.
    """
    values = _image_array(array)
    return Statistics(*_core.array_statistics(values, _region(region, origin)))


def measure_star(array, x, y, radius=_core.DEFAULT_STAR_RADIUS, origin=1):
    """Measures the star nearest (``x``, ``y``) in a two-dimensional ``uint8``, ``int16`` or
    ``float32`` array, as ``Exposure.star`` measures it in a file: the coordinates, ``radius`` and
    ``origin`` as there, the rows of the array as given. No copy is made of the array (as for
    ``korimo.statistics``). Raises as ``Exposure.star`` and ``korimo.statistics``."""
    values = _image_array(array)
    x, y = _point(x, y, origin)
    return _star(_core.array_star(values, x, y, _radius(radius)), origin)
