// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QWidget>

// A window's Tab order, as one list: Tab goes from each widget to the next, Shift+Tab back. Every screen and window
// sets its order here, so that a control it gains has one place to be put. A widget that takes no focus (a disabled
// button, a web view without a page) is passed over by Tab where it stands. Header only: the modules use it without
// linking the screens' library.
inline void setTabPath(const QList<QWidget*>& path)
{
    for (qsizetype i = 1; i < path.size(); ++i)
        QWidget::setTabOrder(path[i - 1], path[i]);
}
