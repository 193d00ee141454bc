#!/usr/bin/python3
"""Times the Python package korimo against what it replaces or must keep up with, inside one
interpreter (the package imported once, as a user's program does):

- korimo.open(p).data of the 4096 x 4096 Typ 9 file against numpy.fromfile(p, "<i2",
  offset=512), both alone and followed by one pass over the pixels (sum), since the map reads
  the pages only when they are used;
- CCDData.read of the OES file against CCDData.read of the FITS file korimo-cli fits wrote;
- korimo.to_fits against the whole command korimo-cli fits (a process, its start included), each
  run writing a new file after sync;
- korimo.open(p, memmap=False).data (the pixels read through the descriptor) against
  numpy.fromfile;
- korimo.to_hdulist against korimo.to_fits (the same FITS file in memory and on the disk);
- a thread pool of 2 over 200 files of 512 x 512 Typ 9 (open, samples, preview) against one
  thread;
- korimo.dask on a distributed.LocalCluster of 2 worker processes over those 200 files: the
  conversion against korimo-cli fits -j1, the catalogue against one korimo.catalog call.

python_module.py --cli KORIMO_CLI --files LIST --out DIR [--rounds R] [--runs N]

LIST holds the lines of korimo-bench-files (name, columns, rows, Typ, path). The page cache is
warm. Each figure is the median over rounds of the median of N runs; a ratio is the median of the
rounds' ratios. Run with PYTHONPATH naming the package's folder.
"""
import argparse
import concurrent.futures
import os
import statistics
import subprocess
import sys
import time

import numpy as np

import korimo

FILE = "t9-4096x4096"


def timed(function, runs, prepare=None):
    """The median wall time of runs calls of function, each after prepare."""
    times = []
    for _ in range(runs):
        if prepare:
            prepare()
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def compare(variants, rounds, runs, prepare=None):
    """For each round, each variant's median time. Returns the medians over rounds and, for each
    variant, the median of its per-round ratio to the first."""
    per_round = []
    for _ in range(rounds):
        per_round.append({name: timed(f, runs, prepare and (lambda: prepare(name)))
                          for name, f in variants.items()})
    first = next(iter(variants))
    medians = {name: statistics.median(r[name] for r in per_round) for name in variants}
    ratios = {name: statistics.median(r[name] / r[first] for r in per_round)
              for name in variants}
    return medians, ratios


