// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QTimer;
class QToolBar;
class WebEngine;

// A small browser window: toolbar, address box with the history of this window, and the engine's view. Each one is
// independent; nothing of it is kept when it closes. The engine is given, so that tests drive a fake.
class frmBrowser : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString StartingAddress READ startingAddress WRITE setStartingAddress)
public:
    explicit frmBrowser(std::unique_ptr<WebEngine> engine, QWidget* parent = nullptr);
    ~frmBrowser() override;

    // The address opened at the load (the first show); empty opens nothing.
    QString startingAddress() const { return m_startingAddress; }
    void setStartingAddress(const QString& address) { m_startingAddress = address; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createToolBar();
    void createAddressBox();
    void createView();
    void createBusyTimer();
    void loadBrowserWindow();
    void layOutControls();
    void tickBusyPoll();
    void toolbarClick(const QString& key);
    void addressSelected();
    void selectAddress(int index);
    void showLocationName();
    void navigationCompleted();

    std::unique_ptr<WebEngine> m_engine;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_picAddress = nullptr;
    QLabel* m_lblAddress = nullptr;
    QComboBox* m_cboAddress = nullptr;
    QWidget* m_browser = nullptr;
    QTimer* m_timTimer = nullptr;
    QString m_startingAddress;
    bool m_suppressNavigation = false;
    bool m_loaded = false;
};
