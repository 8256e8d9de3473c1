// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons that open the chart windows, through the navigator and the module the program loads. The windows'
// classes live only in the module here, as in the program.
#include "app/navigator.h"
#include "core/files/catalogue.h"
#include "core/history/historysummary.h"
#include "core/history/purchasehistory.h"
#include "core/rules/shoppinglist.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/common/look.h"
#include "ui/common/palette.h"
#include "ui/entry/form1.h"
#include "ui/list/form2.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

// Cells as text, in column order. A cell that was never given an item comes out as an empty
// string, so a row with a gap fails its comparison instead of crashing on a null item.
QStringList rowOf(const QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

// The same for a view that is no QTableWidget: it asks the model, so it needs no items, and the
// order is the model's columns whatever the view shows.
QStringList lineOf(const QTableView* table, int line)
{
    QStringList cells;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        cells << table->model()->index(line, column).data().toString();
    return cells;
}

QString labelText(const QWidget* window, const char* name)
{
    return controlNamed<QLabel>(*window, QString::fromLatin1(name))->text();
}

// The history of record 3 and 4 and the catalogue that names them.
void writeFixture(const QString& dir)
{
    // A record's number is its place in the list counted from 1: the two blank records put the
    // milk at 3. Record 4 has purchases below but no catalogue entry here.
    ProductRecord milk;
    milk.productName = QStringLiteral("牛乳");
    milk.averagePrice = 104;
    QList<ProductRecord> records{ProductRecord(), ProductRecord(), milk};
    writeCatalogue(dir, records);
    // The line without columns is there to be skipped: the price chart must report one. The other
    // three amounts are 120 + 300 + 190 = 610, with 310 of them 食品 and 300 日用品, the totals the
    // spending chart is checked against. The last purchase is 2 pieces at 95, so its price and its
    // amount differ.
    writeFileBytes(QDir(dir).filePath(QStringLiteral("購入履歴.csv")),
                   historyHeader() + "2026-11-01T10:00:00,3,食品,,牛乳,駅前店,1,120,120\r\n"
                                     "2026-11-08T10:00:00,4,日用品,,洗剤,イオン,1,300,300\r\n"
                                     "壊れた行\r\n"
                                     "2026-12-02T10:00:00,3,食品,,牛乳,イオン,2,95,190\r\n");
}

} // namespace

// The tests that start from a screen build the same chain on a directory of their own: fakes,
// catalogue, list screen, navigator. The order of declaration matters, since each takes references
// to earlier ones and C++ destroys them in reverse. A slot ending in _data supplies the rows for
// the test of the same name.
class TestChartButtons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void entryScreenButton_opensPriceChartOfShownRecord();
    void listScreenButton_opensSpendingChart();
    void suggestionsButton_addsThroughTheShoppingList();
    void phoneListButton_showsTheListWritingNothing();
    void chartThatCannotOpen_isToldAboveTheScreenThatAsked_data();
    void chartThatCannotOpen_isToldAboveTheScreenThatAsked();
    void longRead_showsLoadingThenFills_data();
    void longRead_showsLoadingThenFills();
    void fill_reachesOnlyAWindowOfItsKind();
    void everyKind_opensThroughTheModule();
};

