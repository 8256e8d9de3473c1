// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/fileaccess.h"
#include "core/files/writejournal.h"
#include "core/history/historysummary.h"
#include "core/rules/entry.h"
#include "core/rules/takeback.h"
#include "core/text/cp932.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace core;

namespace {

// Both writes fall on 22 December, after the last day twentyLines covers, and their times differ,
// so a first and a second purchase of one test never share a timestamp.
const QDateTime kFirstWrite(QDate(2026, 12, 22), QTime(9, 5, 7));
const QDateTime kSecondWrite(QDate(2026, 12, 22), QTime(9, 6, 0));
const QDate kToday(2026, 12, 22);

// Text fields are padded with spaces to 10, 30, 50 and 20 characters. leftJustified pads but does
// not cut, so a name passed in has to fit in 50 characters by itself.
ProductRecord product(const QString& name, qint16 average, qint16 stock)
{
    ProductRecord record;
    record.category = QStringLiteral("食品").leftJustified(10);
    record.maker = QStringLiteral("明治").leftJustified(30);
    record.productName = name.leftJustified(50);
    record.cheapestStore = QStringLiteral("イオン").leftJustified(20);
    record.averagePrice = average;
    record.lowestPrice = 95;
    record.stock = stock;
    record.totalCount = 3;
    record.totalAmount = 300;
    // The two dates are day counts held as floating-point numbers. The .25 gives the second one a
    // fraction, which a take-back has to bring back exactly, as the catalogue is compared byte for
    // byte.
    record.startDate = 37895.0;
    record.auxDate = 40000.25;
    return record;
}

// Record 2 is the worked purchase: lowest 95, stock 2, 3 bought for 300 yen, average 100.
QList<ProductRecord> threeRecords()
{
    // A record's number is its place in this list counted from 1, so a box of 4 addresses the
    // place after the last one. Only the average of record 2 agrees with the totals that product()
    // gives to all three: 300 / 3 = 100.
    return {product(QStringLiteral("牛乳"), 200, 5), product(QStringLiteral("食パン"), 100, 2),
            product(QStringLiteral("卵"), 250, 1)};
}

// Twenty purchases of record 1: a history longer than a write's journal.
QByteArray twentyLines()
{
    // The header comes first because the lines are read back through parseHistory. Each day is
    // padded to two digits, so day 1 becomes 2026-12-01, and each line ends in CR LF.
    QByteArray lines = historyHeader();
    for (int day = 1; day <= 20; ++day)
        lines += QStringLiteral("2026-12-%1T10:00:00,1,食品,明治,牛乳,イオン,1,200,200\r\n")
                     .arg(day, 2, 10, QChar(u'0'))
                     .toUtf8();
    return lines;
}

// As a spreadsheet saves it again in Shift_JIS.
QByteArray shiftJisLines()
{
    // The columns are those of twentyLines, but the one purchase is of record 2, the record its
    // test row writes to. The Japanese header is encoded along with the line, so the whole file is
    // in one encoding.
    return cp932::encode(QStringLiteral("日時,レコード番号,分類,メーカー,品名,店舗,購入数,単価,金額\r\n"
                                        "2026-12-01T10:00:00,2,食品,明治,食パン,イオン,1,100,100\r\n"));
}

// One "書込" of count at price on the record the box names, the boxes filled as an opening fills them.
Result<WriteOutcome> writePurchase(const QString& dir, const QString& recordBox, const QString& count,
                                   const QString& price, const QDateTime& at, const QString& name = QString())
{
    Catalogue catalogue(dir);
    EntryTexts texts;
    {
        // The session lives only in this inner block: it has ended before writeEntry gets the same
        // catalogue. The number is parsed before readRecord uses it, and a failure of any of the
        // three steps ends the helper without a write.
        const CatalogueSession session(catalogue);
        const Result<qint32> recordNo = recordNumberOf(recordBox);
        if (!session.opened() || !recordNo || !catalogue.readRecord(*recordNo))
            return Result<WriteOutcome>::failure(QStringLiteral("no record"));
        // The texts come from the buffer that readRecord has just filled, so this must follow the
        // read.
        texts = recordTexts(catalogue.recordBuffer(), recordBox, ShowVariant::Opened);
    }
    // A given name wins. Otherwise a stored name stays, and only a record whose name is blank
    // after trimming its padding, as a new one is, gets 豆腐.
    if (!name.isEmpty())
        texts.productName = name;
    else if (texts.productName.trimmed().isEmpty())
        texts.productName = QStringLiteral("豆腐");
    texts.todayCount = count;
    texts.todayUnitPrice = price;
    return writeEntry(texts, catalogue, PurchaseHistory(dir), at);
}

// Works on a new Catalogue and a new PurchaseHistory, so nothing but the WriteOutcome is carried
// over from the write. The box text is the one the write handed back, not the one typed: after a
// box of 100 on three records it is 4.
Result<TakeBackOutcome> takeBack(const QString& dir, const WriteOutcome& written)
{
    Catalogue catalogue(dir);
    return takeBackWrite(written.undo, written.shown.recordNo, catalogue, PurchaseHistory(dir));
}

// What the two chart windows read from the history, for one record.
struct Charts {
    PriceChartData price;
    SpendingChartData spending;
};

// The price chart is read for one record, the spending chart for the history as a whole. A read
// failure ends the program through qFatal, because QVERIFY returns without a value and so cannot
// stand in a function that returns one.
Charts chartsOf(const QString& dir, qint32 recordNo)
{
    const PurchaseHistory history(dir);
    const Result<PriceChartData> price = readPriceChart(history, recordNo);
    const Result<SpendingChartData> spending = readSpendingChart(history, kToday);
    if (!price || !spending)
        qFatal("the history cannot be read");
    return {*price, *spending};
}

// The defaulted comparison covers both members, so one comparison of two snapshots tells whether
// either file has changed.
struct Files {
    QByteArray catalogue;
    QByteArray history;
    bool operator==(const Files&) const = default;
};

Files filesIn(const QString& dir)
{
    return {fileBytes(cataloguePath(dir)), fileBytes(historyPath(dir))};
}

// A flag of the file system's (chattr), which root alone may give or take.
bool setFileFlag(const QString& path, int flag, bool on)
{
    // Reading and setting the flags are ioctl calls on a descriptor, and one opened for reading is
    // enough. That matters for a file that may not be opened for writing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    // The present flags are fetched first so that only the asked one changes: it is added with |
    // or removed with & ~. The && chain stops at the first failure, so flags that could not be
    // read are never written back.
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags = on ? flags | flag : flags & ~flag, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    return set;
}

// A file that even root cannot write (immutable), or one the user may only read; false when neither can be had.
bool makeUnwritable(const QString& path, bool on)
{
    // Permission bits do not hold root back, so they serve only for other users; root needs the
    // immutable flag, which not every file system has. The on argument works both ways, so the
    // same call also lifts the obstacle.
    if (::geteuid() != 0)
        return QFile::setPermissions(path, on ? QFile::ReadOwner : QFile::ReadOwner | QFile::WriteOwner);
    return setFileFlag(path, FS_IMMUTABLE_FL, on);
}

} // namespace

