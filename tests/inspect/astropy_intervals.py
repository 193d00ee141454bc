"""Prints astropy's ZScaleInterval and PercentileInterval(99.5), (99.9) limits of an OES file's
raw pixels, or of a rectangle of them, for the image window's tests to compare with.

    astropy_intervals.py FILE [X0 Y0 X1 Y1]

The pixels are taken in the file's order (row after row from the first row of the file), as the
window's core numbers them; the rectangle's corners are inclusive, 1-based. Prints three lines
"low high" with every digit (repr).
"""
import sys

import numpy as np
from astropy.visualization import PercentileInterval, ZScaleInterval

DTYPES = {4: "u1", 9: "<i2", 32: "<f4", 34: "<f4"}


def main():
    path = sys.argv[1]
    header = np.fromfile(path, dtype="<i4", count=5)
    dx, dy, typ = int(np.int16(header[0])), int(np.int16(header[1])), int(header[4])
    pixels = np.fromfile(path, dtype=DTYPES[typ], count=dx * dy, offset=512).reshape(dy, dx)
    if len(sys.argv) == 6:
        x0, y0, x1, y1 = (int(a) for a in sys.argv[2:])
        pixels = pixels[y0 - 1 : y1, x0 - 1 : x1]
    for interval in (ZScaleInterval(), PercentileInterval(99.5), PercentileInterval(99.9)):
        low, high = interval.get_limits(pixels)
        print(repr(float(low)), repr(float(high)))


main()
