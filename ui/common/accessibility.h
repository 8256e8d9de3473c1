// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Screen readers (AT-SPI on Linux) read the program's own widgets: a label that acts on a click is a button with a
// press action, and the low-stock mark says what it means. Called once by setUpApplication.
void installAccessibility();

// What the low-stock mark says instead of its colour.
inline constexpr char16_t kLowStockName[] = u"残りわずか";
