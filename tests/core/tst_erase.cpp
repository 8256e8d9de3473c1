// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/catalogue.h"
#include "core/files/datafiles.h"
#include "core/files/erase.h"
#include "core/files/writejournal.h"
#include "core/rules/shoppinglist.h"
#include "core/rules/weekdaynotes.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <memory>
#include <sys/wait.h>

using namespace core;

namespace {

// The expected messages are spelled out here rather than taken from the program, so a change of
// wording there fails these tests.
const QString kErased = u"ファイルを消去しました！"_qs;
const QString kAlreadyErased = u"すでにファイルは消去されています！"_qs;

// Makes a file undeletable even for root; false where the file system or the tools do not allow it.
bool setImmutable(const QString& path, bool on)
{
    // Success needs all three checks: waitForFinished is false when chattr could not be started or
    // took too long, a crash shows in the exit status, and a refusal, such as missing rights,
    // shows as a non-zero exit code.
    QProcess chattr;
    chattr.start("chattr", {on ? "+i" : "-i", path});
    return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
}

// Answers the question whether to erase for good, and keeps what was asked.
struct ForGoodAnswers {
    // Answers are used up from the front, one for each question. Once the list is empty the reply
    // is false, so a question a test did not plan for erases nothing but still shows up in asked.
    QList<bool> answers;
    QStringList asked;
    // The returned function keeps a pointer to this object, not a copy of it. The object must
    // outlive the function and stay where it is, or the texts would be recorded in the wrong
    // place.
    EraseQuestion question()
    {
        return [this](const QString& text) {
            asked << text;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
    }
};

} // namespace

// Runs the erase commands on real files in a temporary home and checks the message returned, the
// files left in the work folder and what arrived in the trash. For each test row, init makes a new
// work folder and empties the trash, writeAll fills the folder where the test needs it, and
// cleanup undoes what would disturb the next row: immutable flags, recorded questions and a
// redirected XDG_DATA_HOME. Tests that need chattr skip themselves where it does not work.
class TestErase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void eraseNameList_cancel_changesNothing_data();
    void eraseNameList_cancel_changesNothing();
    void eraseNameList_twice_givesBothMessages_data();
    void eraseNameList_twice_givesBothMessages();
    void eraseNameList_noTrashCanBeMade_asksBeforeErasingForGood_data();
    void eraseNameList_noTrashCanBeMade_asksBeforeErasingForGood();
    void eraseNameList_noDataFolderYet_makesTheTrash();
    void eraseNameList_nameTakenInTheTrash_takesTheNext();
    void eraseNameList_trashTakesNoFile_asksInsteadOfTryingForEver_data();
    void eraseNameList_trashTakesNoFile_asksInsteadOfTryingForEver();
    void eraseNameList_undeletable_saysSo();
    void eraseNameList_directoryInPlace_countsAsErased();

    void eraseAllData_erasesListsAndCatalogueOnly();
    void eraseAllData_nothingThere_isNoFailure();
    void eraseAllData_writeStoppedPartWay_isRolledBackFirst();
    void eraseAllData_failingStep_doesNotStopTheNext();
    void eraseAllData_noTrashCanBeMade_asksOnceForAll_data();
    void eraseAllData_noTrashCanBeMade_asksOnceForAll();

private:
    QString work() const { return m_work; }
    // Holds only while XDG_DATA_HOME points to the data folder of the temporary home. Tests that
    // redirect the variable have to build the trash path themselves.
    QString trashed(const QString& name) const { return m_home->filePath("data/Trash/files/" + name); }
    void writeAll();
    QStringList filesInWork() const;

    // The trash lives in a temporary home, so the tests never fill the real one.
    std::unique_ptr<QTemporaryDir> m_home;
    // Set anew by init for each test row.
    QString m_work;
    // Paths a test has made immutable. Each must be added as soon as the flag is set, because
    // cleanup clears the flag from this list alone, and a path left out could be removed neither
    // by a later init nor with the temporary home.
    QStringList m_immutable;
    ForGoodAnswers m_forGood;
};

void TestErase::initTestCase()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // HOME is replaced as well as XDG_DATA_HOME, since the trash falls back to .local/share under
    // the home folder when the variable is not set.
    qputenv("HOME", QFile::encodeName(m_home->path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("data")));
    // Qt makes the trash inside an existing data folder only, as a desktop session has one.
    QVERIFY(QDir().mkpath(m_home->filePath("data")));
    // Nothing may land in the current directory, whatever the trash does.
    QVERIFY(QDir::setCurrent(m_home->path()));
}

