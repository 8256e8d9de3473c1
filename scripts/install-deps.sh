#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building and running the program need and, unless --run is given, those the
# tests, benchmarks, fuzzers and package scripts need as well.
# Only what is missing is installed; sudo is used when not run as root.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-translations-l10n libqt6svg6
    qt6-qpa-plugins
    libicu-dev libfontconfig-dev libxcb1-dev libcups2-dev libcsv-dev qt6-charts-dev libqrencode-dev
    fonts-ipafont-gothic fonts-noto-cjk
)
if [ "${1:-}" != --run ]; then
    packages+=(
        libbenchmark-dev
        locales xvfb xauth imagemagick poppler-utils hyperfine zbar-tools # zbarimg reads the QR codes back
        weston qt6-wayland # the tests on a headless Wayland compositor
        desktop-file-utils appstream file man-db # the checks of the desktop entry, metainfo, install and manual pages
        debhelper dpkg-dev lintian devscripts debootstrap autopkgtest # scripts/package.sh, install-package-test.sh
        clang libclang-rt-14-dev llvm # libFuzzer and the sanitizers' symbolizer for scripts/fuzz.sh
        clang-format # scripts/check-format.sh, which scripts/test.sh runs
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
