#!/usr/bin/env python3
"""Times korimo-thumbnailer -s 256 and korimo-cli png --size 256 against korimo-cli preview of
the same file, as whole processes with hyperfine, and checks the target: each takes at most 1.5
times the preview's time.

png_speed.py --cli KORIMO_CLI --thumbnailer THUMBNAILER --file OES --out DIR [--rounds R]
             [--runs N]

Each round runs the commands in one hyperfine call; a command's ratio is the median of the
rounds' ratios of median wall times. Exits with 1 when a ratio is above the target.
"""
import argparse
import os
import statistics
import sys

from run_peers import rounds_of

TARGET = 1.5


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--thumbnailer", required=True)
    parser.add_argument("--file", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    name = os.path.splitext(os.path.basename(args.file))[0]

    png_dir = os.path.join(args.out, "png")
    os.makedirs(png_dir, exist_ok=True)
    commands = {
        "korimo-cli preview": f"{args.cli} preview {args.file} {args.out}/{name}.bmp",
        "korimo-thumbnailer -s 256":
            f"{args.thumbnailer} -s 256 {args.file} {args.out}/{name}-thumbnail.png",
        "korimo-cli png --size 256": f"{args.cli} png {args.file} -o {png_dir} --size 256 --force",
    }

    times, medians = rounds_of(commands, args.rounds, args.runs, args.out, "png-speed")

    print(f"Whole processes on {name}, wall time (median of {args.rounds} rounds x {args.runs} "
          f"runs; x = time / korimo-cli preview time, median of the rounds' ratios; target "
          f"x <= {TARGET})")
    print(f"{'command':<28} {'ms':>8} {'x':>6}")
    above = False
    for key in commands:
        ratio = statistics.median(m[key] / m["korimo-cli preview"] for m in medians)
        verdict = ""
        if key != "korimo-cli preview":
            verdict = "within the target" if ratio <= TARGET else "ABOVE THE TARGET"
            above = above or ratio > TARGET
        print(f"{key:<28} {statistics.median(times[key]) * 1e3:8.1f} {ratio:6.2f}  {verdict}")
    return 1 if above else 0


if __name__ == "__main__":
    sys.exit(main())