void TestChartButtons::entryScreenButton_opensPriceChartOfShownRecord()
{
    QTemporaryDir dir;
    writeFixture(dir.path());
    FakeMessageBoxes boxes;
    FakeClock clock(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    FakePrinter printer;
    Catalogue catalogue(dir.path());
    Form2 list(catalogue, boxes, clock, printer, dir.path());
    Navigator navigator(list, catalogue, boxes, clock, dir.path());
    navigator.charts().setModuleDirectory(QStringLiteral(KAIMONOCHO_CHARTS_MODULE_DIR));
    list.show();

    Form1* entry = navigator.openEntryScreen(QStringLiteral("3"));
    QVERIFY(entry);
    // A copy taken before the click, to compare with afterwards: opening the chart needs the
    // product's name, but must not leave another record in the buffer the screen works with.
    const ProductRecord buffer = catalogue.recordBuffer();
    // The record box may say anything: the chart is of the record the boxes show.
    entry->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("4"));
    QTest::mouseClick(entry->findChild<QPushButton*>(QStringLiteral("Command11")), Qt::LeftButton);
    QCOMPARE(boxes.shown, QStringList());
    QCOMPARE(navigator.charts().windows().size(), 1);
    // The module's own copy of the class: found by its name, not by its type.
    QWidget* window = navigator.charts().windows().first();
    QCOMPARE(window->objectName(), QStringLiteral("priceChartWindow"));
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("価格の推移 - 牛乳"));
    // The price of one piece decides, 95, not the amount of 190 paid for two. Record 4 was bought
    // once for 300, so a chart of the number typed into the box would fail here.
    QCOMPARE(labelText(window, "heading"), QStringLiteral("いちばん安いのはイオン：95円"));
    QCOMPARE(labelText(window, "skipped"), QStringLiteral("1行を読み飛ばしました"));
    // Row 1 is the second store: イオン, cheaper at 95, comes before it. The record was bought at 駅前店
    // once, so both price columns say 120.
    QCOMPARE(rowOf(window->findChild<QTableWidget*>(QStringLiteral("storeTable")), 1),
             (QStringList{"駅前店", "120円", "120円", "1回"}));
    // The next write stores the slots the screen's last read left.
    QCOMPARE(catalogue.recordBuffer(), buffer);

    // No events are run between the two lines: the windows must be off the host's list by the time
    // closeWindows returns, not at some later turn of the event loop.
    navigator.closeWindows();
    QVERIFY(navigator.charts().windows().isEmpty());
}

void TestChartButtons::listScreenButton_opensSpendingChart()
{
    QTemporaryDir dir;
    writeFixture(dir.path());
    FakeMessageBoxes boxes;
    // The chart's twelve months end with the month of this clock, so December 2026 gives January
    // to December 2026 in the heading. Another date here moves the range and may drop purchases
    // from the total.
    FakeClock clock(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    FakePrinter printer;
    Catalogue catalogue(dir.path());
    Form2 list(catalogue, boxes, clock, printer, dir.path());
    Navigator navigator(list, catalogue, boxes, clock, dir.path());
    navigator.charts().setModuleDirectory(QStringLiteral(KAIMONOCHO_CHARTS_MODULE_DIR));
    list.show();

    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("Command13")), Qt::LeftButton);
    QCOMPARE(navigator.charts().windows().size(), 1);
    QWidget* window = navigator.charts().windows().first();
    QCOMPARE(window->objectName(), QStringLiteral("spendingChartWindow"));
    QCOMPARE(labelText(window, "heading"), QStringLiteral("2026年1月から2026年12月までの12か月の合計：610円"));
    // Rows 0 to 11 are the months, row 12 their sum: 食品 120 + 190 = 310, 日用品 300, together 610.
    QCOMPARE(rowOf(window->findChild<QTableWidget*>(QStringLiteral("spendingTable")), 12),
             (QStringList{"12か月の合計", "310円", "300円", "610円"}));
}

