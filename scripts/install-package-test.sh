#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages with apt-get on a fresh Debian 12 root, both ways: the program alone
# (--no-install-recommends), and the program with its browser package and what it recommends. Each time it says
# how many packages and how much disk the install took, starts the program headless from the desktop entry's command
# (it must keep running until stopped and make the user's data folder), then purges and checks that nothing of the
# packages is left and that their dependencies went with them (but for what the packages that were there before
# recommend or suggest).
# Needs root and debootstrap. The pristine root is made once and kept in ${TMPDIR:-/tmp}/fresh-bookworm.pristine.
# Usage: scripts/install-package-test.sh [FOLDER]     (default: build-package/, where scripts/package.sh puts them)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder=${1:-$root/build-package}
program=$(ls "$folder"/kaimonocho_*.deb 2>/dev/null | tail -n1 || true)
browser=$(ls "$folder"/kaimonocho-browser_*.deb 2>/dev/null | tail -n1 || true)
[ -f "$program" ] && [ -f "$browser" ] || { echo "no packages in $folder: run scripts/package.sh first"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (chroot)"; exit 1; }

pristine=${TMPDIR:-/tmp}/fresh-bookworm.pristine
sources=/etc/apt/sources.list.d/debian.sources
if [ ! -x "$pristine/bin/bash" ]; then
    command -v debootstrap >/dev/null || { echo "install debootstrap first"; exit 1; }
    mirror=$(sed -n 's/^URIs: //p' "$sources" 2>/dev/null | head -n1)
    rm -rf --one-file-system "$pristine.new"
    debootstrap --variant=minbase bookworm "$pristine.new" ${mirror:+"$mirror"} >"${TMPDIR:-/tmp}/debootstrap.log" 2>&1 \
        || { echo "debootstrap failed: $(tail -n1 "${TMPDIR:-/tmp}/debootstrap.log")"; exit 1; }
    if [ -f "$sources" ]; then
        cp "$sources" "$pristine.new/etc/apt/sources.list.d/"
        rm -f "$pristine.new/etc/apt/sources.list"
    fi
    mv "$pristine.new" "$pristine"
fi

# What runs inside the root: WAY is "alone" or "browser".
check=$(mktemp "${TMPDIR:-/tmp}/kaimonocho-check.XXXXXX")
cat >"$check" <<'INSIDE'
set -euo pipefail
way=$1
cd /tmp
fail() { echo "FAIL ($way): $*"; exit 1; }
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | sed -n 's/^ii  *//p' | sort; }
installed_count() { installed | wc -l; }
# Kilobytes used on the root, without apt's download cache.
used_kb() { apt-get clean; du -sxk / | cut -f1; }

apt-get update -q >/dev/null
installed >/tmp/packages-before.list
packages_before=$(installed_count)
kb_before=$(used_kb)
find / -xdev \( -path /tmp -o -path /root -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg \
    -o -path /var/log \) -prune -o -print | sort >/tmp/before.list

if [ "$way" = alone ]; then
    names=(kaimonocho)
    apt-get install -y -q --no-install-recommends ./kaimonocho_*.deb >/tmp/apt.log 2>&1 \
        || { tail -n 20 /tmp/apt.log; fail "apt-get install"; }
else
    names=(kaimonocho kaimonocho-browser)
    # What the browser package adds without the program's other recommendations, as apt reckons it.
    apt-get install -s --no-install-recommends ./kaimonocho_*.deb ./kaimonocho-browser_*.deb >/tmp/apt-sim.log 2>&1 \
        || { tail -n 20 /tmp/apt-sim.log; fail "apt-get install -s"; }
    kb=$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' /tmp/apt-sim.log | grep -v '^kaimonocho' |
        xargs apt-cache show --no-all-versions | awk '/^Installed-Size:/ { kb += $2 } END { print kb + 0 }')
    echo "with the browser, recommendations left out (apt's reckoning): $(grep -o '[0-9]* newly installed' \
        /tmp/apt-sim.log) packages, $(((kb + 512) / 1024)) MB of them besides the two packages"
    apt-get install -y -q ./kaimonocho_*.deb ./kaimonocho-browser_*.deb >/tmp/apt.log 2>&1 \
        || { tail -n 20 /tmp/apt.log; fail "apt-get install"; }
fi
packages_after=$(installed_count)
kb_after=$(used_kb)
echo "installed: $(dpkg-query -W -f='${Package} ${Version}  ' "${names[@]}")"
echo "packages: $((packages_after - packages_before)) more ($packages_before before, $packages_after after);" \
    "disk: $(((kb_after - kb_before + 512) / 1024)) MB more (du of the root; apt said:" \
    "$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used\./\1/p' /tmp/apt.log))"
echo "largest: $(installed | comm -13 /tmp/packages-before.list - | xargs dpkg-query -W -f='${Installed-Size} ${Package}\n' |
    sort -rn | head -n 6 | awk '{printf "%s %d MB, ", $2, ($1 + 512) / 1024}')"
echo "depends: $(dpkg-query -W -f='${Depends}' kaimonocho)"

for path in /usr/share/applications/io.github.kaimonocho.desktop /usr/share/metainfo/io.github.kaimonocho.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/io.github.kaimonocho.svg /usr/share/qt6/translations/qtbase_ja.qm \
    /usr/share/man/man1/kaimonocho.1.gz /usr/share/man/ja/man1/kaimonocho.1.gz /usr/share/doc/kaimonocho/copyright; do
    [ -f "$path" ] || fail "missing: $path"
