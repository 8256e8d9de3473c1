// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/browserhost.h"
#include "app/chartshost.h"
#include "core/result.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace core {
class Catalogue;
} // namespace core
class Clock;
class Form1;
class Form2;
class Form3;
class MessageBoxes;
class QThread;
class QWidget;

// Moves the user between the screens and answers every window a screen asks for. The screens only ask (by their
// signals) and never know each other: this creates and discards the entry screen and the notes editor, hides and
// shows the list screen, which lives for the whole run, and opens the browser windows beside it.
class Navigator : public QObject {
    Q_OBJECT
public:
    Navigator(Form2& list, core::Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, QString workDir,
              QObject* parent = nullptr);
    ~Navigator() override;

    // A fresh entry screen on the record the text names, the list hidden; nullptr, after a message, when the
    // record cannot be shown, and the list stays.
    Form1* openEntryScreen(const QString& recordNoText);
    void returnFromEntryScreen();

    // A fresh notes editor, the list hidden.
    Form3* openNotesEditor();
    void returnFromNotesEditor();

    Form1* entryScreen() const;
    Form3* notesEditor() const;

    // "価格の推移" of the entry screen and "家計グラフ" of the list screen: a chart window beside the screens, showing
    // the history as it is now; nullptr, after a message, when the history cannot be read or the charts not loaded.
    // The history is read beside the screens: a read that takes longer than loadingAfter shows the window at once,
    // its heading saying 「読み込み中…」, and fills it when done (a failed read closes it and says why).
    QWidget* openPriceChart(qint32 recordNo);
    QWidget* openSpendingChart();
    // "そろそろ買う物": the due products from the history and the catalogue as they are now; each line is added to the
    // day's list through the list screen. "スマホに送る": the day's list as QR codes; "データがありません" without one.
    QWidget* openSuggestions();
    QWidget* openPhoneList();
    void setLoadingAfter(std::chrono::milliseconds wait) { m_loadingAfter = wait; }
    ChartHost& charts() { return m_charts; }
    // "終了" ends the run: every window beside the screens, browser or chart, goes with it.
    void closeWindows();

private:
    void showInsteadOfList(QWidget* screen);
    void backToList(QWidget* screen);
    QWidget* showChart(QWidget* window);
    // Every window of the chart module opens through here: read what it shows, tell a failure in a box above opener
    // (the screen that asked), show the window beside the screens. A read given whileReading runs beside the screens
    // and hands over plain values: one that takes longer than loadingAfter shows the window made from whileReading
    // (marked loading) at once and fills it when done. A read without runs here, on the screens' thread.
    QWidget* openAfterRead(QWidget* opener, const std::function<core::Result<ChartData>()>& read,
                           std::optional<ChartData> whileReading = std::nullopt);

    Form2& m_list;
    core::Catalogue& m_catalogue;
    MessageBoxes& m_boxes;
    const Clock& m_clock;
    QString m_workDir;
    QPointer<Form1> m_entry;
    QPointer<Form3> m_notes;
    BrowserHost m_browsers;
    ChartHost m_charts;
    std::chrono::milliseconds m_loadingAfter{100};
    QList<QPointer<QThread>> m_reads; // waited for at the end of the run
};