// Each test builds a catalogue, and where it needs one a history, in its own temporary folder,
// books a purchase with writePurchase and undoes it with takeBack. The catalogue must come back
// byte for byte. The history keeps both the purchase's line and the line cancelling it, so it is
// compared by the purchases parsed from it. A slot ending in _data supplies the rows for the slot
// it is named after.
class TestTakeBack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void takeBack_putsBothFilesBack_data();
    void takeBack_putsBothFilesBack();
    void takeBack_newRecord_nextProductGetsNoneOfItsPurchase();
    void takeBack_failure_changesNothing_data();
    void takeBack_failure_changesNothing();
    void takeBack_killedAtAnyStep_restartFindsBothFilesAgreeing();
};

void TestTakeBack::takeBack_putsBothFilesBack_data()
{
    QTest::addColumn<int>("records");        // in the catalogue before the writes
    QTest::addColumn<QByteArray>("tail");    // bytes after the last whole record
    QTest::addColumn<QByteArray>("history"); // the file before the writes; "<missing>" for none
    QTest::addColumn<QString>("recordBox");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("name");       // typed over the product name; "" keeps it
    QTest::addColumn<bool>("writtenBefore"); // a purchase of 1 at 100 first, which stays
    // The record the write has to land on. A box of 2.5 lands on record 2, and boxes of 9 and 100
    // both land on 4, the first free place after three records.
    QTest::addColumn<qint32>("recordNo");
    // The box text expected after the take-back: 2.5 stays as typed, while 100 has become 4.
    QTest::addColumn<QString>("shownBox");

    // Needs to be a QByteArray, as Qt Test turns a plain string literal streamed into a row into a
    // QString, which would not match the column's type.
    const QByteArray none("<missing>");
    QTest::newRow("ordinary purchase") << 3 << QByteArray() << twentyLines() << "2"
                                       << "2"
                                       << "" << false << 2 << "2";
    QTest::newRow("record box 2.5") << 3 << QByteArray() << none << "2.5"
                                    << "2"
                                    << "" << false << 2 << "2.5";
    // The earlier purchase is part of the state to be restored, so only the later of the two lines
    // may be cancelled.
    QTest::newRow("the second of two writes") << 3 << QByteArray() << twentyLines() << "2"
                                              << "2"
                                              << "" << true << 2 << "2";
    // With a count of 0 only the product name changes. The take-back then has a catalogue record
    // to restore and no history line to cancel.
    QTest::newRow("a write that booked no line") << 3 << QByteArray() << twentyLines() << "2"
                                                 << "0"
                                                 << "食パン（6枚）" << false << 2 << "2";
    // The catalogue grows by a record while the history stays as it was, so the take-back has only
    // the growth to undo.
    QTest::newRow("new record that booked no line") << 3 << QByteArray() << twentyLines() << "4"
                                                    << "0"
                                                    << "" << false << 4 << "4";
    QTest::newRow("new record") << 3 << QByteArray() << none << "4"
                                << "2"
                                << "" << false << 4 << "4";
    QTest::newRow("new record, box far past the end") << 3 << QByteArray() << twentyLines() << "100"
                                                      << "2"
                                                      << "" << false << 4 << "4";
    // The append overwrote what a crash of another program left after the last record.
    QTest::newRow("new record over a ragged tail") << 3 << QByteArray(50, 'x') << none << "9"
                                                   << "2"
                                                   << "" << false << 4 << "4";
    QTest::newRow("first record of an empty catalogue") << 0 << QByteArray() << none << "1"
                                                        << "2"
                                                        << "" << false << 1 << "1";
    // The cancelling line goes in the file's own encoding, and still pairs.
    QTest::newRow("history saved again in Shift_JIS") << 3 << QByteArray() << shiftJisLines() << "2"
                                                      << "2"
                                                      << "" << false << 2 << "2";
}