namespace {

// Record 3 bought weekly until 11/15, record 4 weekly until 11/29; record 4 is on today's list already.
void writeWeeklyFixture(const QString& dir)
{
    ProductRecord milk;
    milk.productName = QStringLiteral("牛乳");
    milk.averagePrice = 104;
    milk.stock = 3;
    ProductRecord detergent;
    detergent.productName = QStringLiteral("洗剤");
    detergent.averagePrice = 298;
    detergent.stock = 2;
    // Places 3 and 4 in the list make the record numbers the history lines use. The averages, 104
    // and 298, differ from the prices paid, 98 and 280, so a test can tell which of the two a line
    // was made from.
    writeCatalogue(dir, {ProductRecord(), ProductRecord(), milk, detergent});
    QByteArray lines = historyHeader();
    for (const char* day : {"2026-11-01", "2026-11-08", "2026-11-15"})
        lines += QByteArray(day) + "T10:00:00,3,食品,,牛乳,駅前店,1,98,98\r\n";
    for (const char* day : {"2026-11-15", "2026-11-22", "2026-11-29"})
        lines += QByteArray(day) + "T10:00:00,4,日用品,,洗剤,イオン,1,280,280\r\n";
    writeFileBytes(QDir(dir).filePath(QStringLiteral("購入履歴.csv")), lines);
}

} // namespace

void TestChartButtons::suggestionsButton_addsThroughTheShoppingList()
{
    QTemporaryDir dir;
    writeWeeklyFixture(dir.path());
    FakeMessageBoxes boxes;
    FakeClock clock(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    FakePrinter printer;
    Catalogue catalogue(dir.path());
    Form2 list(catalogue, boxes, clock, printer, dir.path());
    Navigator navigator(list, catalogue, boxes, clock, dir.path());
    navigator.charts().setModuleDirectory(QStringLiteral(KAIMONOCHO_CHARTS_MODULE_DIR));
    list.show();
    // Record 4's remaining count on the page, as a click adds it.
    list.addProductRow(3);
    // A second reader of the same directory: lines() gives what the program has written to the
    // file by then, not what the screen believes.
    const ShoppingList shopping(dir.path());
    // Names as the catalogue stores them, blanks to the field's width.
    const QString detergentLine =
        ShoppingList::productLine(QStringLiteral("2"), QStringLiteral("298"), labelText(&list, "Label4"));
    QCOMPARE(*shopping.lines(), QStringList{detergentLine});

    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("suggestionsButton")), Qt::LeftButton);
    QCOMPARE(boxes.shown, QStringList());
    QCOMPARE(navigator.charts().windows().size(), 1);
    QWidget* window = navigator.charts().windows().first();
    QVERIFY(window->isVisible());
    auto* table = window->findChild<QTableView*>(QStringLiteral("suggestions"));
    QCOMPARE(labelText(window, "heading"), QStringLiteral("そろそろ買う物：2件（いつもの間隔を過ぎた順）"));
    // Last bought 11/15, every 7 days, so due 11/22: on 12/22 that is 30 days ago. The price is
    // the one last paid, 98, not the catalogue's average of 104.
    QCOMPARE(lineOf(table, 0),
             (QStringList{"牛乳", "2026/11/15", "7", "3", "30日過ぎ", "駅前店", "98円", "追加できます"}));
    // Last bought 11/29, so due 12/06 and 16 days over on 12/22: less than the milk, hence the
    // second line. It was put on the list before the window opened, and the last column says so.
    QCOMPARE(lineOf(table, 1),
             (QStringList{"洗剤", "2026/11/29", "7", "2", "16日過ぎ", "イオン", "280円", "リストにあります"}));

    // All that is not listed yet: the milk, as a click on its remaining count adds it.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("addAll")), Qt::LeftButton);
    // Made from the catalogue's remaining count and average price, 3 and 104. The 98 shown in the
    // suggestions must not get into the list.
    const QString milkLine =
        ShoppingList::productLine(QStringLiteral("3"), QStringLiteral("104"), labelText(&list, "Label3"));
    // The detergent's line appears once: adding all leaves out what is listed already, and new
    // lines go to the end.
    QCOMPARE(*shopping.lines(), (QStringList{detergentLine, milkLine}));
    // 298 + 104 = 402: each line counts its price once, and the remaining counts of 2 and 3 do not
    // multiply it.
    QCOMPARE(labelText(&list, "Label37"), QStringLiteral("402"));
    auto* shown = list.findChild<QListWidget*>(QStringLiteral("List1"));
    QCOMPARE(shown->count(), 2);
    QCOMPARE(shown->item(1)->text(), milkLine);
    // The open window follows the list: its last column changes without the window being opened
    // again.
    QCOMPARE(lineOf(table, 0).last(), QStringLiteral("リストにあります"));
    // The page shows record 3: its remaining count is marked added, as its click marks it.
    QCOMPARE(backgroundColour(list.findChild<QLabel*>(QStringLiteral("Label23"))), palette::kPink);
    // Nothing was added through this label, so it stays white: the mark goes to the added record
    // alone.
    QCOMPARE(backgroundColour(list.findChild<QLabel*>(QStringLiteral("Label22"))), palette::kWhite);
    QCOMPARE(boxes.shown, QStringList());

    // "終了" takes the window with it.
    navigator.closeWindows();
    QVERIFY(navigator.charts().windows().isEmpty());
}

