// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/afterfirstframe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& window, std::function<void()> work) : QObject(&window), m_work(std::move(work)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window paints first and its controls after it; the frame goes to the display once they all have, so
        // the work is queued behind that.
        if (event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                const std::function<void()> work = std::move(m_work);
                deleteLater();
                work();
            });
        }
        return false;
    }

private:
    std::function<void()> m_work;
    bool m_queued = false;
};

} // namespace

void afterFirstFrame(QWidget& window, std::function<void()> work)
{
    window.installEventFilter(new FirstFrameWatch(window, std::move(work)));
}
