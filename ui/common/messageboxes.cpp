// SPDX-License-Identifier: GPL-3.0-or-later

#include "messageboxes.h"

#include "look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::StandardButton ask(const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf16(kProgramTitle), text, buttons,
                    QApplication::activeWindow());
    // Messages carry names from files and boxes: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // Plain buttons, as the system's own message boxes have.
    for (QAbstractButton* button : box.buttons())
        button->setIcon(QIcon());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

bool QtMessageBoxes::confirm(const QString& text)
{
    // Closing the box any other way than OK counts as Cancel.
    return ask(text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void QtMessageBoxes::inform(const QString& text)
{
    ask(text, QMessageBox::Ok);
}
