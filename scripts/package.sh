#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as a Debian maintainer does, with dpkg-buildpackage and debian/, from a copy of the tree
# in build-package/: first the upstream tarball (.orig) of the copy and the source package, then the binary packages,
# as a normal user (nobody, or the user behind sudo) when started as root. Then runs lintian on them and on the source
# package with every tag failing, and hardening-check on their binaries (its report in build-package/hardening.log).
# Installs what is missing of the build dependencies and of its own tools first (through sudo when not root).
# Prints the packages' paths. DEB_BUILD_OPTIONS is passed on (nocheck leaves the test suite out, parallel=N sets the
# jobs), as is DEB_BUILD_PROFILES.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-package"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
tools=(dpkg-dev debhelper lintian devscripts file xz-utils)
missing=()
for p in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
profiles=()
[ -z "${DEB_BUILD_PROFILES:-}" ] || profiles=(-P "${DEB_BUILD_PROFILES// /,}")
if ((${#missing[@]} > 0)) || ! (cd "$root" && dpkg-checkbuilddeps) >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    ((${#missing[@]} == 0)) || "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
    (cd "$root" && "${sudo_cmd[@]}" apt-get build-dep -y -q --no-install-recommends "${profiles[@]}" ./)
fi

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
upstream=${version%-*}

# Root builds nothing itself: a test that a read-only folder refuses a write would pass for root whatever the program
# does. The build runs as the user behind sudo, or as nobody, in a folder that user owns: build-package/, or a
# temporary folder moved there at the end when that user cannot reach the tree (a checkout in /root).
as_builder=()
rm -rf "$out"
# Moves a build made elsewhere to build-package/, logs and all, also when it failed.
keep_in_build_package() {
    if [ "$out" != "$root/build-package" ]; then
        cp -a "$out" "$root/build-package"
        rm -rf "$out"
        out="$root/build-package"
    fi
}
if [ "$(id -u)" -eq 0 ]; then
    builder=nobody
    if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        builder=$SUDO_USER
    fi
    if ! runuser -u "$builder" -- test -x "$root"; then
        out=$(mktemp -d "${TMPDIR:-/tmp}/kaimonocho-package.XXXXXX")
        chmod 755 "$out"
        trap keep_in_build_package EXIT
    fi
    as_builder=(runuser -u "$builder" -- env HOME="$out/home")
fi
tree="$out/kaimonocho-$upstream"

# The copy holds what git tracks and what is new and not ignored: never a build folder or an earlier package.
mkdir -p "$tree" "$out/home"
# Root (sudo) in a user's checkout: git refuses a repository someone else owns unless told it is safe.
cd "$root"
if git -c safe.directory="$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -c safe.directory="$root" ls-files -z --cached --others --exclude-standard
else
    find . \( -path ./.git -o -path './build*' -o -path './obj-*' \) -prune -o -type f -print0
fi | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$tree"

# The upstream tarball is the copy without debian/, the same bytes for the same tree: names sorted, owner root, every
# date the changelog's.
cd "$out"
stamp=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)
tar --sort=name --mtime="@$stamp" --owner=0 --group=0 --numeric-owner --format=gnu \
    --exclude="kaimonocho-$upstream/debian" -cf - "kaimonocho-$upstream" | xz -6 -T1 >"kaimonocho_$upstream.orig.tar.xz"

((${#as_builder[@]} == 0)) || chown -R "$builder:" "$out"

case " ${DEB_BUILD_OPTIONS:-} " in
*" parallel="*) ;;
*) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)" ;;
esac
"${as_builder[@]}" dpkg-source -b "kaimonocho-$upstream" >source.log 2>&1 || { cat source.log; exit 1; }
(cd "$tree" && "${as_builder[@]}" dpkg-buildpackage -b -us -uc) >build.log 2>&1 || { tail -n 40 build.log; exit 1; }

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
keep_in_build_package
ls "$out"/kaimonocho*_"${version}"_"${arch}".deb
