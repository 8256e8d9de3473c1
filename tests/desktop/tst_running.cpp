// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/catalogue.h"
#include "core/files/datafolder.h"
#include "core/files/writejournal.h"
#include "core/history/purchasehistory.h"
#include "tests/support/testfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

using namespace core;

// The program itself, started as a user starts it, on a folder of its own.
class TestRunning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondCopy_onAFolderInUse_touchesNoFile();
    void runningCopy_holdsItsFolderAndIgnoresTheFileSizeSignal();
    void start_afterAWriteStoppedPartWay_rollsItBackFirst();

private:
    void start(QProcess& program, const QString& folder, const QString& home);
};

// Returns nothing because QVERIFY leaves the function with a bare return when it fails.
void TestRunning::start(QProcess& program, const QString& folder, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the windows open on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Home and data folder both point into the test's temporary folder, so that what the program
    // looks up through them is not the user's own.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    program.setProcessEnvironment(environment);
    // The program's error output shows up in the test's, where it helps to explain a failure.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KAIMONOCHO_PROGRAM), {folder});
    QVERIFY(program.waitForStarted());
}

static QStringList entries(const QString& folder)
{
    // Hidden and System bring in dot files, FIFOs and broken links too, so a stray entry of such a
    // kind is not overlooked.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void TestRunning::secondCopy_onAFolderInUse_touchesNoFile()
{
    QTemporaryDir tmp;
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("家計簿"));
    QVERIFY(QDir().mkpath(folder));
    // This test stands for the first copy.
    const Result<std::unique_ptr<DataFolderLock>> first = lockDataFolder(folder);
    // The lock lives as long as this result, which is to the end of the test and so past the
    // second copy's whole run.
    QVERIFY(first.ok());

    QProcess second;
    start(second, folder, tmp.path());
    // It waits in its message box; a copy that went on would have made its files by now.
    second.waitForFinished(3000);
    // Listed while the second copy still runs, and compared only after it is gone.
    const QStringList left = entries(folder);
    second.kill();
    second.waitForFinished();
    QCOMPARE(left, QStringList{QString::fromUtf16(kDataFolderLockName)});
}

void TestRunning::runningCopy_holdsItsFolderAndIgnoresTheFileSizeSignal()
{
    QTemporaryDir tmp;
    // Not created here, unlike in the other tests: the note awaited below can appear only once the
    // program has made the folder.
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("家計簿"));
    QProcess program;
    start(program, folder, tmp.path());
    // The last note is made last at load.
    QDeadlineTimer deadline(20000);
    // Running out of time or an early end of the program also leaves the loop; the checks further
    // down then decide.
    while (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("niti.rtf"))) && !deadline.hasExpired() &&
           program.state() == QProcess::Running)
        QThread::msleep(50);
    // Read before the kill, since the /proc entry goes away with the process. The lock must
    // likewise be tried while the program still holds it.
    QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray lines = status.readAll();
    const Result<std::unique_ptr<DataFolderLock>> second = lockDataFolder(folder);
    program.kill();
    program.waitForFinished();

    QVERIFY(!second.ok());
    const qsizetype at = lines.indexOf("SigIgn:");
    QVERIFY(at >= 0);
    bool read = false;
    // The mask is hexadecimal, with signal n at bit n - 1. In "SigIgn:\t0000000001001000" the 7
    // skips the label and trimmed() drops the tab; where SIGXFSZ is 25, bit 24 is 0x1000000, which
    // this mask has set. An ignored SIGXFSZ makes a write beyond the size limit fail with an error
    // instead of ending the program.
    const quint64 ignored = lines.mid(at + 7, lines.indexOf('\n', at) - at - 7).trimmed().toULongLong(&read, 16);
    // Tells a mask that could not be read from one that is really 0.
    QVERIFY(read);
    QVERIFY2(ignored & (quint64(1) << (SIGXFSZ - 1)), lines.constData());
}

// A crash left the history with the purchase's line and the record without it; the journal says how to undo both.
void TestRunning::start_afterAWriteStoppedPartWay_rollsItBackFirst()
{
    QTemporaryDir tmp;
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("家計簿"));
    QVERIFY(QDir().mkpath(folder));
    ProductRecord milk;
    milk.productName = QStringLiteral("牛乳").leftJustified(50);
    milk.stock = 7;
    writeCatalogue(folder, {milk});
    const PurchaseHistory history(folder);
    Purchase purchase;
    purchase.date = QDate(2026, 12, 1);
    purchase.time = QTime(10, 0);
    purchase.recordNo = 1;
    purchase.count = 7;
    QVERIFY(history.append(purchase).ok());
    // Taken after the first purchase of 7, so the roll-back has to keep that line and remove only
    // the later one.
    const QByteArray catalogueBefore = fileBytes(cataloguePath(folder));
    const QByteArray historyBefore = fileBytes(history.filePath());
    {
        // The block closes the session before the program is started on the same folder.
        Catalogue catalogue(folder);
        const CatalogueSession session(catalogue);
        QVERIFY(session.opened().ok());
        purchase.count = 3;
        // Both undos are worked out before anything is written, as they describe the files as they
        // stand now.
        const Result<FileUndo> record = catalogue.undoOfWrite(1);
        const Result<FileUndo> line = history.undoOfAppend(purchase);
        QVERIFY(record.ok() && line.ok());
        // The journal goes in ahead of the history line, and nothing here ends it, so it is still
        // waiting when the program starts.
        QVERIFY(WriteJournal(folder).begin({*record, *line}).ok());
    }
    // Only the history gets the purchase of 3; record 1 is never written, which leaves the two
    // files disagreeing.
    QVERIFY(history.append(purchase).ok());

    QProcess program;
    start(program, folder, tmp.path());
    // It waits in the message box that tells of the roll-back.
    const QString journal = QDir(folder).filePath(QString::fromUtf16(kWriteJournalName));
    QDeadlineTimer deadline(20000);
    // The journal's disappearance is the sign that the roll-back is over, so the files are read
    // right after it.
    while (QFileInfo::exists(journal) && !deadline.hasExpired() && program.state() == QProcess::Running)
        QThread::msleep(20);
    const QByteArray historyAfter = fileBytes(history.filePath());
    const QByteArray catalogueAfter = fileBytes(cataloguePath(folder));
    // Noted before the kill: a program that had rolled back and then ended by itself would fail
    // the test.
    const bool waits = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    QVERIFY(!QFileInfo::exists(journal));
    QVERIFY(waits);
    QCOMPARE(historyAfter, historyBefore);
    QCOMPARE(catalogueAfter, catalogueBefore);
}

// The test itself needs no window; those belong to the separate process it starts.
QTEST_GUILESS_MAIN(TestRunning)
#include "tst_running.moc"
