// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/datafolder.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <sys/wait.h>

using namespace core;

namespace {

// The name is a UTF-16 constant shared with the program, so the tests look for the same file that
// lockDataFolder() makes.
QString lockPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromUtf16(kDataFolderLockName));
}

// What a second copy on this computer is told. The text is compared whole, so a change to the
// program's wording has to be made here as well.
QString alreadyOpen(const QString& folder)
{
    return QStringLiteral("データを置くフォルダー「%1」は、かいもの帳の別のウィンドウですでに開いています。\n"
                          "そちらのウィンドウを使ってください。このウィンドウは何も書き込まずに終わります。")
        .arg(folder);
}

// Paths in the tables are relative to a fresh temporary folder, written "<tmp>".
QString resolved(QString path, const QString& tmp)
{
    // Taken by value because replace() changes the string in place. It serves paths and messages
    // alike; a text without the mark, such as "/proc", comes back as it was.
    return path.replace(QStringLiteral("<tmp>"), tmp);
}

} // namespace

// The first tests cover dataFolder(), which picks, creates and probes the folder, the others
// mainly lockDataFolder(), which keeps a second copy out. The lock rests on two things: the
// operating system's lock on the file and the holder written into it. The tests set these apart,
// with a file nobody holds, a held file with misleading content, and a process that has ended.
class TestDataFolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dataFolder_choosesAndCreatesTheFolder_data();
    void dataFolder_choosesAndCreatesTheFolder();
    void dataFolder_unusableFolder_givesJapaneseMessage_data();
    void dataFolder_unusableFolder_givesJapaneseMessage();
    void dataFolder_existingFolder_keepsItsFilesAndLeavesNothingBehind();
    void lockDataFolder_heldLock_refusesASecondCopyNamingTheFolder();
    void lockDataFolder_heldAnHourFromAnotherComputer_stillRefuses();
    void lockDataFolder_lockOfAnEndedProcess_isTakenOver();
    void lockDataFolder_fifoInPlace_isRefusedWithoutWaiting();
    void lockDataFolder_fileNoRunningCopyHolds_isTakenOver_data();
    void lockDataFolder_fileNoRunningCopyHolds_isTakenOver();
    void lockDataFolder_heldByARunningCopy_refusesWhateverTheFileSays_data();
    void lockDataFolder_heldByARunningCopy_refusesWhateverTheFileSays();
    void fullDisk_atStart_isToldAsAFullDisk();
};

void TestDataFolder::dataFolder_choosesAndCreatesTheFolder_data()
{
    QTest::addColumn<QString>("namedFolder");
    QTest::addColumn<bool>("userDataFolder");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<QString>("appDataLocation");
    QTest::addColumn<QString>("expected");

    const QString work = QStringLiteral("<tmp>/作業");
    const QString appData = QStringLiteral("<tmp>/home/.local/share/かいもの帳");
    // No named folder and no desktop option, so the working directory is taken, although a user
    // data folder is known too.
    QTest::newRow("from a terminal: the working directory") << QString() << false << work << appData << work;
    QTest::newRow("from the desktop: the user's data folder, created on first start")
        << QString() << true << work << appData << appData;
    // Resolved against the working directory that is passed in; both missing levels are created.
    QTest::newRow("a relative folder on the command line, created")
        << QStringLiteral("家計/2024") << false << work << appData << QStringLiteral("<tmp>/作業/家計/2024");
    QTest::newRow("a named folder wins over the desktop option")
        << QStringLiteral("<tmp>/別の場所") << true << work << appData << QStringLiteral("<tmp>/別の場所");
    // "./" goes, "//" becomes one slash, "b/.." cancels out and the last slash is dropped, which
    // leaves "a/c".
    QTest::newRow("dots and doubled slashes are cleaned")
        << QStringLiteral("./a//b/../c/") << false << work << appData << QStringLiteral("<tmp>/作業/a/c");
    // One level up from the working directory, which is the temporary folder itself.
    QTest::newRow("a folder named \"..\"")
        << QStringLiteral("..") << false << work << appData << QStringLiteral("<tmp>");
}

