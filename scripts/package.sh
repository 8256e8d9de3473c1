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
# The chart module copies only through Qt's containers, whose memcpy and memmove take sizes the compiler cannot know,
# so hardening-check finds no fortified call in it and reports fortify as missing although the module is built with
# it. Its fortify check is therefore the build's own flags; every other check runs on it as on the rest.
charts=$(printf '%s\n' "${binaries[@]}" | grep '/kaimonocho_charts\.so$' || true)
others=()
for binary in "${binaries[@]}"; do [ "$binary" = "$charts" ] || others+=("$binary"); done
{
    hardening-check --nocfprotection "${others[@]}" &&
        if [ -n "$charts" ]; then
            grep -q -- '-D_FORTIFY_SOURCE=3' "$tree"/obj-*/ui/charts/CMakeFiles/ui_charts.dir/flags.make &&
                hardening-check --nocfprotection --nofortify "$charts"
        fi
} | sed "s|$unpacked||" >hardening.log || { cat hardening.log; exit 1; }
rm -rf "$unpacked"
ls "$out"/kaimonocho*_"${version}"_"${arch}".deb
