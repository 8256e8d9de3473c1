// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/common/announce.h"

#include <QAccessible>
#include <QString>

class QAbstractItemView;
class QWidget;

// Screen readers (AT-SPI on Linux) read the program's own widgets: a label that acts on a click is a button with a
// press action, the low-stock mark says what it means, a single-line box reads its text whole, and a screen is a
// frame, or a dialog where setAccessibleRole says so. Called once by setUpApplication.
void installAccessibility();

// What the low-stock mark says instead of its colour.
inline constexpr char16_t kLowStockName[] = u"残りわずか";

// A list reached with the keyboard reads its current line: the first line becomes current when there is none.
void readCurrentLineOnFocus(QAbstractItemView* view);
