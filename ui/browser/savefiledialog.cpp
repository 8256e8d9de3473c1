// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/browser/savefiledialog.h"

#include <QFileDialog>

QString QtSaveFileDialog::askSaveFileName(QWidget* parent, const QString& suggestedPath)
{
    // Blocks until the user answers; cancelling gives a null string, which isEmpty() accepts.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("名前を付けて保存"), suggestedPath);
}
