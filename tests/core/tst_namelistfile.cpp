/*
 * Runs NameListFile on real files in a temporary directory and checks both the raw bytes on disk
 * and the names read back from them. Tests with a _data partner take their rows from it through
 * QFETCH. Failures are provoked through the file system itself: a missing file, a directory in the
 * file's place, a file size limit or missing permission bits. Those tests compare the exact
 * message and, where something was on disk beforehand, check that it is still there.
 */
#include "namelistfile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Code page 932 bytes of the names used below.
const QByteArray kMilk = QByteArray::fromHex("8b8d93fb");      // 牛乳
const QByteArray kDetergent = QByteArray::fromHex("90f48ddc"); // 洗剤

} // namespace

class TestNameListFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row, so no row
    // sees files left by another. If its QVERIFY fails, the test function is not run.
    void init();

    void fixedFileNames_data();
    void fixedFileNames();
    void ensureExists_createsMissingFileEmpty();
    void ensureExists_leavesExistingFileByteIdentical();

    void readNames_splitsLines_data();
    void readNames_splitsLines();

    void appendName_writesCp932WithCrLf_data();
    void appendName_writesCp932WithCrLf();
    void appendName_roundTripsNames();

    void fileExists_onlyForPlainFile_data();
    void fileExists_onlyForPlainFile();
    void removeFile_deletesFile();
    void removeFile_missing_fails();
    void removeFile_directory_failsAndKeepsIt();

    void failures_whenNameIsDirectory_data();
    void failures_whenNameIsDirectory();
    void readNames_missingFile_fails();
    void appendOnFullDisk_keepsOldLength_data();
    void appendOnFullDisk_keepsOldLength();
    void writeWithoutPermission_failsAndKeepsFile();

private:
    // Null until init() has run, so dirPath() must not be called earlier. Assigning a new object
    // in init() destroys the previous QTemporaryDir, which deletes its directory and contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dirPath() const { return m_dir->path(); }
    NameListFile categories() const { return NameListFile::categories(dirPath()); }
};

void TestNameListFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestNameListFile::fixedFileNames_data()
{
    QTest::addColumn<bool>("stores");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("categories") << false << u"分類"_qs;
    QTest::newRow("stores") << true << u"店名"_qs;
}

void TestNameListFile::fixedFileNames()
{
    QFETCH(bool, stores);
    QFETCH(QString, fileName);
    const NameListFile list = stores ? NameListFile::stores(dirPath()) : NameListFile::categories(dirPath());
    QCOMPARE(list.filePath(), QDir(dirPath()).filePath(fileName));
    QVERIFY(list.ensureExists().ok());
    QCOMPARE(QDir(dirPath()).entryList(QDir::Files), QStringList{fileName});
}

void TestNameListFile::ensureExists_createsMissingFileEmpty()
{
    const NameListFile list = categories();
    const Status status = list.ensureExists();
    QVERIFY2(status.ok(), qPrintable(status.message()));
    QCOMPARE(fileBytes(list.filePath()), QByteArray(""));
    const Result<QStringList> names = list.readNames();
    QVERIFY(names.ok());
    QCOMPARE(*names, QStringList());
}

void TestNameListFile::ensureExists_leavesExistingFileByteIdentical()
{
    const NameListFile list = categories();
    // Mixes CR LF, a CR alone, an empty line and an incomplete character, so decoding the file and
    // writing it back would not give the same bytes.
    const QByteArray bytes = kMilk + "\r\n \r\n\r\nb\ra\x81"; // ends in a lone lead byte and no line end
    writeFileBytes(list.filePath(), bytes);
    QVERIFY(list.ensureExists().ok());
    QCOMPARE(fileBytes(list.filePath()), bytes);
}