void TestChartButtons::phoneListButton_showsTheListWritingNothing()
{
    QTemporaryDir dir;
    writeWeeklyFixture(dir.path());
    FakeMessageBoxes boxes;
    FakeClock clock(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    FakePrinter printer;
    Catalogue catalogue(dir.path());
    Form2 list(catalogue, boxes, clock, printer, dir.path());
    Navigator navigator(list, catalogue, boxes, clock, dir.path());
    navigator.charts().setModuleDirectory(QStringLiteral(KAIMONOCHO_CHARTS_MODULE_DIR));
    list.show();
    auto* button = list.findChild<QPushButton*>(QStringLiteral("phoneListButton"));

    // With nothing on the list there is nothing to send: the click ends in a message and opens no
    // window.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(boxes.shown, QStringList{QStringLiteral("データがありません")});
    QVERIFY(navigator.charts().windows().isEmpty());
    const ShoppingList shopping(dir.path());
    // Asking must not create the list's file either, not even an empty one.
    QVERIFY(!shopping.file().fileExists());

    // Rows count from 0, so these are records 3 and 4.
    list.addProductRow(2);
    list.addProductRow(3);
    const QByteArray before = fileBytes(shopping.file().filePath());
    QTest::mouseClick(button, Qt::LeftButton);
    // Still the one message of the first click: the second added none.
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(navigator.charts().windows().size(), 1);
    QWidget* window = navigator.charts().windows().first();
    QCOMPARE(window->windowTitle(), QStringLiteral("スマホに送る"));
    QVERIFY(window->isVisible());
    QCOMPARE(labelText(window, "page"), QStringLiteral("1/1"));
    // Only printing appends the budget block.
    QCOMPARE(fileBytes(shopping.file().filePath()), before);
}

// Both buttons are crossed with both reasons, as each screen has to be named as the message's
// parent whatever went wrong.
void TestChartButtons::chartThatCannotOpen_isToldAboveTheScreenThatAsked_data()
{
    QTest::addColumn<bool>("fromEntryScreen");   // the price chart's button; else the list's spending chart
    QTest::addColumn<bool>("historyUnreadable"); // else the module is missing

    QTest::newRow("price chart, no module") << true << false;
    QTest::newRow("price chart, unreadable history") << true << true;
    QTest::newRow("spending chart, no module") << false << false;
    QTest::newRow("spending chart, unreadable history") << false << true;
}

void TestChartButtons::chartThatCannotOpen_isToldAboveTheScreenThatAsked()
{
    QFETCH(bool, fromEntryScreen);
    QFETCH(bool, historyUnreadable);
    QTemporaryDir dir;
    writeFixture(dir.path());
    // A directory under the file's name is there but cannot be read as a file. Removing the file
    // alone would make the history absent, which is another case than unreadable.
    if (historyUnreadable) {
        const QString history = QDir(dir.path()).filePath(QStringLiteral("購入履歴.csv"));
        QVERIFY(QFile::remove(history));
        QVERIFY(QDir().mkdir(history));
    }
    FakeMessageBoxes boxes;
    FakeClock clock(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    FakePrinter printer;
    Catalogue catalogue(dir.path());
    Form2 list(catalogue, boxes, clock, printer, dir.path());
    Navigator navigator(list, catalogue, boxes, clock, dir.path());
    // One cause at a time: the unreadable history gets the real module, and the missing module
    // gets a history that reads well.
    navigator.charts().setModuleDirectory(historyUnreadable ? QStringLiteral(KAIMONOCHO_CHARTS_MODULE_DIR)
                                                            : QStringLiteral("/nonexistent/kaimonocho"));
    list.show();

    QWidget* screen = &list;
    if (fromEntryScreen) {
        screen = navigator.openEntryScreen(QStringLiteral("3"));
        QVERIFY(screen);
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("Command11")), Qt::LeftButton);
    } else {
        QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("Command13")), Qt::LeftButton);
    }
    QVERIFY(navigator.charts().windows().isEmpty());
    QCOMPARE(boxes.shown.size(), 1);
    // The list is open in the entry screen's rows too, so a message put above the list by habit
    // fails there.
    QCOMPARE(boxes.parents, QList<const QWidget*>{screen});
}

