// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/historysummary.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/charts/chartoutput.h"
#include "ui/charts/pricechartwindow.h"
#include "ui/charts/spendingchartwindow.h"
#include "ui/common/announce.h"
#include "ui/common/look.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <memory>

using namespace core;

namespace {

// Saves and prints into files of a folder of its own, without a dialog.
class FakeChartOutput final : public ChartOutput {
public:
    // Answers with a path inside the folder under the very name the window suggests, so a test
    // finds the picture by that name, as saveAndPrint_writeTheirFiles does with "価格の推移.png".
    QString pngPath(QWidget*, const QString& suggestedName) override { return dir.filePath(suggestedName); }
    // Returning true stands for a user who accepts the print dialog. The printer is turned to a
    // PDF file before the return, so what the caller paints afterwards goes to that file and to no
    // device.
    bool confirmPrint(QPrinter& printer, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        return true;
    }
    // QTemporaryDir deletes the folder with its files when it is destroyed, so a test must read
    // what was written while its FakeChartOutput still lives.
    QTemporaryDir dir;
};

PriceChartData milkChart()
{
    // The average is set by hand: the mean of the three prices would be 104.5. The 104 expected in
    // the table therefore shows that the window takes the field as it is given.
    PriceChartData data;
    data.recordNo = 3;
    data.productName = QStringLiteral("牛乳");
    data.averagePrice = 104;
    // The points run from oldest to newest, and the purchase table is expected in the same order.
    // The middle one is for two pieces, and its store name holds markup, so tests see whether the
    // name is shown as written or taken for HTML.
    data.points = {{QDateTime(QDate(2026, 11, 1), QTime(10, 0)), QStringLiteral("駅前店"), 1, 120},
                   {QDateTime(QDate(2026, 11, 8), QTime(18, 30)), QStringLiteral("<b>イオン</b>"), 2, 95},
                   {QDateTime(QDate(2026, 11, 15), QTime(9, 0)), QStringLiteral("駅前店"), 1, 98.5}};
    // The cheapest store comes first. The headline test expects this entry's name, and the rows of
    // the store table are expected in this order.
    data.stores = {{QStringLiteral("<b>イオン</b>"), 95, 95, 1}, {QStringLiteral("駅前店"), 98.5, 98.5, 2}};
    data.timeAxis = dayAxisOf(QDate(2026, 11, 1), QDate(2026, 11, 15));
    data.skippedLines = 2;
    return data;
}

QStringList rowOf(const QTableWidget* table, int row)
{
    // A cell that was never given an item yields a null pointer from item(); it counts as empty
    // text here, so a row whose first cell spans the others can be compared like the rest.
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

QString labelText(const QWidget* window, const char* name)
{
    // This is the text as set and not as drawn: tags in it come back as characters whatever the
    // label's text format is. How they are drawn needs a check of textFormat().
    return controlNamed<QLabel>(*window, QString::fromLatin1(name))->text();
}

HistoryContents twoPurchases()
{
    HistoryContents history;
    Purchase food;
    food.date = QDate(2026, 12, 1);
    food.time = QTime(10, 0);
    food.recordNo = 1;
    food.category = QStringLiteral("食品");
    food.count = 2;
    food.unitPrice = 600;
    food.amount = 1200;
    // The copy keeps the count of 2 and the unit price of 600 while its amount becomes 300. The
    // 300円 expected in the table thus proves that the amounts are summed, not count times price.
    Purchase soap = food;
    soap.date = QDate(2026, 11, 3);
    // No category at all: the spending table must collect such purchases in a column headed "未分類".
    soap.category = QString();
    soap.amount = 300;
    // December stands before November here, so the months of the table have to come from the dates
    // and not from the order of the list.
    history.purchases = {food, soap};
    return history;
}

// The chart window of the name, shown and active.
std::unique_ptr<ChartWindow> openChart(const QString& which, MessageBoxes& boxes, ChartOutput& output)
{
    // Any name other than "price" and "no price" gives the spending chart. The callers declare the
    // boxes and the output before the window, so these are destroyed after it.
    std::unique_ptr<ChartWindow> window;
    if (which == u"price")
        window = std::make_unique<PriceChartWindow>(milkChart(), boxes, output);
    else if (which == u"no price")
        window = std::make_unique<PriceChartWindow>(PriceChartData{}, boxes, output);
    else
        window =
            std::make_unique<SpendingChartWindow>(spendingChartOf(twoPurchases(), QDate(2026, 12, 22)), boxes, output);
    window->show();
    // QApplication::focusWidget() is null while no window of the application is active. The
    // callers use it at once, without waiting, so the window is made active here.
    QApplication::setActiveWindow(window.get());
    return window;
}

// An object's name, or for the tab bar of the tables, what it is.
QString stopName(const QWidget* widget)
{
    return qobject_cast<const QTabBar*>(widget) ? QStringLiteral("tabs") : widget->objectName();
}

// What the screen reader was given to speak: each notification shown, by its name.
class Spoken final : public QObject {
public:
    // A filter on the application object sees the events of every widget, whatever window shows
    // the notification. Only what is shown after this construction is collected, so the place
    // where a test creates the object decides what counts.
    Spoken() { qApp->installEventFilter(this); }
    ~Spoken() override { qApp->removeEventFilter(this); }
    QStringList said;

protected:
    // The name is read at the moment of the show event, so a notification must have its text
    // before it is shown. False is returned to let each event go on to its widget; the filter only
    // listens.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == u"announcement")
            said << static_cast<QWidget*>(watched)->accessibleName();
        return false;
    }
};

// A window whose headline comes later, as a history still being read.
class LateHeadline final : public ChartWindow {
public:
    LateHeadline(MessageBoxes& boxes, ChartOutput& output)
        : ChartWindow(boxes, output, QStringLiteral("試し"), QStringLiteral("試し"))
    {
        // The placeholder is set before the window is shown, and headline_setLater_isSaid expects
        // that it is not spoken. Only a heading set once the window is on screen counts as news.
        setHeading(QStringLiteral("読み込み中…"));
    }
    using ChartWindow::setHeading;
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of the
// "_data" slot of its name. Each test builds its own fakes and windows, so only the
// application-wide setup carries over from one to the next.
class TestCharts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test. The announcement flag stays on for the whole
    // run; the tests that collect with Spoken depend on it.
    void initTestCase()
    {
        setUpApplication(*qApp);
        // What is said is made as for a listening screen reader.
        announceWithoutListener() = true;
    }

