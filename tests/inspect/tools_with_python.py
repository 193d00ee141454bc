#!/usr/bin/python3
"""The image window's colour maps, smoothing and contours against the tools astronomers check
them with (Debian's python3-matplotlib, python3-astropy, python3-skimage).

    tools_with_python.py TOOLS_PROBE

- viridis, magma, inferno, cividis: each of the 256 colours equals matplotlib's own
  (Colormap(np.arange(256) / 255, bytes=True), whose bytes are trunc(255 c)).
- Smoothing (boxcar, tophat, Gaussian; radius 1, 3 and 10) equals astropy's convolve with
  nan_treatment='interpolate' and the same kernel on the image in a margin of NaN (no value
  outside the image), to 1e-5 of the image's range, on a Typ 9 star field and on a float image
  with NaN and infinite pixels (no value either).
- Contours: the segments of Korimo's lines equal those of skimage.measure.find_contours on the
  same values (raw and smoothed; infinite pixels as NaN, which both leave out), in Korimo's
  coordinates; closed lines close.
Exits with 1 and says what differs.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import warnings

import numpy as np
from astropy.convolution import convolve
from matplotlib import colormaps
from skimage.measure import find_contours

PROBE = sys.argv[1]
MAGIC = struct.pack("<ii", 19590804, 19870818)
DTYPES = {9: "<i2", 32: "<f4"}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def probe(*args):
    return json.loads(subprocess.run([PROBE, *map(str, args)], capture_output=True, text=True,
                                     check=True).stdout)


def write_oes(path, typ, pixels):
    rows, columns = pixels.shape
    header = bytearray(512)
    struct.pack_into("<6i", header, 0, columns, rows, 0, 0, typ, 0)
    header[248:256] = MAGIC
    with open(path, "wb") as f:
        f.write(bytes(header) + pixels.astype(DTYPES[typ]).tobytes())


def kernel(kind, radius, sigma):
    k = np.arange(-radius, radius + 1)
    yy, xx = np.meshgrid(k, k, indexing="ij")
    if kind == "boxcar":
        return np.ones((2 * radius + 1,) * 2)
    if kind == "tophat":
        return (xx ** 2 + yy ** 2 <= radius ** 2).astype(float)
    return np.exp(-(xx ** 2 + yy ** 2) / (2 * sigma ** 2))


def colour_maps():
    for name in ("viridis", "magma", "inferno", "cividis"):
        want = colormaps[name](np.arange(256) / 255, bytes=True)[:, :3]
        have = np.array(probe("colormap", name))
        check(np.array_equal(have, want),
              f"{name}: {np.count_nonzero((have != want).any(axis=1))} colours differ")


def smoothing(work, name, pixels, typ):
    path = os.path.join(work, name + ".oes")
    write_oes(path, typ, pixels)
    data = pixels.astype(np.float64)
    data[~np.isfinite(data)] = np.nan
    span = np.nanmax(data) - np.nanmin(data)
    for kind in ("boxcar", "tophat", "gaussian"):
        for radius in (1, 3, 10):
            sigma = radius / 2
            out = probe("smooth", path, kind, radius, sigma)
            have = np.array([np.nan if v is None else v for v in out["values"]],
                            float).reshape(pixels.shape)
            # Outside the image no value: a margin of NaN, which the convolution leaves out.
            padded = np.pad(data, radius, constant_values=np.nan)
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                want = convolve(padded, kernel(kind, radius, sigma), boundary="fill",
                                fill_value=np.nan, nan_treatment="interpolate",
                                normalize_kernel=True,
                                preserve_nan=False)[radius:-radius, radius:-radius]
            both = np.isfinite(have) & np.isfinite(want)
            worst = np.max(np.abs(have[both] - want[both])) / span if both.any() else 0
            check(worst <= 1e-5, f"{name} {kind} r={radius}: differs by {worst:.2e} of the range")
            check(np.array_equal(np.isfinite(have), np.isfinite(want)),
                  f"{name} {kind} r={radius}: NaN where astropy has none, or the other way")


def segments(lines):
    """Undirected segments of polylines of (x, y), rounded to 1e-9."""
    out = set()
    for line in lines:
        points = [tuple(round(c, 9) for c in p) for p in line]
        for a, b in zip(points, points[1:]):
            if a != b:
                out.add((min(a, b), max(a, b)))
    return out


def contours(work, name, pixels, typ, levels, smooth=None):
    path = os.path.join(work, name + ".oes")
    write_oes(path, typ, pixels)
    values = pixels.astype(np.float64)
    values[~np.isfinite(values)] = np.nan  # an infinite pixel has no value either
    args = []
    if smooth:
        out = probe("smooth", path, *smooth)
        values = np.array([np.nan if v is None else v for v in out["values"]],
                          float).reshape(pixels.shape)
        args = list(smooth)
    for level in levels:
        lines = probe("contours", path, level, *args)
        # skimage gives (row, column) from 0; Korimo (x, y) from 1, rows from the file's first.
        theirs = [[(c + 1, r + 1) for r, c in line]
                  for line in find_contours(values.astype(np.float32).astype(np.float64), level)]
        mine = [[tuple(p) for p in line["points"]] for line in lines]
        a, b = segments(mine), segments(theirs)
        check(a == b and len(a) > 0,
              f"{name} level {level}: {len(a - b)} segments more, {len(b - a)} fewer than skimage")
        for line in lines:
            if line["closed"]:
                check(line["points"][0] == line["points"][-1], f"{name}: closed line not closed")
        check(sum(l["closed"] for l in lines) ==
              sum(1 for line in find_contours(values.astype(np.float32).astype(np.float64), level)
                  if np.array_equal(line[0], line[-1])),
              f"{name} level {level}: closed lines differ from skimage")


def main():
    rng = np.random.default_rng(28)
    colour_maps()
    y, x = np.mgrid[0:70, 0:90]
    stars = 1000 + rng.normal(0, 15, (70, 90))
    for cx, cy, a, s in ((20, 15, 3000, 2), (50, 35, 9000, 4), (75, 55, 1500, 1.5), (8, 60, 800, 3)):
        stars += a * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * s ** 2))
    stars9 = stars.astype(np.int16)
    floats = (stars / 1000).astype(np.float32)
    floats[5, 10:30] = np.nan
    floats[40:44, 40:46] = np.nan
    floats[60, 2] = np.inf
    work = tempfile.mkdtemp(prefix="korimo-tools-")
    try:
        smoothing(work, "stars9", stars9, 9)
        smoothing(work, "floats32", floats, 32)
        contours(work, "stars9", stars9, 9, [1100, 1500, 4000])
        contours(work, "floats32", floats, 32, [1.1, 2.5])
        contours(work, "stars9-smoothed", stars9, 9, [1050, 2000], ("gaussian", 3, 1.5))
    finally:
        shutil.rmtree(work)
    if failures:
        print("\n".join(failures[:40]))
        sys.exit(1)
    print("colour maps equal matplotlib's, smoothing astropy's convolve, contours skimage's")


main()
