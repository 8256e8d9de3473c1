// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/purchasehistory.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The defaults match kMilkLine: 2 × 98 gives an amount of 196. The amount is worked from count and
// price, so milk(12, -1, 98.5) carries -98.5. Change a default here and kMilkLine must change with
// it.
Purchase milk(qint32 recordNo = 3, double count = 2, double price = 98)
{
    Purchase p;
    p.date = QDate(2026, 12, 22);
    // Hour, minute and second are all single digits, so the written form 09:05:07 shows that each
    // is padded with a zero.
    p.time = QTime(9, 5, 7);
    p.recordNo = recordNo;
    p.category = QStringLiteral("食品");
    p.maker = QStringLiteral("明治");
    p.productName = QStringLiteral("牛乳");
    p.store = QStringLiteral("駅前店");
    p.count = count;
    p.unitPrice = price;
    p.amount = count * price;
    return p;
}

// EF BB BF is the UTF-8 byte order mark. It comes once, before the column names, and the header
// ends with CR LF like the lines after it.
const QByteArray kHeader =
    QByteArray("\xEF\xBB\xBF") + "日時,レコード番号,分類,メーカー,品名,店舗,購入数,単価,金額\r\n";
// What milk() must become byte for byte: the four texts stand in quotes, while the date, record
// number, count, price and amount are bare.
const QByteArray kMilkLine = "2026-12-22T09:05:07,3,\"食品\",\"明治\",\"牛乳\",\"駅前店\",2,98,196\r\n";

// Keeps the order and any duplicates, so comparing its result also checks that the parser returns
// the lines in file order, as in the row that expects 1, 2, 1.
QList<qint32> recordNumbers(const HistoryContents& contents)
{
    QList<qint32> numbers;
    for (const Purchase& p : contents.purchases)
        numbers << p.recordNo;
    return numbers;
}

// The file name is spelled out here rather than asked of PurchaseHistory, so a changed name in the
// class makes these tests fail.
QString historyPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("購入履歴.csv"));
}

} // namespace

// Checks the purchase history CSV from both sides: the exact bytes an append leaves, and what the
// parser accepts from a file edited by hand. The tests that touch the disk each make their own
// temporary folder, so they share no state and can run in any order. A function ending in _data
// supplies the rows for the test of the same name.
class TestPurchaseHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void historyLine_data();
    void historyLine();
    void append_toMissingFile_writesMarkHeaderAndLine();
    void append_endsAnUnendedLastLine_data();
    void append_endsAnUnendedLastLine();
    void append_thenRead_givesThePurchaseBack();
    void failedAppend_leavesFolderAsItWas_data();
    void failedAppend_leavesFolderAsItWas();
    void takeBack_restoresOldBytes();

    void parse_toleratesEditedLines_data();
    void parse_toleratesEditedLines();
    void parse_quotedLineEnd_isPartOfText();
    void read_missingFile_isEmpty();
    void read_folderOfThatName_fails();
};

void TestPurchaseHistory::historyLine_data()
{
    QTest::addColumn<Purchase>("purchase");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("plain") << milk() << kMilkLine;
    // Holds everything that needs care in one purchase. A quote inside a text is doubled, a comma
    // and a CR LF stay as they are within the quotes, and trailing blanks are dropped: "1L"
    // followed by three blanks ends as 1L.
    Purchase awkward = milk(12, -1, 98.5);
    awkward.category = QStringLiteral("食品, 飲料");
    awkward.maker = QStringLiteral("\"特選\"牛乳社");
    awkward.productName = QStringLiteral("低脂肪\r\n1L   ");
    awkward.store = QStringLiteral("¥ショップ     ");
    QTest::newRow("comma, quote, CR LF, yen, trailing blanks, negative count")
        << awkward
        << QByteArray("2026-12-22T09:05:07,12,\"食品, 飲料\",\"\"\"特選\"\"牛乳社\",\"低脂肪\r\n1L\",\"¥ショップ\",-1,"
                      "98.5,-98.5\r\n");
    // Null texts must still be written as a pair of quotes, or the line would not show the same
    // form for all four texts. The amount is 1 × 0, written as a plain 0.
    Purchase blank = milk(1, 1, 0);
    blank.category = blank.maker = blank.productName = blank.store = QString();
    QTest::newRow("blank texts, price 0") << blank << QByteArray("2026-12-22T09:05:07,1,\"\",\"\",\"\",\"\",1,0,0\r\n");
}

