#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds the Release tree in build/ beside the sources, tests and benchmarks included.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DKAIMONOCHO_BUILD_TESTS=ON -DKAIMONOCHO_BUILD_BENCH=ON \
    -DKAIMONOCHO_WARNINGS_AS_ERRORS=ON \
    >/dev/null
cmake --build "$root/build" -j"$(nproc)" "$@"
