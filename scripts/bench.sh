#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the benchmarks: the file work beside its floor, and the start-up of the list screen beside a bare
# window of the same size, both started as whole processes under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
for bench in "$root"/build/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] && "$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
xvfb-run -a -s "-screen 0 1024x768x24" \
    hyperfine --warmup 5 --runs 80 -N "$root/build/bench/startup_bare" "$root/build/bench/startup_form2"
