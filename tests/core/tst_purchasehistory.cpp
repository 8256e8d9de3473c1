// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/historyreader.h"
#include "core/history/purchasehistory.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace core;

namespace {

// Builds the purchase that most tests write or look for. The amount is worked out from the
// arguments, 2 × 98 = 196 by default, so it takes the sign of the count. With no arguments the
// result has to match kMilkLine field for field; change one and the other must follow.
Purchase milk(qint32 recordNo = 3, double count = 2, double price = 98)
{
    Purchase p;
    p.date = QDate(2026, 12, 22);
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

// What a new history file starts with: the UTF-8 mark, then the nine column names and a CR LF.
// Many rows put it in front of hand-written lines, so it also checks that the reader passes over a
// header without counting it as skipped.
const QByteArray kHeader =
    QByteArray("\xEF\xBB\xBF") + "日時,レコード番号,分類,メーカー,品名,店舗,購入数,単価,金額\r\n";
// The line for milk() as the program writes it: texts in quotes, date and numbers bare, CR LF at
// the end. Tests append it to byte strings and compare whole files with it.
const QByteArray kMilkLine = "2026-12-22T09:05:07,3,\"食品\",\"明治\",\"牛乳\",\"駅前店\",2,98,196\r\n";

// Keeps file order and duplicates, so a result such as {1, 2, 1} shows which lines were read, how
// often and in what order.
QList<qint32> recordNumbers(const HistoryContents& contents)
{
    QList<qint32> numbers;
    for (const Purchase& p : contents.purchases)
        numbers << p.recordNo;
    return numbers;
}

// Two reads alike to the sign of a zero: the same purchases, the same lines passed over.
void compareReads(const HistoryContents& fast, const HistoryContents& full)
{
    // QCOMPARE returns from this helper alone, not from the test that called it. A caller that
    // goes on afterwards has to ask QTest::currentTestFailed().
    QCOMPARE(fast.skippedLines, full.skippedLines);
    QCOMPARE(fast.purchases, full.purchases);
    // Equal lists have been established above, so one index fits both. The signs need a look of
    // their own because 0.0 == -0.0 holds for doubles: a count of "-0" read as 0 on one path and
    // -0 on the other would still compare equal.
    for (qsizetype i = 0; i < fast.purchases.size(); ++i) {
        const Purchase& a = fast.purchases.at(i);
        const Purchase& b = full.purchases.at(i);
        QCOMPARE(std::signbit(a.count), std::signbit(b.count));
        QCOMPARE(std::signbit(a.unitPrice), std::signbit(b.unitPrice));
        QCOMPARE(std::signbit(a.amount), std::signbit(b.amount));
    }
}

// Spells out the file name that PurchaseHistory uses inside the folder it is given. The same name
// stands in the error messages and mkdir calls below, so a change of name has to reach those too.
QString historyPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("購入履歴.csv"));
}

} // namespace

// Checks the history file in both directions: the bytes that append and historyLine produce, and
// what parseHistory, HistoryReader and PurchaseHistory make of bytes, including ones edited by
// hand or saved by a spreadsheet. Qt Test runs the private slots in turn and calls a slot once per
// row of the slot with the same name plus _data. Tests that write to disk make their own temporary
// folder, so none depends on files left by another.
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
    void formulaText_isMarkedAndReadBackAsTyped_data();
    void formulaText_isMarkedAndReadBackAsTyped();
    void read_fileSavedBySpreadsheet_data();
    void read_fileSavedBySpreadsheet();
    void parse_longTextsAreCut();
    void parse_takeBackCancelsItsPurchase_data();
    void parse_takeBackCancelsItsPurchase();
    void append_keepsTheFilesEncodingAndLineEnds_data();
    void append_keepsTheFilesEncodingAndLineEnds();
    void parse_fieldForms_data();
    void parse_fieldForms();
    void reader_inPieces_readsAsWhole_data();
    void reader_inPieces_readsAsWhole();
    void fastPath_readsAsTheFullRules_data();
    void fastPath_readsAsTheFullRules();
    void fastPath_generatedLines_readAsTheFullRules();
    void readEach_readsTheFileAsItWasWhenItBegan();
    void read_missingFile_isEmpty();
    void read_folderOfThatName_fails();
};

void TestPurchaseHistory::historyLine_data()
{
    QTest::addColumn<Purchase>("purchase");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("plain") << milk() << kMilkLine;
    // One purchase gathers the awkward cases. Quotes inside a text are doubled, a comma and a CR
    // LF stand as they are within the quotes, and blanks at the end of a text are dropped:
    // "低脂肪\r\n1L   " is written without its last three. The count of -1 at 98.5 gives an amount of
    // -98.5.
    Purchase awkward = milk(12, -1, 98.5);
    awkward.category = QStringLiteral("食品, 飲料");
    awkward.maker = QStringLiteral("\"特選\"牛乳社");
    awkward.productName = QStringLiteral("低脂肪\r\n1L   ");
    awkward.store = QStringLiteral("¥ショップ     ");
    QTest::newRow("comma, quote, CR LF, yen, trailing blanks, negative count")
        << awkward
        << QByteArray("2026-12-22T09:05:07,12,\"食品, 飲料\",\"\"\"特選\"\"牛乳社\",\"低脂肪\r\n1L\",\"¥ショップ\",-1,"
                      "98.5,-98.5\r\n");
    // Empty texts are still written as a pair of quotes, and a price of 0 gives plain 0 for price
    // and amount, with no sign or decimals.
    Purchase blank = milk(1, 1, 0);
    blank.category = blank.maker = blank.productName = blank.store = QString();
    QTest::newRow("blank texts, price 0") << blank << QByteArray("2026-12-22T09:05:07,1,\"\",\"\",\"\",\"\",1,0,0\r\n");
}

