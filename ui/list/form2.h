// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/result.h"
#include "core/rules/pagemodel.h"
#include "ui/common/screenwindow.h"
#include "ui/list/pagecontrols.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace core {
class Catalogue;
class LineFile;
struct PageRow;
} // namespace core
class ClickableLabel;
class Clock;
class FindBox;
class MessageBoxes;
class Printer;
class QLabel;
class QListWidget;
class QTimer;
class ShoppingListPanel;

namespace Ui {
class Form2;
}

// The list screen: the program's main window. It stays loaded for the whole run and is hidden, never closed, while
// another screen is shown; its only way out is "終了". It puts together the page of ten rows, the find box
// (FindBox), the day's shopping list (ShoppingListPanel), today's note and the erase commands.
class Form2 : public ScreenWindow {
    Q_OBJECT
public:
    Form2(core::Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, Printer& printer, QString workDir,
          QWidget* parent = nullptr);
    ~Form2() override;

    // The page refreshes; the navigator runs returnRefresh when the entry screen hands back to the list.
    void activationRefresh();
    void pageBack();
    void pageForward();
    void returnRefresh();

    // Timer work, public so that tests can tick without waiting.
    void tickTitle();
    void blinkMarks();

    // The day's shopping list adds as a click on a row's remaining count does (see ShoppingListPanel).
    void addProductRow(int row); // 0..9
    bool addProduct(qint32 recordNo, const QString& remaining, const QString& average, const QString& name);

    // Today's bargain note.
    void showTodaysNotes();

    // The erase commands, each after its question.
    void eraseStores();
    void eraseCategories();
    void eraseAllData();

    void exitProgram();

Q_SIGNALS:
    // A row's name or "商品データ入力" asks for the entry screen on the record the text names.
    void entryScreenRequested(const QString& recordNoText);
    // "お買得情報入力"
    void notesEditorRequested();
    // "ホームページ"
    void homePageRequested();
    // "家計グラフ"
    void spendingChartRequested();
    // "そろそろ買う物"
    void suggestionsRequested();
    // "スマホに送る"
    void phoneListRequested();

protected:
    bool event(QEvent* event) override;

private:
    void findControls();
    void connectControls();
    void loadListScreen();
    bool loadPageRows(bool withAverages);
    // Whether the page could be read.
    bool turnPage(const QString& firstText);
    QString pageRangeText() const;
    void markLoadedRows();
    void applyRowVisibility();
    void applyLowStockMarks();
    void colourRemainingCounts();
    // The page and today's note each keep the last failure they reported.
    void reportOnce(QString& lastReported, const QString& message);
    void fillFirstPage();
    void prepareWeekdayNotes();
    void eraseNameList(const core::LineFile& list, const QString& question);
    void showRow(int row, const core::PageRow& texts, bool withAverage);
    void setUpLook();
    void setUpAccessibility();
    void describeRows();

    std::unique_ptr<Ui::Form2> m_ui;
    core::Catalogue& m_catalogue;
    MessageBoxes& m_boxes;
    const Clock& m_clock;
    Printer& m_printer;
    QString m_workDir;
    // The controls by role; the .ui keeps the names the screen was designed with.
    QLabel* m_budgetCaption = nullptr;      // Label37: the day's budget, in yen
    ClickableLabel* m_dayCaption = nullptr; // Label34: "今日は…です"
    // Label36 is never seen (it lies beyond the window's right edge): it keeps the weekday name, taken at start, that
    // today's note is read by.
    QLabel* m_noteWeekday = nullptr;
    QListWidget* m_todaysNotes = nullptr;  // List2
    QListWidget* m_shoppingList = nullptr; // List1
    QTimer* m_titleTimer = nullptr;        // Timer1
    QTimer* m_blinkTimer = nullptr;        // Timer2
    QString m_lastReported;
    QString m_lastNotesReported;
    // A note too large to show whole is said so once.
    bool m_toldNoteTooLarge = false;
    bool m_shownOnce = false;
    // Set while the first page is filled before the first show: its failures are reported by the activation.
    bool m_quiet = false;
    // The control that opened the entry screen or the notes editor gets the focus back.
    QPointer<QWidget> m_returnFocus;
    PageControls m_rows{};

    // The parts read the rows above and hold the .ui's controls: they go first, before the window's children.
    std::unique_ptr<ShoppingListPanel> m_shoppingListPanel;
    std::unique_ptr<FindBox> m_findBox;
};