// The mistaken price of 1980 for 198: afterwards the record is byte for byte as before, and neither chart knows it.
void TestTakeBack::takeBack_putsBothFilesBack()
{
    QFETCH(int, records);
    QFETCH(QByteArray, tail);
    QFETCH(QByteArray, history);
    QFETCH(QString, recordBox);
    QFETCH(QString, count);
    QFETCH(QString, name);
    QFETCH(bool, writtenBefore);
    QFETCH(qint32, recordNo);
    QFETCH(QString, shownBox);

    QTemporaryDir tmp;
    const QString dir = tmp.path();
    // With 0 records the catalogue file still exists, holding nothing but the tail.
    writeFileBytes(cataloguePath(dir), catalogueBytes(threeRecords().mid(0, records)) + tail);
    if (history != "<missing>")
        writeFileBytes(historyPath(dir), history);
    if (writtenBefore)
        QVERIFY(writePurchase(dir, recordBox, QStringLiteral("1"), QStringLiteral("100"), kFirstWrite).ok());

    // The snapshots follow the optional first purchase, so that purchase counts as the state to
    // return to, and precede the write under test.
    const Files before = filesIn(dir);
    const Charts chartsBefore = chartsOf(dir, recordNo);
    ProductRecord recordBefore;
    {
        // The record is copied out of the block because the Catalogue and its buffer end with it.
        // For a new record this keeps what a read past the last record gives, which the boxes must
        // show again.
        Catalogue catalogue(dir);
        const CatalogueSession session(catalogue);
        QVERIFY(catalogue.readRecord(recordNo).ok());
        recordBefore = catalogue.recordBuffer();
    }

    const Result<WriteOutcome> written =
        writePurchase(dir, recordBox, count, QStringLiteral("1980"), kSecondWrite, name);
    QVERIFY2(written.ok(), qPrintable(written.message()));
    QCOMPARE(written->recordNo, recordNo);
    // Without a change here, the comparison after the take-back would succeed even if the
    // take-back did nothing.
    QVERIFY(filesIn(dir).catalogue != before.catalogue);
    QCOMPARE(written->undo.line.has_value(), count != u"0");

    const Result<TakeBackOutcome> takenBack = takeBack(dir, *written);
    QVERIFY2(takenBack.ok(), qPrintable(takenBack.message()));
    QCOMPARE(takenBack->recordNo, recordNo);
    // The boxes must show what opening the record before the write would have shown, so the
    // expected texts are built from the copy made earlier.
    QCOMPARE(takenBack->shown, recordTexts(recordBefore, shownBox, ShowVariant::Opened));

    const Files after = filesIn(dir);
    // The earlier bytes include any ragged tail: dropping the new record is not enough, the 50
    // bytes it overwrote have to return too.
    QCOMPARE(after.catalogue, before.catalogue);
    // A journal left behind would still be there for the roll-back at the next start, although
    // this take-back has finished.
    QVERIFY(!QFileInfo::exists(journalPath(dir)));
    // Without a line to cancel, the history must be the very same bytes, or still be missing if it
    // was.
    if (!written->undo.line) {
        QCOMPARE(after.history, before.history);
        return;
    }
    // Only ever appended to: the purchase's line and the one that cancels it.
    const QByteArray old = before.history == "<missing>" ? QByteArray() : before.history;
    QVERIFY(after.history.startsWith(old));
    // Only the added bytes are parsed, so the old purchases cannot hide a leftover. They get a
    // header put in front, except when the write created the file and they bring their own.
    const HistoryContents added =
        parseHistory(old.isEmpty() ? after.history : historyHeader() + after.history.mid(old.size()));
    // This gives the next check its meaning: lines the parser had skipped would also leave the
    // list of purchases empty.
    QCOMPARE(added.skippedLines, 0);
    QVERIFY2(added.purchases.isEmpty(), "the two lines cancel");
    // The charts read the whole file, old lines included, so the pair has to cancel there too and
    // leave the older purchases alone.
    const Charts chartsAfter = chartsOf(dir, recordNo);
    QCOMPARE(chartsAfter.price.points, chartsBefore.price.points);
    QCOMPARE(chartsAfter.price.stores, chartsBefore.price.stores);
    QCOMPARE(chartsAfter.spending.categories, chartsBefore.spending.categories);
    QCOMPARE(chartsAfter.spending.amounts, chartsBefore.spending.amounts);
    QCOMPARE(chartsAfter.spending.total, chartsBefore.spending.total);
    QCOMPARE(chartsAfter.spending.skippedLines, 0);
}

