// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/browser/qtwebengineadapter.h"

#include "ui/browser/browseraddresses.h"
#include "ui/browser/savefiledialog.h"
#include "ui/common/messageboxes.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

const QString kRendererStopped =
    QStringLiteral("このページを表示するプロセスが止まりました。「再表示」を押すと読み込み直します。");

const QString kDownloadFailed = QStringLiteral("ダウンロードしたファイルを保存できませんでした。\n%1");

} // namespace

QtWebEngineAdapter::QtWebEngineAdapter(QWebEngineProfile* profile, MessageBoxes& boxes, SaveFileDialog& dialog,
                                       QObject* parent)
    : WebEngine(parent), m_boxes(boxes), m_dialog(dialog)
{
    m_stack = new QStackedWidget;
    m_view = new QWebEngineView(profile, m_stack);
    m_view->setObjectName(QStringLiteral("webView"));
    m_page = m_view->page();
    m_rendererStopped = new QLabel(kRendererStopped, m_stack);
    m_rendererStopped->setObjectName(QStringLiteral("rendererStopped"));
    m_rendererStopped->setTextFormat(Qt::PlainText);
    m_rendererStopped->setAlignment(Qt::AlignCenter);
    m_rendererStopped->setWordWrap(true);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_rendererStopped);

    // The page reports loading only some time after a load is asked for; until it does, the load counts as started.
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_starting = false; });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] {
        m_starting = false;
        Q_EMIT navigationCompleted();
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, &QtWebEngineAdapter::showRendererStopped);
    connect(profile, &QWebEngineProfile::downloadRequested, this, &QtWebEngineAdapter::askWhereToSave);
}

// The widget belongs to the window that shows it.
QtWebEngineAdapter::~QtWebEngineAdapter() = default;

QWidget* QtWebEngineAdapter::widget()
{
    return m_stack;
}

void QtWebEngineAdapter::Navigate(const QString& address)
{
    // Addresses as a user types them: "www.example.jp" opens over http, an absolute path as a file. A bare name is
    // never looked up in the working directory.
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid())
        return;
    showPage();
    m_starting = true;
    m_view->load(url);
}

void QtWebEngineAdapter::GoBack()
{
    showPage();
    m_starting = m_view->history()->canGoBack();
    m_view->back();
}

void QtWebEngineAdapter::GoForward()
{
    showPage();
    m_starting = m_view->history()->canGoForward();
    m_view->forward();
}

void QtWebEngineAdapter::Refresh()
{
    // After the renderer has stopped, the reload starts a new one.
    showPage();
    m_starting = true;
    m_view->reload();
}

void QtWebEngineAdapter::GoHome()
{
    Navigate(QString::fromLatin1(kEngineStartPage));
}

void QtWebEngineAdapter::GoSearch()
{
    Navigate(QString::fromLatin1(kEngineSearchPage));
}

void QtWebEngineAdapter::Stop()
{
    m_starting = false;
    m_view->stop();
}

bool QtWebEngineAdapter::Busy() const
{
    return m_starting || m_page->isLoading();
}

QString QtWebEngineAdapter::LocationName() const
{
    return m_view->title();
}

QString QtWebEngineAdapter::LocationURL() const
{
    return m_view->url().toString();
}

// Every window hears every download of the profile; each answers its own page's.
void QtWebEngineAdapter::askWhereToSave(QWebEngineDownloadRequest* request)
{
    if (request->page() != m_page)
        return;
    // A navigation that turns into a download ends here, with no page loaded.
    m_starting = false;
    const QString suggested = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
    const QString path = m_dialog.askSaveFileName(m_stack->window(), suggested);
    if (path.isEmpty()) {
        request->cancel();
        return;
    }
    const QFileInfo target(path);
    request->setDownloadDirectory(target.absolutePath());
    request->setDownloadFileName(target.fileName());
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, request, path] {
        if (!request->isFinished())
            return;
        // Accepted, a download ends cancelled only when the engine cannot write where the user chose.
        if (request->state() != QWebEngineDownloadRequest::DownloadCompleted)
            m_boxes.inform(m_stack->window(), kDownloadFailed.arg(QDir::toNativeSeparators(path)));
        Q_EMIT downloadFinished();
    });
    request->accept();
}

void QtWebEngineAdapter::showRendererStopped()
{
    m_starting = false;
    m_stack->setCurrentWidget(m_rendererStopped);
}

void QtWebEngineAdapter::showPage()
{
    m_stack->setCurrentWidget(m_view);
}