void TestPurchaseHistory::historyLine()
{
    QFETCH(Purchase, purchase);
    QFETCH(QByteArray, line);
    // The leading :: is needed because the test method has the same name and would hide the free
    // function.
    QCOMPARE(::historyLine(purchase), line);
}

void TestPurchaseHistory::append_toMissingFile_writesMarkHeaderAndLine()
{
    QTemporaryDir dir;
    const Result<PurchaseHistory::AppendMark> mark = PurchaseHistory(dir.path()).append(milk());
    QVERIFY2(mark.ok(), qPrintable(mark.message()));
    // The mark records that this append made the file; takeBack_restoresOldBytes() shows that
    // taking back such a mark removes the file again.
    QVERIFY(mark->created);
    QCOMPARE(fileBytes(historyPath(dir)), kHeader + kMilkLine);
}

void TestPurchaseHistory::append_endsAnUnendedLastLine_data()
{
    // The column "added" is what must stand between the old bytes and the new line. Only the
    // missing part of a CR LF is supplied: both bytes after no line end, just LF after a lone CR,
    // nothing after LF or CR LF.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("added");
    const QByteArray edited = kHeader + "2026-12-01T10:00:00,3,食品,明治,牛乳,駅前店,1,100,100";
    QTest::newRow("no line end") << edited << QByteArray("\r\n");
    QTest::newRow("CR only") << edited + "\r" << QByteArray("\n");
    QTest::newRow("LF only") << edited + "\n" << QByteArray();
    QTest::newRow("CR LF") << edited + "\r\n" << QByteArray();
    // An empty file is a new one: it gets the header.
    QTest::newRow("empty") << QByteArray() << kHeader;
}

void TestPurchaseHistory::append_endsAnUnendedLastLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, added);
    QTemporaryDir dir;
    writeFileBytes(historyPath(dir), before);
    const PurchaseHistory history(dir.path());
    // Read before the append, so the expected result is the old purchases plus one, whatever the
    // row holds. For the empty file that is an empty list.
    const Result<HistoryContents> old = history.read();
    QVERIFY(old.ok());

    QVERIFY(history.append(milk()).ok());
    QCOMPARE(fileBytes(historyPath(dir)), before + added + kMilkLine);
    const Result<HistoryContents> read = history.read();
    QCOMPARE(read->purchases, old->purchases + QList<Purchase>{milk()});
    // Without the added line end the old and new lines would run together into one of 17 fields
    // instead of two of 9, and the purchases would be lost.
    QCOMPARE(read->skippedLines, 0);
}

void TestPurchaseHistory::append_thenRead_givesThePurchaseBack()
{
    QTemporaryDir dir;
    const PurchaseHistory history(dir.path());
    // Count and price are chosen so that -3 × 33.25 = -99.75 is exact in binary; the purchase read
    // back can then be compared for equality.
    Purchase awkward = milk(7, -3, 33.25);
    awkward.maker = QStringLiteral("\"A\",\r\nB¥\\");
    // A leading blank has to survive the round trip. Only trailing blanks are cut when a line is
    // written, so a text ending in blanks would not compare equal here.
    awkward.productName = QStringLiteral(" 頭の空白");
    QVERIFY(history.append(milk()).ok());
    QVERIFY(history.append(awkward).ok());
    const Result<HistoryContents> read = history.read();
    QVERIFY(read.ok());
    // The parentheses around the list keep the comma inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(read->purchases, (QList<Purchase>{milk(), awkward}));
    QCOMPARE(read->skippedLines, 0);
}

void TestPurchaseHistory::failedAppend_leavesFolderAsItWas_data()
{
    QTest::addColumn<QString>("fault"); // "full, new", "full, existing" or "folder"
    QTest::newRow("full disk, no file yet") << "full, new";
    QTest::newRow("full disk, file there") << "full, existing";
    QTest::newRow("a folder of that name") << "folder";
}

