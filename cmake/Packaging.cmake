# SPDX-License-Identifier: GPL-3.0-or-later
# cpack -G DEB: one Debian package with the program, its desktop entry, metainfo and icons under /usr.
set(CPACK_PACKAGE_NAME kaimonocho)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kaimonocho developers")
set(CPACK_PACKAGE_CONTACT "Kaimonocho developers <kaimonocho@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kaimonocho.github.io/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "household shopping notebook (かいもの帳)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Keeps a catalogue of household products with their lowest and average prices, the store that was cheapest "
    "and the items in stock; builds the day's shopping list with a budget estimate and prints it. "
    "Its user interface is Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary (dpkg-shlibdeps); what it loads by name at run time is listed here: the font
# the screens are laid out for, Qt's Japanese translation of the standard buttons and the SVG icon engine that
# draws the browser's toolbar.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n, libqt6svg6")
# Noto covers characters IPA lacks; Wayland sessions run natively with qt6-wayland, through XWayland without it;
# printing needs a CUPS server, here or on the network.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
