"""One OES exposure: its header, its pixels, the viewer's samples and preview, the image window's
statistics and star measurement, its FITS form."""
import collections
import collections.abc
import datetime
import functools
import io
import operator
import os

from . import _core

# The fields that the header dialog shows, in header order: every field but Reserved and the two
# magic numbers.
_HIDDEN_FIELDS = ("Reserved", "Magic1", "Magic2")
_REMARK_FIELDS = ("Bem1", "Bem2", "Bem3", "Bem4")


def _path_bytes(path):
    """A path (str, bytes or os.PathLike) as the bytes the file system names it by."""
    return os.fsencode(path)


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
StarMeasurement.__doc__ = """A star measured by ``Exposure.star``, as Korimo's image window and
``korimo-cli star`` measure it (its JSON keys are these names).

``x``, ``y``: the centre of the fitted Gaussian in image coordinates (column and row from 1, the
first row of the file, a pixel's centre at whole numbers); ``peak``: its amplitude above the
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


class Exposure:
    """An OES file opened by ``korimo.open``.

    ``header`` is its ``Header``; ``data`` its raw pixels, a read-only numpy array of shape
    (rows, columns) in the file's own type (``uint8`` for Typ 4, ``<i2`` for Typ 9, ``<f4`` for
    Typ 32 and 34), the rows in the file's order, mapped from the file without a copy.

    The image size is the viewer's: the low 16 bits of ``dx`` and ``dy`` as signed numbers; when
    either is 0 or negative the image has no pixels and ``data`` has the shape (0, 0).

    The map lives as long as the ``Exposure`` or any array taken from it. As with every memory
    map, a file that another program cuts shorter while it is mapped makes a later access to the
    lost part fail with SIGBUS; copy the array (``data.copy()``) to keep pixels apart from the
    file.
    """

    def __init__(self, path, _opened=None):
        self._path = path
        if _opened is None:
            self._file = _core.ExposureFile(_path_bytes(path))
        else:
            # (ExposureFile, the primary header of its FITS file) from _core.open_with_fits_header.
            self._file, self._fits_header = _opened

    def __repr__(self):
        rows, columns = self._file.shape
        return f"<korimo.Exposure {os.fsdecode(self._path)!r} {columns} x {rows}, Typ " \
               f"{self.header.typ}>"

    @property
    def path(self):
        """The path the exposure was opened with."""
        return self._path

    @functools.cached_property
    def header(self):
        """The file's ``Header``."""
        return Header(self._file.header_bytes)

    @functools.cached_property
    def data(self):
        """The raw pixels: a read-only numpy array (rows, columns) of the file's pixel type, the
        rows in the file's order (the first row of the file is row 0)."""
        return self._file.data

    @functools.cached_property
    def samples(self):
        """The viewer's 16-bit samples (``int16``, 0..32766), as Korimo's reader converts the
        pixels: Typ 4 times 15, Typ 9 with negatives as 0, the float types scaled by ``Minimum``
        and ``Maximum``. Shape as ``data``. Raises ``FloatingPointError`` where the reader does
        ("Fehler bei Fließkommaoperation": a float pixel that cannot be converted)."""
        return self._file.samples()

    def preview(self):
        """The viewer's preview bitmap as a ``Preview`` (indices, palette), equal byte for byte
        to the bitmap of ``korimo-cli preview``. Raises ``korimo.FormatError`` for a file that
        the viewer does not show (one of the exact sizes of other kinds of image file, or of
        512 bytes)."""
        indices, palette = self._file.preview()
        return Preview(indices, palette)

    def stats(self, region=None):
        """The ``Statistics`` of the raw values, of the whole image or of ``region``, equal to the
        numbers of ``korimo-cli stats`` (``--region``).

        ``region``: ``(x0, y0, x1, y1)``, whole numbers, two opposite corners in image coordinates:
        x the column from 1, y the row from 1 counted from the first row of the file (so the pixel
        ``data[y - 1, x - 1]``), both corners included, in any order; the part outside the image
        is left out. Raises ``ValueError`` when no pixel of it lies in the image.

        The first call (of ``stats`` or ``star``) copies the pixels into memory, which the
        exposure then keeps; the work runs with the interpreter lock released.
        """
        if region is not None:
            region = tuple(operator.index(corner) for corner in region)
            if len(region) != 4:
                raise ValueError(f"region must be (x0, y0, x1, y1), not {region!r}")
        return Statistics(*self._file.statistics(region))

    def star(self, x, y, radius=_core.DEFAULT_STAR_RADIUS):
        """Measures the star nearest the point (``x``, ``y``) as a ``StarMeasurement``, equal to
        the numbers of ``korimo-cli star``.

        ``x``, ``y``: image coordinates, as for ``stats``, with fractions; a pixel covers half a
        pixel on each side of its centre. The brightest pixel within ``radius`` (above 0, at most
        100) is the peak; a Gaussian with its axes along the rows and the columns, plus a flat
        level, is fitted around it. The radius should be about the star's FWHM or more.

        Raises ``ValueError`` for a point outside the image or a radius out of range, and
        ``korimo.MeasurementError`` when there is nothing to measure (no pixel within the radius
        more than 5 sigma above the background). The work runs with the interpreter lock
        released.
        """
        return StarMeasurement(*self._file.star(float(x), float(y), float(radius)))

    def to_hdulist(self, created=None):
        """The FITS file of ``korimo-cli fits`` as an ``astropy.io.fits.HDUList``, built in
        memory. See ``korimo.to_hdulist``."""
        from astropy.io import fits

        hdulist = fits.open(io.BytesIO(self._file.fits_bytes(_creation_time(created))))
        hdulist.readall()
        return hdulist


