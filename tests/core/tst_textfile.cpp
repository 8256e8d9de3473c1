// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/fileaccess.h"
#include "core/files/linefile.h"
#include "core/files/textfile.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <functional>
#include <sys/wait.h>

using namespace core;

using FileOperation = std::function<Status(const QString&)>;
// Qt Test keeps column values as meta-type values, so a std::function type has to be declared
// before it can be a column.
Q_DECLARE_METATYPE(FileOperation)

class TestTextFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readLines_leavesOutZeroBytes_data();
    void readLines_leavesOutZeroBytes();
    void appendLine_zeroCharacter_readsBackAsWritten();
    void failedAppend_toMissingFile_leavesNoFile();
    void failedAppend_toExistingFile_keepsItsBytes();
    void readUpTo_stopsAtTheLastWholeCharacter_data();
    void readUpTo_stopsAtTheLastWholeCharacter();
    void fifoInPlace_isRefusedWithoutWaiting_data();
    void fifoInPlace_isRefusedWithoutWaiting();
    void reason_isInJapaneseWithQtsTranslation();
    void appendLine_isOnTheDiskWhenItReturns();
    void fileSizeLimit_failsTheAppendInsteadOfEndingTheProcess();
};

void TestTextFile::readLines_leavesOutZeroBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // The length is passed because a QByteArray made from the literal alone would end at the zero
    // byte.
    QTest::newRow("inside a name") << QByteArray("ab\0c\r\n", 6) << QStringList{"abc"};
    // A line of nothing but zeros becomes empty but still counts as a line, so those after it keep
    // their place.
    QTest::newRow("only zeros") << QByteArray("\0\0\r\nx", 5) << QStringList{"", "x"};
    // 牛 is 8B 8D: a zero between its two bytes leaves a broken character, never a zero.
    QTest::newRow("inside a character") << QByteArray("\x8B\0\x8D\r\n", 5) << QStringList{QStringLiteral("牛")};
}

void TestTextFile::readLines_leavesOutZeroBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("店名"));
    writeFileBytes(path, bytes);
    const Result<QStringList> read = LineFile::atPath(path).readLines();
    QVERIFY(read.ok());
    QCOMPARE(*read, lines);
}

void TestTextFile::appendLine_zeroCharacter_readsBackAsWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("分類"));
    // The length of 3 takes the zero character into the string; without it the string would end
    // after 野.
    QVERIFY(LineFile::atPath(path).appendLine(QString::fromUtf16(u"野\0菜", 3)).ok());
    // Four bytes for the two characters, then CR LF: the zero is dropped on writing, not only on
    // reading.
    QCOMPARE(fileBytes(path), QByteArray("\x96\xec\x8d\xd8\r\n"));
    QCOMPARE(*LineFile::atPath(path).readLines(), QStringList{QStringLiteral("野菜")});
}

void TestTextFile::failedAppend_toMissingFile_leavesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("買い物"));
    Status appended;
    {
        // With a limit of 0 a file can be created but can take no byte, so the append fails after
        // the point where an empty file could exist. The block ends the limit before the checks.
        const FileSizeLimit full(0);
        appended = LineFile::atPath(path).appendLine(QStringLiteral(" 残り3"));
    }
    QVERIFY(!appended.ok());
    QVERIFY(!QFileInfo::exists(path));
    // The folder must be empty altogether, so a helper file left under another name would fail the
    // test too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestTextFile::failedAppend_toExistingFile_keepsItsBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("買い物"));
    writeFileBytes(path, "a\r\n");
    Status appended;
    {
        // The limit equals the three bytes already there, so appending fails at its first byte.
        const FileSizeLimit full(3);
        appended = LineFile::atPath(path).appendLine(QStringLiteral("b"));
    }
    QVERIFY(!appended.ok());
    QCOMPARE(fileBytes(path), QByteArray("a\r\n"));
}

void TestTextFile::readUpTo_stopsAtTheLastWholeCharacter_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Counts bytes of the file, not characters. The whole column is false as soon as anything was
    // left off.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("whole");
    QTest::newRow("all of it within") << QByteArray("ab\r\ncd") << 10 << QStringList{"ab", "cd"} << true;
    // Two letters, CR LF and two letters are 6 bytes: a file just as long as the limit is not cut.
    QTest::newRow("exactly the limit") << QByteArray("ab\r\ncd") << 6 << QStringList{"ab", "cd"} << true;
    QTest::newRow("inside a line") << QByteArray("ab\r\ncd") << 5 << QStringList{"ab", "c"} << false;
    // 牛乳 is 8B 8D 93 FB.
    QTest::newRow("inside a character") << QByteArray("\x8B\x8D\x93\xFB") << 3 << QStringList{u"牛"_qs} << false;
    // The limit keeps 61 8B. The lead byte 8B has lost its second byte, so it is dropped and only
    // the letter a is shown.
    QTest::newRow("after a lead byte") << QByteArray("a\x8B\x8D") << 2 << QStringList{"a"} << false;
    // ｱｲ is B1 B2: single bytes that no lead byte takes.
    QTest::newRow("half-width kana") << QByteArray("\xB1\xB2") << 1 << QStringList{u"ｱ"_qs} << false;
    // 95 5C is 表: its second byte is no line's end and no character of its own.
    QTest::newRow("a second byte that looks like ASCII")
        << QByteArray("\r\n\x95\x5C\x95\x5C") << 5 << QStringList{"", u"表"_qs} << false;
}