// A line end closes a line and does not open another: "b\r\na\r\n\r\n" gives three names, the last
// one empty, and no fourth. CR LF counts as one end, while CR or LF alone is an end of its own. In
// "b\ra\r\n\rc" the ends are CR, CR LF and CR, which gives b, a, an empty name and c.
void TestNameListFile::readNames_splitsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty file") << QByteArray("") << QStringList();
    QTest::newRow("b, a, empty line") << QByteArray("b\r\na\r\n\r\n") << QStringList{"b", "a", ""};
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("last line without its end") << QByteArray("b\r\na") << QStringList{"b", "a"};
    QTest::newRow("CR alone") << QByteArray("b\ra\r\r") << QStringList{"b", "a", ""};
    QTest::newRow("CR and CR LF mixed") << QByteArray("b\ra\r\n\rc") << QStringList{"b", "a", "", "c"};
    QTest::newRow("LF alone") << QByteArray("b\na\n\n") << QStringList{"b", "a", ""};
    QTest::newRow("LF CR is two ends") << QByteArray("b\n\ra") << QStringList{"b", "", "a"};
    QTest::newRow("duplicates kept") << QByteArray("a\r\na\r\na\r\n") << QStringList{"a", "a", "a"};
    QTest::newRow("spaces kept") << QByteArray("  \r\n a \r\n\t\r\n") << QStringList{"  ", " a ", "\t"};
    QTest::newRow("japanese") << kMilk + "\r\n" + kDetergent + "  \r\n" << QStringList{u"牛乳"_qs, u"洗剤  "_qs};
    // Half-width katakana take one byte each, and the voiced sound mark DE is a character of its
    // own, so three bytes must give three characters, not a composed ガ.
    QTest::newRow("half-width katakana") << QByteArray("\xb6\xde\xd1\r\n") << QStringList{u"ｶﾞﾑ"_qs};
    // A broken double-byte character must not swallow the line end after it.
    QTest::newRow("lone lead byte before line end") << QByteArray("\x8b\r\na\r\n") << QStringList{u"\uFFFD"_qs, "a"};
}

void TestNameListFile::readNames_splitsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    const NameListFile list = categories();
    writeFileBytes(list.filePath(), bytes);
    const Result<QStringList> read = list.readNames();
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(*read, names);
    QCOMPARE(fileBytes(list.filePath()), bytes);
}

void TestNameListFile::appendName_writesCp932WithCrLf_data()
{
    QTest::addColumn<QByteArray>("before"); // "<missing>": no file
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("creates missing file") << QByteArray("<missing>") << QStringList{u"牛乳"_qs}
                                          << QByteArray::fromHex("8b8d93fb0d0a") << QStringList{u"牛乳"_qs};
    QTest::newRow("after existing lines")
        << QByteArray("b\r\n") << QStringList{"a"} << QByteArray("b\r\na\r\n") << QStringList{"b", "a"};
    QTest::newRow("duplicates kept") << QByteArray("") << QStringList{"a", "a"} << QByteArray("a\r\na\r\n")
                                     << QStringList{"a", "a"};
    QTest::newRow("spaces untouched") << QByteArray("") << QStringList{"   ", u"洗剤 "_qs, u"洗剤"_qs}
                                      << "   \r\n" + kDetergent + " \r\n" + kDetergent + "\r\n"
                                      << QStringList{"   ", u"洗剤 "_qs, u"洗剤"_qs};
    QTest::newRow("empty name") << QByteArray("") << QStringList{""} << QByteArray("\r\n") << QStringList{""};
    // The name goes directly behind the last byte with no line end put in between: "b\r\na" plus
    // "c\r\n" reads as b and ac.
    QTest::newRow("continues a last line without its end")
        << QByteArray("b\r\na") << QStringList{"c"} << QByteArray("b\r\nac\r\n") << QStringList{"b", "ac"};
    // This character takes two UTF-16 code units but must become a single question mark. The
    // append still reports success; the loss shows only on reading back.
    QTest::newRow("not in code page 932")
        << QByteArray("") << QStringList{u"\U0001F95B"_qs} << QByteArray("?\r\n") << QStringList{"?"};
}

void TestNameListFile::appendName_writesCp932WithCrLf()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, appended);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, names);
    const NameListFile list = categories();
    if (before != "<missing>")
        writeFileBytes(list.filePath(), before);
    for (const QString& name : appended) {
        const Status status = list.appendName(name);
        QVERIFY2(status.ok(), qPrintable(status.message()));
    }
    QCOMPARE(fileBytes(list.filePath()), after);
    const Result<QStringList> read = list.readNames();
    QVERIFY(read.ok());
    QCOMPARE(*read, names);
}

