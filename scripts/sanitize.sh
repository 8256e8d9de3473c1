#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs it headless,
# leaving out the tests labelled webengine (the browser engine is not built for the sanitizers). Ends with CTest's
# summary.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
    -DKAIMONOCHO_BUILD_BENCH=OFF -DKAIMONOCHO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$root/build-asan" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
# Leaks are reported, but not those of the system's libraries that the program cannot free (see the file).
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)" -LE webengine
