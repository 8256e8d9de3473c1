// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

// Where a download is saved: the user is always asked. Tests put a fake in place of the dialog.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // The path chosen, or an empty text when the user cancels.
    virtual QString askSaveFileName(QWidget* parent, const QString& suggestedPath) = 0;
};

class QtSaveFileDialog final : public SaveFileDialog {
public:
    QString askSaveFileName(QWidget* parent, const QString& suggestedPath) override;
};
