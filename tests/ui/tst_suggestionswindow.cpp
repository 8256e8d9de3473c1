// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/suggestionswindow.h"
#include "ui/common/look.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace core;

namespace {

// Builds one of two kinds of product. With a number of overdue days, 0 included, it has a purchase
// date, an interval and a cheapest store; with nullopt it has none of these and is due for low
// stock. The conditions test whether the optional holds a value, not whether the number is zero.
Suggestion due(qint32 recordNo, const QString& name, std::optional<qint64> overdue, bool onList = false)
{
    Suggestion s;
    // The name carries trailing blanks on purpose: the table is expected to show it without them.
    s.product = {recordNo, name + QStringLiteral("   "), QStringLiteral("98"), QStringLiteral("1")};
    // Date and interval are the same for every product with a history and are not worked out from
    // the overdue days, so the two need not add up.
    s.lastPurchase = overdue ? QDate(2026, 11, 15) : QDate();
    s.usualInterval = overdue ? std::optional<double>(7.5) : std::nullopt;
    s.overdueDays = overdue;
    s.lowStock = !overdue;
    s.cheapestStore = overdue ? QStringLiteral("イオン") : QString();
    s.cheapestPrice = overdue ? 95 : 0;
    s.onTodaysList = onList;
    return s;
}

SuggestionsData threeDue()
{
    SuggestionsData data;
    data.today = QDate(2026, 12, 22);
    data.due = {due(1, QStringLiteral("牛乳"), 30), due(2, QStringLiteral("洗剤"), 0, true),
                due(5, QStringLiteral("<b>米</b>"), std::nullopt)};
    data.skippedLines = 2;
    return data;
}

QString cell(const QTableView* table, int line, int column)
{
    // Asks the model for the display text, so the tests need no painted table.
    return table->model()->index(line, column).data().toString();
}

QStringList lineOf(const QTableView* table, int line)
{
    QStringList cells;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        cells << cell(table, line, column);
    return cells;
}

// Sends the full sequence a real double click makes. An item view accepts a double click only on
// the cell pressed before it, so the first press cannot be left out. The position is in the
// viewport's coordinates.
void doubleClick(QWidget* viewport, QPoint at)
{
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

} // namespace

// Each test builds a window from hand-made data and a callback in the place of the list screen: it
// is given the product to add and answers whether it was added. What reached the callback and what
// the table then shows are checked against each other.
class TestSuggestionsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void lines_showTheDueProducts();
    void add_byButtonEnterAndDoubleClick();
    void addAll_addsWhatIsNotListedAndStopsAtARefusal();
    void empty_saysWhy();
    void keys_tabLeavesTheTableEscapeCloses();
};

void TestSuggestionsWindow::lines_showTheDueProducts()
{
    SuggestionsWindow window(threeDue(), [](const CatalogueProduct&) { return true; });
    QTableView* table = window.table();
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("heading"))->text(),
             QStringLiteral("そろそろ買う物：3件（いつもの間隔を過ぎた順）"));
    // The headline is the window's first words.
    QCOMPARE(window.accessibleName(), window.headline());
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("skipped"))->text(), QStringLiteral("2行を読み飛ばしました"));
    QStringList headers;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        headers << table->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"品名", "最後に買った日", "いつもの間隔（日）", "残り", "予定", "最安の店（90日）",
                                   "最安値", "買い物リスト"}));
    QCOMPARE(lineOf(table, 0),
             (QStringList{"牛乳", "2026/11/15", "7.5", "1", "30日過ぎ", "イオン", "95円", "追加できます"}));
    // The first four cells are left out. Zero days overdue reads as today, not as 0 days past.
    QCOMPARE(lineOf(table, 1).mid(4), (QStringList{"今日", "イオン", "95円", "リストにあります"}));
    // A name is text, never markup.
    QCOMPARE(lineOf(table, 2), (QStringList{"<b>米</b>", "―", "―", "1", "残り少ない", "―", "―", "追加できます"}));
}

