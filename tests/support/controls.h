// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <source_location>

// The window's control of that type and object name. A missing one fails the running test, naming the control, and
// gives a hidden stand-in of no name: the test then ends as a failure instead of a crash, and the executable's other
// tests still run and report.
template <typename T>
T* controlNamed(const QWidget& window, const QString& name,
                const std::source_location at = std::source_location::current())
{
    if (T* found = window.findChild<T*>(name))
        return found;
    (void)QTest::qVerify(false, "findChild", qPrintable(QStringLiteral("no control %1").arg(name)), at.file_name(),
                         int(at.line()));
    T* standIn = new T(const_cast<QWidget*>(&window));
    standIn->hide();
    return standIn;
}
