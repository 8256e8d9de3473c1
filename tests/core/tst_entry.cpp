// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/history/purchasehistory.h"
#include "core/rules/entry.h"
#include "core/text/conversions.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <bit>
#include <limits>

using namespace core;

// Readable failures: every field, texts quoted so their filling spaces show.
char* toString(const EntryTexts& t)
{
    // The fields come in a fixed order: record number, the four product texts, then the numbers
    // and dates, with the two today boxes just before the total amount. Reading a failure means
    // counting quoted items, so keep this order when a field is added.
    const QStringList parts{t.recordNo,   t.category,   t.maker,          t.productName, t.store,
                            t.average,    t.lowest,     t.stock,          t.auxDate,     t.startDate,
                            t.totalCount, t.todayCount, t.todayUnitPrice, t.totalAmount};
    // The temporary byte array lives until the end of the statement, long enough for qstrdup to
    // copy it. The copy is allocated with new[] and belongs to the caller, who must release it
    // with delete[].
    return qstrdup(("\"" + parts.join(QStringLiteral("\" \"")) + "\"").toUtf8().constData());
}

char* toString(const ProductRecord& r)
{
    // The four texts fill %1 to %4 in one call. Each later arg fills the lowest-numbered marker
    // still left, so the calls must stay in the order of %5 to %13.
    const QString text = QStringLiteral("\"%1\" \"%2\" \"%3\" \"%4\" %5 %6 %7 %8 %9 %10 %11 %12 %13")
                             .arg(r.category, r.maker, r.productName, r.cheapestStore)
                             .arg(r.averagePrice)
                             .arg(r.lowestPrice)
                             .arg(r.stock)
                             .arg(r.auxDate)
                             .arg(r.startDate)
                             .arg(r.totalCount)
                             .arg(r.todayCount)
                             .arg(r.todayUnitPrice)
                             .arg(r.totalAmount);
    // As above, the caller owns the copy and must free it with delete[].
    return qstrdup(text.toUtf8().constData());
}

namespace {

// Functions, not constants: dateValue must not run before main.
double nov5()
{
    // The start date of the sample records. Tests that type or expect it as text use "2003/11/05".
    return dateValue(QDate(2003, 11, 5));
}

double apr1()
{
    // The hidden auxiliary date of the sample records. It differs from the start date, so a mix-up
    // of the two fields would show.
    return dateValue(QDate(2004, 4, 1));
}

// Builds a record with fixed texts and dates, so that the arguments are just the values the
// booking arithmetic works on. The today count and today unit price keep the defaults of
// ProductRecord; tests that need other values set them afterwards.
ProductRecord product(const QString& name, qint16 average, qint16 lowest, qint16 stock, qint16 totalCount,
                      qint16 totalAmount)
{
    ProductRecord r;
    r.category = QStringLiteral("食品");
    r.maker = QStringLiteral("明治");
    r.productName = name;
    r.cheapestStore = QStringLiteral("イオン");
    r.averagePrice = average;
    r.lowestPrice = lowest;
    r.stock = stock;
    r.auxDate = apr1();
    r.startDate = nov5();
    r.totalCount = totalCount;
    r.totalAmount = totalAmount;
    return r;
}

// Three records; record 2 is the worked purchase's product before the purchase.
QList<ProductRecord> threeRecords()
{
    // Record numbers start at 1 and list positions at 0, so record 2 is at(1): average 100, lowest
    // 95, stock 2, total count 3, total amount 300. The booking tests start from these numbers.
    return {product(QStringLiteral("牛乳"), 180, 170, 1, 10, 1800),
            product(QStringLiteral("食パン"), 100, 95, 2, 3, 300), product(QStringLiteral("卵"), 200, 190, 0, 4, 800)};
}

// The record read into the buffer as the entry screen does when it opens a record.
ProductRecord readInto(Catalogue& catalogue, qint32 recordNo)
{
    // Reading is tried only after a successful open, and a failure of either step ends in a
    // default record instead of a failed check.
    const bool opened = catalogue.openCatalogue().ok();
    const bool read = opened && catalogue.readRecord(recordNo).ok();
    // Closing comes before the buffer is taken, so the buffer has to outlive the open file. The
    // writing tests depend on this too: writeEntry later draws on what the last read left in the
    // catalogue.
    catalogue.closeCatalogue();
    return read ? catalogue.recordBuffer() : ProductRecord();
}

// The boxes after opening record 2 and entering today's count and price.
EntryTexts purchase(Catalogue& catalogue, const QString& count, const QString& price)
{
    // This also leaves record 2 in the catalogue's buffer, which writeEntry uses for values the
    // boxes can't carry. A test that wants another buffer must read again after this call.
    EntryTexts texts = recordTexts(readInto(catalogue, 2), QStringLiteral("2"), ShowVariant::Opened);
    texts.todayCount = count;
    texts.todayUnitPrice = price;
    return texts;
}

// The width counts characters, while the record's text fields are sized in bytes and a Japanese
// character takes two. The width to pass is therefore the field's bytes minus the number of
// Japanese characters: 食パン in the 50-byte name field needs 50 - 3 = 47. A text already longer than
// the width is returned uncut.
QString padded(const QString& text, int width)
{
    return text.leftJustified(width, u' ');
}

// Lets a data row change a box by name, written as "box=text". The four product texts have no
// entry here; tests assign them directly.
void setBox(EntryTexts& texts, const QString& box, const QString& value)
{
    static const QHash<QString, QString EntryTexts::*> members = {
        {QStringLiteral("recordNo"), &EntryTexts::recordNo},
        {QStringLiteral("average"), &EntryTexts::average},
        {QStringLiteral("lowest"), &EntryTexts::lowest},
        {QStringLiteral("stock"), &EntryTexts::stock},
        {QStringLiteral("auxDate"), &EntryTexts::auxDate},
        {QStringLiteral("startDate"), &EntryTexts::startDate},
        {QStringLiteral("totalCount"), &EntryTexts::totalCount},
        {QStringLiteral("todayCount"), &EntryTexts::todayCount},
        {QStringLiteral("todayUnitPrice"), &EntryTexts::todayUnitPrice},
        {QStringLiteral("totalAmount"), &EntryTexts::totalAmount},
    };
    // A misspelt name would make value() return a null member pointer, and using that is undefined
    // behaviour. The macro records the failure and leaves this helper only; the calling test
    // carries on.
    QVERIFY2(members.contains(box), qPrintable(box));
    texts.*members.value(box) = value;
}

} // namespace

