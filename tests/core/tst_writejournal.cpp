// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/fileaccess.h"
#include "core/files/writejournal.h"
#include "core/history/historyreader.h"
#include "core/rules/entry.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace core;

namespace {

ProductRecord product(const QString& name, qint16 average, qint16 stock)
{
    ProductRecord record;
    record.category = QStringLiteral("食品").leftJustified(10);
    record.maker = QStringLiteral("明治").leftJustified(30);
    record.productName = name.leftJustified(50);
    record.cheapestStore = QStringLiteral("イオン").leftJustified(20);
    record.averagePrice = average;
    record.lowestPrice = average;
    record.stock = stock;
    record.totalCount = stock;
    record.totalAmount = qint16(average * stock);
    return record;
}

const QByteArray kHistory = historyHeader() + "2026-12-01T10:00:00,1,食品,明治,牛乳,イオン,7,100,700\r\n";

// Both files as they stand; "<missing>" for one that is not there.
struct Files {
    QByteArray catalogue;
    QByteArray history;
    bool operator==(const Files&) const = default;
};

Files filesIn(const QString& dir)
{
    return {fileBytes(cataloguePath(dir)), fileBytes(historyPath(dir))};
}

// One "書込" of 3 at 120 yen on record recordNo (past the end: a new product).
Result<WriteOutcome> writePurchase(const QString& dir, qint32 recordNo)
{
    Catalogue catalogue(dir);
    EntryTexts texts;
    {
        const CatalogueSession session(catalogue);
        if (!session.opened() || !catalogue.readRecord(recordNo))
            return Result<WriteOutcome>::failure(QStringLiteral("no record"));
        texts = recordTexts(catalogue.recordBuffer(), QString::number(recordNo), ShowVariant::Opened);
    }
    texts.productName = QStringLiteral("牛乳");
    texts.todayCount = QStringLiteral("3");
    texts.todayUnitPrice = QStringLiteral("120");
    return writeEntry(texts, catalogue, PurchaseHistory(dir), QDateTime(QDate(2026, 12, 22), QTime(9, 5)));
}

// Runs the operation in a child that SIGKILL ends at its nth changing step; true when the step was reached.
template <typename Operation> bool killedAtStep(int n, Operation&& operation)
{
    const pid_t child = ::fork();
    if (child == 0) {
        fileaccess::killAtChangingStep(n);
        operation();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The user's append-only protection (chattr +a), which root alone may give or take.
bool setFileFlag(const QString& path, int flag, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags = on ? flags | flag : flags & ~flag, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    return set;
}

bool setAppendOnly(const QString& path, bool on)
{
    return setFileFlag(path, FS_APPEND_FL, on);
}

// The purchases the lines after the old ones add up to, count by count: 0 when they cancel each other.
double countAddedAfter(const QByteArray& history, const QByteArray& old)
{
    if (!history.startsWith(old))
        return -1;
    double sum = 0;
    for (const Purchase& purchase : parseHistory(historyHeader() + history.mid(old.size())).purchases)
        sum += purchase.count;
    return sum;
}

// Every line as it stands, a take-back and the line it cancels both kept.
QList<Purchase> linesOf(const QByteArray& history)
{
    QList<Purchase> lines;
    HistoryReader reader([&](Purchase&& p) { lines.append(std::move(p)); });
    reader.feed(history);
    (void)reader.finish();
    return lines;
}

} // namespace

class TestWriteJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseJournal_takesOnlyAWholeJournal_data();
    void parseJournal_takesOnlyAWholeJournal();
    void killedAtAnyStep_restartFindsBothFilesAgreeing_data();
    void killedAtAnyStep_restartFindsBothFilesAgreeing();
    void rollBack_fileChangedSince_isLeftAlone();
    void refusedWrite_appendOnlyHistory_cancelsItsLine();
    void begin_earlierJournalWaiting_refusesTheWrite();
    void rollBack_noJournalOfOurs_isRemovedAndNoWriteRefused_data();
    void rollBack_noJournalOfOurs_isRemovedAndNoWriteRefused();

private:
    void setUpFolder(const QString& dir, const QString& fixture);
};

void TestWriteJournal::parseJournal_takesOnlyAWholeJournal_data()
{
    QTest::addColumn<int>("cut"); // bytes cut from the end; -1: one byte changed
    QTest::addColumn<bool>("taken");
    QTest::newRow("whole") << 0 << true;
    QTest::newRow("last byte missing") << 1 << false;
    QTest::newRow("check missing") << 32 << false;
    QTest::newRow("cut in the record's bytes") << 200 << false;
    QTest::newRow("one byte changed") << -1 << false;
}

void TestWriteJournal::parseJournal_takesOnlyAWholeJournal()
{
    QFETCH(const int, cut);
    QFETCH(const bool, taken);
    const QList<FileUndo> undo{
        {QStringLiteral("tovel.dt"), true, 280, 140, product(QStringLiteral("牛乳"), 100, 7).toBytes(), 280, {}},
        {QStringLiteral("購入履歴.csv"), false, 0, 0, {}, 160, "cancel\r\n"}};
    QByteArray bytes = journalBytes(undo);
    if (cut >= 0)
        bytes.chop(cut);
    else
        bytes[40] = char(bytes[40] ^ 1);
    const std::optional<QList<FileUndo>> parsed = parseJournal(bytes);
    QCOMPARE(parsed.has_value(), taken);
    if (taken)
        QCOMPARE(*parsed, undo);
}

void TestWriteJournal::setUpFolder(const QString& dir, const QString& fixture)
{
    QList<ProductRecord> records{product(QStringLiteral("牛乳"), 100, 7), product(QStringLiteral("パン"), 150, 2)};
    QByteArray catalogue = catalogueBytes(records);
    // A file a foreign program cut short: the new record overwrites the bytes after the last whole one.
    if (fixture.contains(u"ragged"))
        catalogue += QByteArray(33, 'x');
    writeFileBytes(cataloguePath(dir), catalogue);
    if (fixture.contains(u"history"))
        writeFileBytes(historyPath(dir), kHistory);
    if (fixture.contains(u"appendonly") && !setAppendOnly(historyPath(dir), true))
        QSKIP("the file system or the user cannot make a file append-only");
    if (fixture.contains(u"dangling"))
        QVERIFY(QFile::link(QDir(dir).filePath(QStringLiteral("elsewhere/履歴.csv")), historyPath(dir)) &&
                QDir(dir).mkdir(QStringLiteral("elsewhere")));
}

void TestWriteJournal::killedAtAnyStep_restartFindsBothFilesAgreeing_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qint32>("recordNo");
    QTest::newRow("record 1 bought again") << "history" << 1;
    QTest::newRow("new product, first line of a new history") << "" << 3;
    QTest::newRow("new product over a ragged end") << "history ragged" << 3;
    QTest::newRow("history a link to a file yet to be made") << "dangling" << 2;
    // The roll-back cannot cut the file: a line after the purchase's cancels it.
    QTest::newRow("append-only history") << "history appendonly" << 1;
}

