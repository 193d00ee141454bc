#!/usr/bin/env python3
"""compare.py OURS.bmp THEIRS.bmp: how a peer's preview differs from ours, in one line.

Compares the sizes, the palettes and, on the common area, the pixels: palette indices when both
files are palette images with the same palette, else grey levels 0..255 (the mean of a palette
entry's components). Prints the share of pixels that differ at all and by more than 8, and the
mean and the largest difference.
"""
import sys

import numpy as np
from PIL import Image


def grey_levels(image):
    if image.mode == "P":
        palette = np.array(image.getpalette()[:768], dtype=np.float64).reshape(-1, 3)
        return palette[np.asarray(image)].mean(axis=2)
    return np.asarray(image.convert("L"), dtype=np.float64)


def main(ours_path, theirs_path):
    ours = Image.open(ours_path)
    theirs = Image.open(theirs_path)
    size = f"{ours.width}x{ours.height}" + (
        "" if ours.size == theirs.size else f" against {theirs.width}x{theirs.height}")
    w = min(ours.width, theirs.width)
    h = min(ours.height, theirs.height)
    same_palette = (ours.mode == theirs.mode == "P"
                    and ours.getpalette()[:768] == theirs.getpalette()[:768])
    if same_palette:
        a = np.asarray(ours, dtype=np.int16)[:h, :w]
        b = np.asarray(theirs, dtype=np.int16)[:h, :w]
        what = "palette indices"
    else:
        a = np.rint(grey_levels(ours))[:h, :w]
        b = np.rint(grey_levels(theirs))[:h, :w]
        what = "grey levels (palettes differ)"
    d = np.abs(a - b)
    n = max(d.size, 1)
    print(f"{size}; {what}: {100.0 * np.count_nonzero(d) / n:.2f} % differ, "
          f"{100.0 * np.count_nonzero(d > 8) / n:.2f} % by more than 8, "
          f"mean {d.mean() if d.size else 0:.2f}, at most {int(d.max()) if d.size else 0}")

if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
