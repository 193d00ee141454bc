#!/usr/bin/env python3
"""Times korimo-cli preview against the numpy+Pillow and the ImageMagick pipelines on the same
files with hyperfine, compares their bitmaps with ours, and measures korimo-cli's peak memory
with /usr/bin/time -v.

run_peers.py --cli KORIMO_CLI --files LIST --out DIR [--rounds R] [--runs N]

LIST holds the lines of korimo-bench-files: name, columns, rows, Typ, path (tab-separated).
Each round runs the commands of one file in one hyperfine call; a peer's speed-up is the median
of the rounds' ratios of median wall times, so that a drift of the machine's speed between
rounds does not enter it.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"


def bitmap_size(path):
    with open(path, "rb") as f:
        head = f.read(26)
    return int.from_bytes(head[18:22], "little"), int.from_bytes(head[22:26], "little")


def hyperfine(commands, names, runs, json_path, prepare=None):
    """The wall times of each command by name; prepare, when given, holds by name a command that
    runs before each run of that command."""
    args = ["hyperfine", "-N", "--warmup", "1", "--runs", str(runs), "--style", "none",
            "--export-json", json_path]
    for name, command in zip(names, commands):
        if prepare:
            args += ["--prepare", prepare[name]]
        args += ["-n", name, command]
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:  # hyperfine's warnings about outliers are not shown otherwise
        sys.stderr.write(done.stderr)
        done.check_returncode()
    with open(json_path) as f:
        results = json.load(f)["results"]
    return {r["command"]: r["times"] for r in results}


def rounds_of(commands, rounds, runs, out, label, prepare=None):
    """Runs the commands (by name) in rounds of one hyperfine call each, their JSON in
    OUT/LABEL-roundR.json. Returns each command's wall times of all rounds, and for each round
    every command's median."""
    times = {key: [] for key in commands}
    medians = []
    for r in range(rounds):
        measured = hyperfine(list(commands.values()), list(commands.keys()), runs,
                             os.path.join(out, f"{label}-round{r + 1}.json"), prepare)
        for key in commands:
            times[key] += measured[key]
        medians.append({key: statistics.median(measured[key]) for key in commands})
    return times, medians


def peak_memory_kib(command, runs):
    peaks = []
    for _ in range(runs):
        done = subprocess.run(["/usr/bin/time", "-v"] + command, capture_output=True, text=True,
                              check=True)
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
        peaks.append(int(match.group(1)))
    return statistics.median(peaks)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--files", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    files = []
    with open(args.files) as f:
        for line in f:
            name, columns, rows, typ, path = line.rstrip("\n").split("\t")
            files.append((name, int(columns), int(rows), int(typ), path))

    rows_out = []
    differences = []
    for name, columns, rows, typ, path in files:
        ours = os.path.join(args.out, f"{name}-korimo.bmp")
        subprocess.run([args.cli, "preview", path, ours], check=True)
        width, height = bitmap_size(ours)
        peers = {"korimo": f"{args.cli} preview {path} {ours}"}
        outputs = {}
        outputs["numpy"] = os.path.join(args.out, f"{name}-numpy.bmp")
        peers["numpy"] = f"{PYTHON} {HERE}/numpy_preview.py {path} {outputs['numpy']}"
        if typ in (4, 9):
            outputs["magick"] = os.path.join(args.out, f"{name}-magick.bmp")
            peers["magick"] = (f"bash {HERE}/magick_preview.sh {path} {outputs['magick']} "
                               f"{width}x{height}")
        times, medians = rounds_of(peers, args.rounds, args.runs, args.out, name)
        row = [name, statistics.median(times["korimo"]) * 1e3]
        for key in ("numpy", "magick"):
            if key in peers:
                row += [statistics.median(times[key]) * 1e3,
                        statistics.median(m[key] / m["korimo"] for m in medians)]
            else:
                row += [None, None]
        rows_out.append(row)
        for key, label in (("numpy", "numpy+Pillow"), ("magick", "ImageMagick")):
            if key in outputs:
                done = subprocess.run([PYTHON, f"{HERE}/compare.py", ours, outputs[key]],
                                      capture_output=True, text=True, check=True)
                differences.append(f"{name:<14} {label:<13} {done.stdout.strip()}")

    print(f"\nWhole processes, wall time (median of {args.rounds} rounds x {args.runs} runs; "
          "x = peer time / korimo-cli time, median of the rounds' ratios)")
    print(f"{'file':<14} {'korimo-cli ms':>13} {'numpy+Pillow ms':>15} {'x':>6} "
          f"{'ImageMagick ms':>14} {'x':>6}")
    for name, ours_ms, numpy_ms, numpy_x, magick_ms, magick_x in rows_out:
        numpy_part = f"{numpy_ms:15.1f} {numpy_x:6.1f}"
        magick_part = (f"{magick_ms:14.1f} {magick_x:6.1f}" if magick_ms is not None
                       else f"{'-':>14} {'-':>6}")
        print(f"{name:<14} {ours_ms:13.1f} {numpy_part} {magick_part}")

    print("\nPeer bitmaps against ours")
    for line in differences:
        print(line)

    for name, columns, rows, typ, path in files:
        if name != "t9-4096x4096":
            continue
        ours = os.path.join(args.out, f"{name}-korimo.bmp")
        width, height = bitmap_size(ours)
        peak = peak_memory_kib([args.cli, "preview", path, ours], 5)
        samples = 2 * columns * rows
        bitmap = width * height + 1078
        limit = samples + bitmap + 16 * 2**20
        print(f"\nPeak resident memory of korimo-cli preview {name} (/usr/bin/time -v, median of "
              f"5): {peak / 1024:.1f} MiB; samples {samples / 2**20:.1f} MiB + bitmap "
              f"{bitmap / 2**20:.1f} MiB + 16 MiB = {limit / 2**20:.1f} MiB")


if __name__ == "__main__":
    sys.exit(main())