    void priceChart_namesCheapestStoreAndShowsTables();
    void priceChart_noHistory_saysSo();
    void spendingChart_showsMonthsInItsTable();
    void escape_closesTheWindow();
    void saveAndPrint_writeTheirFiles();
    void tab_leavesTheTablesArrowsMoveInside_data();
    void tab_leavesTheTablesArrowsMoveInside();
    void headline_isTheWindowsFirstWords_data();
    void headline_isTheWindowsFirstWords();
    void headline_setLater_isSaid();
    void priceChart_dateTicksNeverRepeat_data();
    void priceChart_dateTicksNeverRepeat();
    void captions_areTheSameInEveryWindow_data();
    void captions_areTheSameInEveryWindow();
    void priceChart_purchaseWithoutStore_isNamedSo();
    void yenAxis_wholeYenWithRoomAbove_data();
    void yenAxis_wholeYenWithRoomAbove();
};

void TestCharts::priceChart_namesCheapestStoreAndShowsTables()
{
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    PriceChartWindow window(milkChart(), boxes, output);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("価格の推移 - 牛乳"));
    QCOMPARE(labelText(&window, "heading"), QStringLiteral("いちばん安いのは<b>イオン</b>：95円"));
    // The store name in the headline comes from the data. With QLabel's default format, text that
    // looks like HTML is drawn as rich text, and the "<b>" would vanish from the name instead of
    // being shown.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("heading"))->textFormat(), Qt::PlainText);
    QCOMPARE(labelText(&window, "skipped"), QStringLiteral("2行を読み飛ばしました"));
    QCOMPARE(window.chartView()->chart()->series().size(), 2); // the prices and the average

