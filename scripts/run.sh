#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing of what building and running need, builds the program, and starts かいもの帳 in the
# current directory, where it keeps its files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" --run
# Without the tests and benchmarks, which need packages of their own; scripts/build.sh turns them on again.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DKAIMONOCHO_BUILD_TESTS=OFF -DKAIMONOCHO_BUILD_BENCH=OFF \
    -DKAIMONOCHO_WARNINGS_AS_ERRORS=ON \
    >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target kaimonocho
exec "$root/build/app/kaimonocho"