void TestPurchaseHistory::historyLine()
{
    QFETCH(Purchase, purchase);
    QFETCH(QByteArray, line);
    // The namespace has to be named: inside this class, historyLine alone means the test slot.
    QCOMPARE(core::historyLine(purchase), line);
}

// A first append has to create the file with mark and header before the line, and say so in the
// mark it returns. takeBack_restoresOldBytes relies on such a mark to have the file removed again.
void TestPurchaseHistory::append_toMissingFile_writesMarkHeaderAndLine()
{
    QTemporaryDir dir;
    const Result<PurchaseHistory::AppendMark> mark = PurchaseHistory(dir.path()).append(milk());
    QVERIFY2(mark.ok(), qPrintable(mark.message()));
    QVERIFY(mark->created);
    QCOMPARE(fileBytes(historyPath(dir)), kHeader + kMilkLine);
}

// Column "added" holds the bytes expected between the old content and the new line. It is just
// what the last line lacks of a CR LF: both characters when there is no end, "\n" after a lone CR,
// nothing after LF or CR LF. Without them the new purchase would run into the last old line.
void TestPurchaseHistory::append_endsAnUnendedLastLine_data()
{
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
    // Read before the append, so that the later comparison shows the old purchases unchanged and
    // the new one behind them. For the empty file this list is empty as well.
    const Result<HistoryContents> old = history.read();
    QVERIFY(old.ok());

    QVERIFY(history.append(milk()).ok());
    QCOMPARE(fileBytes(historyPath(dir)), before + added + kMilkLine);
    const Result<HistoryContents> read = history.read();
    QCOMPARE(read->purchases, old->purchases + QList<Purchase>{milk()});
    QCOMPARE(read->skippedLines, 0);
}

void TestPurchaseHistory::append_thenRead_givesThePurchaseBack()
{
    QTemporaryDir dir;
    const PurchaseHistory history(dir.path());
    Purchase awkward = milk(7, -3, 33.25);
    awkward.maker = QStringLiteral("\"A\",\r\nB¥\\");
    awkward.productName = QStringLiteral(" 頭の空白");
    QVERIFY(history.append(milk()).ok());
    QVERIFY(history.append(awkward).ok());
    const Result<HistoryContents> read = history.read();
    QVERIFY(read.ok());
    QCOMPARE(read->purchases, (QList<Purchase>{milk(), awkward}));
    QCOMPARE(read->skippedLines, 0);
}

// Each row names a way for the append to fail; the test body prepares the folder by comparing this
// text, so a new name here needs a branch there.
void TestPurchaseHistory::failedAppend_leavesFolderAsItWas_data()
{
    QTest::addColumn<QString>("fault"); // "full, new", "full, existing" or "folder"
    QTest::newRow("full disk, no file yet") << "full, new";
    QTest::newRow("full disk, file there") << "full, existing";
    QTest::newRow("a folder of that name") << "folder";
}

void TestPurchaseHistory::failedAppend_leavesFolderAsItWas()
{
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString path = historyPath(dir);
    if (fault == u"full, existing")
        writeFileBytes(path, kHeader + "2026-12-01T10:00:00,3,食品,明治,牛乳,駅前店,1,100,100");
    if (fault == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("購入履歴.csv")));
    // Taken after the fault is set up, as the state to which the folder must return. Where there
    // is no file, fileBytes gives "<missing>", and the same text is expected again after the
    // failed append.
    const QByteArray before = fileBytes(path);

    // Declared outside the inner block because it is checked after the block ends. It starts as a
    // failure just to have a value; the append overwrites it.
    Result<PurchaseHistory::AppendMark> mark = Status::failure(QString());
    {
        // The limit is the present size of the file, or 0 where there is none, so not one more
        // byte fits. It applies while this object lives: the braces end it before the checks
        // below.
        const FileSizeLimit full(before == "<missing>" ? 0 : before.size());
        mark = PurchaseHistory(dir.path()).append(milk());
    }
    QVERIFY(!mark.ok());
    QCOMPARE(fileBytes(path), before);
    // The folder stops the append at opening, the full disk at writing, and the two have different
    // messages. The second one promises that the file is as it was before, which the comparison of
    // bytes above has just confirmed.
    if (fault == u"folder") {
        QCOMPARE(mark.message(), QStringLiteral("購入履歴ファイル「購入履歴.csv」を開けません。"
                                                "ファイルの場所と書き込みの許可を確かめてください。") +
                                     kNotRegular);
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QCOMPARE(withoutReason(mark.message()), QStringLiteral("購入履歴ファイル「購入履歴.csv」に書き込めません。"
                                                               "ディスクの空き容量と書き込みの許可を確かめてください。"
                                                               "ファイルは書き込む前のままです。"));
    }
    // A failed first append must also remove the file it created. An empty file left behind would
    // be a change to the folder, even with no bytes in it.
    if (fault == u"full, new")
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// Appends are undone in reverse order, the newest first. Undoing the second brings back the exact
// bytes from before it; undoing the first, which had created the file, removes the file altogether
// rather than leaving a header.
void TestPurchaseHistory::takeBack_restoresOldBytes()
{
    QTemporaryDir dir;
    const PurchaseHistory history(dir.path());
    const Result<PurchaseHistory::AppendMark> first = history.append(milk());
    QVERIFY(first.ok());
    const QByteArray before = fileBytes(historyPath(dir));
    const Result<PurchaseHistory::AppendMark> second = history.append(milk(4));
    QVERIFY(second.ok());
    QVERIFY(history.takeBack(*second).ok());
    QCOMPARE(fileBytes(historyPath(dir)), before);
    QVERIFY(history.takeBack(*first).ok());
    QVERIFY(!QFileInfo::exists(historyPath(dir)));
}

