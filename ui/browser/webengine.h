// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The browser window's engine: the operations it drives and the two notifications it answers. The operations keep
// the names of the WebBrowser control the window was first written for. The real one wraps QWebEngineView; tests put
// a fake in its place.
class WebEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WebEngine() override = default;

    // The widget that shows the page; the window takes it as its child.
    virtual QWidget* widget() = 0;

    // Starts loading and returns at once; progress shows through Busy and the notifications.
    virtual void Navigate(const QString& address) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    // The engine's own start page and search page, not the program's home page.
    virtual void GoHome() = 0;
    virtual void GoSearch() = 0;
    virtual void Stop() = 0;

    virtual bool Busy() const = 0;
    // The current page's title and its address as the engine reports it.
    virtual QString LocationName() const = 0;
    virtual QString LocationURL() const = 0;

Q_SIGNALS:
    void downloadFinished();
    void navigationCompleted();
};
