// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/messageboxes.h"

#include "ui/common/accessibility.h"
#include "ui/common/look.h"
#include "ui/common/screenwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QWindow>

namespace {

// A click on the screen below a box brings the screen to the front on some compositors (sway), where it takes no
// input while the box waits, and sway's default answers a request to activate the box only by marking it urgent. A
// box that loses the keyboard to a window it blocks is mapped afresh instead: a new window goes to the front.
class BoxInFront : public QObject {
public:
    explicit BoxInFront(QWidget* box) : QObject(box), m_box(box)
    {
        // An X11 window manager keeps a transient window above its own.
        if (QGuiApplication::platformName() != u"xcb")
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &BoxInFront::focusChanged);
    }

private:
    void focusChanged(QWindow* focused)
    {
        if (focused == m_box->windowHandle())
            m_remapped = false;
        else if (focused && !m_remapped && m_box->isVisible())
            QMetaObject::invokeMethod(this, &BoxInFront::toFront, Qt::QueuedConnection);
    }
    // Once until the box has the keyboard again: hiding it gives the keyboard to the window below for a moment.
    void toFront()
    {
        const QWindow* focused = QGuiApplication::focusWindow();
        if (m_remapped || !focused || focused == m_box->windowHandle() || !m_box->isVisible())
            return;
        m_remapped = true;
        m_box->hide();
        m_box->show();
    }

    QWidget* m_box;
    bool m_remapped = false;
};

QMessageBox::StandardButton ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                const QString& spokenTitle)
{
    // Parented to its window's top level: a box opened from a control inside a screen is still the screen's box.
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf16(kProgramTitle), text, buttons,
                    parent ? parent->window() : nullptr);
    // A screen reader calls Qt's message box an alert ("警告") whatever it says; these are dialogs that say whether
    // they inform or ask.
    setAccessibleRole(&box, QAccessible::Dialog);
    box.setAccessibleName(spokenTitle);
    // Orca reads a dialog's labels only when they hold three words, which a Japanese sentence seldom does; else it
    // reads the dialog's description, which would then say the text twice.
    if (text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() < 3)
        box.setAccessibleDescription(text);
    // Messages carry names from files and boxes: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // Plain buttons, as the system's own message boxes have.
    for (QAbstractButton* button : box.buttons())
        button->setIcon(QIcon());
    // A box is neither minimised nor maximised. Undoing that on Wayland maps it afresh, as bringing it to the front
    // does, which ends exec(): only a box that was answered is hidden.
    refuseWindowStates(&box, Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    new BoxInFront(&box);
    int answer = QMessageBox::NoButton;
    do
        answer = box.exec();
    while (box.isVisible());
    return static_cast<QMessageBox::StandardButton>(answer);
}

} // namespace

bool QtMessageBoxes::confirm(QWidget* parent, const QString& text)
{
    // Closing the box any other way than OK counts as Cancel.
    return ask(parent, text, QMessageBox::Ok | QMessageBox::Cancel, QStringLiteral("かいもの帳の確認")) ==
           QMessageBox::Ok;
}

void QtMessageBoxes::inform(QWidget* parent, const QString& text)
{
    ask(parent, text, QMessageBox::Ok, QStringLiteral("かいもの帳のお知らせ"));
}
