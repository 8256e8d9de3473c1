// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/historysummary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

// Builds one history line from an ISO date and time. The amount is always count times price, so a
// negative count gives a return with a negative amount: -1 at 90 becomes -90. The product name is
// the same everywhere, so only the record number separates products.
Purchase bought(const QString& when, qint32 recordNo, const QString& store, double count, double price,
                const QString& category = QStringLiteral("食品"))
{
    Purchase p;
    const QDateTime at = QDateTime::fromString(when, Qt::ISODate);
    p.date = at.date();
    p.time = at.time();
    p.recordNo = recordNo;
    p.category = category;
    p.productName = QStringLiteral("牛乳");
    p.store = store;
    p.count = count;
    p.unitPrice = price;
    p.amount = count * price;
    return p;
}

HistoryContents historyOf(const QList<Purchase>& purchases)
{
    return {purchases, 0};
}

} // namespace

// Checks the figures behind the price and spending charts. Most tests hand purchases built by
// bought() straight to the functions that compute a chart, with a fixed date in place of today.
// The last one writes purchases to a real history file and checks that reading it as a stream
// gives the same charts as reading it whole.
class TestHistorySummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void priceChart_storeTable_data();
    void priceChart_storeTable();
    void priceChart_pointsRunInTime();
    void dayAxis_ticksOnDistinctWholeDays_data();
    void dayAxis_ticksOnDistinctWholeDays();
    void spendingChart_monthlySums_data();
    void spendingChart_monthlySums();
    void spendingChart_largestEightThenTheRest();
    void chartsReadAsStream_agreeWithTheWholeRead_data();
    void chartsReadAsStream_agreeWithTheWholeRead();
};

void TestHistorySummary::priceChart_storeTable_data()
{
    QTest::addColumn<QList<Purchase>>("purchases");
    QTest::addColumn<QList<StorePrices>>("stores");

    const QString station = QStringLiteral("駅前店");
    const QString aeon = QStringLiteral("イオン");
    // The numbers of a store are its lowest price, its latest price and how many purchases
    // counted. Prices of 120, 98 and 105 in this order give 98, 105 and 3.
    QTest::newRow("one store") << QList<Purchase>{bought("2026-11-01T10:00:00", 3, station, 1, 120),
                                                  bought("2026-11-08T10:00:00", 3, station, 2, 98),
                                                  bought("2026-11-15T10:00:00", 3, station, 1, 105)}
                               << QList<StorePrices>{{station, 98, 105, 3}};
    // Only record 3 is charted, so the price of 50 for record 4 must not become the lowest of イオン.
    // Its return at 90 is ignored too, which leaves one purchase at 110 and puts it behind the
    // store with 100.
    QTest::newRow("cheapest first, other records and returns left out")
        << QList<Purchase>{bought("2026-11-01T10:00:00", 3, station, 1, 120),
                           bought("2026-11-02T10:00:00", 3, aeon, 1, 110),
                           bought("2026-11-03T10:00:00", 4, aeon, 1, 50),
                           bought("2026-11-04T10:00:00", 3, station, 1, 100),
                           bought("2026-11-05T10:00:00", 3, aeon, -1, 90)}
        << QList<StorePrices>{{station, 100, 100, 2}, {aeon, 110, 110, 1}};
    // The later purchase comes first in the list, so taking the last line would give 110 as the
    // latest price instead of 130.
    QTest::newRow("last is by time, not by line") << QList<Purchase>{bought("2026-11-09T10:00:00", 3, aeon, 1, 130),
                                                                     bought("2026-11-01T10:00:00", 3, aeon, 1, 110)}
                                                  << QList<StorePrices>{{aeon, 110, 130, 2}};
    // イオン has only a zero and a negative price here, so it must not appear at all. The other store
    // counts one purchase, not two.
    QTest::newRow("an empty price and a negative one are no prices paid")
        << QList<Purchase>{bought("2026-11-01T10:00:00", 3, station, 1, 120),
                           bought("2026-11-02T10:00:00", 3, aeon, 1, 0),
                           bought("2026-11-03T10:00:00", 3, station, 1, 0),
                           bought("2026-11-04T10:00:00", 3, aeon, 1, -50)}
        << QList<StorePrices>{{station, 120, 120, 1}};
    QTest::newRow("no history") << QList<Purchase>{} << QList<StorePrices>{};
}

void TestHistorySummary::priceChart_storeTable()
{
    QFETCH(QList<Purchase>, purchases);
    QFETCH(QList<StorePrices>, stores);
    QCOMPARE(priceChartOf(historyOf(purchases), 3).stores, stores);
}