// As strace's injection kills the program at each system call of one "書込": at every step that changes a file the
// write is ended by SIGKILL, the next start rolls back, and both files are as before the write or both as after it.
// The roll-back itself is killed at each of its steps too, and run again.
void TestWriteJournal::killedAtAnyStep_restartFindsBothFilesAgreeing()
{
    QFETCH(const QString, fixture);
    QFETCH(const qint32, recordNo);

    QTemporaryDir reference;
    setUpFolder(reference.path(), fixture);
    const auto removable = qScopeGuard([&] { setAppendOnly(historyPath(reference.path()), false); });
    const Files before = filesIn(reference.path());
    const Result<WriteOutcome> written = writePurchase(reference.path(), recordNo);
    QVERIFY2(written.ok(), qPrintable(written.message()));
    const Files after = filesIn(reference.path());
    QVERIFY(after.catalogue != before.catalogue && after.history != before.history);

    bool finished = false;
    QStringList states;
    for (int step = 1; step < 100 && !finished; ++step) {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        setUpFolder(dir, fixture);
        const auto removable = qScopeGuard([&] { setAppendOnly(historyPath(dir), false); });
        finished = !killedAtStep(step, [&] { (void)writePurchase(dir, recordNo); });
        if (finished) {
            QCOMPARE(filesIn(dir), after);
            break;
        }
        const Files killed = filesIn(dir);
        // The roll-back killed at each of its steps, then run to its end.
        for (int rollStep = 1; rollStep < 20; ++rollStep) {
            if (!killedAtStep(rollStep, [&] { (void)WriteJournal(dir).rollBack(); }))
                break;
        }
        bool rolledBack = false;
        const Status rolled = WriteJournal(dir).rollBack(&rolledBack);
        QVERIFY2(rolled.ok(), qPrintable(rolled.message()));
        QVERIFY(!QFileInfo::exists(journalPath(dir)));
        const Files restarted = filesIn(dir);
        const bool cancelled = fixture.contains(u"appendonly") && restarted.catalogue == before.catalogue &&
                               countAddedAfter(restarted.history, before.history) == 0;
        QVERIFY2(restarted == before || restarted == after || cancelled,
                 qPrintable(QStringLiteral("killed at step %1: the files disagree").arg(step)));
        // Said once: the next start finds nothing to roll back.
        QVERIFY(WriteJournal(dir).rollBack(&rolledBack).ok());
        QVERIFY(!rolledBack);
        states.append(QStringLiteral("%1:%2%3").arg(step).arg(restarted == after ? "after" : "before",
                                                              killed == restarted ? "" : " (rolled back)"));
        if (fixture.contains(u"dangling") && restarted == before) {
            // The link stays, and nothing it led to is left behind.
            QVERIFY(QFileInfo(historyPath(dir)).isSymLink());
            QVERIFY(!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("elsewhere/履歴.csv"))));
        }
    }
    QVERIFY(finished);
    qInfo("%s", qPrintable(states.join(u", ")));
}

