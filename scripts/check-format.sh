#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ file of the tree is as .clang-format lays it out (clang-format 14, as Debian 12 has it).
# Lists the files that differ and fails; `scripts/check-format.sh --fix` rewrites them in place.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null || find core ui app tests bench -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
differ=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if ((${#differ[@]})); then
    echo "Not laid out as .clang-format says (scripts/check-format.sh --fix rewrites them):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
fi