void TestDataFolder::dataFolder_choosesAndCreatesTheFolder()
{
    QFETCH(const QString, namedFolder);
    QFETCH(const bool, userDataFolder);
    QFETCH(const QString, workingDirectory);
    QFETCH(const QString, appDataLocation);
    QFETCH(const QString, expected);
    QTemporaryDir tmp;
    // Only the working directory is made beforehand. Where another folder is expected below it or
    // in the home folder, dataFolder() has to create it.
    QVERIFY(QDir().mkpath(resolved(workingDirectory, tmp.path())));

    const Result<QString> folder =
        dataFolder({resolved(namedFolder, tmp.path()), userDataFolder}, resolved(workingDirectory, tmp.path()),
                   resolved(appDataLocation, tmp.path()));
    QVERIFY2(folder.ok(), qPrintable(folder.message()));
    QCOMPARE(*folder, resolved(expected, tmp.path()));
    // The right path alone is not enough: the folder must exist by the time it is returned.
    QVERIFY(QFileInfo(*folder).isDir());
    QVERIFY(QFileInfo(*folder).isAbsolute());
}

void TestDataFolder::dataFolder_unusableFolder_givesJapaneseMessage_data()
{
    QTest::addColumn<QString>("namedFolder");
    QTest::addColumn<bool>("userDataFolder");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<QString>("appDataLocation");
    QTest::addColumn<QString>("message");

    // The test itself puts a file of this name in the temporary folder before it calls
    // dataFolder().
    const QString notAFolder =
        QStringLiteral("「<tmp>/買い物」はフォルダーではありません。\nデータを置くフォルダーを指定してください。");
    QTest::newRow("a file of that name") << QStringLiteral("買い物") << false << QStringLiteral("<tmp>") << QString()
                                         << notAFolder;
    QTest::newRow("the user's data folder is a file")
        << QString() << true << QStringLiteral("<tmp>/作業") << QStringLiteral("<tmp>/買い物") << notAFolder;
    // The parent is a file, so the folder cannot be made, and the message speaks of creating it
    // rather than of a wrong kind of file.
    QTest::newRow("below a file: cannot be created")
        << QStringLiteral("買い物/中") << false << QStringLiteral("<tmp>") << QString()
        << QStringLiteral("データを置くフォルダー「<tmp>/買い物/中」を作れませんでした。\n"
                          "別のフォルダーを指定するか、権限を確かめてください。");
    // Not writable even for root.
    const QString notWritable = QStringLiteral("データを置くフォルダー「/proc」に書き込めません。\n"
                                               "別のフォルダーを指定するか、権限を確かめてください。");
    QTest::newRow("a named folder that cannot be written")
        << QStringLiteral("/proc") << false << QStringLiteral("<tmp>") << QString() << notWritable;
    // A working directory taken by default is probed just like a named folder, and refused with
    // the same message.
    QTest::newRow("a working directory that cannot be written")
        << QString() << false << QStringLiteral("/proc") << QString() << notWritable;
    // With the desktop option and no known location the start is refused; it does not fall back to
    // the working directory.
    QTest::newRow("no user data folder known")
        << QString() << true << QStringLiteral("<tmp>") << QString()
        << QStringLiteral(
               "データを置くユーザーのフォルダーが分かりません。\nホームフォルダーの設定を確かめてください。");
}

void TestDataFolder::dataFolder_unusableFolder_givesJapaneseMessage()
{
    QFETCH(const QString, namedFolder);
    QFETCH(const bool, userDataFolder);
    QFETCH(const QString, workingDirectory);
    QFETCH(const QString, appDataLocation);
    QFETCH(const QString, message);
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("作業")));
    // The content is checked again at the end, to show that a refused start leaves the file in the
    // way as it was.
    writeFileBytes(QDir(tmp.path()).filePath(QStringLiteral("買い物")), QByteArrayLiteral(" 残り2\r\n"));

    const Result<QString> folder =
        dataFolder({resolved(namedFolder, tmp.path()), userDataFolder}, resolved(workingDirectory, tmp.path()),
                   resolved(appDataLocation, tmp.path()));
    QVERIFY(!folder.ok());
    QCOMPARE(folder.message(), resolved(message, tmp.path()));
    QCOMPARE(fileBytes(QDir(tmp.path()).filePath(QStringLiteral("買い物"))), QByteArrayLiteral(" 残り2\r\n"));
}

