// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/productrecord.h"
#include "core/history/suggestions.h"
#include "core/rules/shoppinglist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

// Passed to the rules as the current day, so no result depends on the clock. The expected overdue
// days are counted back from this date, so moving it changes them all.
const QDate kToday(2026, 12, 22);

// History lines as the file holds them, after its header: "date time,record,category,maker,name,store,count,price,
// amount".
HistoryContents historyOf(const QByteArray& lines)
{
    // The rows below hold data lines only; the header is put in front here because the parser gets
    // the whole content of a history file.
    return parseHistory(historyHeader() + lines);
}

// Builds one history line. The parameters are not in file order: count and price come first
// because most rows vary only those, while the file has name and store before them. The category
// is fixed, the maker is left empty and the amount is count times price. A negative count makes a
// take-back. Nothing is quoted, so a name or store given here must not contain a comma.
QByteArray line(const char* when, int recordNo, double count = 1, int price = 100, const char* name = "牛乳",
                const char* store = "駅前店")
{
    return QByteArray(when) + ',' + QByteArray::number(recordNo) + ",食品,," + name + ',' + store + ',' +
           QByteArray::number(count) + ',' + QByteArray::number(price) + ',' + QByteArray::number(count * price) +
           "\r\n";
}

// Average and stock are given as numbers but held as text, as the catalogue has them. The default
// stock of 5 is not low, so a product made with the defaults can become due only through its
// history.
CatalogueProduct product(qint32 recordNo, const QString& name, int average = 100, int stock = 5)
{
    return {.recordNo = recordNo,
            .name = name,
            .averageText = QString::number(average),
            .remainingText = QString::number(stock)};
}

// Each due line as the window shows it.
QStringList dueLines(const SuggestionsData& data)
{
    // Joins the fields into one string per product, so that two due lists can be compared with
    // their order. A missing interval or overdue value is written as -1. The name and the mark for
    // today's list are left out.
    QStringList lines;
    for (const Suggestion& s : data.due) {
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(s.product.recordNo)
                     .arg(s.lastPurchase.toString(Qt::ISODate))
                     .arg(s.usualInterval.value_or(-1))
                     .arg(s.overdueDays.value_or(-1))
                     .arg(s.lowStock)
                     .arg(s.cheapestStore)
                     .arg(s.cheapestPrice);
    }
    return lines;
}

} // namespace

// Most tests turn text lines into a parsed history and hand it to suggestionsOf together with a
// catalogue, today's list and the fixed date. streamedRead_agreesWithTheWholeRead is the one that
// goes through a file, because it compares two ways of reading it.
class TestSuggestions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void intervalRule_data();
    void intervalRule();
    void dueList_mostOverdueFirstWithCheapestAndListed();
    void dueList_saysWhyItIsEmpty_data();
    void dueList_saysWhyItIsEmpty();
    void listLineNames_productLinesAndNamesAlone_data();
    void listLineNames_productLinesAndNamesAlone();
    void catalogueProducts_onlyNamedRecords();
    void streamedRead_agreesWithTheWholeRead_data();
    void streamedRead_agreesWithTheWholeRead();
};

