#!/usr/bin/python3
"""The job of `korimo-cli fits` done with numpy and astropy, as the peer it is measured against:
read the OES file, take its pixels raw (the image size as the low 16 bits of dx and dy), reverse
the rows, and write them with astropy.io.fits as the primary image, with the 512 header bytes as
the IMAGE extension OESHEAD and the checksums of both, and sync the file to the disk (as
korimo-cli does before it ends).

astropy_fits.py IN.oes OUT.fits
"""
import os
import struct
import sys

import numpy as np
from astropy.io import fits

DTYPES = {4: "u1", 9: "<i2", 32: "<f4", 34: "<f4"}


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        header = f.read(512)
        dx, dy = struct.unpack_from("<ii", header, 0)
        typ = struct.unpack_from("<i", header, 16)[0]
        columns = np.int16(dx & 0xFFFF)
        rows = np.int16(dy & 0xFFFF)
        count = int(columns) * int(rows) if columns > 0 and rows > 0 else 0
        pixels = np.fromfile(f, dtype=DTYPES[typ], count=count)
    image = pixels.reshape(max(int(rows), 0), max(int(columns), 0))[::-1]
    primary = fits.PrimaryHDU(image.astype(image.dtype.newbyteorder(">")))
    primary.header["ROWORDER"] = "BOTTOM-UP"
    extension = fits.ImageHDU(np.frombuffer(header, dtype="u1"), name="OESHEAD")
    fits.HDUList([primary, extension]).writeto(target, overwrite=True, checksum=True)
    written = os.open(target, os.O_RDONLY)
    os.fsync(written)
    os.close(written)


if __name__ == "__main__":
    sys.exit(main())