void TestErase::cleanupTestCase()
{
    // The temporary home is also the current directory, so a trash folder made from a relative or
    // empty base path would have left files or info here.
    QVERIFY(!QFileInfo::exists(m_home->filePath("files")));
    QVERIFY(!QFileInfo::exists(m_home->filePath("info")));
}

void TestErase::init()
{
    // The row's tag is part of the folder name, for example
    // work-eraseNameList_cancel_changesNothing-stores. Rows of one test therefore never see each
    // other's files, which the comparisons of the whole folder depend on.
    m_work = m_home->filePath(QString("work-%1").arg(QTest::currentTestFunction()) +
                              (QTest::currentDataTag() ? QString("-") + QTest::currentDataTag() : QString()));
    QVERIFY(QDir().mkpath(m_work));
    // With an empty trash an erased file keeps its own name there. Leftovers of an earlier row
    // would make it take a numbered name, and checks through trashed() would read the old file.
    QDir(m_home->filePath("data/Trash")).removeRecursively();
}

void TestErase::cleanup()
{
    // The flags go first, while the list still names the paths. An immutable file or folder would
    // otherwise block the next removal of the trash or of the temporary home.
    for (const QString& path : std::as_const(m_immutable))
        setImmutable(path, false);
    m_immutable.clear();
    m_forGood = {};
    // Some tests point the variable elsewhere, and a failing check leaves a test early, so it is
    // put back here and not at the end of those tests.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("data")));
}

namespace {

// The files of the list an erase command may meet (the journal and the lock aside), sorted by name.
QStringList erasableFiles(std::initializer_list<ErasePolicy> policies)
{
    // The names come from the program's own table, so the expected lists follow it when a file is
    // added. The sort makes the result independent of the order of the policies and comparable
    // with filesInWork().
    QStringList names;
    for (const ErasePolicy policy : policies)
        names << dataFileNames(policy);
    names.sort();
    return names;
}

QStringList writtenFiles()
{
    return erasableFiles({ErasePolicy::Trashed, ErasePolicy::Kept});
}

} // namespace

QStringList TestErase::filesInWork() const
{
    QStringList names = QDir(work()).entryList(QDir::Files);
    // Sorted again with the plain string order that erasableFiles() uses, because the order QDir
    // gives can differ from it.
    names.sort();
    return names;
}

// Every file the program keeps, each with content of its own.
void TestErase::writeAll()
{
    // Every file gets different bytes, so a test can tell from the content alone that the right
    // file was kept or moved, even if two names were mixed up.
    writeFileBytes(categoryListFile(work()).filePath(), "c\r\n");
    writeFileBytes(storeListFile(work()).filePath(), "s\r\n");
    writeFileBytes(QDir(work()).filePath("tovel.dt"), QByteArray(140, 'x'));
    writeFileBytes(QDir(work()).filePath(u"購入履歴.csv"_qs), "h\r\n");
    writeFileBytes(shoppingListFile(work()).filePath(), "list\r\n");
    for (int day = kMonday; day <= kSunday; ++day)
        writeFileBytes(weekdayNoteFile(work(), day).filePath(), "note " + QByteArray::number(day));
    // A kind of file added to the program's list is written here too, so that every erase test meets it.
    QCOMPARE(filesInWork(), writtenFiles());
}

void TestErase::eraseNameList_cancel_changesNothing_data()
{
    QTest::addColumn<bool>("stores");
    QTest::newRow("stores") << true;
    QTest::newRow("categories") << false;
}

void TestErase::eraseNameList_cancel_changesNothing()
{
    QFETCH(bool, stores);
    writeAll();
    const LineFile list = stores ? storeListFile(work()) : categoryListFile(work());
    // The second argument is the user's answer to the first question. With false the command must
    // end without a message, which is what the empty optional stands for.
    QCOMPARE(eraseNameList(list, false, m_forGood.question()), std::nullopt);
    QCOMPARE(fileBytes(list.filePath()), stores ? QByteArray("s\r\n") : QByteArray("c\r\n"));
    QCOMPARE(filesInWork(), writtenFiles());
}

void TestErase::eraseNameList_twice_givesBothMessages_data()
{
    // Calls the other data function to get the same column and the same two rows, so both tests
    // stay in step.
    eraseNameList_cancel_changesNothing_data();
}

