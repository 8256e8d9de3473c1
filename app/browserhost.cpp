// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/browserhost.h"

#include "ui/browser/browseraddresses.h"
#include "ui/browser/browsermodule.h"
#include "ui/common/messageboxes.h"
#include "app/modulepath.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

QtMessageHandler s_previousHandler = nullptr;

// Loaded after the application exists, the engine advises setting it up before the application; on this Qt the
// module's own set-up at first use works, and the advice is not for the user.
void dropLateLoadAdvice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QStringList advice{
        QStringLiteral("Qt WebEngine seems to be initialized from a plugin"),
        QStringLiteral("QtWebEngineQuick::initialize() called with QCoreApplication object already created"),
        QStringLiteral("Attribute Qt::AA_ShareOpenGLContexts must be set before QCoreApplication is created"),
    };
    for (const QString& text : advice) {
        if (message.startsWith(text))
            return;
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

} // namespace

void prepareBrowserEngine()
{
    // No Qt::AA_ShareOpenGLContexts: it makes the application create an OpenGL context at start, which costs the
    // start-up more than the list screen does; the engine, loaded later, creates the shared context it needs itself.
    // The engine's report of its graphics set-up is not for the user.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
    // On Linux the engine keeps a page's content from screen readers unless this is set: the view was an object
    // without content to Orca.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    static bool told = false;
    if (geteuid() == 0 && !told) {
        told = true;
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fputs("かいもの帳: root で実行しているため、ブラウザーのサンドボックスを無効にします。\n", stderr);
    }
}

BrowserHost::BrowserHost(MessageBoxes& boxes, QString moduleDirectory, DesktopBrowser desktopBrowser)
    : m_boxes(boxes), m_moduleDirectory(std::move(moduleDirectory)), m_desktopBrowser(std::move(desktopBrowser))
{
    if (!m_desktopBrowser)
        m_desktopBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

BrowserHost::~BrowserHost()
{
    closeAll();
    // The module stays loaded: the web engine cannot be unloaded while the application runs.
}

void BrowserHost::openHomePage(QWidget* opener)
{
    const QString address = QString::fromUtf8(kHomePageAddress);
    // A module that is there but does not load is a fault, which openBrowserWindow() reports.
    if (!m_module && !moduleInstalled()) {
        if (!m_desktopBrowser(QUrl(address)))
            m_boxes.inform(opener, QStringLiteral("ホームページを開くブラウザーが見つかりません。\n%1").arg(address));
        return;
    }
    openBrowserWindow(opener, address);
}

QWidget* BrowserHost::openBrowserWindow(QWidget* opener, const QString& startingAddress, SaveFileDialog* dialog)
{
    BrowserModule* browsers = module(opener);
    if (!browsers)
        return nullptr;
    m_windows.removeAll(nullptr);
    QWidget* window = browsers->createBrowserWindow(startingAddress, m_boxes, dialog);
    m_windows << window;
    window->show();
    // The new window takes the keyboard, as a window opened by the user does; a tool window is not activated by
    // being shown.
    window->raise();
    window->activateWindow();
    return window;
}

void BrowserHost::closeAll()
{
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
}

// Beside the program in the build tree; installed, in the program's own folder of libraries.
QString BrowserHost::modulePath() const
{
    return ::modulePath(kBrowserModuleName, m_moduleDirectory);
}

bool BrowserHost::moduleInstalled() const
{
    return QFileInfo::exists(modulePath() + QStringLiteral(".so"));
}

BrowserModule* BrowserHost::module(QWidget* opener)
{
    if (m_module)
        return m_module;
    m_library.setFileName(modulePath());
    s_previousHandler = qInstallMessageHandler(dropLateLoadAdvice);
    auto entry = reinterpret_cast<BrowserModuleEntry>(m_library.resolve(kBrowserModuleEntry));
    if (entry)
        m_module = entry();
    qInstallMessageHandler(s_previousHandler);
    if (!m_module) {
        m_boxes.inform(opener, QStringLiteral("ブラウザーの部品を読み込めないため、ホームページを開けません。\n%1")
                                   .arg(m_library.errorString()));
    }
    return m_module;
}