// Record 3 throughout; today is 2026/12/22.
void TestSuggestions::intervalRule_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("days");        // purchase days found
    // The median of the gaps between purchase days, so that one long pause does not stretch it.
    // With an even number of gaps it is the mean of the middle two: 2, 7, 1, 9 sort to 1, 2, 7, 9
    // and give 4.5.
    QTest::addColumn<double>("interval"); // -1: none
    // Days from the due date to today, where the due date is the last purchase plus the interval,
    // rounded up to whole days. With 4.5 and a last purchase on 12/11 it is due on 12/16, which
    // makes 6.
    QTest::addColumn<int>("overdue");     // -1: not due
    QTest::addColumn<int>("skippedLines");

    // Two days give a single gap, and one gap is not yet taken for a habit: there is no interval
    // and the product is not due, however long ago it was bought.
    QTest::newRow("two days only") << line("2026-11-01T10:00:00", 3) + line("2026-11-08T10:00:00", 3) << 2 << -1.0 << -1
                                   << 0;
    // Both gaps are 7, so it was due on 11/22, 30 days before today.
    QTest::newRow("three days, overdue") << line("2026-11-01T10:00:00", 3) + line("2026-11-08T10:00:00", 3) +
                                                line("2026-11-15T10:00:00", 3)
                                         << 3 << 7.0 << 30 << 0;
    // 12/15 plus 7 is today itself. Overdue by 0 still belongs in the list, which is why -1 and
    // not 0 stands for not due.
    QTest::newRow("three days, due today")
        << line("2026-12-01T10:00:00", 3) + line("2026-12-08T10:00:00", 3) + line("2026-12-15T10:00:00", 3) << 3 << 7.0
        << 0 << 0;
    // The interval of 5 is known, but 12/20 plus 5 is 12/25, so the product stays out of the list.
    QTest::newRow("three days, not yet") << line("2026-12-10T10:00:00", 3) + line("2026-12-15T10:00:00", 3) +
                                                line("2026-12-20T10:00:00", 3)
                                         << 3 << 5.0 << -1 << 0;
    // Gaps 2, 10, 3: the middle one.
    QTest::newRow("irregular gaps, odd") << line("2026-11-01T10:00:00", 3) + line("2026-11-03T10:00:00", 3) +
                                                line("2026-11-13T10:00:00", 3) + line("2026-11-16T10:00:00", 3)
                                         << 4 << 3.0 << 33 << 0;
    // Gaps 2, 7, 1, 9: the mean of 2 and 7; due on the first whole day past it, 5 days after 12/10.
    QTest::newRow("irregular gaps, even")
        << line("2026-11-22T10:00:00", 3) + line("2026-11-24T10:00:00", 3) + line("2026-12-01T10:00:00", 3) +
               line("2026-12-02T10:00:00", 3) + line("2026-12-11T10:00:00", 3)
        << 5 << 4.5 << 6 << 0;
    // Purchases are counted by date, not by time. If the second one on 11/01 counted, there would
    // be three entries and a gap of 0 among them.
    QTest::newRow("twice on one day is one day")
        << line("2026-11-01T09:00:00", 3) + line("2026-11-01T18:00:00", 3) + line("2026-11-08T10:00:00", 3) << 2 << -1.0
        << -1 << 0;
    // The take-back and the purchase it cancels are no purchase day: two days are left.
    QTest::newRow("a take-back") << line("2026-11-01T10:00:00", 3) + line("2026-11-08T10:00:00", 3) +
                                        line("2026-11-15T10:00:00", 3, 2) + line("2026-11-15T10:00:00", 3, -2)
                                 << 2 << -1.0 << -1 << 0;
    // Another time, count or price is not the line it takes back: the purchase stands.
    QTest::newRow("a take-back of no line here")
        << line("2026-11-01T10:00:00", 3) + line("2026-11-08T10:00:00", 3) + line("2026-11-15T10:00:00", 3, 2) +
               line("2026-11-15T10:00:01", 3, -2) + line("2026-11-15T10:00:00", 3, -1) +
               line("2026-11-15T10:00:00", 3, -2, 99)
        << 3 << 7.0 << 30 << 0;
    // Two purchases on one second and one take-back: one purchase is left, and the day with it.
    QTest::newRow("a take-back cancels one purchase")
        << line("2026-11-01T10:00:00", 3) + line("2026-11-08T10:00:00", 3) + line("2026-11-15T10:00:00", 3) +
               line("2026-11-15T10:00:00", 3) + line("2026-11-15T10:00:00", 3, -1)
        << 3 << 7.0 << 30 << 0;
    // Matched by record number: the name it had then does not matter, another record's lines do not count.
    QTest::newRow("a product renamed") << line("2026-11-01T10:00:00", 3, 1, 100, "牛乳") +
                                              line("2026-11-08T10:00:00", 3, 1, 100, "おいしい牛乳") +
                                              line("2026-11-10T10:00:00", 4, 1, 100, "牛乳") +
                                              line("2026-11-15T10:00:00", 3, 1, 100, "低脂肪乳")
                                       << 3 << 7.0 << 30 << 0;
    // A date after today is left out of the purchase days as well. Otherwise 2027/01/05 would be
    // the last purchase and hide that the product is overdue.
    QTest::newRow("a future date") << line("2026-11-01T10:00:00", 3) + line("2026-11-08T10:00:00", 3) +
                                          line("2026-11-15T10:00:00", 3) + line("2027-01-05T10:00:00", 3)
                                   << 3 << 7.0 << 30 << 0;
    // One line is no record at all and one has a count that is not a number. Both are counted as
    // skipped, and 11/10 must not become a fourth purchase day.
    QTest::newRow("lines skipped") << line("2026-11-01T10:00:00", 3) + "壊れた行\r\n" + line("2026-11-08T10:00:00", 3) +
                                          "2026-11-10T10:00:00,3,食品,,牛乳,駅前店,いくつか,100,100\r\n" +
                                          line("2026-11-15T10:00:00", 3)
                                   << 3 << 7.0 << 30 << 2;
    // A count of 0 is readable, so it is not reported as skipped, but its date does not count and
    // only two days are left.
    QTest::newRow("a count of 0 is no purchase")
        << line("2026-11-01T10:00:00", 3) + line("2026-11-08T10:00:00", 3) + line("2026-11-15T10:00:00", 3, 0) << 2
        << -1.0 << -1 << 0;
}