// Tests the entry rules against real files. Qt Test runs each private slot as a test, feeds it the
// rows of the slot with the same name plus _data, and calls init before every row, so no row sees
// files left by another. The writing tests follow one path: read a record into a Catalogue, turn
// it into box texts, change some boxes, call writeEntry, then compare the outcome, the catalogue's
// buffer and the bytes on disk.
class TestEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Being named init, this slot is called by Qt Test before each test function and each of its
    // data rows, and isn't run as a test itself.
    void init();

    void recordTexts_opened_leavesPriceEmpty();
    void recordTexts_written_showsStoredPrice();

    void recordNumberOf_data();
    void recordNumberOf();
    void stepBackText_data();
    void stepBackText();
    void stepForwardText_data();
    void stepForwardText();

    void writeEntry_booksPurchase_data();
    void writeEntry_booksPurchase();
    void writeEntry_firstPurchasePastEnd_appends();
    void writeEntry_target_data();
    void writeEntry_target();
    void writeEntry_secondWrite_addsNothing_data();
    void writeEntry_secondWrite_addsNothing();
    void writeEntry_keepsTodaySlotsOfLastRead();
    void writeEntry_afterClear_blanksRecord();
    void writeEntry_unshowableHiddenDate_keepsItsBytes_data();
    void writeEntry_unshowableHiddenDate_keepsItsBytes();
    void writeEntry_zeroCharacters_readBackAsStored();
    void writeEntry_failure_keepsFileAndBuffer_data();
    void writeEntry_failure_keepsFileAndBuffer();
    void writeEntry_booksHistoryLine_data();
    void writeEntry_booksHistoryLine();

    void consumeOne_data();
    void consumeOne();
    void clearEntry_emptiesTextsAndZeroesNumbers();

private:
    // Valid only once init has created the folder. The name must match the file that
    // PurchaseHistory writes in the folder it is given.
    QString historyPath() const { return QDir(m_dir->path()).filePath(QStringLiteral("購入履歴.csv")); }

    // Owns the folder of the current row. Replacing the pointer destroys the previous folder
    // object, which removes that folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The catalogue file inside m_dir. Tests read and replace it directly, beside the Catalogue
    // object that is given the folder.
    QString m_path;
};

void TestEntry::init()
{
    // A new folder for each row: a purchase booked in one row would otherwise change the totals
    // the next one starts from.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = QDir(m_dir->path()).filePath(QStringLiteral("tovel.dt"));
    // Each row starts with a catalogue of three records and no history file. Tests that need other
    // contents overwrite this file before they create their Catalogue.
    writeFileBytes(m_path, catalogueBytes(threeRecords()));
}

void TestEntry::recordTexts_opened_leavesPriceEmpty()
{
    // The values are picked to catch conversions: texts with filling spaces, a negative stock, a
    // stored today count and price, and a date value of zero.
    ProductRecord r = product(padded(QStringLiteral("牛乳"), 48), 180, 170, -1, 10, 1800);
    r.category = padded(QStringLiteral("ABC"), 10);
    r.todayCount = 7;
    r.todayUnitPrice = 250;
    r.auxDate = 0.0;

    EntryTexts expected;
    // The record number box is passed through as text; a fraction such as 2.5 is neither rounded
    // nor reformatted.
    expected.recordNo = QStringLiteral("2.5");
    // The filling spaces stay in the shown text. Trimming them here would make the box differ from
    // what the record holds.
    expected.category = QStringLiteral("ABC       ");
    expected.maker = QStringLiteral("明治");
    expected.productName = padded(QStringLiteral("牛乳"), 48);
    expected.store = QStringLiteral("イオン");
    expected.average = QStringLiteral("180");
    expected.lowest = QStringLiteral("170");
    expected.stock = QStringLiteral("-1");
    // A date value of 0 is shown as a bare time, not as a calendar date. Blank records rely on
    // this, since their dates are zero bytes.
    expected.auxDate = QStringLiteral("0:00:00");
    expected.startDate = QStringLiteral("2003/11/05");
    expected.totalCount = QStringLiteral("10");
    expected.todayCount = QStringLiteral("7");
    // The record holds 250, yet the opened variant leaves this box empty, while the stored count
    // of 7 is shown.
    expected.todayUnitPrice = QString();
    expected.totalAmount = QStringLiteral("1800");
    QCOMPARE(recordTexts(r, QStringLiteral("2.5"), ShowVariant::Opened), expected);
}

void TestEntry::recordTexts_written_showsStoredPrice()
{
    ProductRecord r = product(QStringLiteral("牛乳"), 180, 170, 1, 10, 1800);
    r.todayUnitPrice = 250;
    // Starting from the opened texts and changing one box proves that the two variants differ in
    // the unit price alone.
    EntryTexts expected = recordTexts(r, QStringLiteral("1"), ShowVariant::Opened);
    expected.todayUnitPrice = QStringLiteral("250");
    QCOMPARE(recordTexts(r, QStringLiteral("1"), ShowVariant::Written), expected);
}

void TestEntry::recordNumberOf_data()
{
    // The text is read as a number, rounded half to even, then checked for its range. The three
    // columns give the typed text, the record number and the message of a refusal.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("recordNo"); // 0: refused
    QTest::addColumn<QString>("message");

    const QString belowOne = QStringLiteral("レコード番号は1以上の数で入力してください。");
    QTest::newRow("whole") << QStringLiteral("3") << 3 << QString();
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves up would give
    // 3 and 4.
    QTest::newRow("2.5 to even") << QStringLiteral("2.5") << 2 << QString();
    QTest::newRow("3.5 to even") << QStringLiteral("3.5") << 4 << QString();
    // A number at the start is enough; whatever follows it is ignored.
    QTest::newRow("leading number") << QStringLiteral("12番") << 12 << QString();
    // The range is checked after rounding: 0.5 rounds to the even 0 and is refused as below 1.
    QTest::newRow("0.5 names 0") << QStringLiteral("0.5") << 0 << belowOne;
    QTest::newRow("zero") << QStringLiteral("0") << 0 << belowOne;
    QTest::newRow("empty") << QString() << 0 << belowOne;
    QTest::newRow("text") << QStringLiteral("abc") << 0 << belowOne;
    QTest::newRow("negative") << QStringLiteral("-1") << 0 << belowOne;
    // A huge negative number must get the "at least 1" message, not the "too large" one, and must
    // not wrap round into a valid number when narrowed to 32 bits.
    QTest::newRow("below 32 bits") << QStringLiteral("-1e10") << 0 << belowOne;
    QTest::newRow("beyond 32 bits") << QStringLiteral("1e10") << 0 << QStringLiteral("レコード番号が大きすぎます。");
}

void TestEntry::recordNumberOf()
{
    QFETCH(QString, text);
    QFETCH(int, recordNo);
    QFETCH(QString, message);

    // The leading :: is needed because this slot has the same name as the function under test and
    // hides it inside the class.
    const Result<qint32> result = ::recordNumberOf(text);
    // 0 can stand for a refusal in the table because no accepted record number is 0. The value is
    // dereferenced only when the result is ok, the message read only when it isn't.
    QCOMPARE(result.ok(), recordNo != 0);
    if (result)
        QCOMPARE(*result, recordNo);
    else
        QCOMPARE(result.message(), message);
}

// Stepping back and stepping forward must refuse a text that is no number with the same message.
static const QString kRecordNoNotNumber =
    QStringLiteral("レコード番号が数値ではありません。レコード番号の欄に1以上の数を入力してください。");