void TestDataFolder::dataFolder_existingFolder_keepsItsFilesAndLeavesNothingBehind()
{
    QTemporaryDir tmp;
    const QString catalogue = QDir(tmp.path()).filePath(QStringLiteral("tovel.dt"));
    writeFileBytes(catalogue, QByteArray(140, '\x20'));

    // The working directory is "/", so choosing it instead of the user's folder would show in the
    // result.
    const Result<QString> userFolder = dataFolder({QString(), true}, QStringLiteral("/"), tmp.path());
    QVERIFY2(userFolder.ok(), qPrintable(userFolder.message()));
    QCOMPARE(*userFolder, tmp.path());

    // The write probe is gone again: the folder holds what it held.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("tovel.dt")});
    // The name alone would not reveal a file emptied or rewritten by the probe, so the bytes are
    // compared too.
    QCOMPARE(fileBytes(catalogue), QByteArray(140, '\x20'));
}

void TestDataFolder::lockDataFolder_heldLock_refusesASecondCopyNamingTheFolder()
{
    QTemporaryDir tmp;
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("家計簿"));
    const QString other = QDir(tmp.path()).filePath(QStringLiteral("別"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(other));

    // Not const, because the lock is let go further down by resetting the pointer inside the
    // result.
    Result<std::unique_ptr<DataFolderLock>> first = lockDataFolder(folder);
    QVERIFY2(first.ok(), qPrintable(first.message()));
    // Asked from the same process. A lock that belonged to the process, and not to the opened
    // file, would let this second call through.
    const Result<std::unique_ptr<DataFolderLock>> second = lockDataFolder(folder);
    QVERIFY(!second.ok());
    QCOMPARE(second.message(), alreadyOpen(folder));
    // Another folder is another copy's business.
    QVERIFY(lockDataFolder(other).ok());

    // Ended, the first copy lets the next one in.
    first->reset();
    // Letting go also removes the file, so a normal end leaves nothing for the next start to
    // judge.
    QVERIFY(!QFileInfo::exists(lockPath(folder)));
    QVERIFY(lockDataFolder(folder).ok());
}

// A copy on another computer, on a folder they share, has held the lock for an hour: its process cannot be asked
// after, and only the lock's age could make it look stale.
void TestDataFolder::lockDataFolder_heldAnHourFromAnotherComputer_stillRefuses()
{
    QTemporaryDir tmp;
    QByteArray lock;
    {
        // A real lock is taken to get a file in the program's own format. It is read while held,
        // since the file goes when the block ends; the copy written below is therefore held by
        // nobody.
        Result<std::unique_ptr<DataFolderLock>> mine = lockDataFolder(tmp.path());
        QVERIFY(mine.ok());
        lock = fileBytes(lockPath(tmp.path()));
    }
    QList<QByteArray> lines = lock.split('\n');
    // The lines are the process number, the program name and the host name, so index 2 is the
    // host.
    QVERIFY(lines.size() >= 3);
    lines[2] = "another-computer";
    // A machine id after the host name would be this machine's too.
    writeFileBytes(lockPath(tmp.path()), lines.mid(0, 3).join('\n') + '\n');
    const timeval anHourAgo{time(nullptr) - 3600, 0};
    // utimes() takes the access time first, then the modification time. It has to come after the
    // writing, which sets the modification time to now.
    const timeval times[2] = {anHourAgo, anHourAgo};
    QCOMPARE(::utimes(QFile::encodeName(lockPath(tmp.path())).constData(), times), 0);

    // No operating system lock is held here. The foreign host name alone must lead to the refusal,
    // however old the file is.
    const Result<std::unique_ptr<DataFolderLock>> second = lockDataFolder(tmp.path());
    QVERIFY(!second.ok());
    // Which computer, and what to do when it is off.
    QCOMPARE(second.message(),
             QStringLiteral(
                 "データを置くフォルダー「%1」は、別のコンピューター「another-computer」のかいもの帳が使っています。\n"
                 "そのコンピューターでかいもの帳を終了してから、もう一度起動してください。"
                 "そのコンピューターの電源が切れているなど、かいもの帳が動いていないときは、"
                 "このフォルダーのファイル「.kaimonocho.lock」を削除してから、もう一度起動してください。\n"
                 "このウィンドウは何も書き込まずに終わります。")
                 .arg(tmp.path()));
    // The refused copy must leave the file in place, or the next start would get in beside the
    // other computer.
    QVERIFY(QFileInfo::exists(lockPath(tmp.path())));
}

