// SPDX-License-Identifier: GPL-3.0-or-later
// The module's one entry point: browser windows over the web engine, all on one off-the-record profile.
#include "ui/browser/browsermodule.h"

#include "ui/browser/frmbrowser.h"
#include "ui/browser/qtwebengineadapter.h"
#include "ui/browser/savefiledialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace {

// A file:// request is let through only when no page asked for it or a local page did: a remote page never reads
// the user's files.
class LocalFilesGuard final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!info.requestUrl().isLocalFile())
            return;
        const QUrl initiator = info.initiator();
        if (!initiator.isEmpty() && initiator.scheme() != u"file")
            info.block(true);
    }
};

class Module final : public BrowserModule {
public:
    // The module is loaded after the application exists, so the engine's OpenGL context, shared with its views, is
    // made now rather than at the program's start; where there is no OpenGL, the engine draws in software.
    Module() { QtWebEngineQuick::initialize(); }

    QWidget* createBrowserWindow(const QString& startingAddress, MessageBoxes& boxes, SaveFileDialog* dialog) override
    {
        SaveFileDialog& saveDialog = dialog ? *dialog : m_fileDialog;
        auto* window = new frmBrowser(std::make_unique<QtWebEngineAdapter>(profile(), boxes, saveDialog));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setStartingAddress(startingAddress);
        return window;
    }

private:
    // Nothing a page stores reaches the disk: no cookies, cache or site data outlive the run.
    QWebEngineProfile* profile()
    {
        if (!m_profile) {
            m_profile = new QWebEngineProfile(QCoreApplication::instance());
            m_profile->setUrlRequestInterceptor(new LocalFilesGuard(m_profile));
            QWebEngineSettings* settings = m_profile->settings();
            settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
            settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
        }
        return m_profile;
    }

    QPointer<QWebEngineProfile> m_profile;
    QtSaveFileDialog m_fileDialog;
};

} // namespace

extern "C" Q_DECL_EXPORT BrowserModule* kaimonochoBrowserModule()
{
    static Module module;
    return &module;
}