// Each fault must give a failure and leave the folder as it was. The two full-disk rows are played
// by a file size limit, the third by a folder that occupies the file's name.
void TestPurchaseHistory::failedAppend_leavesFolderAsItWas()
{
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString path = historyPath(dir);
    if (fault == u"full, existing")
        writeFileBytes(path, kHeader + "2026-12-01T10:00:00,3,食品,明治,牛乳,駅前店,1,100,100");
    if (fault == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("購入履歴.csv")));
    const QByteArray before = fileBytes(path);

    // Starts as a failure only to have a value, and is declared outside the block so that it
    // outlives the limit.
    Result<PurchaseHistory::AppendMark> mark = Status::failure(QString());
    {
        // The limit equals the present size, or 0 where there is no file, so not one more byte
        // fits. The block ends the limit before the checks that follow.
        const FileSizeLimit full(before == "<missing>" ? 0 : before.size());
        mark = PurchaseHistory(dir.path()).append(milk());
    }
    QVERIFY(!mark.ok());
    QCOMPARE(fileBytes(path), before);
    if (fault == u"folder") {
        // Compared in full, since the reason for something that is not a regular file is a fixed
        // text. In the other branch the reason is taken off before comparing.
        QCOMPARE(mark.message(), QStringLiteral("購入履歴ファイル「購入履歴.csv」を開けません。"
                                                "ファイルの場所と書き込みの許可を確かめてください。") +
                                     kNotRegular);
        QVERIFY(QFileInfo(path).isDir());
    } else {
        // This message promises that the file is as it was before writing; the byte comparison
        // above holds the code to that promise.
        QCOMPARE(withoutReason(mark.message()), QStringLiteral("購入履歴ファイル「購入履歴.csv」に書き込めません。"
                                                               "ディスクの空き容量と書き込みの許可を確かめてください。"
                                                               "ファイルは書き込む前のままです。"));
    }
    // The listing must be empty, so neither a newly created history file nor any helper file may
    // stay behind.
    if (fault == u"full, new")
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestPurchaseHistory::takeBack_restoresOldBytes()
{
    QTemporaryDir dir;
    const PurchaseHistory history(dir.path());
    const Result<PurchaseHistory::AppendMark> first = history.append(milk());
    QVERIFY(first.ok());
    const QByteArray before = fileBytes(historyPath(dir));
    const Result<PurchaseHistory::AppendMark> second = history.append(milk(4));
    QVERIFY(second.ok());
    // Marks are taken back newest first. The second one cuts the file back to a single purchase;
    // the first one made the file, so taking it back removes the file instead of leaving a bare
    // header.
    QVERIFY(history.takeBack(*second).ok());
    QCOMPARE(fileBytes(historyPath(dir)), before);
    QVERIFY(history.takeBack(*first).ok());
    QVERIFY(!QFileInfo::exists(historyPath(dir)));
}

