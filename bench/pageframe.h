// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/endatframe.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <functional>

// Ends a start-up bench once a frame of the list screen has shown the page: the first paint after which the rows
// hold their record numbers. Watching the whole application, it sees the window's paint before the window's own
// filters do, so work queued after the first frame is not timed.
class PageShownQuits : public QObject {
public:
    PageShownQuits(QWidget& list, std::function<void()> beforeEnd)
        : QObject(&list), m_list(&list), m_row2(list.findChild<QLineEdit*>(QStringLiteral("Text2"))),
          m_beforeEnd(std::move(beforeEnd))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Any control of the window: a frame paints only what changed.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_list && m_row2->text() == QLatin1String("2") && !m_done) {
            m_done = true;
            endAtThisFrame(m_beforeEnd);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_list;
    QLineEdit* m_row2;
    std::function<void()> m_beforeEnd;
    bool m_done = false;
};

inline void endAtPageFrame(QWidget& list, std::function<void()> beforeEnd = {})
{
    qApp->installEventFilter(new PageShownQuits(list, std::move(beforeEnd)));
}