void TestEntry::stepBackText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // null: fails

    // The stop applies to exactly 1 and is no general lower limit: 1.5 still steps to 0.5, and 0
    // to -1.
    QTest::newRow("1 stays") << QStringLiteral("1") << QStringLiteral("1");
    QTest::newRow("5") << QStringLiteral("5") << QStringLiteral("4");
    QTest::newRow("2.5") << QStringLiteral("2.5") << QStringLiteral("1.5");
    QTest::newRow("1.5 to 0.5") << QStringLiteral("1.5") << QStringLiteral("0.5");
    QTest::newRow("0 counts on down") << QStringLiteral("0") << QStringLiteral("-1");
    // Spaces around the number are accepted, and the answer is the number written anew, without
    // them.
    QTest::newRow("spaces around") << QStringLiteral(" 1 ") << QStringLiteral("1");
    // An empty box is refused here, whereas stepping forward from an empty box gives 1.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("text") << QStringLiteral("abc") << QString();
}

void TestEntry::stepBackText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // Qualified with core:: because the slot of the same name would otherwise be found first.
    const Result<QString> result = core::stepBackText(text);
    // Failure is marked by a null QString, so the check has to be isNull; isEmpty would also match
    // an expected empty text.
    QCOMPARE(result.ok(), !expected.isNull());
    if (result)
        QCOMPARE(*result, expected);
    else
        QCOMPARE(result.message(), kRecordNoNotNumber);
}

void TestEntry::stepForwardText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // null: fails

    // From an empty box, stepping forward starts at the first record.
    QTest::newRow("empty gives 1") << QString() << QStringLiteral("1");
    QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("2");
    QTest::newRow("2.5") << QStringLiteral("2.5") << QStringLiteral("3.5");
    // Stepping doesn't look at the most records a catalogue can hold; that limit is enforced when
    // the record is written.
    QTest::newRow("no upper bound") << QStringLiteral("32767") << QStringLiteral("32768");
    QTest::newRow("text") << QStringLiteral("abc") << QString();
    // A single space isn't treated as an empty box: it is refused like any other text without a
    // number.
    QTest::newRow("blank is no number") << QStringLiteral(" ") << QString();
}

void TestEntry::stepForwardText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const Result<QString> result = core::stepForwardText(text);
    QCOMPARE(result.ok(), !expected.isNull());
    if (result)
        QCOMPARE(*result, expected);
    else
        QCOMPARE(result.message(), kRecordNoNotNumber);
}

void TestEntry::writeEntry_booksPurchase_data()
{
    // The boxes of record 2 as shown, with these changes; then what the record holds.
    QTest::addColumn<QString>("lowest");
    // The first five columns are what the boxes say before the purchase, count and price are
    // today's purchase, and the new... columns are the record afterwards.
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("totalCount");
    QTest::addColumn<QString>("totalAmount");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("newLowest");
    QTest::addColumn<int>("newStock");
    QTest::addColumn<int>("newTotalCount");
    QTest::addColumn<int>("newTotalAmount");
    QTest::addColumn<int>("newAverage");

    // Stock 2 + 2 = 4, total count 3 + 2 = 5, amount 300 + 2 × 120 = 540, average 540 / 5 = 108.
    // The lowest price stays 95 because 120 isn't below it.
    QTest::newRow("worked purchase") << "95"
                                     << "2"
                                     << "3"
                                     << "300"
                                     << "100"
                                     << "2"
                                     << "120" << 95 << 4 << 5 << 540 << 108;
    QTest::newRow("equal price keeps lowest") << "120"
                                              << "2"
                                              << "3"
                                              << "300"
                                              << "100"
                                              << "1"
                                              << "120" << 120 << 3 << 4 << 420 << 105;
    // 90 is below 95 and becomes the lowest price. The amount is 300 + 90 = 390, and 390 / 4 =
    // 97.5 rounds to the even 98.
    QTest::newRow("lower price lowers") << "95"
                                        << "2"
                                        << "3"
                                        << "300"
                                        << "100"
                                        << "1"
                                        << "90" << 90 << 3 << 4 << 390 << 98; // 97.5 to even
    // An empty price counts as 0. With the stock at 0 no quotient is formed, so a total count of 0
    // causes no division by zero here.
    QTest::newRow("empty price, lowest 0") << "0"
                                           << "0"
                                           << "0"
                                           << "0"
                                           << "0"
                                           << "0"
                                           << "" << 0 << 0 << 0 << 0 << 0;
    // A price of 0 is below 95 but must not become the lowest price. It still counts as an item,
    // so the average falls to 300 / 4 = 75.
    QTest::newRow("zero price never lowers") << "95"
                                             << "2"
                                             << "3"
                                             << "300"
                                             << "100"
                                             << "1"
                                             << "0" << 95 << 3 << 4 << 300 << 75;
    // The quotient would be 700 / 5 = 140, but a stock of 0 before the purchase keeps the old
    // average of 100. Stock, total count and amount are booked as usual.
    QTest::newRow("stock 0 keeps average") << "95"
                                           << "0"
                                           << "3"
                                           << "300"
                                           << "100"
                                           << "2"
                                           << "200" << 95 << 2 << 5 << 700 << 100;
    // 201 / 2 = 100.5 goes down to the even 100; the next row's 203 / 2 = 101.5 goes up to 102.
    // Together they tell half-to-even from always rounding one way.
    QTest::newRow("100.5 to even") << "101"
                                   << "1"
                                   << "1"
                                   << "100"
                                   << "100"
                                   << "1"
                                   << "101" << 101 << 2 << 2 << 201 << 100;
    QTest::newRow("101.5 to even") << "103"
                                   << "1"
                                   << "1"
                                   << "100"
                                   << "100"
                                   << "1"
                                   << "103" << 103 << 2 << 2 << 203 << 102;
    // With no stock and no average yet, the price itself becomes the average. The lowest price of
    // 0 counts as unset and takes the price as well.
    QTest::newRow("average 0 takes price") << "0"
                                           << "0"
                                           << "0"
                                           << "0"
                                           << "0"
                                           << "3"
                                           << "150" << 150 << 3 << 3 << 450 << 150;
    // Units typed after the numbers are ignored, so this row must give the same record as the
    // worked purchase.
    QTest::newRow("leading numbers") << "95円"
                                     << "2個"
                                     << "3"
                                     << "300"
                                     << "100"
                                     << "2"
                                     << "120円" << 95 << 4 << 5 << 540 << 108;
}

