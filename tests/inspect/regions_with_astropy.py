#!/usr/bin/python3
"""Korimo's DS9 regions against astropy-regions (python3-regions) and DS9 itself, on the FITS
export of the same OES files.

    regions_with_astropy.py TOOLS_PROBE KORIMO_CLI

- Region files written by astropy-regions (in the image coordinates of the FITS export) are read
  by Korimo onto the same pixels as astropy's to_mask(mode='center') on the FITS data, for every
  shape, with angles, pixel centres on the edges and regions partly outside the image.
- korimo-cli stats --regions gives per region what numpy gives over those masks (the excluded
  regions taken out): count, non-finite, min, max, median and mad_std exactly, mean and standard
  deviation to 1e-12, and astropy's z-scale of the same values in the OES file's pixel order.
  Three images: Typ 9 stars, Typ 32 with NaN and infinite values, a Typ 4 gradient.
- The region file that Korimo writes is read by regions.Regions.read onto the pixels Korimo
  takes for it.
- Where DS9 (saods9) and xvfb-run are installed: DS9 loads Korimo's file on the FITS export and
  saves it again, in image and in physical coordinates; Korimo reads both back to the same
  regions and pixels. Skipped with a line saying so otherwise.
Exits with 1 and says what differs.
"""
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import warnings

import numpy as np
from astropy.io import fits
from astropy.visualization import ZScaleInterval
import astropy.units as u
from regions import (CirclePixelRegion, EllipsePixelRegion, PixCoord, PolygonPixelRegion,
                     RectanglePixelRegion, Regions)

PROBE, CLI = sys.argv[1], sys.argv[2]
MAGIC = struct.pack("<ii", 19590804, 19870818)
DTYPES = {4: "u1", 9: "<i2", 32: "<f4"}
MAD_TO_SIGMA = 1.482602218505602
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def write_oes(path, typ, pixels):
    rows, columns = pixels.shape
    header = bytearray(512)
    struct.pack_into("<6i", header, 0, columns, rows, 0, 0, typ, 0)
    header[248:256] = MAGIC
    with open(path, "wb") as f:
        f.write(bytes(header) + pixels.astype(DTYPES[typ]).tobytes())


def images(rng):
    y, x = np.mgrid[0:61, 0:97]
    stars = 1000 + rng.normal(0, 20, (61, 97))
    for cx, cy, a in ((20, 15, 3000), (50, 30, 9000), (80, 45, 1500), (10, 50, 20000)):
        stars += a * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * 2.0 ** 2))
    floats = (rng.normal(0, 1e-3, (50, 80)) + 1e4).astype(np.float32)
    floats[10, 5:40] = np.nan
    floats[30, 60] = np.inf
    floats[31, 61] = -np.inf
    floats[40:45, 20:24] = np.nan
    gradient = (np.add.outer(np.arange(48) * 2, np.arange(64) * 3) % 256)
    return [("stars9", 9, np.clip(stars, -32768, 32767).astype(np.int16)),
            ("float32", 32, floats), ("gradient4", 4, gradient.astype(np.uint8))]


def astropy_regions(width, height):
    """Regions in 0-based pixel coordinates of the FITS image (DS9's image coordinates - 1)."""
    w, h = width, height
    return [
        CirclePixelRegion(PixCoord(0.31 * w, 0.42 * h), 0.13 * h),
        CirclePixelRegion(PixCoord(round(0.7 * w), round(0.3 * h)), 5),  # centres on the edge
        EllipsePixelRegion(PixCoord(0.5 * w + 0.2, 0.5 * h - 0.3), 0.4 * w, 0.2 * h,
                           angle=33 * u.deg),
        EllipsePixelRegion(PixCoord(round(0.25 * w), round(0.7 * h)), 10, 6),
        RectanglePixelRegion(PixCoord(0.6 * w + 0.37, 0.65 * h + 0.11), 0.3 * w, 0.12 * h,
                             angle=-27 * u.deg),
        RectanglePixelRegion(PixCoord(round(0.15 * w), round(0.2 * h)), 4, 6),
        RectanglePixelRegion(PixCoord(round(0.85 * w) + 0.5, round(0.8 * h) + 0.5), 6, 4,
                             angle=90 * u.deg),
        PolygonPixelRegion(PixCoord([0.05 * w, 0.45 * w, 0.25 * w, 0.4 * w, 0.02 * w],
                                    [0.05 * h, 0.1 * h, 0.2 * h, 0.35 * h, 0.3 * h])),
        PolygonPixelRegion(PixCoord([30, 40, 40, 35, 30], [20, 20, 30, 25, 30])),  # whole numbers
        CirclePixelRegion(PixCoord(-2.5, 0.5 * h), 7.3),  # partly outside
        CirclePixelRegion(PixCoord(2 * w, 2 * h), 3),  # outside
    ]