// The record number of a new record taken back goes to the next new product: none of the first one's purchase with it.
void TestTakeBack::takeBack_newRecord_nextProductGetsNoneOfItsPurchase()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeCatalogue(dir, threeRecords());
    // Box 4 on three records makes a new record, booked as 10 at 1980, an amount of 19800.
    const Result<WriteOutcome> mistaken =
        writePurchase(dir, QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("1980"), kFirstWrite);
    QVERIFY(mistaken.ok());
    QVERIFY(takeBack(dir, *mistaken).ok());
    // The catalogue has to shrink to three whole records, or the next new product would not get
    // number 4 again.
    QCOMPARE(fileBytes(cataloguePath(dir)).size(), 3 * ProductRecord::kSize);

    // This purchase has the same time, record number and product name as the cancelled one and
    // differs only in count and price. The cancelling line must not swallow it.
    QVERIFY(writePurchase(dir, QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("198"), kFirstWrite).ok());
    const Charts charts = chartsOf(dir, 4);
    QCOMPARE(charts.price.points.size(), 1);
    QCOMPARE(charts.price.points.first().unitPrice, 198.0);
    QCOMPARE(charts.price.points.first().count, 1.0);
    // Only 1 × 198 may count. With the first purchase still in, the total would be 198 + 19800 =
    // 19998.
    QCOMPARE(charts.spending.total, 198.0);
}

