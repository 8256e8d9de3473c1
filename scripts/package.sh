#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as a Debian maintainer does, with dpkg-buildpackage and debian/, from a copy of the tree
# in build-package/, then runs lintian on them and on the source package with every tag failing, and hardening-check
# on their binaries (its report in build-package/hardening.log). Prints the packages' paths. DEB_BUILD_OPTIONS is passed on (nocheck leaves the test suite out, parallel=N sets the jobs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-package"
tree="$out/kaimonocho"

# The copy holds what git tracks and what is new and not ignored: never a build folder or an earlier package.
rm -rf "$out"
mkdir -p "$tree"
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
else
    find . \( -path ./.git -o -path './build*' -o -path './obj-*' \) -prune -o -type f -print0
fi | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$tree"

case " ${DEB_BUILD_OPTIONS:-} " in
*" parallel="*) ;;
*) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)" ;;
esac
cd "$out"
dpkg-source -b kaimonocho >source.log 2>&1 || { cat source.log; exit 1; }
(cd "$tree" && dpkg-buildpackage -b -us -uc) >build.log 2>&1 || { tail -n 40 build.log; exit 1; }

version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
lint=(lintian --pedantic -I -E --fail-on error,warning,info,pedantic)
# Lintian warns against running as root; it reads the packages as nobody then.
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null; then
    lint=(runuser -u nobody -- env HOME=/tmp "${lint[@]}")
fi
"${lint[@]}" "kaimonocho_${version}.dsc" "kaimonocho_${version}_${arch}.changes"

# Every program and library in the packages, hardened. Control-flow marking is not asked for: no program linked on
# Debian 12 has it, as the C library's start files lack it.
unpacked="$out/unpacked"
for deb in kaimonocho_"${version}"_"${arch}".deb kaimonocho-browser_"${version}"_"${arch}".deb; do
    dpkg-deb -x "$deb" "$unpacked"
done
mapfile -t binaries < <(find "$unpacked" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' sh {} \; -print | sort)
# The chart and print modules copy only through Qt's and the standard library's containers, whose memcpy and memmove
# take sizes the compiler cannot know, so hardening-check finds no fortified call in them and reports fortify as
# missing although they are built with it. Their fortify check is therefore the build's own flags (of each module's
# objects); every other check runs on them as on the rest.
by_flags=()
others=()
for binary in "${binaries[@]}"; do
    case "$binary" in
    */kaimonocho_charts.so | */kaimonocho_print.so) by_flags+=("$binary") ;;
    *) others+=("$binary") ;;
    esac
done
fortified_objects() {
    local target
    for target in charts/CMakeFiles/ui_charts print/CMakeFiles/ui_print print/CMakeFiles/kaimonocho_print; do
        grep -q -- '-D_FORTIFY_SOURCE=3' "$tree"/obj-*/ui/$target.dir/flags.make || return 1
    done
}
{
    hardening-check --nocfprotection "${others[@]}" &&
        if [ ${#by_flags[@]} -gt 0 ]; then
            fortified_objects && hardening-check --nocfprotection --nofortify "${by_flags[@]}"
        fi
} | sed "s|$unpacked||" >hardening.log || { cat hardening.log; exit 1; }
rm -rf "$unpacked"
ls "$out"/kaimonocho*_"${version}"_"${arch}".deb