// Rows are the bytes of a file, the record numbers expected in file order, and the number of lines
// passed over. reader_inPieces_readsAsWhole_data and fastPath_readsAsTheFullRules_data call this
// slot too, so a row added here is tested in three ways and the columns must stay as they are.
void TestPurchaseHistory::parse_toleratesEditedLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<qint32>>("recordNumbers");
    QTest::addColumn<int>("skipped");

    // One line with its texts in quotes and one with them bare, so that rows using both cover the
    // two forms. A row with a damaged line usually ends in "two", to show that reading goes on
    // after it.
    const QByteArray one = "2026-12-01T10:00:00,1,\"食品\",\"明治\",\"牛乳\",\"駅前店\",1,100,100\r\n";
    const QByteArray two = "2026-12-02T10:00:00,2,食品,森永,ヨーグルト,駅前店,2,150,300\r\n";
    QTest::newRow("as written") << kHeader + one + two << QList<qint32>{1, 2} << 0;
    // The first line is not dropped blindly as a header: where it holds a purchase, it is read as
    // one.
    QTest::newRow("no mark, no header") << one + two << QList<qint32>{1, 2} << 0;
    // Eight fields instead of nine: the line is passed over and counted, while the line after it
    // is read as usual. Too many fields, as in the next row, do no harm.
    QTest::newRow("missing column") << kHeader + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,1,100\r\n" + two
                                    << QList<qint32>{2} << 1;
    // A note typed beside the table: LibreOffice gives every row a tenth field, empty but on the note's row.
    QTest::newRow("extra columns") << kHeader + one.chopped(2) + ",\r\n" +
                                          "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,1,100,100,memo,,x\r\n"
                                   << QList<qint32>{1, 5} << 0;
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
    // 1e400 is beyond the range of a double, whose largest value is about 1.8e308.
    QTest::newRow("infinite price") << kHeader + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,1,1e400,1\r\n" + two
                                    << QList<qint32>{2} << 1;
    // An opening quote without its partner must not swallow the rest of the file, although quoted
    // text may contain line ends. One line is lost, and the lines behind it are read again from
    // their own start. In this row a later line has quotes that could be taken for the missing
    // one; in the next row no further quote follows.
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
                                    << QList<qint32>{5, 2} << 0;
    // Yen signs in both widths, a backslash in place of one, full-width digits and a grouping
    // comma are accepted: "-￥1,980" is -1980, and －２ is -2. Record 7 is the one line skipped. Even
    // if all its fields read as numbers, an amount of -198 cannot go with a count of 1.
    QTest::newRow("currency formats") << kHeader + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,2,￥198,￥396\r\n" +
                                             "2026-12-01T10:00:00,6,食品,明治,牛乳,駅前店,-10,¥198,\"-￥1,980\"\r\n" +
                                             "2026-12-01T10:00:00,7,食品,明治,牛乳,駅前店,１,１９８円,\"¥-198\"\r\n" +
                                             "2026-12-01T10:00:00,8,食品,明治,牛乳,駅前店,－２,\\100,－２００\r\n"
                                      << QList<qint32>{5, 6, 8} << 1;
    // A sign without digits is not taken for 0, so both lines are skipped. An amount or price of
    // nothing would otherwise slip in as a real value.
    QTest::newRow("a sign or a yen sign alone") << kHeader + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,1,￥,1\r\n" +
                                                       "2026-12-01T10:00:00,6,食品,明治,牛乳,駅前店,1,-,1\r\n" + two
                                                << QList<qint32>{2} << 2;
    // What no record can hold: numbers past its 16-bit fields, an amount of the other sign than the count.
    QTest::newRow("numbers no purchase can have")
        << kHeader + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,1,100,1e308\r\n" +
               "2026-12-01T10:00:00,6,食品,明治,牛乳,駅前店,-5,-100,500\r\n" +
               "2026-12-01T10:00:00,7,食品,明治,牛乳,駅前店,32768,1,32768\r\n" +
               "2026-12-01T10:00:00,8,食品,明治,牛乳,駅前店,1,-32768,-32768\r\n" +
               "2026-12-01T10:00:00,9,食品,明治,牛乳,駅前店,32767,32767,1073676290\r\n" +
               "2026-12-01T10:00:00,10,食品,明治,牛乳,駅前店,1,-50,-50\r\n" + two
        << QList<qint32>{2} << 6;
    // The counterpart of the row above: values right on the limits are accepted. Record 8 shows
    // that a count of 0 goes with a negative amount, and that the amount need not be count ×
    // price: 0 × -100 is not -500.
    QTest::newRow("numbers at the record's limits")
        << kHeader + "2026-12-01T10:00:00,5,食品,明治,牛乳,駅前店,32767,32767,1073676289\r\n" +
               "2026-12-01T10:00:00,6,食品,明治,牛乳,駅前店,-32767,32767,-1073676289\r\n" +
               "2026-12-01T10:00:00,7,食品,明治,牛乳,駅前店,-5,-100,-500\r\n" +
               "2026-12-01T10:00:00,8,食品,明治,牛乳,駅前店,0,-100,-500\r\n" +
               "2026-12-01T10:00:00,9,食品,明治,牛乳,駅前店,1,0,0\r\n"
        << QList<qint32>{5, 6, 7, 8, 9} << 0;
    QTest::newRow("blank lines pass unseen") << kHeader + "\r\n" + one + "\r\n\r\n" + two + "\r\n"
                                             << QList<qint32>{1, 2} << 0;
    QTest::newRow("last line without its end") << kHeader + one + two.chopped(2) << QList<qint32>{1, 2} << 0;
    QTest::newRow("LF line ends") << QByteArray(kHeader + one + two).replace("\r\n", "\n") << QList<qint32>{1, 2} << 0;
    // A spreadsheet may rewrite the date with slashes, a one-digit day and no seconds, and group
    // thousands with commas. Such a number needs its quotes, or "1,000" would be two fields.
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
    // The leading :: reaches the helper function; the fetched variable of the same name hides it
    // here.
    QCOMPARE(::recordNumbers(contents), recordNumbers);
    QCOMPARE(contents.skippedLines, skipped);
}