void TestDataFolder::lockDataFolder_fileNoRunningCopyHolds_isTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // Refused when a running copy holds the file, as a later test shows, but taken over here
    // because nobody does.
    QTest::newRow("empty: killed between making and writing it") << QByteArray();
    QTest::newRow("garbled") << QByteArray("\x01\xff\x00zz");
    QTest::newRow("a pid without a host") << QByteArray("12345\n");
    // The number lies above the highest process number Linux gives out, so it cannot belong to a
    // running process.
    QTest::newRow("this computer, a process that has ended") << "999999999\nkaimonocho\n" + host + '\n';
    // The number of a dead copy, used since by another copy of the program: a running process of the same name.
    QTest::newRow("this computer, a pid used again since") << "<child>\n<app>\n" + host + '\n';
}

void TestDataFolder::lockDataFolder_fileNoRunningCopyHolds_isTakenOver()
{
    QFETCH(QByteArray, content);
    QTemporaryDir tmp;
    // Gives a process that is alive, carries this program's name and does not hold the lock. It
    // leaves through _exit(), so that it never runs the parent's clean-up, such as removing the
    // temporary folder.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    // The placeholders are filled in here because the child does not exist yet when the rows are
    // made.
    content.replace("<child>", QByteArray::number(qint64(child)));
    content.replace("<app>", QCoreApplication::applicationName().toUtf8());
    writeFileBytes(lockPath(tmp.path()), content);
    // The result is checked only after the child has been killed and reaped: a failing check
    // returns from the slot and would leave the child asleep.
    const Result<std::unique_ptr<DataFolderLock>> lock = lockDataFolder(tmp.path());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QVERIFY2(lock.ok(), qPrintable(lock.message()));
    // Read while the lock is still held. The old content must be gone and this process named
    // instead, or a third copy would judge by a stale holder.
    const std::optional<LockHolder> holder = parseLockFile(fileBytes(lockPath(tmp.path())));
    QVERIFY(holder);
    QCOMPARE(holder->pid, qint64(::getpid()));
    QCOMPARE(holder->host, QSysInfo::machineHostName());
}

void TestDataFolder::lockDataFolder_heldByARunningCopy_refusesWhateverTheFileSays_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QString here =
        QStringLiteral("データを置くフォルダー「<tmp>」は、かいもの帳の別のウィンドウですでに開いています。\n"
                       "そちらのウィンドウを使ってください。このウィンドウは何も書き込まずに終わります。");
    // The file names no host yet, so the holder is taken to be on this computer.
    QTest::newRow("still empty: the copy is starting") << QByteArray() << here;
    // The file speaks for a dead process, but the lock on it is held, and the lock decides.
    QTest::newRow("a process that has ended")
        << QByteArray("999999999\nkaimonocho\n") + QSysInfo::machineHostName().toUtf8() + '\n'
        << here;
    // Differs from the message for a lock file nobody is seen to hold: here the other copy is
    // known to be running, so there is no advice to delete the file.
    QTest::newRow("another computer, its lock seen by this one")
        << QByteArray("4242\nkaimonocho\nanother-computer\n")
        << QStringLiteral("データを置くフォルダー「<tmp>」は、別のコンピューター「another-"
                          "computer」のかいもの帳ですでに開いています。\n"
                          "そちらのかいもの帳を終了してから、もう一度起動してください。"
                          "このウィンドウは何も書き込まずに終わります。");
}