void TestEntry::writeEntry_booksPurchase()
{
    QFETCH(QString, lowest);
    QFETCH(QString, stock);
    QFETCH(QString, totalCount);
    QFETCH(QString, totalAmount);
    QFETCH(QString, average);
    QFETCH(QString, count);
    QFETCH(QString, price);
    QFETCH(int, newLowest);
    QFETCH(int, newStock);
    QFETCH(int, newTotalCount);
    QFETCH(int, newTotalAmount);
    QFETCH(int, newAverage);

    Catalogue catalogue(m_dir->path());
    // The record is opened first and the row's boxes set afterwards, so the buffer still holds
    // record 2 as it is in the file while the boxes carry the changed numbers.
    EntryTexts texts = purchase(catalogue, count, price);
    texts.lowest = lowest;
    texts.stock = stock;
    texts.totalCount = totalCount;
    texts.totalAmount = totalAmount;
    texts.average = average;
    // A changed store shows that the texts are taken from the boxes too.
    texts.store = QStringLiteral("スーパー丸和");

    const Result<WriteOutcome> outcome = writeEntry(texts, catalogue);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));

    // Starting from the record in the file leaves both dates and the two today fields as they
    // were: the count and price typed for the purchase go into the totals and aren't stored as
    // today's values.
    ProductRecord expected = threeRecords().at(1);
    expected.category = padded(expected.category, 8); // Japanese characters fill two bytes each
    expected.maker = padded(expected.maker, 28);
    expected.productName = padded(expected.productName, 47);
    expected.cheapestStore = padded(QStringLiteral("スーパー丸和"), 14);
    // The record's numbers are 16 bits wide; the row's int values are narrowed here, so the table
    // must stay within -32768 to 32767.
    expected.lowestPrice = newLowest;
    expected.stock = newStock;
    expected.totalCount = newTotalCount;
    expected.totalAmount = newTotalAmount;
    expected.averagePrice = newAverage;
    // The same record has to turn up in four places: the returned record, the texts to show, the
    // catalogue's buffer and the file. The catalogue must also be closed again.
    QCOMPARE(outcome->stored, expected);
    QCOMPARE(outcome->recordNo, 2);
    QCOMPARE(outcome->shown, recordTexts(expected, QStringLiteral("2"), ShowVariant::Written));
    QCOMPARE(catalogue.recordBuffer(), expected);
    QVERIFY(!catalogue.isOpen());

    // Comparing the whole file proves that records 1 and 3 weren't touched and that the length
    // didn't change.
    QList<ProductRecord> records = threeRecords();
    records[1] = expected;
    QCOMPARE(fileBytes(m_path), catalogueBytes(records));
}

void TestEntry::writeEntry_firstPurchasePastEnd_appends()
{
    Catalogue catalogue(m_dir->path());
    // Record 5 lies beyond the three in the file, so the boxes start from a blank record.
    EntryTexts texts = recordTexts(readInto(catalogue, 5), QStringLiteral("5"), ShowVariant::Opened);
    texts.category = QStringLiteral("日用品");
    texts.productName = QStringLiteral("洗剤");
    texts.store = QStringLiteral("西友");
    texts.startDate = QStringLiteral("2003/11/05");
    texts.todayCount = QStringLiteral("3");
    texts.todayUnitPrice = QStringLiteral("150");

    const Result<WriteOutcome> outcome = writeEntry(texts, catalogue);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));

    // Fields not set below keep their defaults: the hidden date stays 0 and the typed count and
    // price aren't stored in the today fields.
    ProductRecord expected;
    expected.category = padded(QStringLiteral("日用品"), 7);
    // Three two-byte characters and four spaces fill the ten bytes of the category.
    expected.maker = padded(QString(), 30);
    expected.productName = padded(QStringLiteral("洗剤"), 48);
    expected.cheapestStore = padded(QStringLiteral("西友"), 18);
    expected.lowestPrice = 150;
    // Stock and average were 0, so the average is the price itself, 150, and not the result of a
    // division.
    expected.averagePrice = 150;
    expected.stock = 3;
    expected.totalCount = 3;
    expected.totalAmount = 450;
    expected.startDate = nov5();
    QCOMPARE(outcome->stored, expected);
    // The box said 5, but the record goes directly behind the last one, so no gap of unset records
    // appears. The box must then change to 4.
    QCOMPARE(outcome->recordNo, 4);
    QCOMPARE(outcome->shown.recordNo, QStringLiteral("4"));
    QCOMPARE(outcome->shown.average, QStringLiteral("150"));
    // The written variant shows the stored unit price, which is 0, not the 150 that was typed.
    QCOMPARE(outcome->shown.todayUnitPrice, QStringLiteral("0"));
    QCOMPARE(fileBytes(m_path), catalogueBytes(threeRecords()) + expected.toBytes());
}

void TestEntry::writeEntry_target_data()
{
    QTest::addColumn<QString>("recordBox");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("shownRecordBox");

    // The typed number is compared with the record count before it is rounded: 3.2 is more than 3
    // and appends, although it would round to 3.
    QTest::newRow("3.2 past 3 appends") << QStringLiteral("3.2") << 4 << QStringLiteral("4");
    // On an overwrite the box keeps the text as typed, while the record written is the rounded
    // one.
    QTest::newRow("2.5 overwrites 2") << QStringLiteral("2.5") << 2 << QStringLiteral("2.5");
    // A negative number appends. A number that rounds to 0 is refused instead, as the failure rows
    // show.
    QTest::newRow("-1 appends") << QStringLiteral("-1") << 4 << QStringLiteral("4");
    QTest::newRow("past the end appends") << QStringLiteral("9") << 4 << QStringLiteral("4");
    QTest::newRow("last overwrites") << QStringLiteral("3") << 3 << QStringLiteral("3");
    QTest::newRow("first overwrites") << QStringLiteral("1") << 1 << QStringLiteral("1");
    // 0.6 rounds to 1 and is accepted; 0.5 would round to 0.
    QTest::newRow("0.6 overwrites 1") << QStringLiteral("0.6") << 1 << QStringLiteral("0.6");
}

void TestEntry::writeEntry_target()
{
    QFETCH(QString, recordBox);
    QFETCH(int, written);
    QFETCH(QString, shownRecordBox);

    Catalogue catalogue(m_dir->path());
    // Boxes and buffer come from record 2 in each row. Only the record box decides the target, so
    // the target record is replaced by record 2 with the purchase added, hence the same total
    // amount of 540.
    EntryTexts texts = purchase(catalogue, QStringLiteral("2"), QStringLiteral("120"));
    texts.recordNo = recordBox;

    const Result<WriteOutcome> outcome = writeEntry(texts, catalogue);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    QCOMPARE(outcome->recordNo, written);
    QCOMPARE(outcome->shown.recordNo, shownRecordBox);
    QCOMPARE(outcome->stored.totalAmount, qint16(540));
    // An append raises the count to 4; an overwrite leaves it at 3.
    QCOMPARE(catalogue.recordCount(), qint16(qMax(3, written)));

    QList<ProductRecord> records = threeRecords();
    // An appended record goes behind the three, an overwritten one replaces its place in the list.
    // The whole-file comparison then covers both cases.
    if (written > records.size())
        records.append(outcome->stored);
    else
        records[written - 1] = outcome->stored;
    QCOMPARE(fileBytes(m_path), catalogueBytes(records));
}

void TestEntry::writeEntry_secondWrite_addsNothing_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<int>("firstAverage");
    QTest::addColumn<int>("secondAverage");

    // 540 / 5 is 108 on the first write, and dividing the unchanged totals again gives 108 once
    // more.
    QTest::newRow("average already the quotient") << QStringLiteral("2") << 108 << 108;
    // With the stock at 0 the first write kept the average; the second one has stock and computes it.
    QTest::newRow("stock 0 before") << QStringLiteral("0") << 100 << 108;
}