void TestErase::eraseNameList_twice_givesBothMessages()
{
    QFETCH(bool, stores);
    writeAll();
    const LineFile list = stores ? storeListFile(work()) : categoryListFile(work());
    const LineFile other = stores ? categoryListFile(work()) : storeListFile(work());
    // Read before the erase, since afterwards only the copy in the trash is left to compare with.
    const QByteArray bytes = fileBytes(list.filePath());

    QCOMPARE(eraseNameList(list, true, m_forGood.question()), std::optional<QString>(kErased));
    QVERIFY(!QFileInfo::exists(list.filePath()));
    QCOMPARE(fileBytes(trashed(list.fileName())), bytes);
    QCOMPARE(eraseNameList(list, true, m_forGood.question()), std::optional<QString>(kAlreadyErased));
    QVERIFY(other.fileExists());
    // The expected rest is the full set without the one erased name, so losing any other file
    // fails here too, not just losing the other name list.
    QStringList left = writtenFiles();
    left.removeOne(list.fileName());
    QCOMPARE(filesInWork(), left);
}

void TestErase::eraseNameList_noTrashCanBeMade_asksBeforeErasingForGood_data()
{
    QTest::addColumn<bool>("forGood");
    QTest::newRow("OK erases for good") << true;
    QTest::newRow("Cancel keeps the file") << false;
}

void TestErase::eraseNameList_noTrashCanBeMade_asksBeforeErasingForGood()
{
    QFETCH(bool, forGood);
    // A file where the data folder would have to be: no trash can be made there.
    writeFileBytes(m_home->filePath("no-data"), "");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("no-data")));
    writeAll();
    m_forGood.answers = {forGood};
    const std::optional<QString> message = eraseNameList(storeListFile(work()), true, m_forGood.question());
    QCOMPARE(m_forGood.asked, QStringList{eraseForGoodQuestion(u"店名"_qs, false)});
    // The check above compares with the program's own function and would accept any wording. This
    // one pins the text the user reads.
    QCOMPARE(m_forGood.asked.first(),
             u"ごみ箱に移せないため、ファイル「店名」を完全に消去します。元に戻せません。いいですか？\n"
             u"（キャンセルを押すと、ファイルは消去せずに残します。）"_qs);
    // Refusing the second question must look like cancelling the first: no message, and the file
    // stays. The text <missing> below is what fileBytes gives for a file that is gone.
    QCOMPARE(message, forGood ? std::optional<QString>(kErased) : std::nullopt);
    QCOMPARE(fileBytes(storeListFile(work()).filePath()), forGood ? QByteArray("<missing>") : QByteArray("s\r\n"));
    QVERIFY(!QFileInfo::exists(m_home->filePath("files")));
}