    const QTableWidget* stores = window.storeTable();
    // Two stores and one more row for the average.
    QCOMPARE(stores->rowCount(), 3);
    QCOMPARE(rowOf(stores, 0), (QStringList{"<b>イオン</b>", "95円", "95円", "1回"}));
    QCOMPARE(rowOf(stores, 1), (QStringList{"駅前店", "98.5円", "98.5円", "2回"}));
    // The average line of the chart is a row of the table as well.
    QCOMPARE(rowOf(stores, 2), (QStringList{"平均価格 104円", "", "", ""}));
    // The average's text takes all four columns, which is why the other three cells of its row
    // read as empty above.
    QCOMPARE(stores->columnSpan(2, 0), 4);
    QCOMPARE(stores->accessibleName(), QStringLiteral("店舗ごとの価格"));

    const QAbstractItemModel* purchases = window.purchaseTable()->model();
    QCOMPARE(purchases->rowCount(), 3);
    QCOMPARE(purchases->index(1, 0).data().toString(), QStringLiteral("2026/11/08 18:30"));
    QCOMPARE(purchases->index(1, 2).data().toString(), QStringLiteral("2個"));
    QCOMPARE(purchases->index(1, 3).data().toString(), QStringLiteral("95円"));

    // The tip of the point nearest in time, the store's name escaped.
    const qint64 nov9 = QDateTime(QDate(2026, 11, 9), QTime(0, 0)).toMSecsSinceEpoch();
    // Midnight of November 9 lies five and a half hours after the purchase of November 8, 18:30,
    // and more than six days before the next, so the second point is the nearest. The tip is HTML,
    // unlike the headline, so the store's name has to be escaped in it.
    QCOMPARE(window.tipAt(nov9),
             QStringLiteral("<html>2026/11/08 18:30<br>&lt;b&gt;イオン&lt;/b&gt;<br>2個 × 95円</html>"));
}

void TestCharts::priceChart_noHistory_saysSo()
{
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    // Only the record number is set, with no points and no stores: the state of a product that was
    // never bought.
    PriceChartData data;
    data.recordNo = 9;
    PriceChartWindow window(data, boxes, output);
    window.show();
    QCOMPARE(labelText(&window, "heading"), QStringLiteral("この商品の購入履歴はまだありません。"));
    // isHidden() tells whether a widget was itself hidden, whatever the state of its window, so
    // this test need not wait until the window is exposed.
    QVERIFY(window.chartView()->isHidden());
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("skipped"))->isHidden());
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("savePng"))->isEnabled());
}

void TestCharts::spendingChart_showsMonthsInItsTable()
{
    const HistoryContents history = twoPurchases();
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    // The day given fixes the twelve months shown: December 22, 2026 gives January to December
    // 2026. November is then row 10 and December row 11, and the totals follow in row 12.
    SpendingChartWindow window(spendingChartOf(history, QDate(2026, 12, 22)), boxes, output);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(labelText(&window, "heading"), QStringLiteral("2026年1月から2026年12月までの12か月の合計：1,500円"));
    const QTableWidget* table = window.table();
    QCOMPARE(table->accessibleName(), QStringLiteral("月ごとの分類別の支出"));
    QCOMPARE(rowOf(table, 10), (QStringList{"2026年11月", "0円", "300円", "300円"}));
    QCOMPARE(rowOf(table, 11), (QStringList{"2026年12月", "1,200円", "0円", "1,200円"}));
    QCOMPARE(rowOf(table, 12), (QStringList{"12か月の合計", "1,200円", "300円", "1,500円"}));
    // Column 0 holds the month, so the columns of the categories start at 1 and the purchases
    // without one are in column 2.
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("未分類"));
}

void TestCharts::escape_closesTheWindow()
{
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    // The window deletes itself on closing, so it must be on the heap. QPointer turns null when
    // that happens, which is what the last check looks for.
    QPointer<PriceChartWindow> window = new PriceChartWindow(milkChart(), boxes, output);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The deletion after a close is only posted, and no event loop is running here to carry it
    // out. Sending the DeferredDelete events by hand does so before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
}