void TestEntry::writeEntry_secondWrite_addsNothing()
{
    QFETCH(QString, stock);
    QFETCH(int, firstAverage);
    QFETCH(int, secondAverage);

    Catalogue catalogue(m_dir->path());
    EntryTexts texts = purchase(catalogue, QStringLiteral("2"), QStringLiteral("120"));
    texts.stock = stock;
    // The texts returned for showing hold the stored today fields, both 0, in place of the typed 2
    // and 120.
    const Result<WriteOutcome> first = writeEntry(texts, catalogue);
    QVERIFY2(first.ok(), qPrintable(first.message()));
    QCOMPARE(first->stored.averagePrice, qint16(firstAverage));

    // Feeding the shown texts back is what pressing write twice does. With a count of 0 it must
    // not add the purchase a second time; just the average may be computed anew.
    const Result<WriteOutcome> second = writeEntry(first->shown, catalogue);
    QVERIFY2(second.ok(), qPrintable(second.message()));
    ProductRecord expected = first->stored;
    expected.averagePrice = secondAverage;
    QCOMPARE(second->stored, expected);
    QCOMPARE(second->recordNo, 2);
    // Record 2 starts one record size into the file.
    QCOMPARE(fileBytes(m_path).mid(ProductRecord::kSize, ProductRecord::kSize), expected.toBytes());
}

void TestEntry::writeEntry_keepsTodaySlotsOfLastRead()
{
    QList<ProductRecord> records = threeRecords();
    // Distinctive values in record 1 show where the stored today fields come from; those of record
    // 2 are 0.
    records[0].todayCount = 7;
    records[0].todayUnitPrice = 250;
    writeFileBytes(m_path, catalogueBytes(records));

    Catalogue catalogue(m_dir->path());
    EntryTexts texts = purchase(catalogue, QStringLiteral("2"), QStringLiteral("120"));
    readInto(catalogue, 1); // the buffer now holds record 1's slots, whatever the boxes show

    const Result<WriteOutcome> outcome = writeEntry(texts, catalogue);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    // The today fields come from the buffer, here record 1's 7 and 250, while the totals come from
    // the boxes: stock 2 + 2 = 4.
    QCOMPARE(outcome->stored.todayCount, qint16(7));
    QCOMPARE(outcome->stored.todayUnitPrice, qint16(250));
    QCOMPARE(outcome->stored.stock, qint16(4));
    QCOMPARE(outcome->shown.todayCount, QStringLiteral("7"));
    QCOMPARE(outcome->shown.todayUnitPrice, QStringLiteral("250"));
}

void TestEntry::writeEntry_afterClear_blanksRecord()
{
    Catalogue catalogue(m_dir->path());
    const EntryTexts shown = recordTexts(readInto(catalogue, 2), QStringLiteral("2"), ShowVariant::Opened);

    // Clearing sets both date boxes to "0", which the write accepts as a date value of zero; an
    // empty date box would be refused.
    const Result<WriteOutcome> outcome = writeEntry(clearEntry(shown), catalogue);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));

    // A blank record is 110 bytes of spaces for the four texts and 30 zero bytes for the numbers
    // and dates.
    const QByteArray blank = QByteArray(110, ' ') + QByteArray(30, '\0');
    const QByteArray file = fileBytes(m_path);
    // Blanking keeps the record in its place. Were it removed, the records behind it would get new
    // numbers.
    QCOMPARE(file.size(), 3 * ProductRecord::kSize);
    QCOMPARE(file.mid(ProductRecord::kSize, ProductRecord::kSize), blank);
    QCOMPARE(outcome->stored, ProductRecord::fromBytes(blank.constData()));
    QCOMPARE(outcome->shown.startDate, QStringLiteral("0:00:00"));
    QCOMPARE(outcome->shown.auxDate, QStringLiteral("0:00:00"));
}

