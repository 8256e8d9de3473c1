// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLibrary>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class BrowserModule;
class MessageBoxes;
class QWidget;
class SaveFileDialog;
class QUrl;

// Call before the QApplication object is created. When the program runs as root, where the web engine's sandbox
// cannot start, switches the sandbox off and says so once on the error output; the environment is changed here,
// before any thread runs. Quiets the engine's start-up report.
void prepareBrowserEngine();

// The run's browser windows. The web engine is loaded with the first window, so start-up does not pay for it.
class BrowserHost {
public:
    // Opens a page in the desktop's own web browser; false when there is none.
    using DesktopBrowser = std::function<bool(const QUrl&)>;

    // moduleDirectory: where the browser module lies; the program's own folder when empty. desktopBrowser:
    // QDesktopServices::openUrl when empty.
    explicit BrowserHost(MessageBoxes& boxes, QString moduleDirectory = {}, DesktopBrowser desktopBrowser = {});
    ~BrowserHost();
    BrowserHost(const BrowserHost&) = delete;
    BrowserHost& operator=(const BrowserHost&) = delete;

    // "ホームページ": a new window on the home page beside the list screen, never a reused one. When the browser
    // module is not installed (it comes in a package of its own), the page opens in the desktop's web browser.
    // opener: the screen whose button asked for the page, above which a failure is told.
    void openHomePage(QWidget* opener);
    // A new window on the address, shown; nullptr when the module cannot be loaded, which the user is told above
    // opener.
    QWidget* openBrowserWindow(QWidget* opener, const QString& startingAddress, SaveFileDialog* dialog = nullptr);
    // The program's exit: every browser window ends with it.
    void closeAll();

private:
    QString modulePath() const;
    bool moduleInstalled() const;
    BrowserModule* module(QWidget* opener);

    MessageBoxes& m_boxes;
    QString m_moduleDirectory;
    DesktopBrowser m_desktopBrowser;
    QLibrary m_library;
    BrowserModule* m_module = nullptr;
    QList<QPointer<QWidget>> m_windows;
};
