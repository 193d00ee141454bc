"""What a file argument stands for: a path (``str``, ``bytes``, ``os.PathLike``), a file object
with a descriptor (``fileno()``), or a file object of bytes in memory (``io.BytesIO``)."""
import io
import os

from . import _core


def path_bytes(path):
    """A path as the bytes the file system names it by. A zero byte would cut it short and name
    another file, so it is refused as Python's ``open`` refuses it."""
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise TypeError(f"a path must be str, bytes or os.PathLike, not {type(path).__name__}")
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("embedded null byte")
    return encoded


def is_path(source):
    return isinstance(source, (str, bytes, os.PathLike))


def name_of(source):
    """The name a file object goes by (its ``name`` when that is a path), else None."""
    name = getattr(source, "name", None)
    return name if isinstance(name, (str, bytes)) else None


# File objects whose bytes are those of their descriptor. Others may have a descriptor whose
# bytes they transform (gzip.GzipFile's fileno() is the compressed file's): they are read.
_PLAIN_FILES = (io.FileIO, io.BufferedReader, io.BufferedRandom)


def _descriptor(fileobj):
    """A descriptor of its own for the file that fileobj reads: a duplicate of its ``fileno()``
    for a plain file, else an anonymous file holding the bytes it reads (``io.BytesIO``, a
    decompressing reader)."""
    if isinstance(fileobj, _PLAIN_FILES):
        return os.dup(fileobj.fileno())
    if hasattr(fileobj, "getbuffer"):
        with fileobj.getbuffer() as view:
            data = bytes(view)
    elif hasattr(fileobj, "read"):
        if hasattr(fileobj, "seek"):
            fileobj.seek(0)
        data = fileobj.read()
        if not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError("the file object must be opened in binary mode")
    else:
        raise TypeError("expected a path or a binary file object, not "
                        f"{type(fileobj).__name__}")
    fd = os.memfd_create("korimo-oes", os.MFD_CLOEXEC)
    try:
        with memoryview(data) as view:
            written = 0
            while written < len(view):
                written += os.write(fd, view[written:])
    except BaseException:
        os.close(fd)
        raise
    return fd


def open_file(source, mode):
    """``_core.ExposureFile`` of source, with data shown by mode (``"map"``, ``"copy-on-write"``,
    ``"read"``)."""
    if is_path(source):
        return _core.ExposureFile(path_bytes(source), mode)
    name = name_of(source)
    fd = _descriptor(source)
    return _core.ExposureFile.from_descriptor(fd, os.fsencode(name) if name else b"", mode)