def report(title, medians, ratios, target):
    print(title)
    for name in medians:
        print(f"  {name:<52} {medians[name] * 1e3:9.2f} ms {ratios[name]:6.2f}x")
    print(f"  target: {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--files", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    paths = {}
    with open(args.files) as f:
        for line in f:
            name, _, _, _, path = line.rstrip("\n").split("\t")
            paths[name] = path
    oes = paths[FILE]
    out = os.path.join(args.out, "python")
    os.makedirs(out, exist_ok=True)
    rounds, runs = args.rounds, args.runs
    print(f"{FILE}, {os.path.getsize(oes) / 2**20:.1f} MiB, page cache warm; median of "
          f"{rounds} rounds x {runs} runs, ratios to the first line\n")

    medians, ratios = compare({
        "numpy.fromfile(p, '<i2', offset=512)": lambda: np.fromfile(oes, "<i2", offset=512),
        "korimo.open(p).data": lambda: korimo.open(oes).data,
    }, rounds, runs * 4)
    report("Pixels as a numpy array", medians, ratios, "korimo.open(p).data <= 1.3x")
    medians, ratios = compare({
        "numpy.fromfile(p, '<i2', offset=512).sum()":
            lambda: np.fromfile(oes, "<i2", offset=512).sum(),
        "korimo.open(p).data.sum()": lambda: korimo.open(oes).data.sum(),
    }, rounds, runs * 4)
    report("\nPixels as a numpy array and one pass over them", medians, ratios,
           "none (the map reads its pages in the pass)")
    medians, ratios = compare({
        "numpy.fromfile(p, '<i2', offset=512)": lambda: np.fromfile(oes, "<i2", offset=512),
        "korimo.open(p, memmap=False).data": lambda: korimo.open(oes, memmap=False).data,
    }, rounds, runs * 4)
    report("\nPixels read into memory, no map", medians, ratios,
           "korimo.open(p, memmap=False).data <= 1.3x")

    from astropy.nddata import CCDData

    fits_file = os.path.join(out, FILE + ".fits")
    subprocess.run([args.cli, "fits", "--force", "-o", out, oes], check=True)
    medians, ratios = compare({
        "CCDData.read(exported FITS file)": lambda: CCDData.read(fits_file),
        "CCDData.read(OES file)": lambda: CCDData.read(oes),
    }, rounds, runs)
    report("\nCCDData.read", medians, ratios, "OES <= 1.0x")

    written = {"korimo-cli fits (whole command)": os.path.join(out, "cli", FILE + ".fits"),
               "korimo.to_fits": os.path.join(out, "module.fits")}
    os.makedirs(os.path.join(out, "cli"), exist_ok=True)

    def prepare(name):
        if os.path.exists(written[name]):
            os.remove(written[name])
        os.sync()

    medians, ratios = compare({
        "korimo-cli fits (whole command)":
            lambda: subprocess.run([args.cli, "fits", "-o", os.path.join(out, "cli"), oes],
                                   check=True),
        "korimo.to_fits": lambda: korimo.to_fits(oes, written["korimo.to_fits"]),
    }, rounds, runs, prepare)
    report("\nFITS file written, each run a new file after sync", medians, ratios,
           "korimo.to_fits <= 1.1x")

    written["korimo.to_hdulist"] = os.path.join(out, "unused.fits")
    medians, ratios = compare({
        "korimo.to_fits": lambda: korimo.to_fits(oes, written["korimo.to_fits"]),
        "korimo.to_hdulist": lambda: korimo.to_hdulist(oes),
    }, rounds, runs, prepare)
    report("\nThe FITS file in memory against on the disk (after sync)", medians, ratios,
           "korimo.to_hdulist <= 1.2x")

    many = os.path.join(out, "many")
    os.makedirs(many, exist_ok=True)
    rng = np.random.default_rng(1)
    header = bytearray(512)
    header[0:20] = np.array([512, 512, 0, 0, 9], "<i4").tobytes()
    header[248:256] = np.array([19590804, 19870818], "<i4").tobytes()
    files = []
    for i in range(200):
        path = os.path.join(many, f"f{i:03}.oes")
        if not os.path.exists(path):
            pixels = rng.normal(1000, 50, (512, 512)).astype("<i2")
            with open(path, "wb") as f:
                f.write(bytes(header) + pixels.tobytes())
        files.append(path)

    def job(path):
        exposure = korimo.open(path)
        return int(exposure.samples.sum()), exposure.preview().indices.shape

    def pool_of(threads):
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            return list(pool.map(job, files))

    assert pool_of(1) == pool_of(2)
    medians, ratios = compare({"1 thread": lambda: pool_of(1), "2 threads": lambda: pool_of(2)},
                              rounds, max(1, runs // 2))
    print("\nThread pool over 200 files of 512 x 512 Typ 9: open, samples, preview")
    for name in medians:
        print(f"  {name:<52} {medians[name] * 1e3:9.2f} ms {1 / ratios[name]:6.2f}x speed")
    print(f"  target: 2 threads >= 1.6x speed of 1 ({os.cpu_count()} cores, shared)")

    dask_batches(args.cli, files, out, rounds, max(1, runs // 2))


def dask_batches(cli, files, out, rounds, runs):
    """korimo.dask on a LocalCluster of 2 worker processes against korimo-cli fits -j1 and one
    korimo.catalog call, over the same files; the cluster started once, before the timing."""
    import korimo.dask
    from distributed import Client, LocalCluster

    cli_out, dask_out = os.path.join(out, "cli-many"), os.path.join(out, "dask-many")

    def prepare(name):
        folder = cli_out if name.startswith("korimo-cli") else dask_out
        if os.path.isdir(folder):
            for entry in os.scandir(folder):
                os.remove(entry.path)
        os.sync()

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster):
        korimo.dask.catalog(files)  # the workers import korimo once
        medians, ratios = compare({
            "korimo-cli fits -j1 (whole command)":
                lambda: subprocess.run([cli, "fits", "-j1", "--force", "-o", cli_out, *files],
                                       check=True),
            "korimo.dask.convert, LocalCluster of 2 processes":
                lambda: korimo.dask.convert(files, dask_out, overwrite=True),
        }, rounds, runs, prepare)
        report(f"\nConversion of {len(files)} files of 512 x 512 Typ 9, after sync", medians,
               ratios, "korimo.dask.convert < 1.0x")
        medians, ratios = compare({
            "korimo.catalog (one call)": lambda: korimo.catalog(files),
            "korimo.dask.catalog, LocalCluster of 2 processes":
                lambda: korimo.dask.catalog(files),
        }, rounds, runs * 4)
        report(f"\nCatalogue of {len(files)} files", medians, ratios,
               "korimo.dask.catalog <= 3.0x")


if __name__ == "__main__":
    sys.exit(main())
