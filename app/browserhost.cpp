#include "browserhost.h"

#include "browseraddresses.h"
#include "browsermodule.h"
#include "messageboxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

void prepareBrowserEngine()
{
    // The engine, loaded later than the application, shares its OpenGL context only if asked for before.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static bool told = false;
    if (geteuid() == 0 && !told) {
        told = true;
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fputs("かいもの帳: root で実行しているため、ブラウザーのサンドボックスを無効にします。\n", stderr);
    }
}

BrowserHost::BrowserHost(MessageBoxes& boxes, QString moduleDirectory)
    : m_boxes(boxes), m_moduleDirectory(std::move(moduleDirectory))
{
}

BrowserHost::~BrowserHost()
{
    closeAll();
    // The module stays loaded: the web engine cannot be unloaded while the application runs.
}

void BrowserHost::openHomePage()
{
    openBrowserWindow(QString::fromUtf8(kHomePageAddress));
}

QWidget* BrowserHost::openBrowserWindow(const QString& startingAddress, SaveFileDialog* dialog)
{
    BrowserModule* browsers = module();
    if (!browsers)
        return nullptr;
    m_windows.removeAll(nullptr);
    QWidget* window = browsers->createBrowserWindow(startingAddress, dialog);
    m_windows << window;
    window->show();
    return window;
}

void BrowserHost::closeAll()
{
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
}

BrowserModule* BrowserHost::module()
{
    if (m_module)
        return m_module;
    const QString directory =
        m_moduleDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : m_moduleDirectory;
    m_library.setFileName(QDir(directory).filePath(QString::fromLatin1(kBrowserModuleName)));
    auto entry = reinterpret_cast<BrowserModuleEntry>(m_library.resolve(kBrowserModuleEntry));
    if (entry)
        m_module = entry();
    if (!m_module) {
        m_boxes.inform(QStringLiteral("ブラウザーの部品を読み込めないため、ホームページを開けません。\n%1")
                           .arg(m_library.errorString()));
    }
    return m_module;
}