void TestSuggestions::intervalRule()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, days);
    QFETCH(double, interval);
    QFETCH(int, overdue);
    QFETCH(int, skippedLines);

    const HistoryContents history = historyOf(lines);
    QCOMPARE(history.skippedLines, qsizetype(skippedLines));
    // The purchase days are checked by themselves first, so a wrong interval shows up here before
    // it reaches the due list.
    const PurchaseDays found = purchaseDaysOf(history.purchases, 3, kToday);
    QCOMPARE(found.days.size(), qsizetype(days));
    QCOMPARE(found.usualInterval.value_or(-1), interval);

    const SuggestionsData data = suggestionsOf(history, {product(3, QStringLiteral("牛乳"))}, {}, kToday);
    QCOMPARE(data.skippedLines, qsizetype(skippedLines));
    // A mismatch ends the test here, so the lines below can read the first entry without checking
    // again.
    QCOMPARE(data.due.size(), qsizetype(overdue < 0 ? 0 : 1));
    if (overdue >= 0) {
        QCOMPARE(data.due[0].overdueDays, std::optional<qint64>(overdue));
        QCOMPARE(data.due[0].usualInterval, std::optional<double>(interval));
        // The days come in ascending order, so the last one is the latest purchase.
        QCOMPARE(data.due[0].lastPurchase, found.days.last());
    }
}