void TestCharts::saveAndPrint_writeTheirFiles()
{
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    PriceChartWindow window(milkChart(), boxes, output);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Created only after the window is shown, so that the list holds just what the click on the
    // save button causes.
    const Spoken spoken;
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("savePng")), Qt::LeftButton);
    QCOMPARE(spoken.said, QStringList{u"「価格の推移.png」に保存しました"_qs});
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("print")), Qt::LeftButton);
    // Neither saving nor printing may bring up a message box when it succeeds; the spoken line
    // above is the only report expected of the save.
    QCOMPARE(boxes.shown, QStringList());
    const QImage picture(output.dir.filePath(QStringLiteral("価格の推移.png")));
    QCOMPARE(picture.size(), window.chartView()->size());
    QVERIFY(fileBytes(output.dir.filePath(QStringLiteral("printed.pdf"))).startsWith("%PDF"));
}

void TestCharts::tab_leavesTheTablesArrowsMoveInside_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("table");
    QTest::newRow("price") << "price"
                           << "storeTable";
    QTest::newRow("spending") << "spending"
                              << "spendingTable";
}

void TestCharts::tab_leavesTheTablesArrowsMoveInside()
{
    QFETCH(QString, chart);
    QFETCH(QString, table);
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    const std::unique_ptr<ChartWindow> window = openChart(chart, boxes, output);
    // Once round from the headline and back, as a desktop delivers the keys.
    const QStringList path{"heading", "chartView", "tabs", table, "savePng", "print", "close", "heading"};
    // The list starts with the stop that has the focus already, so seven presses of Tab give the
    // eight names of the path.
    QStringList visited{stopName(QApplication::focusWidget())};
    for (qsizetype i = 1; i < path.size(); ++i) {
        // The focused widget is asked for again at each step, as every press moves it. One press
        // has to leave the table: were Tab to step through the cells, the table's name would
        // follow itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << stopName(QApplication::focusWidget());
    }
    QCOMPARE(visited, path);
    // And back with Shift+Tab, from the headline to "閉じる" and on round to the table.
    QStringList back;
    // Four steps back from the headline go round the start of the chain to the close button and
    // end in the table, where the checks of the arrow keys begin.
    for (qsizetype i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back << stopName(QApplication::focusWidget());
    }
    QCOMPARE(back, (QStringList{"close", "print", "savePng", table}));

    // Reached, the table is at its first cell, which the screen reader reads.
    auto* view = window->findChild<QAbstractItemView*>(table);
    QCOMPARE(view->currentIndex(), view->model()->index(0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(view->currentIndex(), view->model()->index(1, 1));
    QCOMPARE(QApplication::focusWidget(), view);
    // Ctrl+Tab is the tabs' key, never a step between cells.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(view->currentIndex(), view->model()->index(1, 1));
}

void TestCharts::headline_isTheWindowsFirstWords_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("headline");
    // With skipped lines the accessible name is more than the label's text: the notice about them
    // is joined on after "。", so a listener hears it without finding the second label.
    QTest::newRow("price, lines skipped")
        << "price" << u"いちばん安いのは<b>イオン</b>：95円。2行を読み飛ばしました"_qs;
    QTest::newRow("price, no history") << "no price" << u"この商品の購入履歴はまだありません。"_qs;
    QTest::newRow("spending") << "spending" << u"2026年1月から2026年12月までの12か月の合計：1,500円"_qs;
}

void TestCharts::headline_isTheWindowsFirstWords()
{
    QFETCH(QString, chart);
    QFETCH(QString, headline);
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    const std::unique_ptr<ChartWindow> window = openChart(chart, boxes, output);
    // The first focus is on the headline, a text that can be read but not changed.
    QWidget* focused = QApplication::focusWidget();
    QCOMPARE(focused->objectName(), u"heading"_qs);
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(focused);
    QCOMPARE(heading->text(QAccessible::Name), headline);
    // A text that can take the focus may pass for an input field; the state must tell a screen
    // reader that it is not one.
    QVERIFY(!heading->state().editable);
}

void TestCharts::headline_setLater_isSaid()
{
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    LateHeadline window(boxes, output);
    const Spoken spoken;
    window.show();
    QCOMPARE(spoken.said, QStringList());
    window.setHeading(QStringLiteral("合計：1,500円"));
    // The same heading is set a second time on purpose: a text that did not change must not be
    // spoken again, so the list below has one entry and not two.
    window.setHeading(QStringLiteral("合計：1,500円"));
    QCOMPARE(spoken.said, QStringList{u"合計：1,500円"_qs});
    QCOMPARE(QAccessible::queryAccessibleInterface(window.findChild<QLabel*>(QStringLiteral("heading")))
                 ->text(QAccessible::Name),
             u"合計：1,500円"_qs);
}

void TestCharts::priceChart_dateTicksNeverRepeat_data()
{
    QTest::addColumn<int>("spanDays");
    // With a span of 0 all three purchases fall on one day, at 9, 12 and 18 o'clock. This is the
    // case where labels showing only the date would come out the same.
    QTest::newRow("three purchases on one day") << 0;
    QTest::newRow("two days") << 1;
    QTest::newRow("ten days") << 10;
    QTest::newRow("three years") << 1100;
}

void TestCharts::priceChart_dateTicksNeverRepeat()
{
    QFETCH(int, spanDays);
    // The stores and the average of the milk data stay, though they no longer fit the new points;
    // only the time axis is looked at. That axis must be made anew along with the points, since
    // the one in the data covers November 2026.
    PriceChartData data = milkChart();
    const QDate day(2027, 1, 1);
    data.points = {{QDateTime(day, QTime(9, 0)), QStringLiteral("駅前店"), 1, 120},
                   {QDateTime(day, QTime(12, 0)), QStringLiteral("駅前店"), 1, 118},
                   {QDateTime(day.addDays(spanDays), QTime(18, 0)), QStringLiteral("駅前店"), 1, 115}};
    data.timeAxis = dayAxisOf(day, day.addDays(spanDays));
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    PriceChartWindow window(data, boxes, output);
    const QList<QAbstractAxis*> axes = window.chartView()->chart()->axes(Qt::Horizontal);
    QCOMPARE(axes.size(), 1);
    const auto* time = qobject_cast<const QDateTimeAxis*>(axes.first());
    // The cast gives null for an axis of another type, and the test must stop here before it is
    // used.
    QVERIFY(time);
    // QDateTimeAxis spaces its ticks evenly from the range's start to its end.
    const qint64 from = time->min().toMSecsSinceEpoch();
    const qint64 to = time->max().toMSecsSinceEpoch();
    QStringList labels;
    // The first tick is at the start and the last at the end, so n ticks make n - 1 steps. Over
    // four days with five ticks, i runs from 0 to 4 and each step is one day.
    for (int i = 0; i < time->tickCount(); ++i)
        labels << QDateTime::fromMSecsSinceEpoch(from + (to - from) * i / (time->tickCount() - 1))
                      .toString(time->format());
    // A set drops duplicates, so it is as large as the list only if no two labels are alike.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    // Both comparisons are strict: the first and the last purchase must lie inside the range,
    // never on the edge of the chart.
    QVERIFY2(time->min() < data.points.first().at && time->max() > data.points.last().at,
             qPrintable(labels.join(u' ')));
    // Reading each label back with the axis's own format shows that the format makes a real date
    // or time and not stray letters.
    for (const QString& label : std::as_const(labels))
        QVERIFY2(QDateTime::fromString(label, time->format()).isValid(), qPrintable(label));
}

void TestCharts::captions_areTheSameInEveryWindow_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    // The caption functions are called here, while the rows are made; the test itself only
    // compares two strings.
    QTest::newRow("month") << monthText(QDate(2026, 1, 1)) << u"2026年1月"_qs;
    QTest::newRow("month, any day of it") << monthText(QDate(2026, 12, 31)) << u"2026年12月"_qs;
    QTest::newRow("store") << storeText(u"イオン"_qs) << u"イオン"_qs;
    QTest::newRow("store kept as written") << storeText(u" 駅前店"_qs) << u" 駅前店"_qs;
    QTest::newRow("no store") << storeText(QString()) << u"（店舗なし）"_qs;
    // The name holds a full-width and an ordinary blank. Blanks alone count as no store, while the
    // row "store kept as written" shows that a leading blank before a real name stays.
    QTest::newRow("blank store") << storeText(u"　 "_qs) << u"（店舗なし）"_qs;
    QTest::newRow("yen") << yenText(1234) << u"1,234円"_qs;
    QTest::newRow("yen, a fraction") << yenText(98.5) << u"98.5円"_qs;
    QTest::newRow("count") << countText(-1) << u"-1個"_qs;
    QTest::newRow("lines skipped") << skippedLinesText(3) << u"3行を読み飛ばしました"_qs;
}

