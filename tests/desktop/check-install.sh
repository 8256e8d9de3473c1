#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what a desktop needs from it: the program and its modules, a
# valid desktop entry whose program and icon are there, the icon in every size, valid metainfo, the manual pages, and a
# start from the desktop entry that keeps its files in the user's data folder.
# Usage: check-install.sh BUILD_FOLDER VERSION
set -euo pipefail
build=$1
version=$2
id=io.github.kaimonocho
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

program=$prefix/bin/kaimonocho
[ -x "$program" ] || fail "no program at bin/kaimonocho"
for module in browser charts print; do
    find "$prefix/lib" -path "*/kaimonocho/kaimonocho_$module.so" | grep -q . ||
        fail "no $module module under lib/…/kaimonocho"
done

desktop=$prefix/share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry $id.desktop"
complaints=$(desktop-file-validate "$desktop") || fail "desktop entry does not validate: $complaints"
[ -z "$complaints" ] || fail "desktop entry: $complaints"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "the desktop entry starts '${exec_line%% *}', which is not installed"

icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
for size in 16 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a ${size}x${size} PNG"
done

for page in man1/kaimonocho.1 ja/man1/kaimonocho.1; do
    [ -f "$prefix/share/man/$page" ] || fail "no manual page $page"
done

[ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "no metainfo $id.metainfo.xml"
appstreamcli validate-tree --no-net "$scratch" || fail "installed tree does not validate"

shown=$("$program" --version) || fail "--version failed"
[ "$shown" = "かいもの帳 $version" ] || fail "--version shows '$shown'"

# The desktop entry's command line, with a home of its own; the program runs until it is stopped.
home=$scratch/home
mkdir -p "$home/started-in"
set +e
# shellcheck disable=SC2086 # the Exec line's words, as a desktop splits them
(cd "$home/started-in" && HOME=$home XDG_DATA_HOME= timeout 5 "$prefix/bin/"$exec_line) >"$scratch/run.log" 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || fail "the program ended by itself with $status: $(cat "$scratch/run.log")"
[ -d "$home/.local/share/kaimonocho" ] || fail "no data folder made in ~/.local/share/kaimonocho"
[ -z "$(ls -A "$home/started-in")" ] || fail "files made in the working directory: $(ls -A "$home/started-in")"
echo "installed tree, desktop entry, icons, metainfo and a start from the desktop entry: all in place"