// The holder is known by the operating system's lock on the file, not by what the file says.
void TestDataFolder::lockDataFolder_heldByARunningCopy_refusesWhateverTheFileSays()
{
    QFETCH(const QByteArray, content);
    QFETCH(const QString, message);
    QTemporaryDir tmp;
    writeFileBytes(lockPath(tmp.path()), content);
    // The test plays the running copy through a descriptor of its own; the lock lasts until that
    // descriptor is closed.
    const int holder = ::open(QFile::encodeName(lockPath(tmp.path())).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(holder >= 0);
    // LOCK_NB makes a lock held elsewhere fail at once instead of stalling the test.
    QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const Result<std::unique_ptr<DataFolderLock>> lock = lockDataFolder(tmp.path());
    ::close(holder);
    QVERIFY(!lock.ok());
    QCOMPARE(lock.message(), resolved(message, tmp.path()));
    // A refused copy must not have written itself into the file, which still belongs to the
    // holder.
    QCOMPARE(fileBytes(lockPath(tmp.path())), content);
}

// A full disk is told as one, with the system's reason, not as a matter of permissions.
void TestDataFolder::fullDisk_atStart_isToldAsAFullDisk()
{
    QTemporaryDir tmp;
    QString folderMessage;
    QString lockMessage;
    {
        const FileSizeLimit full(0);
        // The folder already exists, so the failure has to come from the trial write and not from
        // creating the folder.
        folderMessage = dataFolder({tmp.path(), false}, tmp.path(), QString()).message();
        lockMessage = lockDataFolder(tmp.path()).message();
    }
    // The system's own wording is left out of the comparison; only the program's sentences are
    // fixed here.
    QCOMPARE(withoutReason(folderMessage),
             QStringLiteral("データを置くフォルダー「%1」のディスクに空きがないため、始められません。\n"
                            "ディスクの空きを作ってから、もう一度起動してください。")
                 .arg(tmp.path()));
    QCOMPARE(withoutReason(lockMessage),
             QStringLiteral("データを置くフォルダー「%1」のディスクに空きがないため、使用中の目印「.kaimonocho."
                            "lock」を作れませんでした。\n"
                            "ディスクの空きを作ってから、もう一度起動してください。")
                 .arg(tmp.path()));
    // A lock that could not be written must not leave a file behind.
    QVERIFY(!QFileInfo::exists(lockPath(tmp.path())));
}

void TestDataFolder::lockDataFolder_lockOfAnEndedProcess_isTakenOver()
{
    QTemporaryDir tmp;
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child reports through its exit code. A failing QVERIFY here would only return from
        // the slot, and the child would go on running the tests as a second copy. _exit() skips
        // the destructors, so the file stays while the system drops the lock on it.
        const Result<std::unique_ptr<DataFolderLock>> lock = lockDataFolder(tmp.path());
        // Ends without letting go, as a copy that crashed or was killed.
        ::_exit(lock.ok() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Exit code 0 means that the child really had the lock; otherwise the takeover below would
    // prove nothing.
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The file must have outlived its process, or the second lock would merely be a first one.
    QVERIFY(QFileInfo::exists(lockPath(tmp.path())));

    const Result<std::unique_ptr<DataFolderLock>> lock = lockDataFolder(tmp.path());
    QVERIFY2(lock.ok(), qPrintable(lock.message()));
}

void TestDataFolder::lockDataFolder_fifoInPlace_isRefusedWithoutWaiting()
{
    QTemporaryDir tmp;
    // Opening a FIFO for reading alone normally blocks until something opens its other end, so a
    // plain open of the lock file could hang the program at start.
    const FifoInPlace fifo(lockPath(tmp.path()));
    QVERIFY(fifo.made());
    QString message;
    // The call runs inside the callback and hands its message out by reference, to be compared
    // once it is known not to have waited.
    QVERIFY(!fifo.waitsOn([&] { message = lockDataFolder(tmp.path()).message(); }));
    QCOMPARE(message,
             QStringLiteral("データを置くフォルダー「%1」に、使用中の目印「.kaimonocho.lock」を作れませんでした。\n"
                            "フォルダーの権限を確かめてください。")
                 .arg(tmp.path()));
}

// Provides the QCoreApplication whose applicationName() fills in the program name in the lock file
// rows.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