// A CR LF within quotes belongs to the text and does not end the line. If it did, there would be
// two broken lines instead of one purchase, and the product name would lose its second part.
void TestPurchaseHistory::parse_quotedLineEnd_isPartOfText()
{
    const HistoryContents contents =
        parseHistory(kHeader + "2026-12-01T10:00:00,1,\"食品\",\"明治\",\"牛乳\r\n1L\",\"\",1,100,100\r\n");
    QCOMPARE(contents.skippedLines, 0);
    QCOMPARE(contents.purchases.size(), 1);
    QCOMPARE(contents.purchases.first().productName, QStringLiteral("牛乳\r\n1L"));
    QCOMPARE(contents.purchases.first().time, QTime(10, 0));
}

// A text that starts with =, +, -, @, a tab or a CR is written with an apostrophe in front, since
// a spreadsheet could take it for a formula. A text that starts with an apostrophe gets a second
// one: reading takes one off, so 'quoted would otherwise come back as quoted. The last two rows
// need no mark, as the sign is not the first character.
void TestPurchaseHistory::formulaText_isMarkedAndReadBackAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("=") << "=1+1" << QByteArray("\"'=1+1\"");
    QTest::newRow("a link") << "=HYPERLINK(\"http://example.com\",\"x\")"
                            << QByteArray("\"'=HYPERLINK(\"\"http://example.com\"\",\"\"x\"\")\"");
    QTest::newRow("+") << "+81" << QByteArray("\"'+81\"");
    QTest::newRow("-") << "-ハーフ" << QByteArray("\"'-ハーフ\"");
    QTest::newRow("@") << "@sum" << QByteArray("\"'@sum\"");
    QTest::newRow("tab") << "\t=1" << QByteArray("\"'\t=1\"");
    QTest::newRow("CR") << "\r=1" << QByteArray("\"'\r=1\"");
    QTest::newRow("the mark itself") << "'quoted" << QByteArray("\"''quoted\"");
    QTest::newRow("a formula sign further in") << "1=1" << QByteArray("\"1=1\"");
    QTest::newRow("a blank first") << " =1" << QByteArray("\" =1\"");
}

void TestPurchaseHistory::formulaText_isMarkedAndReadBackAsTyped()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    Purchase p = milk();
    p.category = p.maker = p.productName = p.store = text;
    const QByteArray fields = field + ',' + field + ',' + field + ',' + field;
    // The four text fields are written whole, even where the text is longer than the category may
    // be. The cut to ten characters checked below therefore happens on reading.
    QCOMPARE(core::historyLine(p), "2026-12-22T09:05:07,3," + fields + ",2,98,196\r\n");

    QTemporaryDir dir;
    const PurchaseHistory history(dir.path());
    QVERIFY(history.append(p).ok());
    const Result<HistoryContents> read = history.read();
    QVERIFY(read.ok());
    QCOMPARE(read->skippedLines, 0);
    const QString cut = text.left(10); // the category's width
    // value(0) gives a default purchase if the list is empty, so a missing purchase shows up as a
    // failed comparison and not as an access past the end.
    QCOMPARE(read->purchases.value(0).category, cut);
    QCOMPARE(read->purchases.value(0).productName, text);
}

