// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/result.h"

#include <QStringList>

class QWidget;

// The shopping list's way to paper. Tests put a fake in its place, so no dialog opens.
class Printer {
public:
    virtual ~Printer() = default;
    // Shows the print dialog with one copy, over the window that asks (its dialogs are that window's, never whichever
    // window happens to be active); true when the user confirms, false on cancel or any failure, silently.
    virtual bool confirmPrinter(QWidget* window) = 0;
    // One document: one line per entry, in order, down from the top left, on as many pages as it needs.
    virtual core::Status print(const QStringList& lines) = 0;
};
