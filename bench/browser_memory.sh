#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Memory of browser windows under Xvfb, the web engine's helper processes included: a bare QWebEngineView window,
# then browser windows opened through the program's browser host (one, one more, twenty opened and closed in turn),
# each with the peak resident size of the program's own process. Not a timed test.
# Usage: bench/browser_memory.sh [build folder, build/ by default]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target browser_memory kaimonocho_browser >/dev/null
for mode in bare windows; do
    xvfb-run -a -s "-screen 0 1024x768x24" \
        /usr/bin/time -f "  peak resident size of the program: %M KiB" "$build/bench/browser_memory" "$mode" 2>&1 |
        grep -E 'MiB|peak resident'
done