void TestChartButtons::longRead_showsLoadingThenFills_data()
{
    QTest::addColumn<bool>("price");
    QTest::newRow("価格の推移") << true;
    QTest::newRow("家計グラフ") << false;
}

void TestChartButtons::longRead_showsLoadingThenFills()
{
    QFETCH(bool, price);
    QTemporaryDir dir;
    writeFixture(dir.path());
    // A read long enough to be seen: the window must not wait for it.
    const QByteArray line = "2026-12-02T10:00:00,3,食品,,牛乳,イオン,2,95,190\r\n";
    // This replaces the fixture's history; only its catalogue is still used, for the name in the
    // title.
    writeFileBytes(QDir(dir.path()).filePath(QStringLiteral("購入履歴.csv")), historyHeader() + line.repeated(100000));
    FakeMessageBoxes boxes;
    FakeClock clock(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    FakePrinter printer;
    Catalogue catalogue(dir.path());
    Form2 list(catalogue, boxes, clock, printer, dir.path());
    Navigator navigator(list, catalogue, boxes, clock, dir.path());
    navigator.charts().setModuleDirectory(QStringLiteral(KAIMONOCHO_CHARTS_MODULE_DIR));
    // No grace time for the read: the window has to come up in its loading state, rather than
    // depend on how fast the machine reads.
    navigator.setLoadingAfter(std::chrono::milliseconds(0));
    list.show();

    QWidget* window = price ? navigator.openPriceChart(3) : navigator.openSpendingChart();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The test runs no events of its own between opening the window and these checks, so they see
    // it before the wait below lets the data in.
    QCOMPARE(labelText(window, "heading"), QStringLiteral("読み込み中…"));
    // isHidden asks whether the view itself was hidden; isVisible would also be false merely
    // because a parent is not shown.
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("chartView"))->isHidden());
    // The title is complete while the read still goes on, so it cannot wait for the history.
    if (price)
        QCOMPARE(window->windowTitle(), QStringLiteral("価格の推移 - 牛乳"));
    // 100000 lines of 190 make 19,000,000. Repeating the line does not change the cheapest price,
    // still 95.
    const QString filled = price ? QStringLiteral("いちばん安いのはイオン：95円")
                                 : QStringLiteral("2026年1月から2026年12月までの12か月の合計：19,000,000円");
    // The macro runs the event loop and asks for the label again at each try, so the text is
    // compared as it changes, for up to 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(labelText(window, "heading"), filled, 10000);
    QVERIFY(!window->findChild<QWidget*>(QStringLiteral("chartView"))->isHidden());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("savePng"))->isEnabled());
    QCOMPARE(boxes.shown, QStringList());
}

