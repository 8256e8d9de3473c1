#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming them, when source files do not say their licence in their first three lines (after a shebang or an
# XML declaration): C and C++, Qt Designer forms, QML, CMake, shell, Python and Perl, desktop entries, SVG drawings,
# manual pages, and any other file that starts with "#!". Fuzz corpora are data and are left out.
# Usage: scripts/check-licence-lines.sh [SOURCE_FOLDER]
set -euo pipefail
root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"}
cd "$root"
line='SPDX-License-Identifier: GPL-3.0-or-later'

# In a git tree: tracked files and new ones not yet added (so a forgotten line fails before the commit), nothing
# ignored. Elsewhere (a source tarball) every file but the build folders and the Debian build's output.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list() { git ls-files -z --cached --others --exclude-standard; }
else
    list() {
        find . \( -path ./.git -o -path './build*' -o -path './obj-*' -o -path ./debian/tmp -o -path ./debian/.debhelper \
            -o -path './debian/kaimonocho*' \) -prune -o -type f -print0 | sed -z 's|^\./||'
    }
fi

missing=()
checked=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue # listed by git but deleted in the tree
    case $file in
    */corpus/*) continue ;;
    *.c | *.cc | *.cpp | *.cxx | *.h | *.hh | *.hpp | *.hxx | *.ui | *.qml | *.js | *.qrc) ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.bash | *.py | *.pl | *.desktop | *.svg | *.[1-9]) ;;
    *) [ "$(head -c 2 "$file")" = '#!' ] || continue ;;
    esac
    checked=$((checked + 1))
    head -n 3 "$file" | grep -qF "$line" || missing+=("$file")
done < <(list)

if ((${#missing[@]} > 0)); then
    echo "${#missing[@]} of $checked source files lack '$line' in their first three lines:"
    printf '  %s\n' "${missing[@]}"
    exit 1
fi
echo "all $checked source files name their licence"