void TestErase::eraseNameList_noDataFolderYet_makesTheTrash()
{
    // A new account: not even ~/.local/share is there yet.
    const QString dataHome = m_home->filePath("new-account/.local/share");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    writeAll();
    QCOMPARE(eraseNameList(storeListFile(work()), true, m_forGood.question()), std::optional<QString>(kErased));
    QCOMPARE(m_forGood.asked, QStringList());
    QCOMPARE(fileBytes(dataHome + u"/Trash/files/店名"_qs), QByteArray("s\r\n"));
    const QByteArray info = fileBytes(dataHome + u"/Trash/info/店名.trashinfo"_qs);
    // The path must be percent-encoded UTF-8 with its slashes left alone, so 店名 appears as
    // %E5%BA%97%E5%90%8D. Only the beginning is compared because the deletion date changes with
    // each run.
    QVERIFY2(
        info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(work() + u"/店名"_qs, "/") + "\nDeletionDate="),
        info.constData());
    // Qt reports the current user's rights beside the owner's. The user bits are masked out, which
    // leaves a plain check for mode 0700: nobody but the owner may look into the trash.
    QCOMPARE(QFileInfo(dataHome + "/Trash").permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestErase::eraseNameList_nameTakenInTheTrash_takesTheNext()
{
    QVERIFY(QDir().mkpath(m_home->filePath("data/Trash/files")));
    writeFileBytes(trashed(u"店名"_qs), "older");
    writeAll();
    QCOMPARE(eraseNameList(storeListFile(work()), true, m_forGood.question()), std::optional<QString>(kErased));
    // The older file must survive untouched. The new one becomes 店名.2, and its info file has to
    // carry the same number, or the two would not belong together in the trash.
    QCOMPARE(fileBytes(trashed(u"店名"_qs)), QByteArray("older"));
    QCOMPARE(fileBytes(trashed(u"店名.2"_qs)), QByteArray("s\r\n"));
    QVERIFY(QFileInfo::exists(m_home->filePath(u"data/Trash/info/店名.2.trashinfo"_qs)));
}

void TestErase::eraseNameList_trashTakesNoFile_asksInsteadOfTryingForEver_data()
{
    // Names the trash folder that is made immutable, so that no entry can be created in it. With
    // info the record cannot be written; with files the record can be, but the file cannot follow
    // it.
    QTest::addColumn<QString>("folder");
    QTest::newRow("info") << "info";
    QTest::newRow("files") << "files";
}

// In a child process, so that an erase that never returns is ended and fails the test.
void TestErase::eraseNameList_trashTakesNoFile_asksInsteadOfTryingForEver()
{
    QFETCH(QString, folder);
    const QString trash = m_home->filePath("data/Trash");
    QVERIFY(QDir().mkpath(trash + "/files") && QDir().mkpath(trash + "/info"));
    if (!setImmutable(trash + "/" + folder, true))
        QSKIP("chattr +i is not available here");
    m_immutable << trash + "/" + folder;
    writeAll();

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child works on its own copy of m_forGood, so it has to judge the result itself and
    // report it by exit code. No answer is queued, so the one question is refused and the file
    // stays. It leaves through _exit, which neither returns into the remaining tests nor flushes
    // output buffers inherited from the parent.
    if (child == 0) {
        const std::optional<QString> message = eraseNameList(storeListFile(work()), true, m_forGood.question());
        const bool kept = !message && m_forGood.asked.size() == 1 && storeListFile(work()).fileExists();
        ::_exit(kept ? 0 : 1);
    }
    int status = 0;
    pid_t ended = 0;
    // Polls without blocking: waitpid gives 0 while the child runs. A hundred rounds of 50 ms make
    // the five seconds named in the failure text.
    for (int i = 0; i < 100 && ended == 0; ++i) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0)
            QTest::qSleep(50);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        QFAIL("the erase was still running after five seconds");
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(fileBytes(storeListFile(work()).filePath()), QByteArray("s\r\n"));
    // A record written before the move failed must be taken back. Otherwise the trash would list a
    // file it does not hold.
    QCOMPARE(QDir(trash + "/info").entryList(QDir::Files), QStringList());
}

void TestErase::eraseNameList_undeletable_saysSo()
{
    writeAll();
    const LineFile list = categoryListFile(work());
    if (!setImmutable(list.filePath(), true))
        QSKIP("chattr +i is not available here");
    m_immutable << list.filePath();
    // An immutable file can be neither moved nor deleted. No answer is queued, so a question would
    // be refused and give no message; the text expected here is the one for a failure.
    QCOMPARE(
        eraseNameList(list, true, m_forGood.question()),
        std::optional<QString>(u"ファイル「分類」を消去できませんでした。フォルダーへの書き込みが許可されていないか、"
                               u"ファイルが使用中です。"_qs));
    QCOMPARE(fileBytes(list.filePath()), QByteArray("c\r\n"));
}

void TestErase::eraseNameList_directoryInPlace_countsAsErased()
{
    QVERIFY(QDir(work()).mkdir(u"店名"_qs));
    // A directory under the list's name is not the list. The command reports that there is nothing
    // left to erase and leaves the directory alone.
    QCOMPARE(eraseNameList(storeListFile(work()), true, m_forGood.question()), std::optional<QString>(kAlreadyErased));
    QVERIFY(QFileInfo(storeListFile(work()).filePath()).isDir());
}

void TestErase::eraseAllData_erasesListsAndCatalogueOnly()
{
    writeAll();
    eraseAllData(work(), m_forGood.question());
    QDir folder(work());
    folder.setSorting(QDir::Name);
    // The names are written out instead of taken from the policy table, so a file moved to the
    // wrong policy is noticed here.
    QCOMPARE(folder.entryList(QDir::Files), (QStringList{"do.rtf", "getu.rtf", "kaa.rtf", "kin.rtf", "moku.rtf",
                                                         "niti.rtf", "sui.rtf", u"買い物"_qs}));
    QCOMPARE(fileBytes(shoppingListFile(work()).filePath()), QByteArray("list\r\n"));
    for (int day = kMonday; day <= kSunday; ++day)
        QCOMPARE(fileBytes(weekdayNoteFile(work(), day).filePath()), "note " + QByteArray::number(day));
    QCOMPARE(fileBytes(trashed("tovel.dt")), QByteArray(140, 'x'));
    QCOMPARE(fileBytes(trashed(u"分類"_qs)), QByteArray("c\r\n"));
    QCOMPARE(fileBytes(trashed(u"店名"_qs)), QByteArray("s\r\n"));
    QCOMPARE(fileBytes(trashed(u"購入履歴.csv"_qs)), QByteArray("h\r\n"));
}

