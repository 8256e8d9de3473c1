#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package (cpack -G DEB) in build-package/ beside the sources and prints its path.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-package"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAIMONOCHO_BUILD_TESTS=OFF -DKAIMONOCHO_BUILD_BENCH=OFF \
    >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/kaimonocho_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/kaimonocho_*.deb