void TestPurchaseHistory::read_fileSavedBySpreadsheet_data()
{
    // Files as LibreOffice Calc 7.4 and gnumeric's ssconvert saved them, and per purchase its record, product name,
    // count, price and amount.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("purchases");
    // Both purchases have record 1 and the same price, but counts of 2 and -10. They are not a
    // purchase and its take-back, so neither cancels the other and both are expected.
    const QStringList milk{"1 牛乳 2 198 396", "1 牛乳 -10 198 -1980"};
    // A currency format (shown as saved), and "memo" typed in J3: a tenth field on every row.
    QTest::newRow("currency, a note beside, UTF-8") << "currency-and-note-utf8.csv" << milk;
    QTest::newRow("the same in Shift_JIS") << "currency-and-note-shift-jis.csv" << milk;
    QTest::newRow("the same in LibreOffice's Unicode") << "currency-and-note-unicode.csv" << milk;
    const QStringList formulas{"1 =1+1 1 120 120", "2 -ハーフ 2 98.5 197", "3 @sum 1 396 396"};
    QTest::newRow("marked formulas, saved again by LibreOffice") << "formulas-resaved.csv" << formulas;
    // ssconvert takes the mark off as it saves: the texts come back all the same.
    QTest::newRow("marked formulas, saved again by ssconvert")
        << "formulas-ssconvert.csv" << QStringList{formulas[0], formulas[1], "3 @sum 1 396 396"};
}

void TestPurchaseHistory::read_fileSavedBySpreadsheet()
{
    QFETCH(QString, file);
    QFETCH(QStringList, purchases);
    const QString path = QFINDTESTDATA(QStringLiteral("historyfiles/") + file);
    // QFINDTESTDATA gives an empty path when it finds no such file, so a missing sample stops the
    // test here with a clear cause.
    QVERIFY(!path.isEmpty());
    QTemporaryDir dir;
    // The sample is copied under the name that PurchaseHistory looks for, which leaves the
    // original untouched and sends the test through the real file reading, detection of the
    // encoding included.
    QVERIFY(QFile::copy(path, historyPath(dir)));
    const Result<HistoryContents> read = PurchaseHistory(dir.path()).read();
    QVERIFY(read.ok());
    QCOMPARE(read->skippedLines, 0);
    QStringList found;
    for (const Purchase& p : read->purchases)
        found << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(p.recordNo)
                     .arg(p.productName)
                     .arg(p.count)
                     .arg(p.unitPrice)
                     .arg(p.amount);
    QCOMPARE(found, purchases);
}

// Texts past their width are shortened, and the line is still read. The cut counts characters, not
// bytes: 30 times 店 is 90 bytes in UTF-8 and comes back as 20 characters. The maker is checked to
// show that the fields after the very long one have not moved.
void TestPurchaseHistory::parse_longTextsAreCut()
{
    const QByteArray category(60000, 'c');
    const QByteArray store = QString(30, u'店').toUtf8();
    const HistoryContents contents =
        parseHistory(kHeader + "2026-12-01T10:00:00,1," + category + ",明治,牛乳," + store + ",1,100,100\r\n");
    QCOMPARE(contents.purchases.size(), 1);
    // No more characters than the record's fields hold bytes: 10 and 20.
    QCOMPARE(contents.purchases.first().category, QString(10, u'c'));
    QCOMPARE(contents.purchases.first().store, QString(20, u'店'));
    QCOMPARE(contents.purchases.first().maker, QStringLiteral("明治"));
}

// A take-back is a line like its purchase but with the count and amount negated. The two cancel in
// either order, and one take-back removes one purchase, not all that look alike. The last four
// rows each change one thing, after which both lines must remain.
void TestPurchaseHistory::parse_takeBackCancelsItsPurchase_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("left"); // record and count of each purchase left

    const QByteArray bought = "2026-12-01T10:00:00,1,食品,明治,牛乳,駅前店,2,100,200\r\n";
    const QByteArray takenBack = "2026-12-01T10:00:00,1,食品,明治,牛乳,駅前店,-2,100,-200\r\n";
    const QByteArray other = "2026-12-02T10:00:00,2,食品,森永,ヨーグルト,駅前店,1,150,150\r\n";
    QTest::newRow("the pair cancels") << bought + other + takenBack << QStringList{"2 1"};
    QTest::newRow("sorted: the take-back first") << takenBack + bought << QStringList{};
    QTest::newRow("one take-back for one of two") << bought + bought + takenBack << QStringList{"1 2"};
    QTest::newRow("another time is no pair")
        << bought + QByteArray(takenBack).replace("10:00:00", "10:00:01") << QStringList{"1 2", "1 -2"};
    // Replaces the price alone, as ",100," occurs once in the line; the amount stays at -200.
    QTest::newRow("another price is no pair")
        << bought + QByteArray(takenBack).replace(",100,", ",101,") << QStringList{"1 2", "1 -2"};
    QTest::newRow("another record is no pair")
        << bought + QByteArray(takenBack).replace(",1,", ",3,") << QStringList{"1 2", "3 -2"};
    QTest::newRow("another count is no pair")
        << bought + QByteArray(takenBack).replace(",-2,100,-200", ",-1,100,-100") << QStringList{"1 2", "1 -1"};
}

void TestPurchaseHistory::parse_takeBackCancelsItsPurchase()
{
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, left);
    const HistoryContents contents = parseHistory(kHeader + lines);
    QStringList found;
    for (const Purchase& p : contents.purchases)
        found << QStringLiteral("%1 %2").arg(p.recordNo).arg(p.count);
    QCOMPARE(found, left);
    // Lines that cancel each other out were understood, so they do not count as skipped.
    QCOMPARE(contents.skippedLines, 0);
}

