// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/common/announce.h"

#include <QAccessible>
#include <QString>
#include <functional>

class QAbstractItemView;
class QWidget;

// Screen readers (AT-SPI on Linux) read the program's own widgets: a label that acts on a click is a button with a
// press action, the low-stock mark says what it means, a single-line box reads its text whole, and a screen is a
// frame, or a dialog where setAccessibleRole says so. Called once by setUpApplication.
void installAccessibility();

// Tests that check what the screen reader is told set this: offscreen, Qt passes no accessibility event on.
std::function<void(QAccessibleEvent*)>& accessibilityEventRecorder();

// What the low-stock mark says instead of its colour.
inline constexpr char16_t kLowStockName[] = u"残りわずか";

// Tells the screen reader again where the keyboard focus is. Orca keeps an editable drop-down's text field as focused
// once the focus has left it, and follows the field when its caret moves: a screen that fills its boxes says after
// them where the focus really is.
void tellFocusAgain(QWidget* focused);

// A list reached with the keyboard reads its current line: the first line becomes current when there is none.
void readCurrentLineOnFocus(QAbstractItemView* view);