def open(path):  # pylint: disable=redefined-builtin
    """Opens the OES file at ``path`` (``str``, ``bytes`` or ``os.PathLike``) as an ``Exposure``.

    Takes every file whose header passes the OES test (the two magic numbers at bytes 248..255)
    and names a pixel type that Korimo reads (4, 9, 32, 34), whatever the file's size.

    Raises ``OSError`` (with ``errno`` and ``filename``) when the file cannot be opened,
    ``korimo.FormatError`` for a file that is no OES file or of another pixel type, and
    ``korimo.TruncatedError`` when it is shorter than its header promises. The messages are the
    program's own texts.
    """
    return Exposure(path)


def to_fits(path, out, overwrite=False, created=None):
    """Converts the OES file at ``path`` into the FITS file ``out``, exactly as ``korimo-cli fits``
    does (the same writer): the pixels raw, the rows in reverse order so that FITS viewers show
    the picture upright, the standard keywords, every header field raw, and the 512 header bytes
    in the extension OESHEAD. ``out`` appears only when complete and on the disk. An existing
    ``out`` is kept and ``FileExistsError`` raised unless ``overwrite``.

    ``created``: the time written as ``DATE``, seconds since 1970 (UTC) or a ``datetime``. When
    not given, the time ``korimo-cli fits`` takes: ``SOURCE_DATE_EPOCH`` when it is set (for
    reproducible files; ``ValueError`` when it is not a whole number of seconds from 0 to the end
    of 9999), else now. With the same time the file is the one ``korimo-cli fits`` writes, byte
    for byte.

    Raises as ``korimo.open``; ``OSError`` when ``out`` cannot be written.
    """
    _core.write_fits(_path_bytes(path), _path_bytes(out), bool(overwrite),
                     _creation_time(created))


def to_hdulist(path, created=None):
    """The FITS file that ``korimo.to_fits`` writes for the OES file at ``path``, as an
    ``astropy.io.fits.HDUList`` built in memory (no file is written). Imports astropy."""
    return Exposure(path).to_hdulist(created)
