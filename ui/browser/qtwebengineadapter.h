// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/browser/webengine.h"

class MessageBoxes;
class QLabel;
class QStackedWidget;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class SaveFileDialog;

// The engine over QWebEngineView. Its widget shows the page, or a message when the page's renderer process has
// stopped; Refresh brings the page back.
class QtWebEngineAdapter final : public WebEngine {
    Q_OBJECT
public:
    QtWebEngineAdapter(QWebEngineProfile* profile, MessageBoxes& boxes, SaveFileDialog& dialog,
                       QObject* parent = nullptr);
    ~QtWebEngineAdapter() override;

    QWidget* widget() override;
    void Navigate(const QString& address) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void GoHome() override;
    void GoSearch() override;
    void Stop() override;
    bool Busy() const override;
    QString LocationName() const override;
    QString LocationURL() const override;

private:
    void askWhereToSave(QWebEngineDownloadRequest* request);
    void showRendererStopped();
    void showPage();

    MessageBoxes& m_boxes;
    SaveFileDialog& m_dialog;
    QStackedWidget* m_stack = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebEnginePage* m_page = nullptr;
    QLabel* m_rendererStopped = nullptr;
    // A load asked for that the page does not report yet.
    bool m_starting = false;
};