// After a crash, the user put back another copy of the catalogue before starting again: its bytes are not the ones
// the journal knows, and old bytes are not written into it.
void TestWriteJournal::rollBack_fileChangedSince_isLeftAlone()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    setUpFolder(dir, QStringLiteral("history"));
    // As a crash left it before the new record went in.
    QVERIFY(WriteJournal(dir)
                .begin({{QStringLiteral("tovel.dt"), true, 280, 280, {}, 420, {}},
                        {QStringLiteral("購入履歴.csv"), true, kHistory.size(), kHistory.size(), {}, 400, "x"}})
                .ok());
    const QByteArray other = catalogueBytes({product(QStringLiteral("卵"), 200, 1)});
    writeFileBytes(cataloguePath(dir), other);

    const Status rolled = WriteJournal(dir).rollBack();
    QVERIFY(!rolled.ok());
    QCOMPARE(
        rolled.message(),
        QStringLiteral("前回、途中で終わった書き込みのあとで、ファイル「tovel.dt」がほかの方法で変えられていたため、"
                       "このファイルは元に戻していません。"));
    QCOMPARE(fileBytes(cataloguePath(dir)), other);
    QCOMPARE(fileBytes(historyPath(dir)), kHistory);
    QVERIFY(!QFileInfo::exists(journalPath(dir)));
}

// A history the user made append-only takes the line, and where the record is then refused it cannot be cut back: a
// line with the count and amount negated takes the purchase back.
void TestWriteJournal::refusedWrite_appendOnlyHistory_cancelsItsLine()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    setUpFolder(dir, QStringLiteral("history"));
    if (!setAppendOnly(historyPath(dir), true) || !setFileFlag(cataloguePath(dir), FS_IMMUTABLE_FL, true))
        QSKIP("the file system or the user cannot make a file append-only or immutable");
    const auto removable = qScopeGuard([&] {
        setAppendOnly(historyPath(dir), false);
        setFileFlag(cataloguePath(dir), FS_IMMUTABLE_FL, false);
    });
    const Files before = filesIn(dir);

    const Result<WriteOutcome> outcome = writePurchase(dir, 2);
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.message(), QStringLiteral("商品データファイル「tovel.dt」は読み取り専用のため、書き込めません。"));
    const Files refused = filesIn(dir);
    QCOMPARE(refused.catalogue, before.catalogue);
    QCOMPARE(countAddedAfter(refused.history, before.history), 0.0);
    const QList<Purchase> lines = linesOf(refused.history);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1].count, 3.0);
    QCOMPARE(lines[2].count, -3.0);
    QCOMPARE(lines[2].amount, -360.0);
    QCOMPARE(parseHistory(refused.history).purchases, QList<Purchase>{lines[0]});
    QVERIFY(!QFileInfo::exists(journalPath(dir)));
}

void TestWriteJournal::begin_earlierJournalWaiting_refusesTheWrite()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    setUpFolder(dir, QStringLiteral("history"));
    const Files before = filesIn(dir);
    writeFileBytes(journalPath(dir), QByteArray(8, 'j'));
    // A journal that could not be put back must not be overwritten by the next write's.
    const Result<WriteOutcome> outcome = writePurchase(dir, 1);
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.message(),
             QStringLiteral("前回の途中で終わった書き込みを、まだ元に戻せていないため、書き込めません。"
                            "かいもの帳を終了して、もう一度起動してください。"));
    QCOMPARE(filesIn(dir), before);
    QCOMPARE(fileBytes(journalPath(dir)), QByteArray(8, 'j'));
}

void TestWriteJournal::rollBack_noJournalOfOurs_isRemovedAndNoWriteRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("cut short before it was synced") << "short";
    QTest::newRow("a link leading nowhere") << "link";
    QTest::newRow("a FIFO") << "fifo";
}

void TestWriteJournal::rollBack_noJournalOfOurs_isRemovedAndNoWriteRefused()
{
    QFETCH(const QString, kind);
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    setUpFolder(dir, QStringLiteral("history"));
    const Files before = filesIn(dir);
    if (kind == u"short")
        writeFileBytes(
            journalPath(dir),
            journalBytes({{.fileName = QStringLiteral("tovel.dt"), .bytes = {}, .newLength = 140, .cancelling = {}}})
                .chopped(3));
    else if (kind == u"link")
        QVERIFY(QFile::link(QDir(dir).filePath(QStringLiteral("nowhere")), journalPath(dir)));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(journalPath(dir)).constData(), 0600), 0);

    bool rolledBack = true;
    const Status rolled = WriteJournal(dir).rollBack(&rolledBack);
    QVERIFY2(rolled.ok(), qPrintable(rolled.message()));
    QVERIFY(!rolledBack);
    QCOMPARE(filesIn(dir), before);
    QVERIFY(!QFileInfo::exists(journalPath(dir)) && !QFileInfo(journalPath(dir)).isSymLink());
    QVERIFY(writePurchase(dir, 1).ok());
}

QTEST_GUILESS_MAIN(TestWriteJournal)
#include "tst_writejournal.moc"