void TestTextFile::readUpTo_stopsAtTheLastWholeCharacter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, limit);
    QFETCH(QStringList, lines);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("getu.rtf"));
    writeFileBytes(path, bytes);
    const Result<textfile::ShownLines> read = LineFile::atPath(path).readLinesUpTo(limit);
    QVERIFY(read.ok());
    QCOMPARE(read->lines, lines);
    QCOMPARE(read->whole, whole);
    // Both ways of reading get the same limit and must cut at the same place. The text joins its
    // lines with a single line feed where the file has CR LF.
    const Result<textfile::ShownText> text = LineFile::atPath(path).readTextUpTo(limit);
    QVERIFY(text.ok());
    QCOMPARE(text->text, lines.join(QLatin1Char('\n')));
    QCOMPARE(text->whole, whole);
}

void TestTextFile::fifoInPlace_isRefusedWithoutWaiting_data()
{
    QTest::addColumn<FileOperation>("operation");
    QTest::addColumn<QString>("message");
    // The two reading operations report that the file could not be read, the three that create or
    // change it that it could not be opened. Both messages end in the same reason.
    const QString cannotRead = QStringLiteral("ファイル「getu.rtf」を読み込めませんでした。") + kNotRegular;
    const QString cannotOpen = QStringLiteral("ファイル「getu.rtf」を開けませんでした。") + kNotRegular;
    QTest::newRow("read its lines") << FileOperation([](const QString& path) {
        return LineFile::atPath(path).readLines().status();
    }) << cannotRead;
    QTest::newRow("read its text") << FileOperation([](const QString& path) {
        return LineFile::atPath(path).readText().status();
    }) << cannotRead;
    QTest::newRow("make sure it exists") << FileOperation([](const QString& path) {
        return LineFile::atPath(path).ensureExists();
    }) << cannotOpen;
    QTest::newRow("append a line") << FileOperation([](const QString& path) {
        return LineFile::atPath(path).appendLine(QStringLiteral("特売"));
    }) << cannotOpen;
    // Replacing a file whole could put a regular file where the FIFO is, so the check of the file
    // type at the end of the test matters most for this row.
    QTest::newRow("replace it whole") << FileOperation([](const QString& path) {
        return LineFile::atPath(path).writeText(QStringLiteral("特売"));
    }) << cannotOpen;
}

void TestTextFile::fifoInPlace_isRefusedWithoutWaiting()
{
    QFETCH(FileOperation, operation);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("getu.rtf"));
    const FifoInPlace fifo(path);
    QVERIFY(fifo.made());
    Status status;
    // Opening a FIFO normally blocks until its other end is opened. The operation therefore runs
    // inside waitsOn, which tells whether it got stuck, and hands its status out through the
    // captured reference.
    QVERIFY(!fifo.waitsOn([&] { status = operation(path); }));
    QVERIFY(!status.ok());
    QCOMPARE(status.message(), message);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The refusal must leave the FIFO in place, neither deleted nor replaced.
    QVERIFY(S_ISFIFO(info.st_mode));
}

void TestTextFile::reason_isInJapaneseWithQtsTranslation()
{
    // The translation the program loads at start.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QTemporaryDir dir;
    const Status read = LineFile::atPath(dir.filePath(QStringLiteral("分類"))).readLines().status();
    // The message was built while the translation was installed and keeps its text. Removing the
    // translator before the comparison means a failing check cannot leave it installed.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(read.message(),
             u"ファイル「分類」を読み込めませんでした。\nそのようなファイルやディレクトリはありません"_qs);
}

void TestTextFile::appendLine_isOnTheDiskWhenItReturns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("買い物"));
    // With pages of 4096 bytes, offset 5000 lies in the second page. The appended line starts
    // there, and that page is asked about afterwards.
    writeFileBytes(path, QByteArray(5000, ' '));
    QVERIFY(LineFile::atPath(path).ensureExists().ok());
    // An empty optional means the system gives no answer, and then the final check could prove
    // nothing.
    if (!pageIsDirty(path, 0))
        QSKIP("the system does not tell which pages wait for the disk here");
    QVERIFY(LineFile::atPath(path).appendLine(QStringLiteral(" 残り1   平均価格198  牛乳")).ok());
    // False, as opposed to empty, means that the page with the new line no longer waits to be
    // written when appendLine returns.
    QCOMPARE(pageIsDirty(path, 5000), std::optional<bool>(false));
}

// The signal's default ends the process, so the append runs in a child that starts as any process does.
void TestTextFile::fileSizeLimit_failsTheAppendInsteadOfEndingTheProcess()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("買い物"));
    writeFileBytes(path, "a\r\n");
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child inherits the test process's handling of the signal, so the default is put back
        // first. Otherwise ignoreFileSizeSignal might have nothing to change.
        std::signal(SIGXFSZ, SIG_DFL);
        fileaccess::ignoreFileSizeSignal();
        // The present limits are read first and only the soft one is changed, so the hard limit is
        // passed back as it was.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The file has 3 bytes and the new line needs 3 more, so only the b fits. The append has
        // to remove that byte again after failing.
        limit.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports through its exit code, 0 only if the append failed and the old bytes
        // are intact. It uses _exit so that the parent's temporary folder is not removed by the
        // child's destructors.
        const Status appended = LineFile::atPath(path).appendLine(QStringLiteral("b"));
        ::_exit(!appended.ok() && fileBytes(path) == "a\r\n" ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Checked before the exit code, which has a meaning only for a process that ended by itself.
    QVERIFY2(!WIFSIGNALED(status), qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status))));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(fileBytes(path), QByteArray("a\r\n"));
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
