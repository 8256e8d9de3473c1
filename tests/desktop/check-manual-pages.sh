#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Formats each manual page as Debian's checks do and fails on any complaint of groff, and on an English page whose
# NAME line does not give the whatis entry. The English page's NAME line holds ASCII alone: whatis and apropos
# print it in any locale, and under LC_ALL=C troff has no glyph for anything else. A Japanese page may leave a line
# unbroken: groff cannot break between Japanese characters.
# Usage: check-manual-pages.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
    complaints=$(env -i PATH="$PATH" LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=120 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || complaints+=" (man failed)"
    case $page in
    */ja/*) complaints=$(grep -vE "warning \[.*\]: (cannot adjust|can't break) line" <<<"$complaints" || true) ;;
    *)
        whatis=$(lexgrog "$page") || complaints+=" (no whatis entry)"
        if LC_ALL=C grep -q '[^ -~]' <<<"${whatis#*: }"; then
            complaints+=" (NAME line not ASCII: ${whatis#*: })"
        fi
        ;;
    esac
    if [ -n "$complaints" ]; then
        echo "FAIL: $page: $complaints"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "manual pages format without a complaint: $*"
exit "$status"
