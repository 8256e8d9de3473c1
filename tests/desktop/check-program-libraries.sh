#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program starts without the libraries of its modules: the web engine, Qt Charts with libqrencode, Qt's printing
# library and CUPS come with the module that needs them, loaded at its first use.
# Usage: check-program-libraries.sh PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
    linked=$(ldd "$program") || { echo "FAIL: ldd $program"; exit 1; }
    if found=$(grep -E 'libQt6WebEngine|libQt6Charts|libQt6PrintSupport|libcups|libqrencode' <<<"$linked"); then
        echo "FAIL: $program loads at start what a module should bring:"
        echo "$found"
        status=1
    fi
done
[ "$status" -ne 0 ] || echo "no module's libraries at start: $*"
exit "$status"