def excluded_regions(width, height):
    return [CirclePixelRegion(PixCoord(0.5 * width + 1.1, 0.5 * height - 0.7), 0.06 * width,
                              meta={"include": 0})]


def mask_of(region, shape):
    image = region.to_mask(mode="center").to_image(shape)
    return np.zeros(shape, bool) if image is None else image.astype(bool)


def korimo_pixels(spans):
    return {(x, y) for y, x0, x1 in spans for x in range(x0, x1 + 1)}


def fits_pixels(mask):
    """A mask of the FITS image as Korimo's (x, y): FITS row j is Korimo's row height - j."""
    height = mask.shape[0]
    return {(int(i) + 1, height - int(j)) for j, i in np.argwhere(mask)}


def probe_masks(width, height, path):
    out = subprocess.run([PROBE, "masks", str(width), str(height), path], capture_output=True,
                         text=True, check=True).stdout
    return json.loads(out)


def numpy_stats(data_korimo, mask_korimo):
    """The statistics of the masked values, the values in the OES file's pixel order."""
    values = data_korimo[mask_korimo].astype(np.float64)
    finite = values[np.isfinite(values)]
    out = {"count": finite.size, "nonfinite": values.size - finite.size}
    if finite.size == 0:
        return out
    median = np.median(finite)
    out.update(min=finite.min(), max=finite.max(), mean=finite.mean(), median=median,
               stddev=finite.std(), mad_std=MAD_TO_SIGMA * np.median(np.abs(finite - median)),
               zscale=list(ZScaleInterval().get_limits(finite)))
    return out


def number(v):
    return {"nan": math.nan, "inf": math.inf, "-inf": -math.inf}.get(v, v) if isinstance(v, str) else v


def compare_stats(name, got, want):
    check(got["count"] == want["count"] and got["nonfinite"] == want["nonfinite"],
          f"{name}: count {got['count']}/{got['nonfinite']}, numpy {want['count']}/{want['nonfinite']}")
    if want["count"] == 0:
        check(all(math.isnan(number(got[k])) for k in ("min", "max", "mean", "median")),
              f"{name}: empty region without NaN: {got}")
        return
    for key in ("min", "max", "median", "mad_std"):
        check(number(got[key]) == want[key], f"{name}: {key} {got[key]!r}, numpy {want[key]!r}")
    for key in ("mean", "stddev"):
        check(math.isclose(number(got[key]), want[key], rel_tol=1e-12, abs_tol=1e-12 * abs(want["mean"])),
              f"{name}: {key} {got[key]!r}, numpy {want[key]!r}")
    span = max(want["max"] - want["min"], 1e-300)
    for g, w in zip(got["zscale"], want["zscale"]):
        check(abs(number(g) - w) <= 1e-9 * span, f"{name}: zscale {got['zscale']}, astropy {want['zscale']}")


def main():
    rng = np.random.default_rng(28)
    work = tempfile.mkdtemp(prefix="korimo-regions-")
    try:
        run(work, rng)
    finally:
        shutil.rmtree(work)
    if failures:
        print("\n".join(failures[:40]))
        print(f"{len(failures)} differences")
        sys.exit(1)
    print("regions: Korimo, korimo-cli stats --regions, astropy-regions and DS9 agree")


