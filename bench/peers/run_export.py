#!/usr/bin/env python3
"""Times the ways out of OES with hyperfine: korimo-cli fits on the 4096 x 4096 Typ 9 and Typ 32
files against cp of the same bytes followed by sync of the copy (korimo-cli syncs its outputs to
the disk before it ends) and against astropy doing the same job
(bench/peers/astropy_fits.py), and korimo-cli catalog on one thread over a folder of small OES
files against the floor of listing it and reading each header (korimo-bench-catalog --floor).

run_export.py --cli KORIMO_CLI --catalog-tool KORIMO_BENCH_CATALOG --files LIST
              --catalog-dir DIR --out DIR [--rounds R] [--runs N]

LIST holds the lines of korimo-bench-files: name, columns, rows, Typ, path (tab-separated). The
page cache is warm (hyperfine's warm-up run); every timed run of fits, cp and astropy writes a
new file (the output is removed before each run, and sync waits for the writes of the runs
before). A ratio is the median of the rounds' ratios of
median wall times.
"""
import argparse
import os
import statistics
import sys

from run_peers import rounds_of

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
FITS_FILES = ("t9-4096x4096", "t32-4096x4096")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--catalog-tool", required=True)
    parser.add_argument("--files", required=True)
    parser.add_argument("--catalog-dir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    written = os.path.join(args.out, "export")
    os.makedirs(written, exist_ok=True)

    paths = {}
    with open(args.files) as f:
        for line in f:
            name, _, _, _, path = line.rstrip("\n").split("\t")
            paths[name] = path

    print("FITS: whole processes, wall time, page cache warm, each run writes a new file "
          f"(median of {args.rounds} rounds x {args.runs} runs; ratios: median of the rounds')")
    print(f"{'file':<14} {'MiB':>5} {'cp+sync ms':>10} {'fits ms':>8} {'fits/cp':>8} "
          f"{'astropy ms':>10} {'astropy/fits':>12}")
    for name in FITS_FILES:
        source = paths[name]
        outputs = {"cp": os.path.join(written, f"{name}-cp.oes"),
                   "fits": os.path.join(written, f"{name}.fits"),
                   "astropy": os.path.join(written, f"{name}-astropy.fits")}
        # korimo-cli syncs its file to the disk (and the folder after the rename) before it says
        # it is done; cp does not, so the peer is cp followed by sync of the same file.
        commands = {"cp": f"sh -c 'cp {source} {outputs['cp']} && sync {outputs['cp']}'",
                    "fits": f"{args.cli} fits {source} -o {written}",
                    "astropy": f"{PYTHON} {HERE}/astropy_fits.py {source} {outputs['astropy']}"}
        # Each run starts with no output file and no earlier run's writes still going to the
        # disk, so that one command's writeback does not fall into another's time.
        prepare = {key: f"sh -c 'rm -f {path} && sync'" for key, path in outputs.items()}
        times, medians = rounds_of(commands, args.rounds, args.runs, args.out, f"fits-{name}",
                                   prepare)
        over_cp = statistics.median(m["fits"] / m["cp"] for m in medians)
        astropy_over = statistics.median(m["astropy"] / m["fits"] for m in medians)
        mib = os.path.getsize(source) / 2**20
        print(f"{name:<14} {mib:5.1f} {statistics.median(times['cp']) * 1e3:10.1f} "
              f"{statistics.median(times['fits']) * 1e3:8.1f} {over_cp:8.2f} "
              f"{statistics.median(times['astropy']) * 1e3:10.1f} {astropy_over:12.1f}")
    print("targets: fits/(cp+sync) <= 2.0, astropy/fits >= 5")

    count = len(os.listdir(args.catalog_dir))
    commands = {"floor": f"{args.catalog_tool} --floor {args.catalog_dir}",
                "csv": f"{args.cli} catalog -j 1 {args.catalog_dir}",
                "json": f"{args.cli} catalog --json -j 1 {args.catalog_dir}"}
    times, medians = rounds_of(commands, args.rounds, args.runs, args.out, "catalog")
    print(f"\nCatalogue of {count} small OES files, one thread, wall time "
          f"(median of {args.rounds} rounds x {args.runs} runs)")
    print(f"{'':<46} {'ms':>8} {'files/s':>9} {'x floor':>8}")
    labels = {"floor": "floor: list, sort, open + read 512 + close",
              "csv": "korimo-cli catalog -j 1 (CSV)",
              "json": "korimo-cli catalog --json -j 1"}
    for key, label in labels.items():
        seconds = statistics.median(times[key])
        ratio = statistics.median(m[key] / m["floor"] for m in medians)
        print(f"{label:<46} {seconds * 1e3:8.1f} {count / seconds:9.0f} {ratio:8.2f}")
    print("target: >= 20000 files/s")


if __name__ == "__main__":
    sys.exit(main())
