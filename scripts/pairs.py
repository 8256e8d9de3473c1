#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times two commands as whole processes in turn, A B B A A B ..., and prints the median of the per-pair ratios A/B
with each command's median wall time. Pairing keeps the ratio meaningful when the machine's speed drifts.

    pairs.py [-n PAIRS] [--warmup N] --vs 'COMMAND_B' -- COMMAND_A [ARG ...]
"""
import argparse
import shlex
import statistics
import subprocess
import sys
import time


def run(command):
    start = time.perf_counter()
    finished = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if finished.returncode != 0:
        sys.exit(f"pairs.py: {shlex.join(command)} ended with {finished.returncode}")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-n", "--pairs", type=int, default=40)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("--vs", required=True, help="the floor, one string split as a shell splits words")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    a = args.command[1:] if args.command[:1] == ["--"] else args.command
    b = shlex.split(args.vs)
    if not a:
        parser.error("no command")
    for _ in range(args.warmup):
        run(a)
        run(b)
    ratios, a_times, b_times = [], [], []
    for i in range(args.pairs):
        # Which goes first alternates, so neither always runs on a cache the other warmed.
        if i % 2 == 0:
            ta, tb = run(a), run(b)
        else:
            tb, ta = run(b), run(a)
        ratios.append(ta / tb)
        a_times.append(ta)
        b_times.append(tb)
    print(f"{statistics.median(ratios):.2f}x  {shlex.join(a)}: {statistics.median(a_times) * 1000:.1f} ms  "
          f"against {shlex.join(b)}: {statistics.median(b_times) * 1000:.1f} ms  "
          f"(median of {args.pairs} pairs; ratios {min(ratios):.2f}..{max(ratios):.2f})")


if __name__ == "__main__":
    main()