void TestTakeBack::takeBack_failure_changesNothing_data()
{
    // Selects the obstacle the test sets up. Two conditions look only at the start or the end of
    // this text, so "catalogue unwritable, history append-only" switches on both.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("hasReason"); // the system's reason on the message's last line

    QTest::newRow("disk full at the history")
        << "history full"
        << QStringLiteral("購入履歴ファイル「購入履歴.csv」に書き込めません。"
                          "ディスクの空き容量と書き込みの許可を確かめてください。ファイルは書き込む前のままです。")
        << true;
    QTest::newRow("history is a folder now") << "history folder"
                                             << QStringLiteral("購入履歴ファイル「購入履歴.csv」を開けません。"
                                                               "ファイルの場所と書き込みの許可を確かめてください。") +
                                                    kNotRegular
                                             << false;
    // The history's line is in before the catalogue refuses: it is cut off again.
    QTest::newRow("catalogue cannot be written")
        << "catalogue unwritable"
        << QStringLiteral("商品データファイル「tovel.dt」は読み取り専用のため、書き込めません。") << false;
    // A history the user made append-only cannot be cut: a line after it cancels the cancelling one.
    QTest::newRow("catalogue cannot be written, history append-only")
        << "catalogue unwritable, history append-only"
        << QStringLiteral("商品データファイル「tovel.dt」は読み取り専用のため、書き込めません。") << false;
    QTest::newRow("catalogue changed since the write")
        << "catalogue changed"
        << QStringLiteral(
               "商品データファイル「tovel.dt」が書き込みのあとでほかの方法で変えられているため、取り消せません。")
        << false;
    // Here the written record itself is untouched and only the file's length differs, which has to
    // be refused with the same message.
    QTest::newRow("catalogue longer since the write")
        << "catalogue longer"
        << QStringLiteral(
               "商品データファイル「tovel.dt」が書き込みのあとでほかの方法で変えられているため、取り消せません。")
        << false;
    QTest::newRow("no room for the journal")
        << "journal full"
        << QStringLiteral(
               "書き込みの控え「.kaimonocho.journal」を作れないため、書き込めません。"
               "ディスクの空き容量とフォルダーへの書き込みの許可を確かめてください。ファイルは書き込む前のままです。")
        << true;
}

// A take-back that cannot be done says why and leaves both files as the write left them, so that it can be tried
// again once the cause has gone.
void TestTakeBack::takeBack_failure_changesNothing()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QFETCH(bool, hasReason);

    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeCatalogue(dir, threeRecords());
    writeFileBytes(historyPath(dir), twentyLines());
    // Taken before the write, unlike the later snapshot: this is the state the final, successful
    // take-back must reach.
    const Files original = filesIn(dir);
    const Result<WriteOutcome> written =
        writePurchase(dir, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1980"), kFirstWrite);
    QVERIFY(written.ok());

    const QString movedHistory = historyPath(dir) + QStringLiteral(".moved");
    // The history is moved aside rather than deleted, so that the second attempt can have it back.
    if (failure == u"history folder")
        QVERIFY(QFile::rename(historyPath(dir), movedHistory) && QDir(dir).mkdir(historyPath(dir)));
    if (failure == u"catalogue changed") {
        QFile file(cataloguePath(dir));
        // One byte is overwritten 40 bytes into the second record, the one just written. The file
        // object ends with the block, which flushes the byte to the file before the take-back
        // reads it.
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(ProductRecord::kSize + 40) && file.write("X", 1) == 1);
    }
    if (failure == u"catalogue longer") {
        QFile file(cataloguePath(dir));
        QVERIFY(file.open(QIODevice::Append) && file.write(QByteArray(ProductRecord::kSize, '\0')) > 0);
    }
    const bool unwritable = failure.startsWith(u"catalogue unwritable");
    const bool appendOnly = failure.endsWith(u"append-only");
    if (unwritable && !makeUnwritable(cataloguePath(dir), true))
        QSKIP("the catalogue cannot be made unwritable here");
    if (appendOnly && !setFileFlag(historyPath(dir), FS_APPEND_FL, true))
        QSKIP("the history cannot be made append-only here");
    // Declared after the temporary folder, so it runs before the folder is removed, whichever
    // check returns early. Linux refuses to delete a file that is immutable or append-only.
    const auto writable = qScopeGuard([&] {
        if (unwritable)
            makeUnwritable(cataloguePath(dir), false);
        if (appendOnly)
            setFileFlag(historyPath(dir), FS_APPEND_FL, false);
    });
    const Files before = filesIn(dir);

    // Held in an optional so that the limit can be lifted straight after the attempt, since the
    // second take-back has to write again.
    std::optional<FileSizeLimit> full;
    if (failure == u"history full")
        full.emplace(before.history.size());
    else if (failure == u"journal full")
        full.emplace(64);
    const Result<TakeBackOutcome> takenBack = takeBack(dir, *written);
    full.reset();
    QVERIFY(!takenBack.ok());
    QCOMPARE(hasReason ? withoutReason(takenBack.message()) : takenBack.message(), message);
    // The full disk is played by a file size limit, so the system's reason is EFBIG and not the
    // one for a lack of space.
    if (hasReason)
        QCOMPARE(takenBack.message().section(u'\n', -1), qt_error_string(EFBIG));
    // Lines that cancel each other may have been added here and cannot be removed, so the old
    // bytes must still lead the file and the parsed purchases must be the same.
    if (appendOnly) {
        QCOMPARE(filesIn(dir).catalogue, before.catalogue);
        QVERIFY(filesIn(dir).history.startsWith(before.history));
        QVERIFY(parseHistory(filesIn(dir).history).purchases == parseHistory(before.history).purchases);
    } else {
        QCOMPARE(filesIn(dir), before);
    }
    QVERIFY(!QFileInfo::exists(journalPath(dir)));

    // Once the cause has gone, the same take-back goes through.
    if (failure == u"history folder")
        QVERIFY(QDir(dir).rmdir(historyPath(dir)) && QFile::rename(movedHistory, historyPath(dir)));
    if (unwritable)
        QVERIFY(makeUnwritable(cataloguePath(dir), false));
    if (appendOnly)
        QVERIFY(setFileFlag(historyPath(dir), FS_APPEND_FL, false));
    // In these two rows the foreign change stays in the catalogue, so a second attempt would be
    // refused as well.
    if (failure.startsWith(u"catalogue changed") || failure == u"catalogue longer")
        return;
    // The same WriteOutcome is used again: a failed attempt must not use up what is needed for the
    // undo.
    QVERIFY(takeBack(dir, *written).ok());
    QCOMPARE(filesIn(dir).catalogue, original.catalogue);
    QVERIFY(parseHistory(filesIn(dir).history).purchases == parseHistory(original.history).purchases);
}