void TestSuggestions::dueList_mostOverdueFirstWithCheapestAndListed()
{
    // Record 1 weekly until 11/15 (30 days over), record 2 every ten days until 12/12 (due today), record 5 low in
    // stock with no history, record 6 low in stock but never priced (average 0: the list screen does not mark it).
    const QByteArray lines =
        line("2026-11-01T10:00:00", 1, 1, 120, "牛乳", "駅前店") +
        line("2026-11-08T10:00:00", 1, 1, 95, "牛乳", "イオン") +
        line("2026-11-15T10:00:00", 1, 1, 95, "牛乳", "ライフ") +
        line("2026-11-20T10:00:00", 1, 1, 95, "牛乳", "生協") + line("2026-11-20T10:00:00", 1, -1, 95, "牛乳", "生協") +
        line("2026-11-22T10:00:00", 2, 1, 300, "洗剤") + line("2026-12-02T10:00:00", 2, 1, 0, "洗剤", "イオン") +
        line("2026-12-12T10:00:00", 2, 1, 280, "洗剤", "ライフ") +
        // Cheaper, but more than 90 days ago.
        line("2026-09-01T10:00:00", 2, 1, 150, "洗剤", "業務スーパー");
    // Five products, of which three are expected. Record 4 has no history and enough stock, so
    // nothing brings it in. The blanks after the name of record 2 are also in its line on today's
    // list.
    const QList<CatalogueProduct> catalogue{product(1, QStringLiteral("牛乳")), product(2, QStringLiteral("洗剤  ")),
                                            product(4, QStringLiteral("卵")), product(5, QStringLiteral("米"), 2000, 1),
                                            product(6, QStringLiteral("塩"), 0, 0)};
    const QStringList todaysList{
        QStringLiteral("今日は水曜日です"),
        ShoppingList::productLine(QStringLiteral("5"), QStringLiteral("300"), QStringLiteral("洗剤  "))};
    const SuggestionsData data = suggestionsOf(historyOf(lines), catalogue, todaysList, kToday);

    // The order matters below: overdue products come first, the longest overdue at the top, and
    // the one that is only low in stock comes after them.
    QCOMPARE(data.due.size(), 3);
    QCOMPARE(data.emptyReason, QString());
    const Suggestion& milk = data.due[0];
    QCOMPARE(milk.product.recordNo, 1);
    // The days left are 11/01, 11/08 and 11/15, because the purchase of 11/20 was taken back.
    // 11/15 plus 7 is 11/22, 30 days ago.
    QCOMPARE(milk.overdueDays, std::optional<qint64>(30));
    QCOMPARE(milk.lastPurchase, QDate(2026, 11, 15));
    // The taken-back purchase at 生協 is no price paid; the later of two equal prices wins.
    QCOMPARE(milk.cheapestStore, QStringLiteral("ライフ"));
    QCOMPARE(milk.cheapestPrice, 95.0);
    QVERIFY(!milk.onTodaysList);
    QVERIFY(!milk.lowStock);

    const Suggestion& detergent = data.due[1];
    QCOMPARE(detergent.product.recordNo, 2);
    // The line of 09/01 stands last in the file but is the earliest day, so the days have to be
    // sorted. The gaps are then 82, 10 and 10 with a median of 10, and 12/12 plus 10 is today.
    // This needs 12/02 as a purchase day even though its price is 0.
    QCOMPARE(detergent.overdueDays, std::optional<qint64>(0));
    // A price of 0 is no price paid; 150 at 業務スーパー lies outside the 90 days.
    QCOMPARE(detergent.cheapestStore, QStringLiteral("ライフ"));
    QCOMPARE(detergent.cheapestPrice, 280.0);
    // Being on today's list only marks the product; it is still among the suggestions.
    QVERIFY(detergent.onTodaysList);

    const Suggestion& rice = data.due[2];
    QCOMPARE(rice.product.recordNo, 5);
    QVERIFY(rice.lowStock);
    // Without a history there is no interval, date or store to show. These stay empty instead of
    // becoming 0, which would read as due today.
    QCOMPARE(rice.overdueDays, std::nullopt);
    QCOMPARE(rice.usualInterval, std::nullopt);
    QCOMPARE(rice.lastPurchase, QDate());
    QCOMPARE(rice.cheapestStore, QString());
}

void TestSuggestions::dueList_saysWhyItIsEmpty_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("reason");
    // No history, too few days and nothing due at present each have their own text, so the user
    // can tell whether waiting or entering purchases will help.
    QTest::newRow("no history") << QByteArray()
                                << QStringLiteral("購入履歴がまだないため、そろそろ買う物は分かりません。"
                                                  "買った物を商品データ入力で書き込むと、ここに出ます。");
    QTest::newRow("fewer than three days")
        << line("2026-11-01T10:00:00", 1) + line("2026-11-08T10:00:00", 1)
        << QStringLiteral("3日以上に分けて買った商品がまだないため、いつもの間隔が分かりません。");
    // Three days are enough for an interval of 5, but the next purchase falls on 12/25.
    QTest::newRow("none due") << line("2026-12-10T10:00:00", 1) + line("2026-12-15T10:00:00", 1) +
                                     line("2026-12-20T10:00:00", 1)
                              << QStringLiteral("いま、そろそろ買う物はありません。");
    // A record the catalogue does not name is not guessed at.
    QTest::newRow("history of no product")
        << line("2026-11-01T10:00:00", 9) + line("2026-11-08T10:00:00", 9) + line("2026-11-15T10:00:00", 9)
        << QStringLiteral("3日以上に分けて買った商品がまだないため、いつもの間隔が分かりません。");
}