// An append has to follow the file it finds, in encoding, mark and line ends, or the file would
// become a mix that no program reads properly. "before" is the old file and "added" the exact
// bytes expected behind it.
void TestPurchaseHistory::append_keepsTheFilesEncodingAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("added");

    Purchase p = milk();
    p.store = QStringLiteral("¥ショップ");
    const QByteArray line = "2026-12-22T09:05:07,3,\"食品\",\"明治\",\"牛乳\",\"¥ショップ\",2,98,196\r\n";
    // The same line in Shift_JIS, without its end, which each row adds to suit its file. The yen
    // sign becomes a single backslash byte there, and the test still expects ¥ when it reads the
    // purchase back.
    const QByteArray sjisLine = "2026-12-22T09:05:07,3,\"\x90\x48\x95\x69\",\"\x96\xBE\x8E\xA1\",\"\x8B\x8D\x93\xFB\","
                                "\"\\\x83\x56\x83\x87\x83\x62\x83\x76\",2,98,196";
    const QByteArray sjis = "\x93\xFA\x8E\x9E,\x83\x8C\x83\x52\x81\x5B\x83\x68\x94\xD4\x8D\x86\n"
                            "2026-12-01T10:00:00,1,\x90\x48\x95\x69,,,,1,100,100\n";
    QTest::newRow("Shift_JIS, LF") << sjis << sjisLine + "\n";
    QTest::newRow("Shift_JIS, CR LF, no last line end")
        << QByteArray(sjis).replace("\n", "\r\n").chopped(2) << "\r\n" + sjisLine + "\r\n";
    const QByteArray utf8 = "日時,レコード番号\n2026-12-01T10:00:00,1,食品,,,,1,100,100\n";
    QTest::newRow("UTF-8 without its mark, LF") << utf8 << line.chopped(2) + "\n";
    QTest::newRow("as written") << kHeader + kMilkLine << line;
    // The text has 14 UTF-16 units, hence 2 * 14 bytes. The length must be given because half of
    // many characters is a zero byte, at which a plain C string would end. The units are taken in
    // the machine's own byte order, so they match the FF FE mark on a little-endian machine.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") +
        QByteArray::fromRawData(reinterpret_cast<const char*>(u"日時,レコード番号\r\n1\r\n"), 2 * 14);
    const QByteArray utf16Line(reinterpret_cast<const char*>(QString::fromUtf8(line).utf16()),
                               2 * QString::fromUtf8(line).size());
    QTest::newRow("UTF-16") << utf16 << utf16Line;
    // The lone "1" is the first half of a two-byte character. Expected are a zero byte that
    // completes it, then CR and LF of two bytes each, 5 bytes in all, and after them the line.
    // Without the zero byte everything that follows would be shifted by one byte and unreadable.
    QTest::newRow("UTF-16 cut in a character") << utf16 + "1" << QByteArray("\0\r\0\n\0", 5) + utf16Line;
}

void TestPurchaseHistory::append_keepsTheFilesEncodingAndLineEnds()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, added);
    QTemporaryDir dir;
    writeFileBytes(historyPath(dir), before);
    const PurchaseHistory history(dir.path());
    // Has to be the purchase from which the data slot made its lines, store name included.
    Purchase p = milk();
    p.store = QStringLiteral("¥ショップ");
    QVERIFY(history.append(p).ok());
    // Compared as hex so that a failure shows the bytes themselves; Shift_JIS and UTF-16 would be
    // hard to tell apart as text.
    QCOMPARE(fileBytes(historyPath(dir)).toHex(' '), (before + added).toHex(' '));
    const Result<HistoryContents> read = history.read();
    QVERIFY(read.ok());
    QCOMPARE(read->purchases.last(), p);
}

// Blanks around a field are dropped, whether it is bare or quoted, but blanks inside the quotes
// belong to the text. So quotes are what keeps a leading blank through writing and reading.
void TestPurchaseHistory::parse_fieldForms_data()
{
    // The category field as it stands in the line, and the text read.
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("category");
    QTest::newRow("bare") << QByteArray("食品") << "食品";
    QTest::newRow("quoted") << QByteArray("\"食品\"") << "食品";
    QTest::newRow("empty, bare") << QByteArray() << "";
    QTest::newRow("empty, quoted") << QByteArray("\"\"") << "";
    QTest::newRow("blanks around a bare field are trimmed") << QByteArray(" \t食品 ") << "食品";
    QTest::newRow("blanks outside the quotes") << QByteArray(" \"食品\" ") << "食品";
    QTest::newRow("blanks inside the quotes are kept") << QByteArray("\" 食品 \"") << " 食品 ";
    QTest::newRow("a doubled quote") << QByteArray("\"食\"\"品\"") << "食\"品";
    QTest::newRow("a comma in quotes") << QByteArray("\"食,品\"") << "食,品";
}

void TestPurchaseHistory::parse_fieldForms()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, category);
    // The three line ends must give the same result. With no end at all, the amount runs into the
    // next date, "100" + "2026-12-22T09:05:07", which is no number: the two lines count as one,
    // and that one is skipped.
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r"), QByteArray()}) {
        const HistoryContents contents =
            parseHistory(kHeader + "2026-12-01T10:00:00,1," + field + ",明治,牛乳,駅前店,1,100,100" + end + kMilkLine);
        QCOMPARE(contents.skippedLines, end.isEmpty() ? 1 : 0);
        if (end.isEmpty())
            continue; // runs into the next line
        QCOMPARE(contents.purchases.size(), 2);
        QCOMPARE(contents.purchases.first().category, category);
        QCOMPARE(contents.purchases.last(), milk());
    }
}

