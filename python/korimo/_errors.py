"""The exceptions of korimo beyond Python's own (OSError for a file that cannot be opened,
ValueError for a point or region outside the image)."""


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
    """``Exposure.star`` found nothing to measure: no pixel within the radius stands more than
    5 sigma above the background ("Kein Stern im Umkreis von 10 Pixeln (nichts liegt 5 Sigma
    über dem Hintergrund)"), the ring around the star holds too few values, or the profile's fit
    does not settle. ``korimo-cli star`` exits with 1 and the same text.

    ``args[0]`` is the program's own text, ``filename`` the file's path.
    """


class TruncatedError(FormatError, EOFError):
    """The file is shorter than its header promises (512 bytes plus rows x columns x bytes per
    pixel). The message is the program's "Lesen nach Dateiende (EOF)". Also an ``EOFError``.
    """
