#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ and
# runs all of them at once for the given number of seconds each (60 by default), starting from the committed seeds.
# What the fuzzers add to a corpus stays in build-fuzz/corpus/; a finding is saved in build-fuzz/findings/ and fails
# the script. Copy a finding into tests/fuzz/corpus/<target>/ once it is understood, so the ordinary tests replay it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
targets=(cp932 conversions catalogue linefile write history)
# Long enough for a page and a half of records, short enough to stay fast.
declare -A max_len=([cp932]=1024 [conversions]=256 [catalogue]=4340 [linefile]=2048 [write]=4650 [history]=4096)

"$root/scripts/install-deps.sh"
if ! command -v clang++ >/dev/null; then
    echo "clang++ is missing; scripts/install-deps.sh installs it" >&2
    exit 1
fi
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
    -DKAIMONOCHO_FUZZ=ON -DKAIMONOCHO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings" "$build/logs"
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target"
    (cd "$build" && LC_ALL=C.UTF-8 exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" \
        -max_len="${max_len[$target]}" -timeout=30 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" "$root/tests/fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1) &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    log="$build/logs/$target.log"
    result="no finding"
    if ! wait "${pids[$i]}"; then
        status=1
        result="FINDING, see $log"
    fi
    runs="$(awk '/stat::number_of_executed_units/ {print $2}' "$log")"
    rate="$(awk '/stat::average_exec_per_sec/ {print $2}' "$log")"
    printf '%-12s %12s runs %8s runs/s  %s\n' "$target" "${runs:-?}" "${rate:-?}" "$result"
done
exit "$status"
