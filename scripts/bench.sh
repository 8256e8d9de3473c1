#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the benchmarks, each beside its floor in the same run: the file work (Google Benchmark); the list
# click, the page turn and notes OK pair by pair in one process; the find box from key to count on a full catalogue;
# and the start-up of the program (its build that ends at the frame showing the page) and of the list screen alone to
# that frame, beside a window drawing the same texts and beside a bare window, as whole processes under Xvfb,
# alternated pair by pair (scripts/pairs.py). Every figure is a median; the ratios are the medians of the pairs'.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
bench="$root/build/bench"
for program in "$bench"/bench_*; do
    [ -f "$program" ] && [ -x "$program" ] && "$program" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
done

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
"$bench/fixture_folder" "$folder"
QT_QPA_PLATFORM=offscreen "$bench/screen_pairs" "$folder" 40
QT_QPA_PLATFORM=offscreen "$bench/find_key" 20

pairs=(python3 "$root/scripts/pairs.py" -n 40)
xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
    ${pairs[*]} --vs '$bench/startup_sametext' -- '$root/build/app/kaimonocho_pageframe' '$folder'
    ${pairs[*]} --vs '$bench/startup_sametext' -- '$bench/startup_form2' '$folder'
    ${pairs[*]} --vs '$bench/startup_bare' -- '$bench/startup_form2' '$folder'
    ${pairs[*]} --vs '$bench/startup_bare' -- '$bench/startup_sametext'"
