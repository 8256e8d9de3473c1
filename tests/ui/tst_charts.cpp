// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/chartoutput.h"
#include "tests/support/fakes.h"
#include "core/historysummary.h"
#include "ui/common/look.h"
#include "ui/charts/pricechartwindow.h"
#include "ui/charts/spendingchartwindow.h"
#include "tests/support/testfiles.h"

#include <QAbstractItemModel>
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
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Saves and prints into files of a folder of its own, without a dialog.
class FakeChartOutput final : public ChartOutput {
public:
    QString pngPath(QWidget*, const QString& suggestedName) override { return dir.filePath(suggestedName); }
    bool confirmPrint(QPrinter& printer, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        return true;
    }
    QTemporaryDir dir;
};

PriceChartData milkChart()
{
    PriceChartData data;
    data.recordNo = 3;
    data.productName = QStringLiteral("牛乳");
    data.averagePrice = 104;
    data.points = {{QDateTime(QDate(2026, 11, 1), QTime(10, 0)), QStringLiteral("駅前店"), 1, 120},
                   {QDateTime(QDate(2026, 11, 8), QTime(18, 30)), QStringLiteral("<b>イオン</b>"), 2, 95},
                   {QDateTime(QDate(2026, 11, 15), QTime(9, 0)), QStringLiteral("駅前店"), 1, 98.5}};
    data.stores = {{QStringLiteral("<b>イオン</b>"), 95, 95, 1}, {QStringLiteral("駅前店"), 98.5, 98.5, 2}};
    data.timeAxis = dayAxisOf(QDate(2026, 11, 1), QDate(2026, 11, 15));
    data.skippedLines = 2;
    return data;
}

QStringList rowOf(const QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

QString labelText(const QWidget* window, const char* name)
{
    return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

} // namespace

class TestCharts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void priceChart_namesCheapestStoreAndShowsTables();
    void priceChart_noHistory_saysSo();
    void spendingChart_showsMonthsInItsTable();
    void escape_closesTheWindow();
    void saveAndPrint_writeTheirFiles();
    void priceChart_dateTicksNeverRepeat_data();
    void priceChart_dateTicksNeverRepeat();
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
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("heading"))->textFormat(), Qt::PlainText);
    QCOMPARE(labelText(&window, "skipped"), QStringLiteral("2行を読み飛ばしました"));
    QCOMPARE(window.chartView()->chart()->series().size(), 2); // the prices and the average

    const QTableWidget* stores = window.storeTable();
    QCOMPARE(stores->rowCount(), 2);
    QCOMPARE(rowOf(stores, 0), (QStringList{"<b>イオン</b>", "95円", "95円", "1回"}));
    QCOMPARE(rowOf(stores, 1), (QStringList{"駅前店", "98.5円", "98.5円", "2回"}));
    QCOMPARE(stores->accessibleName(), QStringLiteral("店舗ごとの価格"));

    const QAbstractItemModel* purchases = window.purchaseTable()->model();
    QCOMPARE(purchases->rowCount(), 3);
    QCOMPARE(purchases->index(1, 0).data().toString(), QStringLiteral("2026/11/08 18:30"));
    QCOMPARE(purchases->index(1, 2).data().toString(), QStringLiteral("2個"));
    QCOMPARE(purchases->index(1, 3).data().toString(), QStringLiteral("95円"));

    // The tip of the point nearest in time, the store's name escaped.
    const qint64 nov9 = QDateTime(QDate(2026, 11, 9), QTime(0, 0)).toMSecsSinceEpoch();
    QCOMPARE(window.tipAt(nov9),
             QStringLiteral("<html>2026/11/08 18:30<br>&lt;b&gt;イオン&lt;/b&gt;<br>2個 × 95円</html>"));
}

void TestCharts::priceChart_noHistory_saysSo()
{
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    PriceChartData data;
    data.recordNo = 9;
    PriceChartWindow window(data, boxes, output);
    window.show();
    QCOMPARE(labelText(&window, "heading"), QStringLiteral("この商品の購入履歴はまだありません。"));
    QVERIFY(window.chartView()->isHidden());
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("skipped"))->isHidden());
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("savePng"))->isEnabled());
}

void TestCharts::spendingChart_showsMonthsInItsTable()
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
    Purchase soap = food;
    soap.date = QDate(2026, 11, 3);
    soap.category = QString();
    soap.amount = 300;
    history.purchases = {food, soap};
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    SpendingChartWindow window(spendingChartOf(history, QDate(2026, 12, 22)), boxes, output);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(labelText(&window, "heading"), QStringLiteral("2026年1月から2026年12月までの12か月の合計：1,500円"));
    const QTableWidget* table = window.table();
    QCOMPARE(table->accessibleName(), QStringLiteral("月ごとの分類別の支出"));
    QCOMPARE(rowOf(table, 10), (QStringList{"2026年11月", "0円", "300円", "300円"}));
    QCOMPARE(rowOf(table, 11), (QStringList{"2026年12月", "1,200円", "0円", "1,200円"}));
    QCOMPARE(rowOf(table, 12), (QStringList{"12か月の合計", "1,200円", "300円", "1,500円"}));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("未分類"));
}

void TestCharts::escape_closesTheWindow()
{
    FakeMessageBoxes boxes;
    FakeChartOutput output;
    QPointer<PriceChartWindow> window = new PriceChartWindow(milkChart(), boxes, output);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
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
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("savePng")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("print")), Qt::LeftButton);
    QCOMPARE(boxes.shown, QStringList());
    const QImage picture(output.dir.filePath(QStringLiteral("価格の推移.png")));
    QCOMPARE(picture.size(), window.chartView()->size());
    QVERIFY(fileBytes(output.dir.filePath(QStringLiteral("printed.pdf"))).startsWith("%PDF"));
}

void TestCharts::priceChart_dateTicksNeverRepeat_data()
{
    QTest::addColumn<int>("spanDays");
    QTest::newRow("three purchases on one day") << 0;
    QTest::newRow("two days") << 1;
    QTest::newRow("ten days") << 10;
    QTest::newRow("three years") << 1100;
}

void TestCharts::priceChart_dateTicksNeverRepeat()
{
    QFETCH(int, spanDays);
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
    QVERIFY(time);
    // QDateTimeAxis spaces its ticks evenly from the range's start to its end.
    const qint64 from = time->min().toMSecsSinceEpoch();
    const qint64 to = time->max().toMSecsSinceEpoch();
    QStringList labels;
    for (int i = 0; i < time->tickCount(); ++i)
        labels << QDateTime::fromMSecsSinceEpoch(from + (to - from) * i / (time->tickCount() - 1))
                      .toString(time->format());
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    QVERIFY2(time->min() < data.points.first().at && time->max() > data.points.last().at,
             qPrintable(labels.join(u' ')));
    for (const QString& label : std::as_const(labels))
        QVERIFY2(QDateTime::fromString(label, time->format()).isValid(), qPrintable(label));
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
