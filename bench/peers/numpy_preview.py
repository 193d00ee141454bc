#!/usr/bin/env python3
"""The preview job as a numpy and Pillow user would write it.

numpy_preview.py FILE.oes OUT.bmp: reads the OES file, converts its pixels into 16-bit samples
by the rule of its pixel type, cuts the histogram at 1 % and 99 %, maps the samples through a
lookup table onto grey indices 0..255, scales the image by the zoom rule (the cell of the last
column or row that covers a screen position) and writes an 8-bit palette BMP with Pillow.
"""
import sys

import numpy as np
from PIL import Image


def samples_of(path):
    with open(path, "rb") as f:
        header = f.read(512)
        dx, dy, _, _, typ = (int(v) for v in np.frombuffer(header, "<i4", 5))
        maximum, minimum = (float(v) for v in np.frombuffer(header, "<f4", 2, offset=88))
        dtype = {4: np.uint8, 9: "<i2", 32: "<f4", 34: "<f4"}[typ]
        pixels = np.fromfile(f, dtype=dtype, count=dx * dy).reshape(dy, dx)
    if typ == 4:
        return (pixels.astype(np.int16) * 15), dx, dy
    if typ == 9:
        return np.clip(pixels, 0, 32766), dx, dy
    factor = 4096.0
    if typ == 32:
        d = maximum - minimum
        if abs(d) > 0.001:
            factor = float(np.float32(4096.0 / d))
    x = (abs(minimum) + pixels.astype(np.float64)) * factor
    if not np.isfinite(x).all() or np.abs(x).max() >= 2**31:
        raise FloatingPointError("sample out of range")
    t = np.trunc(x).astype(np.int32)
    return (np.clip(t, 0, 10922) * 3).astype(np.int16), dx, dy


def cuts(samples):
    counts = np.bincount(samples.ravel(), minlength=32767).astype(np.int64)
    total = np.cumsum(counts)
    n = samples.size
    return int(np.argmax(100 * total > n)), int(np.argmax(100 * total > 99 * n))


def lookup_table(low, high):
    values = np.arange(32767, dtype=np.float64)
    if high == low:
        return np.where(values < low, 255, 0).astype(np.uint8)
    ramp = (values - low) * 255.0 / (high - low)
    return np.clip(np.trunc(ramp), 0, 255).astype(np.uint8)


def screen_map(count, zoom, factor, painted_last_first):
    """The image index (from 0) shown at each screen position along one axis."""
    index = np.arange(1, count + 1, dtype=np.float64)
    step = np.float64(np.float32(zoom)) * np.float64(factor)
    near = np.maximum(np.trunc(index * step), 1).astype(np.int64)
    far = np.maximum(np.trunc(step) + np.trunc(index * step), 1).astype(np.int64)
    positions = np.arange(1, far[-1] + 1)
    if painted_last_first:  # the first index whose cell reaches the position wins
        return np.searchsorted(far, positions, side="left")
    return np.searchsorted(near, positions, side="right") - 1  # the last one that starts before


def main(src, dst):
    samples, dx, dy = samples_of(src)
    low, high = cuts(samples)
    grey = lookup_table(low, high)[samples]
    zoom = 0.5 if dx >= 500 else (1.1 if dx >= 290 else 1.0)
    fx = float(np.float32(dy / dx)) if dy > dx else 1.0
    fy = float(np.float32(dx / dy * 0.75)) if dy < dx else 1.0
    columns = screen_map(dx, zoom, fx, painted_last_first=False)
    rows = screen_map(dy, zoom, fy, painted_last_first=True)
    width = len(columns) - len(columns) % 4
    image = Image.fromarray(np.ascontiguousarray(grey[rows][:, columns[:width]]), mode="P")
    k = np.arange(256) // 4
    j = np.arange(256) % 4
    palette = np.stack([k + (j == 3), k + (j == 1), k + (j == 2)], axis=1)
    image.putpalette((np.minimum(palette, 63) * 4).astype(np.uint8).ravel().tolist())
    image.save(dst, format="BMP")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: numpy_preview.py FILE.oes OUT.bmp")
    main(sys.argv[1], sys.argv[2])
