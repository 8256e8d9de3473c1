// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <functional>

// Ends a start-up bench at the frame it waits for, once the display has it: the time a user waits ends there, so the
// windows are not torn down, and the program and its floors are timed to the same point. beforeEnd removes what
// the bench made for itself.
inline void endAtThisFrame(std::function<void()> beforeEnd = {})
{
    QTimer::singleShot(0, qApp, [beforeEnd = std::move(beforeEnd)] {
        QGuiApplication::sync();
        if (beforeEnd)
            beforeEnd();
        std::_Exit(0);
    });
}