void TestPurchaseHistory::parse_toleratesEditedLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<qint32>>("recordNumbers");
    QTest::addColumn<int>("skipped");

    // The first line has its texts in quotes and the second has them bare, so rows using both show
    // that either form is read.
    const QByteArray one = "2026-12-01T10:00:00,1,\"食品\",\"明治\",\"牛乳\",\"駅前店\",1,100,100\r\n";
    const QByteArray two = "2026-12-02T10:00:00,2,食品,森永,ヨーグルト,駅前店,2,150,300\r\n";
    QTest::newRow("as written") << kHeader + one + two << QList<qint32>{1, 2} << 0;
    QTest::newRow("no mark, no header") << one + two << QList<qint32>{1, 2} << 0;
    // This line has 8 fields instead of 9. In this row and those below, the good line after the
    // bad one shows that parsing goes on once a line is skipped.
    QTest::newRow("missing column") << kHeader + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,1,100\r\n" + two
                                    << QList<qint32>{2} << 1;
    QTest::newRow("extra column") << kHeader + one + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,1,100,100,x\r\n"
                                  << QList<qint32>{1} << 1;
    QTest::newRow("text for a count") << kHeader + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,二,100,200\r\n" + two
                                      << QList<qint32>{2} << 1;
    QTest::newRow("text for a date") << kHeader + "先週,5,食品,明治,牛乳,駅前店,1,100,100\r\n" + two << QList<qint32>{2}
                                     << 1;
    QTest::newRow("no such day") << kHeader + "2026-02-30T10:00:00,5,食品,明治,牛乳,駅前店,1,100,100\r\n" + two
                                 << QList<qint32>{2} << 1;
    QTest::newRow("record 0") << kHeader + "2026-12-01T10:00:00,0,食品,明治,牛乳,駅前店,1,100,100\r\n" + two
                              << QList<qint32>{2} << 1;
    QTest::newRow("record 1.5") << kHeader + "2026-12-01T10:00:00,1.5,食品,明治,牛乳,駅前店,1,100,100\r\n" + two
                                << QList<qint32>{2} << 1;
    // 1e400 is beyond the largest double, about 1.8e308, so the price has no finite value and the
    // line is skipped.
    QTest::newRow("infinite price") << kHeader + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,1,1e400,1\r\n" + two
                                    << QList<qint32>{2} << 1;
    // The last line brings quotes of its own, which could close the one left open and swallow the
    // lines between. Only the faulty line may be lost, hence 1, 2, 1 and one skipped.
    QTest::newRow("quote left open") << kHeader + one + "2026-12-01T10:00:00,5,\"食品,明治,牛乳,駅前店,1,100,100\r\n" +
                                            two + one
                                     << QList<qint32>{1, 2, 1} << 1;
    QTest::newRow("quote left open on the last line")
        << kHeader + one + two + "2026-12-01T10:00:00,5,\"食品,明治,牛乳,駅前店,1,100,100\r\n"
        << QList<qint32>{1, 2} << 1;
    QTest::newRow("quote inside a bare field")
        << kHeader + "2026-12-01T10:00:00,5,食\"品,明治,牛乳,駅前店,1,100,100\r\n" + two << QList<qint32>{2} << 1;
    // 牛乳 in code page 932, as a spreadsheet saving Shift_JIS leaves it.
    QTest::newRow("Shift_JIS line") << kHeader + "2026-12-01T10:00:00,5,,,\x8B\x8D\x93\xFB,,1,100,100\r\n" + two
                                    << QList<qint32>{2} << 1;
    QTest::newRow("blank lines pass unseen") << kHeader + "\r\n" + one + "\r\n\r\n" + two + "\r\n"
                                             << QList<qint32>{1, 2} << 0;
    QTest::newRow("last line without its end") << kHeader + one + two.chopped(2) << QList<qint32>{1, 2} << 0;
    QTest::newRow("LF line ends") << QByteArray(kHeader + one + two).replace("\r\n", "\n") << QList<qint32>{1, 2} << 0;
    // Covers slashes in the date, a one-digit day, a time without seconds, and thousands
    // separators, which force quotes around the numbers. None of this makes the line a skipped
    // one.
    QTest::newRow("saved again by a spreadsheet")
        << kHeader + "2026/12/1 10:00,1,食品,明治,牛乳,駅前店,1,\"1,000\",\"1,000\"\r\n" + two << QList<qint32>{1, 2}
        << 0;
    QTest::newRow("only the header") << kHeader << QList<qint32>{} << 0;
    QTest::newRow("empty") << QByteArray() << QList<qint32>{} << 0;
}

void TestPurchaseHistory::parse_toleratesEditedLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<qint32>, recordNumbers);
    QFETCH(int, skipped);
    const HistoryContents contents = parseHistory(bytes);
    // The :: reaches the helper function, as QFETCH has declared a local variable of the same
    // name.
    QCOMPARE(::recordNumbers(contents), recordNumbers);
    QCOMPARE(contents.skippedLines, skipped);
}

// A CR LF inside quotes belongs to the text and does not end the record, so two physical lines
// give one purchase. The empty store is accepted as well.
void TestPurchaseHistory::parse_quotedLineEnd_isPartOfText()
{
    const HistoryContents contents =
        parseHistory(kHeader + "2026-12-01T10:00:00,1,\"食品\",\"明治\",\"牛乳\r\n1L\",\"\",1,100,100\r\n");
    QCOMPARE(contents.skippedLines, 0);
    QCOMPARE(contents.purchases.size(), 1);
    QCOMPARE(contents.purchases.first().productName, QStringLiteral("牛乳\r\n1L"));
    QCOMPARE(contents.purchases.first().time, QTime(10, 0));
}

// A history not yet begun is a success with no purchases, and reading must not create the file.
void TestPurchaseHistory::read_missingFile_isEmpty()
{
    QTemporaryDir dir;
    const Result<HistoryContents> read = PurchaseHistory(dir.path()).read();
    QVERIFY(read.ok());
    QVERIFY(read->purchases.isEmpty());
    QVERIFY(!QFileInfo::exists(historyPath(dir)));
}

// Unlike a missing file, a folder of that name is a failure; taking it for an empty history would
// hide the trouble.
void TestPurchaseHistory::read_folderOfThatName_fails()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("購入履歴.csv")));
    const Result<HistoryContents> read = PurchaseHistory(dir.path()).read();
    QVERIFY(!read.ok());
    QCOMPARE(read.message(), QStringLiteral("購入履歴ファイル「購入履歴.csv」を読み込めません。") + kNotRegular);
}

QTEST_GUILESS_MAIN(TestPurchaseHistory)
#include "tst_purchasehistory.moc"