void TestNameListFile::appendName_roundTripsNames()
{
    // Characters that a plainer Shift_JIS table or byte-wise handling would get wrong: ソ has 5C,
    // the backslash, as its second byte, ① and 髙 are code page 932 extensions, and the full-width
    // space and half-width katakana must not be normalised.
    const QStringList names{
        u"牛乳"_qs, u"ソフト\u3000クリーム"_qs, u"ｱｲｽ"_qs, u"日本一の店　（駅前）"_qs, u"①ﾊﾟｯｸ"_qs, u"髙島屋"_qs,
        "Shop 99"};
    const NameListFile list = NameListFile::stores(dirPath());
    for (const QString& name : names)
        QVERIFY(list.appendName(name).ok());
    const Result<QStringList> read = list.readNames();
    QVERIFY(read.ok());
    QCOMPARE(*read, names);
}

void TestNameListFile::fileExists_onlyForPlainFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("file with names") << "names" << true;
    QTest::newRow("directory of that name") << "directory" << false;
}

void TestNameListFile::fileExists_onlyForPlainFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, exists);
    const NameListFile list = categories();
    if (kind == "empty")
        writeFileBytes(list.filePath(), "");
    else if (kind == "names")
        writeFileBytes(list.filePath(), "a\r\n");
    else if (kind == "directory")
        QVERIFY(QDir(dirPath()).mkdir(u"分類"_qs));
    // For the directory row the path does exist, so a bare existence test would give true.
    QCOMPARE(list.fileExists(), exists);
}

void TestNameListFile::removeFile_deletesFile()
{
    const NameListFile list = NameListFile::stores(dirPath());
    QVERIFY(list.appendName("a").ok());
    const Status status = list.removeFile();
    QVERIFY2(status.ok(), qPrintable(status.message()));
    QVERIFY(!list.fileExists());
    // fileExists() is also false for a directory, so this second check makes sure that nothing at
    // all is left at the path.
    QVERIFY(!QFile::exists(list.filePath()));
    // The next opening of the entry screen brings it back empty.
    QVERIFY(list.ensureExists().ok());
    QCOMPARE(fileBytes(list.filePath()), QByteArray(""));
}

void TestNameListFile::removeFile_missing_fails()
{
    const Status status = NameListFile::stores(dirPath()).removeFile();
    QVERIFY(!status.ok());
    QCOMPARE(status.message(), u"ファイル「店名」がありません。"_qs);
}

void TestNameListFile::removeFile_directory_failsAndKeepsIt()
{
    // The directory is empty, so a call that also removes empty directories would succeed;
    // removeFile() must refuse it.
    QVERIFY(QDir(dirPath()).mkdir(u"店名"_qs));
    const Status status = NameListFile::stores(dirPath()).removeFile();
    QVERIFY(!status.ok());
    QCOMPARE(status.message(), u"ファイル「店名」を削除できませんでした。"_qs);
    QVERIFY(QFileInfo(QDir(dirPath()).filePath(u"店名"_qs)).isDir());
}

void TestNameListFile::failures_whenNameIsDirectory_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("ensureExists") << "ensureExists" << u"ファイル「分類」を開けませんでした。"_qs;
    QTest::newRow("appendName") << "appendName" << u"ファイル「分類」を開けませんでした。"_qs;
    QTest::newRow("readNames") << "readNames" << u"ファイル「分類」を読み込めませんでした。"_qs;
}

void TestNameListFile::failures_whenNameIsDirectory()
{
    QFETCH(QString, operation);
    QFETCH(QString, message);
    const NameListFile list = categories();
    QVERIFY(QDir(dirPath()).mkdir(u"分類"_qs));
    // A file inside lets the last check show that the directory kept its content, not merely that
    // some directory is there.
    QFile inner(QDir(list.filePath()).filePath("inner"));
    QVERIFY(inner.open(QIODevice::WriteOnly));
    inner.close();

    QString got;
    if (operation == "ensureExists")
        got = list.ensureExists().message();
    else if (operation == "appendName")
        got = list.appendName(u"牛乳"_qs).message();
    else
        got = list.readNames().message();
    QCOMPARE(got, message);
    QVERIFY(QFileInfo(list.filePath()).isDir());
    QCOMPARE(QDir(list.filePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"inner"});
}

