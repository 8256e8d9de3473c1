// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/screenwindow.h"

#include <QCloseEvent>

// Fixes a screen's size and background, sets its controls' fonts and colours, and ignores close
// events until the screen has called allowClose. The form must be set up first: setUpWindow
// freezes the size of that moment, and applyLooks finds controls by object name before handing
// each to applyLook.
ScreenWindow::ScreenWindow(QWidget* parent) : QWidget(parent) {}

void ScreenWindow::setUpWindow(TitleBar bar, const QColor& background)
{
    removeCloseBox(this, bar);
    setFixedSize(size());
    setBackgroundColour(this, background);
}

void ScreenWindow::applyLooks(std::span<const ControlLook> looks)
{
    for (const ControlLook& look : looks) {
        QWidget* control = findChild<QWidget*>(QString::fromLatin1(look.name));
        // A name without a control stops a debug build; a release build skips that entry.
        Q_ASSERT_X(control, "applyLooks", look.name);
        if (control)
            applyLook(control, look.pointSize, look.bold, look.background, look.text);
    }
}

void ScreenWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeAllowed)
        event->accept();
    else
        event->ignore();
}

void applyLook(QWidget* widget, double pointSize, bool bold, const QColor& background, const QColor& text)
{
    if (pointSize > 0)
        widget->setFont(screenFont(pointSize, bold));
    if (!background.isValid() && !text.isValid())
        return;
    // One palette for both colours: each setPalette resolves and spreads it to the control's children again.
    QPalette palette = widget->palette();
    if (background.isValid())
        palette.setColor(widget->backgroundRole(), background);
    if (text.isValid())
        palette.setColor(widget->foregroundRole(), text);
    widget->setPalette(palette);
    // A child whose background role is Window, such as a label, does not paint that colour unless
    // auto-fill is on.
    if (background.isValid() && widget->backgroundRole() == QPalette::Window && !widget->isWindow())
        widget->setAutoFillBackground(true);
}