void TestSuggestions::dueList_saysWhyItIsEmpty()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, reason);
    // The catalogue holds record 1 alone, with enough stock, so low stock cannot fill the list.
    // Purchases under record 9 therefore give the same reason as too few purchase days.
    const SuggestionsData data = suggestionsOf(historyOf(lines), {product(1, QStringLiteral("牛乳"))}, {}, kToday);
    QVERIFY(data.due.isEmpty());
    QCOMPARE(data.emptyReason, reason);
}

void TestSuggestions::listLineNames_productLinesAndNamesAlone_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("names");
    const QString milkLine =
        ShoppingList::productLine(QStringLiteral("1"), QStringLiteral("98"), QStringLiteral("牛乳      "));
    QTest::newRow("product line") << milkLine << QStringLiteral("牛乳") << true;
    // Blanks at the end do not matter on either side: the line has six after the name and the name
    // asked for has two.
    QTest::newRow("blanks after the name") << milkLine << QStringLiteral("牛乳  ") << true;
    // The whole name has to match. A search for the text inside the line would find 乳 in 牛乳 and
    // mark the wrong product.
    QTest::newRow("a longer name that holds it") << milkLine << QStringLiteral("乳") << false;
    QTest::newRow("a name that holds it")
        << ShoppingList::productLine(QStringLiteral("1"), QStringLiteral("98"), QStringLiteral("低脂肪牛乳"))
        << QStringLiteral("牛乳") << false;
    // Two blanks also separate the price from the name, so the name has to begin after the first
    // such gap. Cutting at the last one would leave only 2L.
    QTest::newRow("name with two blanks inside")
        << ShoppingList::productLine(QStringLiteral("1"), QStringLiteral("98"), QStringLiteral("お茶  2L"))
        << QStringLiteral("お茶  2L") << true;
    // A line without count and price, such as one typed by hand, counts when it is exactly the
    // name.
    QTest::newRow("the name alone") << QStringLiteral("牛乳") << QStringLiteral("牛乳") << true;
    QTest::newRow("the day line") << QStringLiteral("今日は水曜日です") << QStringLiteral("水曜日") << false;
    // A name of blanks is empty once trimmed, and an empty name must not match anything.
    QTest::newRow("an empty name") << milkLine << QStringLiteral("  ") << false;
}

void TestSuggestions::listLineNames_productLinesAndNamesAlone()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(bool, names);
    QCOMPARE(listLineNames(line, name), names);
}

void TestSuggestions::streamedRead_agreesWithTheWholeRead_data()
{
    QTest::addColumn<QByteArray>("lines");
    const QByteArray bought = line("2026-12-01T10:00:00", 1, 2, 120);
    // Same second, record and price with the count negated: what a line needs in order to cancel
    // the purchase above.
    const QByteArray takenBack = line("2026-12-01T10:00:00", 1, -2, 120);
    QTest::newRow("no history") << QByteArray();
    QTest::newRow("only lines of count 0") << line("2026-12-01T10:00:00", 1, 0) + line("2026-12-02T10:00:00", 2, 0);
    QTest::newRow("a purchase and its take-back alone") << bought + takenBack;
    // The take-back stands before both purchases in the file, so a reader that goes line by line
    // has to remember it until its purchase arrives. One of the two purchases is left.
    QTest::newRow("a take-back before its purchase, another left") << takenBack + bought + bought;
    // Each of the four take-backs differs from the purchase in one point: the second, the price,
    // the count or the date. None of them cancels it, and both reads have to see that.
    QTest::newRow("a take-back of another time, price or count")
        << bought + line("2026-12-01T10:00:01", 1, -2, 120) + line("2026-12-01T10:00:00", 1, -2, 121) +
               line("2026-12-01T10:00:00", 1, -1, 120) + line("2026-12-02T10:00:00", 1, -2, 120);
    QTest::newRow("future lines and lines passed over")
        << line("2026-11-01T10:00:00", 1) + line("2026-11-08T10:00:00", 1) + "2026-11-09T10:00:00,1,x\r\n" +
               line("2026-11-15T10:00:00", 1) + line("2026-12-30T10:00:00", 1) + line("2026-12-30T10:00:00", 1, -1);
    // Three products bought at their own pace, each tenth purchase taken back, cheapest stores changing.
    QByteArray many;
    // 300 purchases in date order from 200 days ago up to yesterday. A record comes round every
    // third step, which is two days later. Records 1 and 2 were last bought two days ago and so
    // are due today, which gives the comparison a due list with entries.
    for (int i = 0; i < 300; ++i) {
        const QDate day = kToday.addDays(-200 + i * 2 / 3);
        // The hour runs from 10 to 19 with the last figure of i, which keeps the time at two
        // figures.
        const QByteArray when = day.toString(Qt::ISODate).toLatin1() + "T1" + QByteArray::number(i % 10) + ":00:00";
        const int record = 1 + i % 3;
        const int price = 100 + (i * 7) % 30;
        const char* store = i % 4 == 0 ? "イオン" : "駅前店";
        many += line(when.constData(), record, 1 + i % 2, price, "牛乳", store);
        // The take-back repeats the time, price and store of the line just added and negates its
        // count, so it cancels that line and no other.
        if (i % 10 == 0)
            many += line(when.constData(), record, -(1 + i % 2), price, "牛乳", store);
    }
    QTest::newRow("three products, take-backs among them") << many;
}