void TestNameListFile::readNames_missingFile_fails()
{
    const Result<QStringList> read = categories().readNames();
    QVERIFY(!read.ok());
    QCOMPARE(read.message(), u"ファイル「分類」を読み込めませんでした。"_qs);
    // Reading must not create the file, unlike ensureExists() and appendName().
    QVERIFY(!categories().fileExists());
}

// The append needs six bytes: four for 牛乳 and two for CR LF. Rooms of 0, 1, 4 and 5 stop it before
// the first byte, inside 牛, after the name and between CR and LF; a room of 6 would let it
// succeed.
void TestNameListFile::appendOnFullDisk_keepsOldLength_data()
{
    QTest::addColumn<int>("room"); // bytes the disk still takes
    QTest::newRow("no room") << 0;
    QTest::newRow("room for half a character") << 1;
    QTest::newRow("room for all but the line end") << 4;
    QTest::newRow("room for all but LF") << 5;
}

void TestNameListFile::appendOnFullDisk_keepsOldLength()
{
    QFETCH(int, room);
    const NameListFile list = categories();
    const QByteArray before = "b\r\na";
    writeFileBytes(list.filePath(), before);

    // A file size limit makes the write fail as a full disk does, also for root.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring SIGXFSZ turns the limit into a failed write; by default the signal would end the
    // process.
    rlimit oldLimit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit limit = oldLimit;
    // The file already holds four bytes, so a room of 1 means a limit of 5. Only the soft limit is
    // lowered, so the old value can be set again without privileges.
    limit.rlim_cur = rlim_t(before.size() + room);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const Status status = list.appendName(u"牛乳"_qs);
    // The limit covers every file the process writes. It is lifted before the checks below,
    // because a failing QVERIFY or QCOMPARE returns at once and would leave later tests under it.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!status.ok());
    QCOMPARE(status.message(),
             u"ファイル「分類」に書き込めませんでした。ディスクの空きが足りないか、書き込みが許可されていません。"_qs);
    // Part of the name may have reached the disk before the write failed, so appendName() has to
    // bring the file back to four bytes. A leftover would join the unfinished last line, a.
    QCOMPARE(fileBytes(list.filePath()), before);
}

void TestNameListFile::writeWithoutPermission_failsAndKeepsFile()
{
    if (geteuid() == 0)
        QSKIP("root may write regardless of permission bits");
    const NameListFile list = categories();
    const QByteArray before = "b\r\n";
    writeFileBytes(list.filePath(), before);
    QVERIFY(QFile::setPermissions(list.filePath(), QFile::ReadOwner));

    const Status appended = list.appendName("a");
    QVERIFY(!appended.ok());
    QCOMPARE(appended.message(), u"ファイル「分類」を開けませんでした。"_qs);
    // The file is there, yet ensureExists() fails as well: finding it is not enough when it cannot
    // be opened for writing.
    QCOMPARE(list.ensureExists().message(), u"ファイル「分類」を開けませんでした。"_qs);
    QCOMPARE(fileBytes(list.filePath()), before);

    // A directory that takes no new file: the missing store list cannot be created.
    QVERIFY(QFile::setPermissions(dirPath(), QFile::ReadOwner | QFile::ExeOwner));
    const Status created = NameListFile::stores(dirPath()).ensureExists();
    // Write permission returns before the message is checked: a failing check leaves the function,
    // and QTemporaryDir could not delete the files in a read-only directory.
    QVERIFY(QFile::setPermissions(dirPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(created.message(), u"ファイル「店名」を開けませんでした。"_qs);
    QVERIFY(!NameListFile::stores(dirPath()).fileExists());
}

// Starts a QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNameListFile)
#include "tst_namelistfile.moc"