done
fc-list | grep -q IPAPGothic || fail "IPAPGothic is not installed"
module=$(ls /usr/lib/*/kaimonocho/kaimonocho_browser.so 2>/dev/null || true)
if [ "$way" = alone ]; then
    [ -z "$module" ] || fail "the browser module is installed: $module"
    ! dpkg-query -W -f='${db:Status-Abbrev}' libqt6webenginecore6 2>/dev/null | grep -q '^ii' \
        || fail "the web engine is installed without the browser package"
else
    [ -n "$module" ] || fail "no browser module"
    missing=$(ldd "$module" | grep 'not found' || true)
    [ -z "$missing" ] || fail "the browser module lacks libraries: $missing"
    [ -x /usr/lib/qt6/libexec/QtWebEngineProcess ] || fail "no QtWebEngineProcess, which the web engine runs pages in"
fi
# Printing comes with the program in either way, from a module loaded at the first print.
print_module=$(ls /usr/lib/*/kaimonocho/kaimonocho_print.so 2>/dev/null || true)
[ -n "$print_module" ] || fail "no print module"
missing=$(ldd "$print_module" | grep 'not found' || true)
[ -z "$missing" ] || fail "the print module lacks libraries: $missing"
echo "--version: $(kaimonocho --version)"

mkdir /tmp/started-in
set +e
(cd /tmp/started-in && QT_QPA_PLATFORM=offscreen timeout 10 kaimonocho --data-folder) >/tmp/run.log 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || { cat /tmp/run.log; fail "the program ended by itself with $status"; }
[ -d /root/.local/share/kaimonocho ] || fail "no data folder ~/.local/share/kaimonocho"
[ -z "$(ls -A /tmp/started-in)" ] || fail "files made in the working directory: $(ls -A /tmp/started-in)"
echo "started headless from the desktop command: ran 10 s until stopped;" \
    "~/.local/share/kaimonocho holds: $(ls /root/.local/share/kaimonocho | tr '\n' ' ')"
if [ -s /tmp/run.log ]; then echo "its messages: $(cat /tmp/run.log)"; fi

# Purged, nothing of the packages is left, and their dependencies go with them. The user's files stay.
dpkg-query -L "${names[@]}" | grep -vx '/\.' | sort -u >/tmp/owned.list
apt-get purge -y -q --autoremove "${names[@]}" >/tmp/purge.log 2>&1 || { tail -n 20 /tmp/purge.log; fail "purge"; }
for name in "${names[@]}"; do
    ! dpkg-query -W -f='${db:Status-Abbrev}' "$name" 2>/dev/null | grep -q '^[a-z][a-z]' \
        || fail "dpkg still knows $name: $(dpkg-query -W -f='${db:Status-Abbrev}' "$name")"
done
while IFS= read -r path; do
    if [ -e "$path" ] && { [ ! -d "$path" ] || ! grep -qxF "$path" /tmp/before.list; }; then
        fail "left after the purge: $path"
    fi
done </tmp/owned.list
leftover=$(find / -xdev \( -path /tmp -o -path /root -o -path /proc \) -prune -o -name '*kaimonocho*' -print)
[ -z "$leftover" ] || fail "left after the purge: $leftover"
# A dependency may stay only when something that was there before asks for it, directly or through another that
# stays: apt keeps what an installed package recommends or suggests (perl, which debconf suggests, with its own).
installed | comm -13 /tmp/packages-before.list - >/tmp/stayed.list
cp /tmp/packages-before.list /tmp/wanted.list
kept=()
progress=1
while [ "$progress" -eq 1 ]; do
    progress=0
    for package in $(comm -23 /tmp/stayed.list /tmp/wanted.list); do
        wanted_by=$(apt-cache rdepends --installed --no-conflicts --no-breaks --no-replaces --no-enhances "$package" |
            sed -n 's/^  *|\?//p' | sort -u | comm -12 /tmp/wanted.list - | head -n1)
        if [ -n "$wanted_by" ]; then
            kept+=("$package (for $wanted_by)")
            sort -u -o /tmp/wanted.list /tmp/wanted.list - <<<"$package"
            progress=1
        fi
    done
done
unwanted=$(comm -23 /tmp/stayed.list /tmp/wanted.list | tr '\n' ' ')
[ -z "$unwanted" ] || fail "stay after the purge with --autoremove, and nothing that was there before wants them: $unwanted"
kb_purged=$(used_kb)
echo "purged: nothing of ${names[*]} left; $((${#kept[@]})) of the dependencies stay, wanted by what was there" \
    "before${kept[*]:+: ${kept[*]}}; $(((kb_purged - kb_before + 512) / 1024)) MB more on the root than before"
INSIDE

run=""
remove_run() {
    [ -n "$run" ] || return 0
    umount "$run/proc" 2>/dev/null || true
    # Never delete through a mount that is still there.
    if ! grep -q " $run/" /proc/mounts; then
        rm -rf --one-file-system "$run"
    fi
    run=""
}
trap 'remove_run; rm -f "$check"' EXIT

for way in alone browser; do
    run=$(mktemp -d "${TMPDIR:-/tmp}/kaimonocho-install.XXXXXX")
    cp -a "$pristine/." "$run/"
    cp "$program" "$browser" "$run/tmp/"
    cp "$check" "$run/tmp/check.sh"
    cp /etc/resolv.conf "$run/etc/resolv.conf" 2>/dev/null || true
    mount -t proc proc "$run/proc"
    if [ "$way" = alone ]; then
        echo "== fresh Debian 12: $(basename "$program") alone, --no-install-recommends"
    else
        echo "== fresh Debian 12: $(basename "$program") and $(basename "$browser"), with recommendations"
    fi
    chroot "$run" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive /bin/bash /tmp/check.sh "$way"
    remove_run
done
echo "package test passed"