// Takes over the rows of the tolerance test and adds two that matter when bytes arrive in pieces:
// a CR LF inside quotes, and UTF-16, where a piece of odd size ends in the middle of a character.
void TestPurchaseHistory::reader_inPieces_readsAsWhole_data()
{
    parse_toleratesEditedLines_data();
    QTest::newRow("a quoted line end, a CR LF cut in two")
        << kHeader + "2026-12-01T10:00:00,1,\"食品\",\"明治\",\"牛乳\r\n1L\",\"\",1,100,100\r\n" + kMilkLine
        << QList<qint32>{1, 3} << 0;
    QTest::newRow("UTF-16") << fileBytes(QFINDTESTDATA("historyfiles/currency-and-note-unicode.csv"))
                            << QList<qint32>{1, 1} << 0;
}

void TestPurchaseHistory::reader_inPieces_readsAsWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<qint32>, recordNumbers);
    QFETCH(int, skipped);
    // Every size of piece up to a line and more: a piece may end inside a character, a quote or a CR LF.
    for (const qsizetype piece : {1, 2, 3, 5, 7, 13, 64, 1 << 20}) {
        HistoryContents contents;
        // A new reader for each size of piece, as it carries a half-read line from one feed to the
        // next. It hands over each purchase through the callback, which writes to contents, so
        // contents is declared first and outlives it.
        HistoryReader reader([&contents](Purchase&& p) { contents.purchases.append(std::move(p)); });
        // The last piece may be shorter than the rest, and sliced must not reach past the end. An
        // empty file is not fed at all and goes straight to finish.
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        // finish has to follow the last piece: a last line without a line end is complete only
        // when the reader learns that nothing more comes. It also gives the number of skipped
        // lines.
        contents.skippedLines = reader.finish();
        QCOMPARE(::recordNumbers(contents), recordNumbers);
        QCOMPARE(contents.skippedLines, skipped);
        // Record numbers alone would miss a text damaged where two pieces meet, so the purchases
        // are also compared with those of a single parse.
        QCOMPARE(contents.purchases, parseHistory(bytes).purchases);
    }
}

void TestPurchaseHistory::fastPath_readsAsTheFullRules_data()
{
    parse_toleratesEditedLines_data();
    for (const char* file : {"currency-and-note-utf8.csv", "currency-and-note-shift-jis.csv",
                             "currency-and-note-unicode.csv", "formulas-resaved.csv", "formulas-ssconvert.csv"}) {
        // The empty list and -1 merely fill the columns of the shared table. The test fetches the
        // bytes alone, since it compares two reads with each other and not with fixed results.
        QTest::newRow(file) << fileBytes(QFINDTESTDATA(QStringLiteral("historyfiles/") + QLatin1String(file)))
                            << QList<qint32>{} << -1;
    }
}

// Plain lines read from the bytes give what libcsv and the spreadsheet rules give, line for line.
void TestPurchaseHistory::fastPath_readsAsTheFullRules()
{
    QFETCH(QByteArray, bytes);
    compareReads(parseHistory(bytes, HistoryReader::Path::Fast), parseHistory(bytes, HistoryReader::Path::FullRules));
}