// A crash or a power cut at any step of a take-back: the next start's roll-back finds the files both as the write
// left them or both taken back, never the record taken back with the purchase still in the history.
void TestTakeBack::takeBack_killedAtAnyStep_restartFindsBothFilesAgreeing()
{
    // Has no upper bound of its own: each round starts from new files and kills one step later,
    // until a child gets through and the loop breaks.
    for (int step = 1;; ++step) {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        writeCatalogue(dir, threeRecords());
        writeFileBytes(historyPath(dir), twentyLines());
        const Files original = filesIn(dir);
        const Result<WriteOutcome> written =
            writePurchase(dir, QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1980"), kFirstWrite);
        QVERIFY(written.ok());
        const Files writtenFiles = filesIn(dir);

        const pid_t child = ::fork();
        // The child has its own copy of the write's outcome. It leaves through _exit, which runs
        // no destructors, so it does not delete the temporary folder the parent still has to
        // examine.
        if (child == 0) {
            fileaccess::killAtChangingStep(step);
            const bool done = takeBack(dir, *written).ok();
            ::_exit(done ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        // A child that was not killed must have exited with 0, so a failed take-back or another
        // signal is not mistaken for the end of the steps.
        if (!killed)
            QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the take-back goes through unkilled");

        // Plays the next start in the parent. It must also succeed when the take-back ran to its
        // end.
        QVERIFY(WriteJournal(dir).rollBack().ok());
        const Files found = filesIn(dir);
        const bool asWritten = found == writtenFiles;
        // The history is compared by its purchases, because a completed take-back leaves two more
        // lines in it. A catalogue back at three records with the purchase still counted matches
        // neither state and fails.
        const bool takenBack = found.catalogue == original.catalogue &&
                               parseHistory(found.history).purchases == parseHistory(original.history).purchases;
        QVERIFY2(asWritten || takenBack, qPrintable(QStringLiteral("killed at step %1").arg(step)));
        if (!killed) {
            QVERIFY(takenBack);
            // The first unkilled round is one past the last changing step, so this asks for at
            // least four steps. If the kill never took effect, round 1 would end here and fail.
            QVERIFY2(step > 4, "the take-back changes the disk in several steps");
            break;
        }
    }
}

QTEST_GUILESS_MAIN(TestTakeBack)
#include "tst_takeback.moc"