// What goes to the trash is the catalogue and the history as they were before a write that a crash stopped part way:
// a user who takes them back from the trash gets files that agree.
void TestErase::eraseAllData_writeStoppedPartWay_isRolledBackFirst()
{
    writeAll();
    const QByteArray historyBefore = fileBytes(QDir(work()).filePath(u"購入履歴.csv"_qs));
    // The journal describes both files before the write. The catalogue was overwritten from offset
    // 0, so its 140 old bytes are saved. The history only grew: it was 3 bytes long, so nothing is
    // saved from offset 3 on, and cutting it back to 3 bytes restores it.
    QVERIFY(WriteJournal(work())
                .begin({{.fileName = QStringLiteral("tovel.dt"),
                         .existed = true,
                         .oldLength = 140,
                         .at = 0,
                         .bytes = QByteArray(140, 'x'),
                         .newLength = 140,
                         .cancelling = {}},
                        {.fileName = u"購入履歴.csv"_qs,
                         .existed = true,
                         .oldLength = historyBefore.size(),
                         .at = historyBefore.size(),
                         .bytes = {},
                         .newLength = 100,
                         .cancelling = {}}})
                .ok());
    // Plays the interrupted write: the catalogue is fully replaced, while the history has reached
    // 9 bytes of the 100 announced in the journal.
    writeFileBytes(QDir(work()).filePath("tovel.dt"), QByteArray(140, 'y'));
    writeFileBytes(QDir(work()).filePath(u"購入履歴.csv"_qs), historyBefore + "line\r\n");

    eraseAllData(work(), m_forGood.question());
    QCOMPARE(fileBytes(trashed("tovel.dt")), QByteArray(140, 'x'));
    QCOMPARE(fileBytes(trashed(u"購入履歴.csv"_qs)), historyBefore);
    QVERIFY(!QFileInfo::exists(QDir(work()).filePath(QString::fromUtf16(kWriteJournalName))));
}

void TestErase::eraseAllData_nothingThere_isNoFailure()
{
    // A folder in the catalogue's place is no data of the program's and stays.
    QVERIFY(QDir(work()).mkdir("tovel.dt"));
    eraseAllData(work(), m_forGood.question());
    QCOMPARE(QDir(work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"tovel.dt"});
}

void TestErase::eraseAllData_failingStep_doesNotStopTheNext()
{
    writeAll();
    const QString categories = categoryListFile(work()).filePath();
    if (!setImmutable(categories, true))
        QSKIP("chattr +i is not available here");
    m_immutable << categories;
    eraseAllData(work(), m_forGood.question());
    // The category list cannot be removed and stays, yet the store list and the catalogue must
    // still go.
    QCOMPARE(fileBytes(categories), QByteArray("c\r\n"));
    QVERIFY(!QFileInfo::exists(storeListFile(work()).filePath()));
    QVERIFY(!QFileInfo::exists(QDir(work()).filePath("tovel.dt")));
}

void TestErase::eraseAllData_noTrashCanBeMade_asksOnceForAll_data()
{
    eraseNameList_noTrashCanBeMade_asksBeforeErasingForGood_data();
}

void TestErase::eraseAllData_noTrashCanBeMade_asksOnceForAll()
{
    QFETCH(bool, forGood);
    writeFileBytes(m_home->filePath("no-data"), "");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("no-data")));
    writeAll();
    m_forGood.answers = {forGood};
    eraseAllData(work(), m_forGood.question());
    // Four files go to the trash, but the user is asked once, with the text for erasing all. A
    // second question would be recorded as well and make this list too long.
    QCOMPARE(m_forGood.asked, QStringList{eraseForGoodQuestion(u"分類"_qs, true)});
    // The single answer counts for all files: yes leaves only those the policy keeps, no leaves
    // the whole set.
    QCOMPARE(filesInWork(), forGood ? erasableFiles({ErasePolicy::Kept}) : writtenFiles());
}

QTEST_GUILESS_MAIN(TestErase)
#include "tst_erase.moc"