// Lines made of fields in every form the reader meets, plain and not: whatever the mix, the two paths agree.
void TestPurchaseHistory::fastPath_generatedLines_readAsTheFullRules()
{
    // In this list and the three after it, the plain forms come first, and the calls of field
    // below say how many there are: 3 dates, 3 records, 9 numbers, 2 texts. New awkward forms
    // belong at the end, or those counts must change too.
    const QList<QByteArray> dates{"2026-12-01T10:00:00",
                                  "2026-12-01T10:00:59",
                                  "2026-12-02T23:59:59",
                                  "2026-02-30T10:00:00",
                                  "2026-12-01T24:00:00",
                                  "2026-12-01T10:60:00",
                                  "2026/12/1 10:00",
                                  "2026-12-01 10:00:00",
                                  "2026-1-5T8:00",
                                  "2024-02-29T00:00:00",
                                  "2025-02-29T00:00:00",
                                  "２０２６-12-01T10:00:00",
                                  "2026-12-01T10:00:00 ",
                                  "\"2026-12-01T10:00:00\"",
                                  "2026-12-01T10:00:0a",
                                  "2026-12-01X10:00:00",
                                  ""};
    const QList<QByteArray> records{"1",   "7",   "32767", "32768", "0",     "-1", "1.0", "1.5",
                                    "007", "1e1", "+3",    "３",    "\"5\"", " 5", ""};
    // Among the first nine is "-0", the reason why compareReads looks at signs. The rest lie on or
    // past the limits, such as 1073676289 and 1073676290, or are forms that number parsers differ
    // on, such as ".5", "5.", "0x10" and "nan".
    const QList<QByteArray> numbers{
        "1",     "2",     "-1",     "-0",         "0",          "0.5",   "98.5", "-98.5",        "1e3",
        "32767", "32768", "-32768", "1073676289", "1073676290", "inf",   "nan",  "1e400",        "+1",
        "１",    "￥198", "¥198",   "198円",      "\"1,000\"",  "\\100", "－２", "\"-￥1,980\"", ".5",
        "5.",    "0x10",  "",       "\"2\"",      " 2",         "2 ",    "-",    "1234567890",   "-999999999"};
    // Besides quoting, these cover bytes that are not UTF-8, a UTF-8 character cut short, the
    // replacement character itself, and a text of 52 characters, longer than the category or the
    // store may be.
    const QList<QByteArray> texts{"食品",
                                  "\"食品\"",
                                  "",
                                  "\"\"",
                                  "'=1+1",
                                  "\"'@sum\"",
                                  "\x8B\x8D\x93\xFB",
                                  "\"\x8B\x8D\x93\xFB\"",
                                  "ﾊﾟﾝ",
                                  "abc",
                                  "\"食,品\"",
                                  "\"食\"\"品\"",
                                  " 食品",
                                  "\xE9\xA3",
                                  "0123456789012345678901234567890123456789012345678901",
                                  "\xEF\xBF\xBD",
                                  "a\\b",
                                  "\"a\rb\"",
                                  "\"\""};
    // CR LF stands three times to be drawn more often, in three of eight picks. The last entry is
    // an extra field with a line end inside its quotes.
    const QList<QByteArray> ends{"\r\n", "\r\n", "\r\n", "\n", "\r", ",\r\n", ",memo\r\n", ",\"x\r\ny\"\r\n"};
    // A fixed seed makes the same lines on each run of a build, so a reported round can be
    // repeated. One more draw, or a longer list, changes the lines that follow.
    QRandomGenerator random(27);
    const auto pick = [&random](const QList<QByteArray>& from) { return from.at(random.bounded(from.size())); };
    for (int round = 0; round < 40; ++round) {
        // Odd rounds start with mark and header, even ones directly with a line, so the two paths
        // also have to agree on how a file begins.
        QByteArray bytes = round % 2 ? kHeader : QByteArray();
        for (int line = 0; line < 200; ++line) {
            // Mostly fields as the program writes them, so that most lines are fast and the others differ by a field.
            const auto field = [&](const QList<QByteArray>& from, int written) {
                // Four times in five the field comes from the first "written" entries of its list,
                // otherwise from the whole list. For numbers that means "1" to "1e3" in most
                // cases.
                return random.bounded(5) != 0 ? from.at(random.bounded(written)) : pick(from);
            };
            QByteArray l = field(dates, 3) + ',' + field(records, 3);
            for (int t = 0; t < 4; ++t)
                l += ',' + field(texts, 2);
            for (int n = 0; n < 3; ++n)
                l += ',' + field(numbers, 9);
            bytes += l + pick(ends);
        }
        compareReads(parseHistory(bytes, HistoryReader::Path::Fast),
                     parseHistory(bytes, HistoryReader::Path::FullRules));
        // A failed comparison has returned only from compareReads, so the loop must stop itself.
        // The round is printed because the seed makes it reproducible.
        if (QTest::currentTestFailed()) {
            qWarning() << "round" << round;
            return;
        }
    }
}

void TestPurchaseHistory::readEach_readsTheFileAsItWasWhenItBegan()
{
    QTemporaryDir dir;
    const PurchaseHistory history(dir.path());
    // More than the MiB read at a time, so that the file is read again after the append.
    QByteArray bytes = kHeader;
    while (bytes.size() < 3 * 1024 * 1024 / 2)
        bytes += kMilkLine;
    writeFileBytes(historyPath(dir), bytes);
    // Divides without remainder, as the file is the header and whole copies of one line.
    const qsizetype lines = (bytes.size() - kHeader.size()) / kMilkLine.size();

    qsizetype read = 0;
    // The append happens inside the callback for the first purchase, while the file is still being
    // read. The read must end where the file ended when it began, so it counts the old lines and
    // not the new one. A fresh read afterwards finds one more, which proves that the append did
    // take place.
    const Result<qsizetype> skipped = history.readEach([&](Purchase&&) {
        if (read++ == 0)
            QVERIFY(history.append(milk(4)).ok());
    });
    QVERIFY(skipped.ok());
    QCOMPARE(*skipped, 0);
    QCOMPARE(read, lines);
    QCOMPARE(history.read()->purchases.size(), lines + 1);
}

// No file means no purchases yet and is not an error. Reading must not create one either: the next
// append would then find a file where it expects to write a new one.
void TestPurchaseHistory::read_missingFile_isEmpty()
{
    QTemporaryDir dir;
    const Result<HistoryContents> read = PurchaseHistory(dir.path()).read();
    QVERIFY(read.ok());
    QVERIFY(read->purchases.isEmpty());
    QVERIFY(!QFileInfo::exists(historyPath(dir)));
}

// Something that is there but is no regular file is an error, unlike a missing file. Giving back
// an empty history here would hide the purchases' absence from the user.
void TestPurchaseHistory::read_folderOfThatName_fails()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("購入履歴.csv")));
    const Result<HistoryContents> read = PurchaseHistory(dir.path()).read();
    QVERIFY(!read.ok());
    QCOMPARE(read.message(), QStringLiteral("購入履歴ファイル「購入履歴.csv」を読み込めません。") + kNotRegular);
}

// Provides main with a QCoreApplication, so the tests run without a display. The moc include after
// it is needed because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPurchaseHistory)
#include "tst_purchasehistory.moc"
