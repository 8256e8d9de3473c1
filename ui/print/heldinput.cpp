// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/print/heldinput.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

HeldInput::HeldInput()
{
    QCoreApplication::instance()->installEventFilter(this);
}

HeldInput::~HeldInput()
{
    if (m_holding)
        QCoreApplication::instance()->removeEventFilter(this);
}

void HeldInput::stop()
{
    if (!m_holding)
        return;
    m_holding = false;
    QCoreApplication::instance()->removeEventFilter(this);
}

void HeldInput::deliver()
{
    stop();
    // What a delivered click starts may hold input of its own; what is held here is not taken again.
    std::vector<Held> held = std::move(m_held);
    for (Held& one : held) {
        if (one.window && one.window->isVisible())
            QCoreApplication::sendEvent(one.window, one.event.get());
    }
}

bool HeldInput::eventFilter(QObject* watched, QEvent* event)
{
    // The window system's input reaches a window first, which hands it to its controls: holding it there keeps each
    // click whole, and what the program sends itself is left alone.
    if (!m_holding || !watched->isWindowType() || !event->spontaneous() || !isUserInput(event->type()))
        return false;
    m_held.push_back({static_cast<QWindow*>(watched), std::unique_ptr<QEvent>(event->clone())});
    return true;
}