// Through the module's one entry, as the navigator's reads go: a window is filled only by its own kind's data.
void TestChartButtons::fill_reachesOnlyAWindowOfItsKind()
{
    FakeMessageBoxes boxes;
    ChartHost charts(boxes, QStringLiteral(KAIMONOCHO_CHARTS_MODULE_DIR));
    QWidget opener;
    SpendingChartData loading;
    loading.loading = true;
    QWidget* window = charts.create(&opener, loading);
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("spendingChartWindow"));
    QCOMPARE(labelText(window, "heading"), QStringLiteral("読み込み中…"));

    // Both fills below are of another kind than the window: they must be passed over without a
    // word, leaving the heading as it was.
    PriceChartData price;
    price.recordNo = 3;
    charts.fill(window, price);
    charts.fill(window, PhoneListRequest{.lines = {QStringLiteral("牛乳")}});
    QCOMPARE(labelText(window, "heading"), QStringLiteral("読み込み中…"));

    HistoryContents history;
    Purchase milk;
    milk.date = QDate(2026, 12, 2);
    milk.category = QStringLiteral("食品");
    milk.amount = 190;
    history.purchases = {milk};
    // The right kind, now without the loading mark: the same window takes it and shows the one
    // purchase's 190 as the year's total.
    charts.fill(window, spendingChartOf(history, QDate(2026, 12, 22)));
    QCOMPARE(labelText(window, "heading"), QStringLiteral("2026年1月から2026年12月までの12か月の合計：190円"));
    // Filling opened no further window: the host still lists just the one it created.
    QCOMPARE(charts.windows(), QList<QWidget*>{window});
    QCOMPARE(boxes.shown, QStringList());
}

namespace {

// A kind of window as the navigator asks for it, while its read goes on when it can be.
template <typename Data> ChartData askedFor()
{
    // Braces give every field its default. The requires below is settled for each type at compile
    // time, so a kind that has no loading field compiles too and is asked for as it is.
    Data data{};
    if constexpr (requires { data.loading; })
        data.loading = true;
    return data;
}

// Every kind ChartData names.
template <std::size_t... Kinds> QList<ChartData> everyKind(std::index_sequence<Kinds...>)
{
    // The indexes 0 to N-1 unfold into one askedFor call per alternative of the variant, in its
    // order, each result converted to ChartData.
    return {askedFor<std::variant_alternative_t<Kinds, ChartData>>()...};
}

} // namespace

// A kind added to ChartData without its window fails here, whatever else it forgot.
void TestChartButtons::everyKind_opensThroughTheModule()
{
    FakeMessageBoxes boxes;
    ChartHost charts(boxes, QStringLiteral(KAIMONOCHO_CHARTS_MODULE_DIR));
    QWidget opener;
    QStringList titles;
    // The sequence's length comes from the variant itself, so a new alternative is tried without
    // touching this test.
    for (const ChartData& kind : everyKind(std::make_index_sequence<std::variant_size_v<ChartData>>())) {
        QWidget* window = charts.create(&opener, kind);
        QVERIFY(window);
        QVERIFY(window->isWindow());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!window->accessibleName().isEmpty());
        titles << window->windowTitle();
    }
    // As many windows as kinds: all stay open side by side, and none was reused for the next kind.
    QCOMPARE(charts.windows().size(), qsizetype(std::variant_size_v<ChartData>));
    // Removing duplicates shortens the list only when two kinds share a title, so an unchanged
    // count means that each window can be told from the others.
    titles.removeDuplicates();
    QCOMPARE(titles.size(), qsizetype(std::variant_size_v<ChartData>));
    QCOMPARE(boxes.shown, QStringList());
}

// Makes the QApplication that widgets need before running the slots. The include after it brings
// in the meta-object code, required because a Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestChartButtons)
#include "tst_chartbuttons.moc"
