#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package with apt-get on a fresh Debian 12 root and starts it headless: --version, then the
# desktop entry's command, which must keep running until stopped and make the user's data folder.
# Needs root and debootstrap. The pristine root is made once and kept in ${TMPDIR:-/tmp}/fresh-bookworm.pristine.
# Usage: scripts/install-package-test.sh [PACKAGE.deb]     (default: what scripts/package.sh built)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb=${1:-$(ls "$root"/build-package/kaimonocho_*.deb 2>/dev/null | tail -n1)}
[ -f "$deb" ] || { echo "no package: run scripts/package.sh first, or name the .deb"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (chroot)"; exit 1; }

pristine=${TMPDIR:-/tmp}/fresh-bookworm.pristine
sources=/etc/apt/sources.list.d/debian.sources
if [ ! -x "$pristine/bin/bash" ]; then
    command -v debootstrap >/dev/null || { echo "install debootstrap first"; exit 1; }
    mirror=$(sed -n 's/^URIs: //p' "$sources" 2>/dev/null | head -n1)
    rm -rf "$pristine.new"
    debootstrap --variant=minbase bookworm "$pristine.new" ${mirror:+"$mirror"} >"${TMPDIR:-/tmp}/debootstrap.log" 2>&1 \
        || { echo "debootstrap failed: $(tail -n1 "${TMPDIR:-/tmp}/debootstrap.log")"; exit 1; }
    if [ -f "$sources" ]; then
        cp "$sources" "$pristine.new/etc/apt/sources.list.d/"
        rm -f "$pristine.new/etc/apt/sources.list"
    fi
    mv "$pristine.new" "$pristine"
fi

run=$(mktemp -d "${TMPDIR:-/tmp}/kaimonocho-install.XXXXXX")
cleanup() {
    umount "$run/proc" 2>/dev/null || true
    # Never delete through a mount that is still there.
    if ! grep -q " $run/" /proc/mounts; then
        rm -rf "$run"
    fi
}
trap cleanup EXIT
cp -a "$pristine/." "$run/"
cp "$deb" "$run/tmp/"
cp /etc/resolv.conf "$run/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$run/proc"

echo "fresh Debian 12: installing $(basename "$deb")"
chroot "$run" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive deb="$(basename "$deb")" /bin/bash -euo pipefail -c '
    cd /tmp
    apt-get update -q >/dev/null
    apt-get install -y -q "./$deb" >/tmp/apt.log 2>&1 || { tail -n 20 /tmp/apt.log; exit 1; }
    echo "installed: $(dpkg-query -W -f="\${Package} \${Version}" kaimonocho)"
    echo "depends: $(dpkg-query -W -f="\${Depends}" kaimonocho)"
    echo "--version: $(kaimonocho --version)"
    for path in /usr/share/applications/io.github.kaimonocho.desktop /usr/share/metainfo/io.github.kaimonocho.metainfo.xml \
        /usr/share/icons/hicolor/scalable/apps/io.github.kaimonocho.svg /usr/share/qt6/translations/qtbase_ja.qm; do
        [ -f "$path" ] || { echo "missing: $path"; exit 1; }
    done
    fc-list | grep -q IPAPGothic || { echo "IPAPGothic is not installed"; exit 1; }
    mkdir /tmp/started-in
    set +e
    (cd /tmp/started-in && QT_QPA_PLATFORM=offscreen timeout 10 kaimonocho --data-folder) >/tmp/run.log 2>&1
    status=$?
    set -e
    [ "$status" -eq 124 ] || { echo "the program ended by itself with $status:"; cat /tmp/run.log; exit 1; }
    [ -d /root/.local/share/kaimonocho ] || { echo "no data folder ~/.local/share/kaimonocho"; exit 1; }
    [ -z "$(ls -A /tmp/started-in)" ] || { echo "files made in the working directory: $(ls -A /tmp/started-in)"; exit 1; }
    echo "started headless from the desktop command: ran 10 s until stopped"
    echo "~/.local/share/kaimonocho holds: $(ls /root/.local/share/kaimonocho | tr "\n" " ")"
    if [ -s /tmp/run.log ]; then echo "its messages:"; cat /tmp/run.log; fi
'
echo "package test passed"