void TestCharts::captions_areTheSameInEveryWindow()
{
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QCOMPARE(caption, expected);
}

void TestCharts::priceChart_purchaseWithoutStore_isNamedSo()
{
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    PriceChartData data = milkChart();
    // Point 1 and store 0 are the entries of the same store in the milk data. Both lose their
    // name, so that the headline, both tables and the tip all have to put the substitute in its
    // place.
    data.points[1].store = QString();
    data.stores[0].store = QString();
    PriceChartWindow window(data, boxes, output);
    QCOMPARE(labelText(&window, "heading"), QStringLiteral("いちばん安いのは（店舗なし）：95円"));
    QCOMPARE(window.storeTable()->item(0, 0)->text(), QStringLiteral("（店舗なし）"));
    QCOMPARE(window.purchaseTable()->model()->index(1, 1).data().toString(), QStringLiteral("（店舗なし）"));
    const qint64 nov9 = QDateTime(QDate(2026, 11, 9), QTime(0, 0)).toMSecsSinceEpoch();
    QCOMPARE(window.tipAt(nov9), QStringLiteral("<html>2026/11/08 18:30<br>（店舗なし）<br>2個 × 95円</html>"));
}

void TestCharts::yenAxis_wholeYenWithRoomAbove_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // A factor on the highest value, not an amount: 120 with 1.1 asks for an axis that reaches at
    // least 132.
    QTest::addColumn<double>("above");
    QTest::newRow("a tenth above the prices") << 0.0 << 120.0 << 1.1;
    QTest::newRow("room for the totals") << 0.0 << 1800.0 << 1.15;
    QTest::newRow("a take-back below zero") << -300.0 << 1000.0 << 1.1;
    // Here high times the factor is 0, so the other bound, low + 1, decides: the axis must reach
    // at least 1.
    QTest::newRow("nothing above zero") << 0.0 << 0.0 << 1.1;
}

void TestCharts::yenAxis_wholeYenWithRoomAbove()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, above);
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    // The axis is put into no chart, which would otherwise own it, so the test has to delete it.
    const std::unique_ptr<QValueAxis> axis(yenAxis(QStringLiteral("円"), low, high, above, font));
    // Nice numbers only widen the range: the highest point has its room, and a flat chart still spans a yen.
    QVERIFY2(axis->min() <= low, qPrintable(QString::number(axis->min())));
    QVERIFY2(axis->max() >= std::max(high * above, low + 1), qPrintable(QString::number(axis->max())));
    // The rounding may not run away either. For 120 with 1.1 the top must lie from 132 to below
    // 396, or the prices would be squeezed into the lowest part of the chart.
    QVERIFY(axis->max() < 3 * std::max(high * above, low + 1));
    QCOMPARE(axis->labelFormat(), QStringLiteral("%.0f"));
    QCOMPARE(axis->titleText(), QStringLiteral("円"));
    QCOMPARE(axis->titleFont(), font);
    QCOMPARE(axis->labelsFont(), font);
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