void TestHistorySummary::priceChart_pointsRunInTime()
{
    // The purchases are handed over latest first, so the expected order can only come from sorting
    // by time.
    const PriceChartData data = priceChartOf(
        historyOf({bought("2026-11-09T10:00:00", 3, "A", 2, 130), bought("2026-11-01T10:00:00", 3, "B", 1, 110)}), 3);
    QCOMPARE(data.points, (QList<PricePoint>{{QDateTime(QDate(2026, 11, 1), QTime(10, 0)), "B", 1, 110},
                                             {QDateTime(QDate(2026, 11, 9), QTime(10, 0)), "A", 2, 130}}));
    QCOMPARE(data.productName, QStringLiteral("牛乳"));
}

void TestHistorySummary::dayAxis_ticksOnDistinctWholeDays_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("stepDays");
    QTest::addColumn<int>("tickCount");
    const QDate day(2027, 1, 1);
    // One day of history: the day before, the day, the day after; once each.
    QTest::newRow("one day") << day << day << 1 << 3;
    // The axis starts the day before, on 31 December. Three steps of 2 days reach 6 January, short
    // of the last day, the 7th; the fourth reaches the 8th. Four steps need five ticks.
    QTest::newRow("a week") << day << day.addDays(6) << 2 << 5;
    QTest::newRow("a month") << day << day.addDays(30) << 7 << 6;
    // Four steps of 91 days end on 30 December 2027, one day before the last day, so a fifth step
    // and with it a sixth tick is needed.
    QTest::newRow("a year") << day << day.addDays(364) << 91 << 6;
    QTest::newRow("twenty years") << day << day.addYears(20) << 1456 << 7;
}

void TestHistorySummary::dayAxis_ticksOnDistinctWholeDays()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, stepDays);
    QFETCH(int, tickCount);
    const DayAxis axis = dayAxisOf(first, last);
    QCOMPARE(axis.stepDays, stepDays);
    QCOMPARE(axis.tickCount, tickCount);
    QCOMPARE(axis.from, QDateTime(first.addDays(-1), QTime(12, 0)));
    // A number of ticks encloses one step fewer: 3 ticks at 1 day span 2 days. Both ends lie at
    // noon, so every tick falls in the middle of a day.
    QCOMPARE(axis.to, QDateTime(first.addDays(-1 + qint64(stepDays) * (tickCount - 1)), QTime(12, 0)));
    // The axis must end after the last purchase day, so that a point on that day is not cut off at
    // the edge.
    QVERIFY(axis.to.date() > last);
}

void TestHistorySummary::spendingChart_monthlySums_data()
{
    QTest::addColumn<QList<Purchase>>("purchases");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QList<QList<double>>>("amounts"); // only the last three months: October to December
    QTest::addColumn<double>("total");

    const QList<double> none{0, 0, 0};
    // The first second of December and the last second of October test the month borders. Food
    // comes to 50 + 200 = 250 and stands before the other category with 30; together they give
    // 280.
    QTest::newRow("this month and the two before")
        << QList<Purchase>{bought("2026-12-01T00:00:00", 1, "", 2, 100), bought("2026-10-31T23:59:59", 1, "", 1, 50),
                           bought("2026-12-22T10:00:00", 2, "", 1, 30, QStringLiteral("日用品"))}
        << QStringList{"食品", "日用品"} << QList<QList<double>>{{50, 0, 200}, {0, 0, 30}} << 280.0;
    // Seen from 22 December 2026 the chart covers January to December 2026. The 7 yen of 1 January
    // count, but lie outside the three months compared, so the row shows zeros while the total is
    // 7. The two amounts of 1000 fall a second before and a day after the year.
    QTest::newRow("twelve months back counts, thirteen does not; nor the future")
        << QList<Purchase>{bought("2026-01-01T00:00:00", 1, "", 1, 7), bought("2025-12-31T23:59:59", 1, "", 1, 1000),
                           bought("2027-01-01T00:00:00", 1, "", 1, 1000)}
        << QStringList{"食品"} << QList<QList<double>>{none} << 7.0;
    // A missing category and one of spaces only are put together under 未分類. The return is
    // subtracted in its own month: 300 - 100 = 200.
    QTest::newRow("blank category, returns lower the month")
        << QList<Purchase>{bought("2026-11-05T10:00:00", 1, "", 3, 100, QString()),
                           bought("2026-11-06T10:00:00", 1, "", -1, 100, QStringLiteral("  "))}
        << QStringList{"未分類"} << QList<QList<double>>{{0, 200, 0}} << 200.0;
}

void TestHistorySummary::spendingChart_monthlySums()
{
    QFETCH(QList<Purchase>, purchases);
    QFETCH(QStringList, categories);
    QFETCH(QList<QList<double>>, amounts);
    QFETCH(double, total);

    const SpendingChartData data = spendingChartOf(historyOf(purchases), QDate(2026, 12, 22));
    QCOMPARE(data.months.size(), 12);
    QCOMPARE(data.months.first(), QDate(2026, 1, 1));
    QCOMPARE(data.months.last(), QDate(2026, 12, 1));
    QCOMPARE(data.categories, categories);
    QList<QList<double>> lastThree;
    // Of the twelve months the first nine are dropped; indexes 9 to 11 are October to December.
    for (const QList<double>& row : data.amounts)
        lastThree << row.sliced(9);
    QCOMPARE(lastThree, amounts);
    QCOMPARE(data.total, total);
    double sum = 0;
    for (const double month : data.monthTotals)
        sum += month;
    // The monthly totals must add up to the overall total. The amounts are small whole numbers,
    // which a double holds exactly, so an exact comparison is fine.
    QCOMPARE(sum, total);
}

