// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/browser/webengine.h"

#include <QStringList>
#include <QWidget>

// Records every operation; Busy, LocationName and LocationURL answer what the test sets.
class FakeWebEngine final : public WebEngine {
public:
    QWidget* widget() override { return m_widget; }
    void Navigate(const QString& address) override { calls << QStringLiteral("Navigate ") + address; }
    void GoBack() override { calls << QStringLiteral("GoBack"); }
    void GoForward() override { calls << QStringLiteral("GoForward"); }
    void Refresh() override { calls << QStringLiteral("Refresh"); }
    void GoHome() override { calls << QStringLiteral("GoHome"); }
    void GoSearch() override { calls << QStringLiteral("GoSearch"); }
    void Stop() override { calls << QStringLiteral("Stop"); }
    bool Busy() const override { return busy; }
    QString LocationName() const override { return name; }
    QString LocationURL() const override { return url; }

    // The engine reports a completed navigation to the address, titled name.
    void complete(const QString& address, const QString& title)
    {
        url = address;
        name = title;
        busy = false;
        Q_EMIT navigationCompleted();
    }

    QStringList calls;
    bool busy = false;
    QString name;
    QString url;

private:
    // Taken over by the window as its child.
    QWidget* m_widget = new QWidget;
};
