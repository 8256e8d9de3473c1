// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

// The program's message boxes: modal, titled "かいもの帳", no icon. Tests put a fake in their place.
// parent: the window that opens the box, which the box stays above and centres on (on Wayland the compositor knows
// no other way to place it); nullptr only before the program has a window.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // OK and Cancel; true for OK. Only Cancel counts as refusal.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // OK only.
    virtual void inform(QWidget* parent, const QString& text) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    bool confirm(QWidget* parent, const QString& text) override;
    void inform(QWidget* parent, const QString& text) override;
};
