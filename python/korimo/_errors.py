"""The exceptions of korimo beyond Python's own. Which one is raised is chosen by the kind of the
core's error (and its errno), never by the text of its message:

- ``OSError`` for a file that cannot be opened or written, its subclass by the errno
  (``FileNotFoundError``, ``PermissionError``, ``IsADirectoryError``, ``FileExistsError``), the
  system's reason in the message; ``shutil.SameFileError`` (an ``OSError``) for an output that is
  the input itself;
- ``FormatError`` (a ``ValueError``) for a file that is no OES file or of a pixel type Korimo does
  not read, ``TruncatedError`` (a ``FormatError`` and an ``EOFError``) for one shorter than its
  header promises;
- ``MeasurementError`` (a ``ValueError``) when a star measurement finds nothing to measure;
- ``ValueError`` for a point or region outside the image, a radius out of range, a malformed
  ``SOURCE_DATE_EPOCH``, a path with a zero byte, a closed exposure;
- ``FloatingPointError`` for a float pixel that the reader cannot convert.
"""


class _MessageOfAFile(ValueError):
    """An error with the program's own text and the path of the file it is about."""

    def __init__(self, message, filename=None):
        super().__init__(message, filename)
        self.filename = filename

    def __str__(self):
        message = self.args[0]
        return message if self.filename is None else f"{message}: {self.filename!r}"


class FormatError(_MessageOfAFile):
    """The file is no OES file (its bytes 248..255 do not hold the two magic numbers), or an OES
    file of a pixel type (``Typ``) that Korimo does not read.

    ``args[0]`` is the program's own text ("Dies ist keine OES-Datei", "Pixeltyp 16 wird nicht
    unterstützt"), ``filename`` the file's path.
    """


class MeasurementError(_MessageOfAFile):
    """A star measurement found nothing to measure: no pixel within the radius stands more than
    5 sigma above the background ("Kein Stern im Umkreis von 10 Pixeln (nichts liegt 5 Sigma
    über dem Hintergrund)"), the ring around the star holds too few values, or the profile's fit
    does not settle. ``korimo-cli star`` exits with 1 and the same text.

    ``args[0]`` is the program's own text, ``filename`` the file's path (None for an array).
    """


class TruncatedError(FormatError, EOFError):
    """The file is shorter than its header promises (512 bytes plus rows x columns x bytes per
    pixel), also when it was cut shorter after it was opened. The message is the program's
    "Lesen nach Dateiende (EOF)". Also an ``EOFError``.
    """