void TestEntry::writeEntry_failure_keepsFileAndBuffer_data()
{
    // Changes to the worked purchase (count 2 at 120 onto lowest 95, stock 2, total count 3, amount 300), as box=text.
    QTest::addColumn<QStringList>("changes");
    // "full" stretches the catalogue to its highest record count and "directory" puts a folder in
    // its place; empty leaves the three records.
    QTest::addColumn<QString>("catalogue"); // "", "full" or "directory"
    QTest::addColumn<QString>("message");
    // The history file: "" missing, "line" holding one purchase, "folder" a folder of that name; "disk full at
    // history" and "disk full at catalogue" let the disk fill at that file's write.
    QTest::addColumn<QString>("history");

    // 300 + 2 × 16300 = 32900, which no longer fits the 16-bit field.
    QTest::newRow("total amount over 32767") << QStringList{"todayUnitPrice=16300"} << ""
                                             << QStringLiteral("累計金額が32767円を超えるため書き込めません。") << "";
    // 300 - 2 × 20000 = -39700. The lower limit has its own message.
    QTest::newRow("total amount below -32768")
        << QStringList{"todayUnitPrice=-20000"} << ""
        << QStringLiteral("累計金額が-32768円を下回るため書き込めません。") << "";
    // 32766 + 2 = 32768, one more than fits.
    QTest::newRow("stock over 32767") << QStringList{"stock=32766"} << ""
                                      << QStringLiteral("在庫数が32767個を超えるため書き込めません。") << "";
    QTest::newRow("total count over 32767") << QStringList{"totalCount=32766"} << ""
                                            << QStringLiteral("購入合計数が32767個を超えるため書き込めません。") << "";
    // The amount, 300 + 2 × 40000, would be too large as well. The expected message names the unit
    // price, so the check of the lowest price has to come first.
    QTest::newRow("price as lowest over 32767")
        << QStringList{"lowest=0", "todayUnitPrice=40000"} << ""
        << QStringLiteral("本日購入単価が32767円を超えるため書き込めません。") << "";
    // The new price of 120 isn't below -40000, so the typed lowest price would be kept, and it
    // must be checked although no purchase changed it.
    QTest::newRow("lowest below -32768") << QStringList{"lowest=-40000"} << ""
                                         << QStringLiteral("最安値が-32768円を下回るため書き込めません。") << "";
    // A stock of 0 keeps the typed average, which must then be checked in place of a quotient.
    QTest::newRow("kept average over 32767") << QStringList{"stock=0", "average=40000"} << ""
                                             << QStringLiteral("平均価格が32767円を超えるため書き込めません。") << "";
    // The total count 3 and today's -3 add up to 0, which can't be a divisor. With a stock of 2
    // the average does have to be computed.
    QTest::newRow("count making C + T zero")
        << QStringList{"todayCount=-3"} << ""
        << QStringLiteral("本日購入数と購入合計数の和が0になるため平均価格を計算できません。") << "";
    // 1e400 is beyond what a double holds and becomes infinite, so the quotient is no usable
    // number.
    QTest::newRow("infinite amount") << QStringList{"totalAmount=1e400"} << ""
                                     << QStringLiteral("平均価格を計算できないため書き込めません。") << "";
    // A stock of 0 skips the division, and 0 times infinity is no number, so the failure shows up
    // at the amount.
    QTest::newRow("infinite price, count 0") << QStringList{"stock=0", "todayCount=0", "todayUnitPrice=1e400"} << ""
                                             << QStringLiteral("累計金額を計算できないため書き込めません。") << "";
    QTest::newRow("start date not a date")
        << QStringList{"startDate=abc"} << "" << QStringLiteral("記録開始日が日付ではありません。") << "";
    QTest::newRow("empty start date") << QStringList{"startDate="} << ""
                                      << QStringLiteral("記録開始日が日付ではありません。") << "";
    // The user can't see this date, so the message tells them to open the record again rather than
    // to correct a box.
    QTest::newRow("empty aux date")
        << QStringList{"auxDate="} << ""
        << QStringLiteral("非表示の補助日付が日付ではありません。レコードを開き直してから書き込んでください。") << "";
    // Shared by the three rows whose record box comes out as 0: typed as 0, rounded from 0.5, or
    // empty.
    const QString recordZero =
        QStringLiteral("レコード番号0には書き込めません。レコード番号の欄に1以上の数を入力してください。");
    QTest::newRow("record box 0") << QStringList{"recordNo=0"} << "" << recordZero << "";
    QTest::newRow("record box 0.5") << QStringList{"recordNo=0.5"} << "" << recordZero << "";
    QTest::newRow("record box empty") << QStringList{"recordNo="} << "" << recordZero << "";
    // The box names the record after the last possible one, so the write takes the append path and
    // meets the limit.
    QTest::newRow("append at 32767 records")
        << QStringList{"recordNo=32768"} << "full"
        << QStringLiteral("商品データファイル「tovel.dt」は32767件に達しているため、これ以上追加できません。") << "";
    // The line's take-back removes the file the append made where the link led, not the link.
    QTest::newRow("append refused, history a link to a missing file")
        << QStringList{"recordNo=32768"} << "full"
        << QStringLiteral("商品データファイル「tovel.dt」は32767件に達しているため、これ以上追加できません。")
        << "dangling link";
    QTest::newRow("catalogue is a directory") << QStringList{} << "directory"
                                              << QStringLiteral("商品データファイル「tovel.dt」を開けません。"
                                                                "ファイルの場所と書き込みの許可を確かめてください。") +
                                                     kNotRegular
                                              << "";
    const QString catalogueFull = QStringLiteral("商品データファイル「tovel.dt」に書き込めません。"
                                                 "ディスクの空き容量と書き込みの許可を確かめてください。"
                                                 "ファイルは書き込む前のままです。");
    const QString historyFull = QStringLiteral("購入履歴ファイル「購入履歴.csv」に書き込めません。"
                                               "ディスクの空き容量と書き込みの許可を確かめてください。"
                                               "ファイルは書き込む前のままです。");
    QTest::newRow("history is a folder") << QStringList{} << ""
                                         << QStringLiteral("購入履歴ファイル「購入履歴.csv」を開けません。"
                                                           "ファイルの場所と書き込みの許可を確かめてください。") +
                                                kNotRegular
                                         << "folder";
    // An overwrite and an append each have to leave the catalogue as it was when the history line
    // can't be written.
    QTest::newRow("disk full at the history, overwrite")
        << QStringList{} << "" << historyFull << "disk full at history";
    QTest::newRow("disk full at the history, append")
        << QStringList{"recordNo=4"} << "" << historyFull << "disk full at history";
    // The catalogue must be appended to for a size limit to stop it; an overwrite stays within the
    // present file size. Hence record 4 in these rows.
    QTest::newRow("disk full at the catalogue, new history")
        << QStringList{"recordNo=4"} << "" << catalogueFull << "disk full at catalogue";
    QTest::newRow("disk full at the catalogue, history there")
        << QStringList{"recordNo=4"} << "" << catalogueFull << "disk full at catalogue, line";
    // Seventy of the record's 140 bytes still fit, so the half-written record has to be cut off
    // again.
    QTest::newRow("disk full in the middle of the record")
        << QStringList{"recordNo=4"} << "" << catalogueFull << "disk full at catalogue, half a record, line";
    // The journal is written before either file, so a disk with no room left refuses it first.
    QTest::newRow("disk full before either file")
        << QStringList{} << ""
        << QStringLiteral(
               "書き込みの控え「.kaimonocho.journal」を作れないため、書き込めません。"
               "ディスクの空き容量とフォルダーへの書き込みの許可を確かめてください。ファイルは書き込む前のままです。")
        << "disk full at journal";
}

void TestEntry::writeEntry_failure_keepsFileAndBuffer()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, catalogue);
    QFETCH(QString, message);
    QFETCH(QString, history);

    Catalogue cat(m_dir->path());
    // The record is read while the catalogue is still intact. The changes below come later, so the
    // failure arises in writeEntry and not in this preparation.
    EntryTexts texts = purchase(cat, QStringLiteral("2"), QStringLiteral("120"));
    // The text after the first equals sign is the new content, so "startDate=" empties the box.
    for (const QString& change : changes)
        setBox(texts, change.section(u'=', 0, 0), change.section(u'=', 1));

    if (catalogue == u"full") {
        // Growing the file by its size alone fills it to the highest record count without writing
        // that many records.
        QFile file(m_path);
        QVERIFY(file.resize(qint64(Catalogue::kMaxRecords) * ProductRecord::kSize));
    } else if (catalogue == u"directory") {
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tovel.dt")));
    }
    if (history == u"folder")
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("購入履歴.csv")));
    // The link's folder exists but the file it names doesn't, so opening the history through the
    // link would create the file there.
    const QString linked = QDir(m_dir->path()).filePath(QStringLiteral("履歴/購入履歴.csv"));
    if (history == u"dangling link")
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("履歴")) && QFile::link(linked, historyPath()));
    // Matches each row whose history text ends in "line", those with a full disk included, so the
    // history already holds one purchase.
    if (history.endsWith(u"line"))
        writeFileBytes(historyPath(), historyHeader() + "2026-12-01T10:00:00,2,食品,明治,食パン,イオン,1,100,100\r\n");
    // Longer than the journal, which must fit for the history's own append to meet the full disk.
    if (history == u"disk full at history")
        writeFileBytes(historyPath(),
                       historyHeader() +
                           QByteArray("2026-12-01T10:00:00,2,食品,明治,食パン,イオン,1,100,100\r\n").repeated(20));
    // Taken after all preparation and right before the write: these bytes and this buffer are what
    // a failed write has to leave behind.
    const QByteArray before = fileBytes(m_path);
    const QByteArray historyBefore = fileBytes(historyPath());
    const ProductRecord buffer = cat.recordBuffer();

    // A full disk takes no more bytes than a file holds: the history's size stops its append, the catalogue's stops
    // the catalogue's append while the history line (shorter than the catalogue) still fits.
    std::optional<FileSizeLimit> full;
    // The order of these tests matters: the half-record row's text also starts with "disk full at
    // catalogue", so it has to be matched before the general case.
    if (history == u"disk full at history")
        full.emplace(historyBefore.size());
    else if (history == u"disk full at journal")
        full.emplace(64);
    else if (history.contains(u"half a record"))
        full.emplace(before.size() + 70);
    else if (history.startsWith(u"disk full at catalogue"))
        full.emplace(before.size());
    // The time is passed in, so the result doesn't depend on the clock.
    const Result<WriteOutcome> outcome =
        writeEntry(texts, cat, PurchaseHistory(m_dir->path()), QDateTime(QDate(2026, 12, 22), QTime(9, 5)));
    // Ends the size limit as soon as the call is over, before the checks. In rows without a limit
    // this does nothing.
    full.reset();
    QVERIFY(!outcome.ok());
    // A full disk's reason is the C library's words; the rest of the message is ours.
    QCOMPARE(history.startsWith(u"disk full") ? withoutReason(outcome.message()) : outcome.message(), message);
    // The system's reason, not Qt's "unknown error" of a write that stopped part way.
    if (history.startsWith(u"disk full"))
        QCOMPARE(outcome.message().section(u'\n', -1), qt_error_string(EFBIG));
    QCOMPARE(fileBytes(m_path), before);
    // Also covers the rows in which the history line had already been written when the catalogue
    // failed: it must be taken back.
    QCOMPARE(fileBytes(historyPath()), historyBefore);
    // Nothing for the next start to roll back.
    QVERIFY(!QFileInfo::exists(QDir(m_dir->path()).filePath(QStringLiteral(".kaimonocho.journal"))));
    // The buffer must still describe the last record read, since a repeated write takes its today
    // fields from there.
    QCOMPARE(cat.recordBuffer(), buffer);
    QVERIFY(!cat.isOpen());
    if (catalogue == u"directory")
        QVERIFY(QFileInfo(m_path).isDir());
    // The link itself has to survive, while the file it leads to must not exist.
    if (history == u"dangling link") {
        QVERIFY(QFileInfo(historyPath()).isSymLink());
        QVERIFY(!QFileInfo::exists(linked));
    }
}

