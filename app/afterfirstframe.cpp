// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/afterfirstframe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// A window that starts minimised, or on a display that never shows it, paints nothing: the work is not kept from
// the user for longer than this.
constexpr int kLongestWaitMs = 2000;

class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& window, std::function<void()> work) : QObject(&window), m_work(std::move(work))
    {
        QTimer::singleShot(kLongestWaitMs, this, &FirstFrameWatch::run);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window paints first and its controls after it; the frame goes to the display once they all have, so
        // the work is queued behind that.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &FirstFrameWatch::run);
        }
        return false;
    }

private:
    void run()
    {
        if (!m_work)
            return;
        const std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        deleteLater();
        work();
    }

    std::function<void()> m_work;
};

} // namespace

void afterFirstFrame(QWidget& window, std::function<void()> work)
{
    window.installEventFilter(new FirstFrameWatch(window, std::move(work)));
}
