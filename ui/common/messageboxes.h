// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

// The program's message boxes: modal, titled "かいもの帳", no icon. Tests put a fake in their place.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // OK and Cancel; true for OK. Only Cancel counts as refusal.
    virtual bool confirm(const QString& text) = 0;
    // OK only.
    virtual void inform(const QString& text) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    bool confirm(const QString& text) override;
    void inform(const QString& text) override;
};