def run(work, rng):
    for name, typ, pixels in images(rng):
        height, width = pixels.shape
        oes = os.path.join(work, name + ".oes")
        write_oes(oes, typ, pixels)
        subprocess.run([CLI, "fits", oes, "-o", work], check=True, capture_output=True)
        data = fits.getdata(os.path.join(work, name + ".fits"))
        check(np.array_equal(np.flipud(data), pixels, equal_nan=True) if typ == 32
              else np.array_equal(np.flipud(data), pixels), f"{name}: FITS export rows")

        # astropy's file read by Korimo: the same pixels, region by region.
        included = astropy_regions(width, height)
        excluded = excluded_regions(width, height)
        reg = os.path.join(work, name + "-astropy.reg")
        Regions(included + excluded).write(reg, format="ds9", overwrite=True)
        shapes = probe_masks(width, height, reg)
        check(len(shapes) == len(included) + len(excluded), f"{name}: {len(shapes)} regions read")
        for k, (region, got) in enumerate(zip(included + excluded, shapes)):
            want = fits_pixels(mask_of(region, data.shape))
            have = korimo_pixels(got["spans"])
            check(have == want, f"{name}: astropy region {k} ({got['shape']}): "
                  f"{len(have - want)} pixels more, {len(want - have)} fewer than astropy")
        check([s["exclude"] for s in shapes] == [False] * len(included) + [True] * len(excluded),
              f"{name}: excluded regions {[s['exclude'] for s in shapes]}")

        # korimo-cli stats --regions against numpy over astropy's masks.
        out = subprocess.run([CLI, "stats", "--json", oes, "--regions", reg], capture_output=True,
                             text=True)
        check(out.returncode == 0, f"{name}: stats --regions: {out.stderr}")
        rows = json.loads(out.stdout) if out.returncode == 0 else []
        check(len(rows) == len(included), f"{name}: {len(rows)} rows for {len(included)} regions")
        cut = np.zeros(data.shape, bool)
        for region in excluded:
            cut |= mask_of(region, data.shape)
        for k, (region, row) in enumerate(zip(included, rows)):
            mask = mask_of(region, data.shape) & ~cut
            compare_stats(f"{name} region {k}", row,
                          numpy_stats(np.flipud(data), np.flipud(mask)))
        csv = subprocess.run([CLI, "stats", oes, "--regions", reg],
                             capture_output=True).stdout.decode().split("\r\n")
        check(csv[0].startswith("line,shape,text,count,nonfinite,min,max,mean,median,stddev,"
                                "mad_std,zscale_low,zscale_high") and len(csv) == len(included) + 2,
              f"{name}: CSV {csv[:2]}")

        # Korimo's file read by astropy: the same pixels.
        own = os.path.join(work, name + "-korimo.reg")
        # Korimo's pixels of the regions as it holds them, before they are written.
        mine = json.loads(subprocess.run([PROBE, "write", str(width), str(height), own],
                                         capture_output=True, text=True, check=True).stdout)
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            theirs = Regions.read(own, format="ds9")
        check(len(theirs) == len(mine), f"{name}: astropy read {len(theirs)} of {len(mine)}")
        for k, (region, got) in enumerate(zip(theirs, mine)):
            check(region.meta.get("include", 1) == (0 if got["exclude"] else 1),
                  f"{name}: Korimo region {k}: include {region.meta.get('include')}")
            if got["shape"] in ("point", "text"):
                check(region.center.x == got["points"][0][0] - 1 and
                      region.center.y == height - got["points"][0][1],
                      f"{name}: Korimo {got['shape']} at {region.center}")
                continue
            want = fits_pixels(mask_of(region, data.shape))
            have = korimo_pixels(got["spans"])
            check(have == want, f"{name}: Korimo region {k} ({got['shape']}): "
                  f"{len(have - want)} pixels more, {len(want - have)} fewer than astropy")
        check(theirs[0].meta.get("text") == "Stern 1" and theirs[0].visual.get("edgecolor") == "red",
              f"{name}: text and colour {theirs[0].meta} {theirs[0].visual}")
        check(theirs[-1].meta.get("text") == "Nebel", f"{name}: text mark {theirs[-1].meta}")
        if name == "stars9":
            ds9_round_trip(work, name, width, height, own, mine)


def ds9_round_trip(work, name, width, height, own, mine):
    ds9, xvfb = shutil.which("ds9"), shutil.which("xvfb-run")
    if not ds9 or not xvfb:
        print("regions: DS9 (saods9) or xvfb-run not installed: DS9's round trip skipped")
        return
    for system in ("image", "physical"):
        saved = os.path.join(work, f"{name}-ds9-{system}.reg")
        run = subprocess.run([xvfb, "-a", ds9, os.path.join(work, name + ".fits"), "-regions",
                              "load", own, "-regions", "system", system, "-regions", "save",
                              saved, "-exit"], capture_output=True, text=True, timeout=120)
        check(run.returncode == 0 and os.path.exists(saved), f"DS9 ({system}): {run.stderr}")
        if not os.path.exists(saved):
            continue
        back = probe_masks(width, height, saved)
        check(len(back) == len(mine), f"DS9 ({system}): {len(back)} regions of {len(mine)}")
        for k, (a, b) in enumerate(zip(mine, back)):
            same = (a["shape"] == b["shape"] and a["exclude"] == b["exclude"] and
                    np.allclose(a["points"], b["points"], rtol=0, atol=1e-6) and
                    abs(a["radius"] - b["radius"]) < 1e-6 and
                    np.allclose(a["radii"], b["radii"], atol=1e-6) and
                    np.allclose(a["sides"], b["sides"], atol=1e-6) and
                    abs((a["angle"] - b["angle"] + 180) % 360 - 180) < 1e-6 and
                    a["text"] == b["text"] and a["colour"] == b["colour"])
            check(same, f"DS9 ({system}) region {k}: {a} became {b}")
            check(a["spans"] == b["spans"], f"DS9 ({system}) region {k}: other pixels")
    print("regions: DS9 loaded Korimo's file and saved it again in image and physical coordinates")


main()