void TestEntry::writeEntry_booksHistoryLine_data()
{
    // Changes to record 2's boxes as box=text, and the line the history gets (none: no file).
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QByteArray>("line");

    // Date and time, record number, the four texts in quotes, then count, unit price and amount: 2
    // × 120 = 240.
    QTest::newRow("worked purchase")
        << QStringList{"todayCount=2", "todayUnitPrice=120"} << "食品"
        << "明治"
        << "食パン"
        << "駅前店" << QByteArray("2026-12-22T09:05:07,2,\"食品\",\"明治\",\"食パン\",\"駅前店\",2,120,240\r\n");
    // The line names record 4, where the purchase was stored, not the 9 in the box. The price
    // keeps its fraction, while the amount is what the total gained: 300 + 98.5 = 398.5 rounds to
    // 398, a gain of 98.
    QTest::newRow("new product past the end")
        << QStringList{"recordNo=9", "todayCount=1", "todayUnitPrice=98.5"} << ""
        << ""
        << "豆腐"
        << "" << QByteArray("2026-12-22T09:05:07,4,\"\",\"\",\"豆腐\",\"\",1,98.5,98\r\n");
    // The record's totals move in whole steps: the line says by how much they moved (3 → 4 items, 300 → 349 yen).
    QTest::newRow("half a count, rounded as the record rounds it")
        << QStringList{"todayCount=0.5", "todayUnitPrice=98.5"} << "食品"
        << "明治"
        << "食パン"
        << "駅前店" << QByteArray("2026-12-22T09:05:07,2,\"食品\",\"明治\",\"食パン\",\"駅前店\",1,98.5,49\r\n");
    // 2 + 0.5 = 2.5 rounds to 2, so the total count doesn't move. No line is written, although the
    // amount does change.
    QTest::newRow("a count that leaves the total as it was books nothing")
        << QStringList{"totalCount=2", "todayCount=0.5", "todayUnitPrice=98.5"} << "食品"
        << "明治"
        << "食パン"
        << "駅前店" << QByteArray();
    // An item without a price is still a purchase: it is booked with price and amount 0.
    QTest::newRow("no price typed") << QStringList{"todayCount=1", "todayUnitPrice="} << "食品"
                                    << "明治"
                                    << "食パン"
                                    << "駅前店"
                                    << QByteArray(
                                           "2026-12-22T09:05:07,2,\"食品\",\"明治\",\"食パン\",\"駅前店\",1,0,0\r\n");
    // A negative count is booked as a line of its own, with a negative amount: 300 - 120 = 180, a
    // change of -120.
    QTest::newRow("negative count")
        << QStringList{"todayCount=-1", "todayUnitPrice=120"} << "食品"
        << "明治"
        << "食パン"
        << "駅前店" << QByteArray("2026-12-22T09:05:07,2,\"食品\",\"明治\",\"食パン\",\"駅前店\",-1,120,-120\r\n");
    // Quotes inside a text are doubled, a comma or line break stays as it is between the quotes,
    // trailing spaces are dropped, and the backslash comes out as ¥.
    QTest::newRow("comma, quote, CR LF, yen; trailing blanks trimmed")
        << QStringList{"todayCount=3", "todayUnitPrice=10"} << "A,B"
        << "\"極\"  "
        << "x\r\ny\\"
        << "¥100ショップ"
        << QByteArray("2026-12-22T09:05:07,2,\"A,B\",\"\"\"極\"\"\",\"x\r\ny¥\",\"¥100ショップ\",3,10,30\r\n");
    // The record keeps ten bytes of the category: the history says what the record says.
    QTest::newRow("texts as the record cuts them")
        << QStringList{"todayCount=1", "todayUnitPrice=100"} << "日用品雑貨類"
        << ""
        << ""
        << "" << QByteArray("2026-12-22T09:05:07,2,\"日用品雑貨\",\"\",\"\",\"\",1,100,100\r\n");
    // A price alone isn't a purchase; without a count there is no line.
    QTest::newRow("count 0 books nothing") << QStringList{"todayCount=0", "todayUnitPrice=120"} << "食品"
                                           << "明治"
                                           << "食パン"
                                           << "駅前店" << QByteArray();
    // Using up an item changes the stock and leaves the count empty. The record is written, but
    // the history isn't touched.
    QTest::newRow("consumed and written") << QStringList{"stock=1", "todayCount=", "todayUnitPrice="} << "食品"
                                          << "明治"
                                          << "食パン"
                                          << "駅前店" << QByteArray();
}

void TestEntry::writeEntry_booksHistoryLine()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, category);
    QFETCH(QString, maker);
    QFETCH(QString, name);
    QFETCH(QString, store);
    QFETCH(QByteArray, line);

    Catalogue catalogue(m_dir->path());
    EntryTexts texts = purchase(catalogue, QString(), QString());
    for (const QString& change : changes)
        setBox(texts, change.section(u'=', 0, 0), change.section(u'=', 1));
    // Assigned directly, after the other boxes, because setBox doesn't know these four; this also
    // lets a row use any characters in them.
    texts.category = category;
    texts.maker = maker;
    texts.productName = name;
    texts.store = store;

    // The 900 milliseconds must be cut off, not rounded: the line says 09:05:07.
    const Result<WriteOutcome> outcome = writeEntry(texts, catalogue, PurchaseHistory(m_dir->path()),
                                                    QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7, 900)));
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    // With nothing to book the file must not be created at all, not even with its header alone.
    if (line.isEmpty())
        QVERIFY(!QFileInfo::exists(historyPath()));
    else
        QCOMPARE(QString::fromUtf8(fileBytes(historyPath())), QString::fromUtf8(historyHeader() + line));
}

