// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons that open the chart windows, through the navigator and the module the program loads. The windows'
// classes live only in the module here, as in the program.
#include "core/catalogue.h"
#include "tests/support/fakes.h"
#include "ui/entry/form1.h"
#include "ui/list/form2.h"
#include "ui/common/look.h"
#include "app/navigator.h"
#include "core/purchasehistory.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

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

// The history of record 3 and 4 and the catalogue that names them.
void writeFixture(const QString& dir)
{
    ProductRecord milk;
    milk.productName = QStringLiteral("牛乳");
    milk.averagePrice = 104;
    QList<ProductRecord> records{ProductRecord(), ProductRecord(), milk};
    writeCatalogue(dir, records);
    writeFileBytes(QDir(dir).filePath(QStringLiteral("購入履歴.csv")),
                   historyHeader() + "2026-11-01T10:00:00,3,食品,,牛乳,駅前店,1,120,120\r\n"
                                     "2026-11-08T10:00:00,4,日用品,,洗剤,イオン,1,300,300\r\n"
                                     "壊れた行\r\n"
                                     "2026-12-02T10:00:00,3,食品,,牛乳,イオン,2,95,190\r\n");
}

} // namespace

class TestChartButtons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void entryScreenButton_opensPriceChartOfShownRecord();
    void listScreenButton_opensSpendingChart();
    void longRead_showsLoadingThenFills_data();
    void longRead_showsLoadingThenFills();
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
    QCOMPARE(labelText(window, "heading"), QStringLiteral("いちばん安いのはイオン：95円"));
    QCOMPARE(labelText(window, "skipped"), QStringLiteral("1行を読み飛ばしました"));
    QCOMPARE(rowOf(window->findChild<QTableWidget*>(QStringLiteral("storeTable")), 1),
             (QStringList{"駅前店", "120円", "120円", "1回"}));
    // The next write stores the slots the screen's last read left.
    QCOMPARE(catalogue.recordBuffer(), buffer);

    navigator.closeWindows();
    QVERIFY(navigator.charts().windows().isEmpty());
}

void TestChartButtons::listScreenButton_opensSpendingChart()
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

    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("Command13")), Qt::LeftButton);
    QCOMPARE(navigator.charts().windows().size(), 1);
    QWidget* window = navigator.charts().windows().first();
    QCOMPARE(window->objectName(), QStringLiteral("spendingChartWindow"));
    QCOMPARE(labelText(window, "heading"), QStringLiteral("2026年1月から2026年12月までの12か月の合計：610円"));
    QCOMPARE(rowOf(window->findChild<QTableWidget*>(QStringLiteral("spendingTable")), 12),
             (QStringList{"12か月の合計", "310円", "300円", "610円"}));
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
    writeFileBytes(QDir(dir.path()).filePath(QStringLiteral("購入履歴.csv")), historyHeader() + line.repeated(100000));
    FakeMessageBoxes boxes;
    FakeClock clock(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    FakePrinter printer;
    Catalogue catalogue(dir.path());
    Form2 list(catalogue, boxes, clock, printer, dir.path());
    Navigator navigator(list, catalogue, boxes, clock, dir.path());
    navigator.charts().setModuleDirectory(QStringLiteral(KAIMONOCHO_CHARTS_MODULE_DIR));
    navigator.setLoadingAfter(std::chrono::milliseconds(0));
    list.show();

    QWidget* window = price ? navigator.openPriceChart(3) : navigator.openSpendingChart();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(labelText(window, "heading"), QStringLiteral("読み込み中…"));
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("chartView"))->isHidden());
    if (price)
        QCOMPARE(window->windowTitle(), QStringLiteral("価格の推移 - 牛乳"));
    const QString filled = price ? QStringLiteral("いちばん安いのはイオン：95円")
                                 : QStringLiteral("2026年1月から2026年12月までの12か月の合計：19,000,000円");
    QTRY_COMPARE_WITH_TIMEOUT(labelText(window, "heading"), filled, 10000);
    QVERIFY(!window->findChild<QWidget*>(QStringLiteral("chartView"))->isHidden());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("savePng"))->isEnabled());
    QCOMPARE(boxes.shown, QStringList());
}

QTEST_MAIN(TestChartButtons)
#include "tst_chartbuttons.moc"