void TestSuggestionsWindow::add_byButtonEnterAndDoubleClick()
{
    QList<qint32> added;
    SuggestionsWindow window(threeDue(), [&](const CatalogueProduct& p) {
        added << p.recordNo;
        return true;
    });
    window.show();
    QApplication::setActiveWindow(&window);
    // Without an active window focusWidget() may be null, and the key presses below would have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView* table = window.table();

    // Enter on the current line, as the keyboard does it.
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(added, QList<qint32>{1});
    // The window marks the line itself once the callback has said yes.
    QCOMPARE(cell(table, 0, SuggestionsWindow::OnList), QStringLiteral("リストにあります"));
    // Once on the list, not again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The line is still the current one, so the second Enter reaches it again, but the callback
    // must not be called.
    QCOMPARE(added, QList<qint32>{1});
    // Already on today's list when the window opened.
    table->setCurrentIndex(table->model()->index(1, 0));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("add")), Qt::LeftButton);
    QCOMPARE(added, QList<qint32>{1});

    // A cell away from the name column: the double click counts for its whole line, here record 5.
    const QRect remaining = table->visualRect(table->model()->index(2, SuggestionsWindow::Remaining));
    doubleClick(table->viewport(), remaining.center());
    QCOMPARE(added, (QList<qint32>{1, 5}));
}

void TestSuggestionsWindow::addAll_addsWhatIsNotListedAndStopsAtARefusal()
{
    SuggestionsData data = threeDue();
    // Stands behind the product that will be refused. If adding merely skipped a refusal, record 7
    // would turn up after the first click.
    data.due << due(7, QStringLiteral("卵"), std::nullopt);
    QList<qint32> added;
    // Captured by reference, so that clearing it later lets the same window add record 5.
    bool refuse = true;
    SuggestionsWindow window(data, [&](const CatalogueProduct& p) {
        if (p.recordNo == 5 && refuse)
            return false;
        added << p.recordNo;
        return true;
    });
    auto* addAll = window.findChild<QPushButton*>(QStringLiteral("addAll"));
    QTest::mouseClick(addAll, Qt::LeftButton);
    // The refusal (its message is the list screen's) stops there; what was added stays.
    QCOMPARE(added, QList<qint32>{1});
    // A refused product stays open for another try.
    QCOMPARE(cell(window.table(), 2, SuggestionsWindow::OnList), QStringLiteral("追加できます"));
    refuse = false;
    QTest::mouseClick(addAll, Qt::LeftButton);
    // The second click passes over 1, added before, and 2, listed from the start, then adds 5 and
    // 7. The third finds nothing left to add.
    QCOMPARE(added, (QList<qint32>{1, 5, 7}));
    QTest::mouseClick(addAll, Qt::LeftButton);
    QCOMPARE(added, (QList<qint32>{1, 5, 7}));
}

void TestSuggestionsWindow::empty_saysWhy()
{
    SuggestionsData data;
    data.emptyReason = QStringLiteral("いま、そろそろ買う物はありません。");
    SuggestionsWindow window(data, [](const CatalogueProduct&) { return true; });
    // The heading is a fixed sentence followed by the reason given in the data.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("heading"))->text(),
             QStringLiteral("そろそろ買う物はありません。いま、そろそろ買う物はありません。"));
    // isHidden() and not isVisible(): the window is never shown, so isVisible() would be false for
    // every widget in it.
    QVERIFY(window.table()->isHidden());
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("addAll"))->isEnabled());
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("skipped"))->isHidden());
}

void TestSuggestionsWindow::keys_tabLeavesTheTableEscapeCloses()
{
    SuggestionsWindow window(threeDue(), [](const CatalogueProduct&) { return true; });
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.table()->setFocus(Qt::TabFocusReason);
    // An item view by default keeps Tab for moving from cell to cell, which would trap a keyboard
    // user in the table; here a single Tab has to reach the add button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != window.table());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("add"));
    // On round the buttons and back to the table.
    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    // The third stop is the table itself, so Escape is then pressed with the focus there and must
    // still close the window.
    QCOMPARE(visited, (QStringList{"addAll", "close", "suggestions"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestSuggestionsWindow)
#include "tst_suggestionswindow.moc"