void TestEntry::consumeOne_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("expected"); // null: fails

    // One is taken off only while the stock is above 0: 1 becomes 0, and 0 or a negative stock
    // stays as it is.
    QTest::newRow("3") << QStringLiteral("3") << QStringLiteral("2");
    QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("0");
    QTest::newRow("0 stays") << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("-1 stays") << QStringLiteral("-1") << QStringLiteral("-1");
    // Fractions are kept: the box is not rounded to whole items.
    QTest::newRow("2.5") << QStringLiteral("2.5") << QStringLiteral("1.5");
    QTest::newRow("text fails") << QStringLiteral("abc") << QString();
    // An empty stock is refused here, unlike an empty count or price in writeEntry, which counts
    // as 0.
    QTest::newRow("empty fails") << QString() << QString();
}

void TestEntry::consumeOne()
{
    QFETCH(QString, stock);
    QFETCH(QString, expected);

    // core:: is needed because the slot hides the function of the same name.
    const Result<QString> result = core::consumeOne(stock);
    QCOMPARE(result.ok(), !expected.isNull());
    if (result)
        QCOMPARE(*result, expected);
    else
        QCOMPARE(result.message(), QStringLiteral("在庫数が数値ではありません。"));
}

void TestEntry::clearEntry_emptiesTextsAndZeroesNumbers()
{
    // The written variant fills the unit price box too, so clearing has something to change in
    // each box.
    EntryTexts texts = recordTexts(threeRecords().at(1), QStringLiteral("2.5"), ShowVariant::Written);

    const EntryTexts cleared = core::clearEntry(texts);
    EntryTexts expected;
    expected.recordNo = QStringLiteral("2.5");
    // The date boxes also get a plain "0", not the "0:00:00" that a zero date is shown as. The
    // record number stays, so a following write blanks the same record.
    for (QString* number :
         {&expected.average, &expected.lowest, &expected.stock, &expected.auxDate, &expected.startDate,
          &expected.totalCount, &expected.todayCount, &expected.todayUnitPrice, &expected.totalAmount})
        *number = QStringLiteral("0");
    QCOMPARE(cleared, expected);
    QVERIFY(cleared.category.isEmpty() && cleared.maker.isEmpty() && cleared.productName.isEmpty() &&
            cleared.store.isEmpty());
}

void TestEntry::writeEntry_unshowableHiddenDate_keepsItsBytes_data()
{
    // The rows carry bits, not doubles: a NaN never compares equal, even to itself, and its
    // payload has to be followed exactly.
    QTest::addColumn<quint64>("bits");
    QTest::newRow("NaN with a payload") << quint64(0x7FF8'0000'DEAD'BEEFULL);
    QTest::newRow("+Inf") << std::bit_cast<quint64>(std::numeric_limits<double>::infinity());
    QTest::newRow("-Inf") << std::bit_cast<quint64>(-std::numeric_limits<double>::infinity());
    // This and the next row lie on either side of the years 1 to 9999.
    QTest::newRow("year 10000") << std::bit_cast<quint64>(dateValue(QDate(10000, 1, 1)));
    QTest::newRow("before year 1") << std::bit_cast<quint64>(-1e9);
    // Shown to the second, stored to a fraction of one.
    QTest::newRow("fraction of a second") << std::bit_cast<quint64>(apr1() + 0.3 / 86400);
}

void TestEntry::writeEntry_unshowableHiddenDate_keepsItsBytes()
{
    QFETCH(quint64, bits);
    QList<ProductRecord> records = threeRecords();
    // The shown text can't carry these values, so reading the date back from its box would lose
    // them. Whatever the record holds must survive a purchase unchanged.
    records[1].auxDate = std::bit_cast<double>(bits);
    writeFileBytes(m_path, catalogueBytes(records));
    // Record 2 starts at byte 140. Within it the hidden date starts at 116, after 110 bytes of
    // text and three 16-bit numbers, and takes 8 bytes.
    const QByteArray hiddenBefore = fileBytes(m_path).mid(140 + 116, 8);

    Catalogue catalogue(m_dir->path());
    const EntryTexts texts = purchase(catalogue, QStringLiteral("2"), QStringLiteral("120"));
    const Result<WriteOutcome> outcome = writeEntry(texts, catalogue);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));

    const QByteArray file = fileBytes(m_path);
    // Compared as bytes, since a comparison of records would fail for a NaN even when it was kept.
    QCOMPARE(file.mid(140 + 116, 8), hiddenBefore);
    // The odd date must not get in the way of the purchase: the numbers are those of the worked
    // purchase.
    QCOMPARE(outcome->stored.stock, qint16(4));
    QCOMPARE(outcome->stored.totalCount, qint16(5));
    QCOMPARE(outcome->stored.totalAmount, qint16(540));
    QCOMPARE(outcome->stored.averagePrice, qint16(108));
}

void TestEntry::writeEntry_zeroCharacters_readBackAsStored()
{
    writeFileBytes(m_path, catalogueBytes(threeRecords()));
    Catalogue catalogue(m_dir->path());
    EntryTexts texts = purchase(catalogue, QStringLiteral("1"), QStringLiteral("100"));
    const QChar zero(u'\0');
    // The zero character is tried in the middle, at the start and at the end of a text.
    texts.category = QStringLiteral("食") + zero + QStringLiteral("品");
    texts.maker = QString(zero) + QStringLiteral("明治");
    texts.productName = QStringLiteral("牛乳") + zero + QStringLiteral("1L");
    texts.store = QStringLiteral("駅前") + zero;

    const Result<WriteOutcome> outcome = writeEntry(texts, catalogue);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    // Record 2, written out as byte numbers: offset 140, length 140.
    const QByteArray record = fileBytes(m_path).mid(140, 140);
    // The four texts fill the first 110 bytes. The numbers behind them may well contain zero
    // bytes, so only this part is searched.
    QVERIFY(!record.left(110).contains('\0'));
    // The returned record must equal what the next read of the file gives; otherwise the screen
    // would show something else than was saved.
    QCOMPARE(ProductRecord::fromBytes(record.constData()), outcome->stored);
    // The zero character is dropped and the rest closes up. Two two-byte characters, "1L" and 44
    // spaces make up the 50 bytes.
    QCOMPARE(outcome->stored.productName, padded(QStringLiteral("牛乳1L"), 48));
    QCOMPARE(outcome->stored.category, padded(QStringLiteral("食品"), 8));
    QCOMPARE(outcome->shown.maker, outcome->stored.maker);
}

// Runs the tests with a QCoreApplication, so no display is needed. The class is declared in a
// source file, so its moc output has to be included below, after the class.
QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"
