// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/textfile.h"
#include "ui/list/pagecontrols.h"

#include <QObject>
#include <QString>
#include <optional>

class ClickableLabel;
class MessageBoxes;
class Printer;
class QLabel;
class QListWidget;
class QWidget;

// The day's shopping list (List1, the file 買い物) and its budget (Label37, in yen). A click on a row's remaining count
// or on the day caption adds its line and marks it pink; "買い物リスト印刷" closes the list with its budget line and
// prints it; "買い物リストクリア" starts afresh.
class ShoppingListPanel : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QListWidget* list = nullptr;          // List1
        QLabel* budget = nullptr;             // Label37
        QLabel* listCaption = nullptr;        // Label41: "本日の買い物リスト"
        ClickableLabel* dayCaption = nullptr; // Label34: "今日は…です"
    };

    // rows: the page, whose remaining counts are marked as their products are added. screen: the window the list
    // lies in, where what was added is said and above which the messages open.
    ShoppingListPanel(const Controls& controls, const PageControls& rows, QWidget* screen, MessageBoxes& boxes,
                      Printer& printer, QString workDir);

    void addProductRow(int row); // 0..9
    // As a click on a remaining count adds its row: the line, the budget, the file and what is said; the row of the
    // record, when the page shows it, is marked. False, after a message, when nothing was added.
    bool addProduct(qint32 recordNo, const QString& remaining, const QString& average, const QString& name);
    void addDayLine();
    void clear();
    void print();

    // The page has turned: its marks belonged to the rows that were shown.
    void clearAddedMarks();

private:
    // Whether List1 now shows the whole file; none when it could not be read.
    std::optional<bool> reload();
    void showAppended(const core::textfile::Appended& appended);
    void budgetFromShownList();
    void describeBudget();

    Controls m_controls;
    const PageControls& m_rows;
    QWidget* m_screen;
    MessageBoxes& m_boxes;
    Printer& m_printer;
    QString m_workDir;
    // The size of the shopping list file that List1 shows; -1 until the run's first addition has read it.
    qint64 m_shownListSize = -1;
    // A list too large to show whole is said so once.
    bool m_toldListTooLarge = false;
};
