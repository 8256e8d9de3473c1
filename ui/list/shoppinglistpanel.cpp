// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/list/shoppinglistpanel.h"

#include "core/rules/shoppinglist.h"
#include "core/text/conversions.h"
#include "ui/common/accessibility.h"
#include "ui/common/announce.h"
#include "ui/common/clickablelabel.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/common/palette.h"
#include "ui/common/printer.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using namespace core;

namespace {

// Added rows and the added day caption.
const QColor& kAddedMark = palette::kPink;

} // namespace

ShoppingListPanel::ShoppingListPanel(const Controls& controls, const PageControls& rows, QWidget* screen,
                                     MessageBoxes& boxes, Printer& printer, QString workDir)
    : m_controls(controls), m_rows(rows), m_screen(screen), m_boxes(boxes), m_printer(printer),
      m_workDir(std::move(workDir))
{
    m_controls.dayCaption->setAccessibleDescription(QStringLiteral("押すと今日の日付を買い物リストに追加します"));
    m_controls.budget->setAccessibleDescription(QStringLiteral("本日のお買い物予算（円）"));
    describeBudget();
    readCurrentLineOnFocus(m_controls.list);
}

// In the list's name, which a screen reader says at every visit: a description is said only while the list is empty.
void ShoppingListPanel::describeBudget()
{
    m_controls.list->setAccessibleName(
        tr("%1、予算%2円").arg(m_controls.listCaption->text(), m_controls.budget->text()));
}

void ShoppingListPanel::addProductRow(int row)
{
    const RowControls& controls = m_rows[row];
    if (addProduct(0, controls.remaining->text(), controls.average->text(), controls.name->text()))
        setBackgroundColour(controls.remaining, kAddedMark);
}

bool ShoppingListPanel::addProduct(qint32 recordNo, const QString& remaining, const QString& average,
                                   const QString& name)
{
    textfile::Appended appended;
    const Result<QString> budget =
        ShoppingList(m_workDir).addProduct(m_controls.budget->text(), remaining, average, name, &appended);
    if (!budget) {
        m_boxes.inform(m_screen, budget.message());
        return false;
    }
    m_controls.budget->setText(*budget);
    describeBudget();
    showAppended(appended);
    for (const RowControls& row : m_rows) {
        if (recordNo > 0 && toInt32(leadingNumber(row.recordNo->text())) == recordNo)
            setBackgroundColour(row.remaining, kAddedMark);
    }
    announce(m_screen, [&] {
        const QString product = name.trimmed();
        return tr("%1を追加しました。予算%2円")
            .arg(product.isEmpty() ? tr("空欄") : product, m_controls.budget->text());
    });
    return true;
}

void ShoppingListPanel::addDayLine()
{
    ClickableLabel* day = m_controls.dayCaption;
    textfile::Appended appended;
    if (const Status added = ShoppingList(m_workDir).addDayLine(day->text(), &appended); !added) {
        m_boxes.inform(m_screen, added.message());
        return;
    }
    showAppended(appended);
    setBackgroundColour(day, kAddedMark);
    announce(m_screen,
             [this, day] { return tr("「%1」を追加しました。予算%2円").arg(day->text(), m_controls.budget->text()); });
}

// List1 holds the file's lines after every addition. Reading the whole file back is done once, at the run's first
// addition, and again only when the file is not the size the last append left (another writer, a clear); otherwise
// the lines just written are all that List1 lacks.
void ShoppingListPanel::showAppended(const textfile::Appended& appended)
{
    if (appended.start == m_shownListSize) {
        m_controls.list->addItems(appended.lines);
    } else if (const std::optional<bool> whole = reload(); !whole) {
        m_shownListSize = -1;
        return;
    } else {
        // The reading stopped short of the lines just added; they are shown all the same.
        if (!*whole)
            m_controls.list->addItems(appended.lines);
        // Read from its file, the list may hold lines a killed run left: the budget is what all its lines add up to.
        budgetFromShownList();
    }
    m_shownListSize = appended.end;
}

void ShoppingListPanel::budgetFromShownList()
{
    QStringList lines;
    for (int i = 0; i < m_controls.list->count(); ++i)
        lines << m_controls.list->item(i)->text();
    const Result<QString> budget = ShoppingList::budgetOf(lines);
    if (!budget) {
        m_boxes.inform(m_screen, budget.message());
        return;
    }
    m_controls.budget->setText(*budget);
    describeBudget();
}

// List1 shows the file's lines; when they cannot be read it keeps what it showed.
std::optional<bool> ShoppingListPanel::reload()
{
    const ShoppingList list(m_workDir);
    const Result<textfile::ShownLines> read = list.shownLines();
    if (!read) {
        m_boxes.inform(m_screen, read.message());
        return std::nullopt;
    }
    m_controls.list->clear();
    m_controls.list->addItems(read->lines);
    if (!read->whole && !m_toldListTooLarge) {
        m_toldListTooLarge = true;
        m_boxes.inform(m_screen, textfile::tooLargeToShowWhole(list.file().filePath()));
    }
    return read->whole;
}

void ShoppingListPanel::clear()
{
    // The file goes first: one that stays keeps the list, the budget and the marks that match it.
    const Result<QString> cleared = ShoppingList(m_workDir).clear();
    if (!cleared) {
        m_boxes.inform(m_screen, cleared.message());
        return;
    }
    m_controls.list->clear();
    m_shownListSize = -1;
    m_toldListTooLarge = false;
    m_controls.budget->setText(ShoppingList::emptyBudget());
    describeBudget();
    clearAddedMarks();
    m_boxes.inform(m_screen, *cleared);
}

void ShoppingListPanel::print()
{
    // Also refuses, with "データがありません", when there is no list: no file is then created.
    textfile::Appended appended;
    const Result<QString> budget = ShoppingList(m_workDir).appendBudgetBlock(&appended);
    if (!budget) {
        m_boxes.inform(m_screen, budget.message());
        return;
    }
    m_controls.budget->setText(*budget);
    describeBudget();
    if (!appended.lines.isEmpty())
        showAppended(appended);
    else if (!reload())
        return;
    clearAddedMarks();
    if (!m_printer.confirmPrinter(m_screen))
        return;
    QStringList lines;
    for (int i = 0; i < m_controls.list->count(); ++i)
        lines << m_controls.list->item(i)->text();
    if (const Status printed = m_printer.print(lines); !printed)
        m_boxes.inform(m_screen, printed.message());
}

void ShoppingListPanel::clearAddedMarks()
{
    for (const RowControls& row : m_rows)
        setBackgroundColour(row.remaining, palette::kWhite);
}