// The window's read keeps only what its rule looks at; what it finds is what the whole history gives.
void TestSuggestions::streamedRead_agreesWithTheWholeRead()
{
    QFETCH(QByteArray, lines);
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath(QString::fromUtf16(kPurchaseHistoryFileName)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(historyHeader() + lines) > 0);
    // Closing writes out what is still buffered; both readers open the file by its path
    // afterwards.
    file.close();
    const Result<HistoryContents> whole = PurchaseHistory(dir.path()).read();
    const Result<HistoryContents> streamed = readSuggestionHistory(dir.path());
    // Both results are dereferenced below, so a failed read has to end the test here.
    QVERIFY(whole.ok() && streamed.ok());
    const QList<CatalogueProduct> catalogue{product(1, QStringLiteral("牛乳")), product(2, QStringLiteral("卵")),
                                            product(3, QStringLiteral("パン"))};
    const SuggestionsData expected = suggestionsOf(*whole, catalogue, {}, kToday);
    const SuggestionsData found = suggestionsOf(*streamed, catalogue, {}, kToday);
    QCOMPARE(dueLines(found), dueLines(expected));
    QCOMPARE(found.emptyReason, expected.emptyReason);
    QCOMPARE(found.skippedLines, expected.skippedLines);
    // The due list says little when nothing is due. Comparing the purchase days of record 1
    // directly also catches a purchase lost or kept wrongly by the streamed read in those rows.
    QCOMPARE(purchaseDaysOf(streamed->purchases, 1, kToday).days, purchaseDaysOf(whole->purchases, 1, kToday).days);
}

void TestSuggestions::catalogueProducts_onlyNamedRecords()
{
    ProductRecord milk;
    milk.productName = QStringLiteral("牛乳");
    milk.averagePrice = 98;
    milk.stock = -1;
    ProductRecord unnamed;
    unnamed.averagePrice = 50;
    // The unnamed record comes first on purpose: milk must get number 2, its place in the file
    // counted from 1, and not its place among the named products.
    const QByteArray bytes = unnamed.toBytes() + milk.toBytes();
    const QList<CatalogueProduct> products = catalogueProducts(bytes);
    QCOMPARE(products.size(), 1);
    QCOMPARE(products[0].recordNo, 2);
    // Trimmed for the comparison, because the name read from a record may still carry the blanks
    // that fill its field.
    QCOMPARE(products[0].name.trimmed(), QStringLiteral("牛乳"));
    QCOMPARE(products[0].averageText, QStringLiteral("98"));
    // A negative stock is passed on with its sign and not raised to 0.
    QCOMPARE(products[0].remainingText, QStringLiteral("-1"));
}

QTEST_GUILESS_MAIN(TestSuggestions)
#include "tst_suggestions.moc"