void TestHistorySummary::spendingChart_largestEightThenTheRest()
{
    QList<Purchase> purchases;
    // Categories c1..c10 spending 10, 20, ... 100 yen this month.
    for (int i = 1; i <= 10; ++i)
        purchases << bought("2026-12-01T10:00:00", 1, "", 1, 10 * i, QStringLiteral("c%1").arg(i));
    const SpendingChartData data = spendingChartOf(historyOf(purchases), QDate(2026, 12, 22));
    QCOMPARE(data.categories, (QStringList{"c10", "c9", "c8", "c7", "c6", "c5", "c4", "c3", "その他"}));
    // The two smallest categories, c1 with 10 and c2 with 20, are merged into the last row, so its
    // December value is 30. Merging must lose nothing: the month still comes to 10 + 20 + ... +
    // 100 = 550.
    QCOMPARE(data.amounts.last().last(), 30.0);
    QCOMPARE(data.monthTotals.last(), 550.0);
}

void TestHistorySummary::chartsReadAsStream_agreeWithTheWholeRead_data()
{
    QTest::addColumn<QList<Purchase>>("purchases");
    const QString station = QStringLiteral("駅前店");
    const Purchase milk = bought("2026-11-01T10:00:00", 3, station, 2, 120);
    // A take-back is a copy of the purchase with count and amount negated; date, time, record and
    // store stay equal. That lets the two be recognised as a pair.
    Purchase takenBack = milk;
    takenBack.count = -2;
    takenBack.amount = -240;
    // This category holds nothing but a purchase of 99 and its take-back, so its sum is zero. Both
    // ways of reading must agree on whether it is still listed.
    Purchase onlyTakenBack = bought("2026-12-01T10:00:00", 3, station, 1, 99, QStringLiteral("取消だけ"));
    Purchase itsTakeBack = onlyTakenBack;
    itsTakeBack.count = -1;
    itsTakeBack.amount = -99;
    QTest::newRow("purchases") << QList<Purchase>{milk, bought("2026-11-02T10:00:00", 4, station, 1, 50),
                                                  bought("2026-12-02T10:00:00", 3, station, 1, 0)};
    QTest::newRow("a take-back") << QList<Purchase>{milk, bought("2026-11-02T10:00:00", 3, station, 1, 130), takenBack};
    QTest::newRow("a category of a purchase and its take-back alone")
        << QList<Purchase>{milk, onlyTakenBack, itsTakeBack};
    // Here the take-back has no purchase to cancel. A reader that goes line by line must treat it
    // as the whole read does.
    QTest::newRow("a take-back without its purchase") << QList<Purchase>{milk, itsTakeBack};
}

void TestHistorySummary::chartsReadAsStream_agreeWithTheWholeRead()
{
    QFETCH(QList<Purchase>, purchases);
    QTemporaryDir dir;
    // The file is put together with the program's own header and line functions, so the test
    // follows the file format when it changes.
    QByteArray bytes = historyHeader();
    for (const Purchase& p : purchases)
        bytes += historyLine(p);
    QFile file(QDir(dir.path()).filePath(QString::fromUtf16(kPurchaseHistoryFileName)));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closing writes out what is still buffered. The history opens the file by its path and could
    // otherwise find it incomplete.
    file.close();

    const PurchaseHistory history(dir.path());
    const Result<HistoryContents> whole = history.read();
    QVERIFY(whole.ok());
    const Result<SpendingChartData> spending = readSpendingChart(history, QDate(2026, 12, 22));
    QVERIFY(spending.ok());
    // The expected values come from the whole read and not from fixed numbers. This test checks
    // agreement only; whether the sums themselves are right is covered by the tests above.
    const SpendingChartData expected = spendingChartOf(*whole, QDate(2026, 12, 22));
    QCOMPARE(spending->categories, expected.categories);
    QCOMPARE(spending->amounts, expected.amounts);
    QCOMPARE(spending->total, expected.total);
    // Record 3 is the product of the milk purchase in every row, so there is always something to
    // compare.
    const Result<PriceChartData> price = readPriceChart(history, 3);
    QVERIFY(price.ok());
    QCOMPARE(price->points, priceChartOf(*whole, 3).points);
    QCOMPARE(price->stores, priceChartOf(*whole, 3).stores);
}

QTEST_GUILESS_MAIN(TestHistorySummary)
#include "tst_historysummary.moc"
