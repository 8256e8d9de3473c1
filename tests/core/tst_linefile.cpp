// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/linefile.h"
#include "core/files/namelistfile.h"
#include "core/rules/shoppinglist.h"
#include "core/rules/weekdaynotes.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>

using namespace core;

namespace {

// Code page 932 bytes of the names used below.
const QByteArray kMilk = QByteArray::fromHex("8b8d93fb");      // 牛乳
// Both characters take two bytes each: 90f4 and 8ddc.
const QByteArray kDetergent = QByteArray::fromHex("90f48ddc"); // 洗剤

// The file name goes in for %1. Tests compare this text after withoutReason() has been applied to
// the message.
const QString kCannotWrite =
    u"ファイル「%1」に書き込めませんでした。ディスクの空きが足りないか、書き込みが許可されていません。"_qs;

} // namespace

// Checks the text files of names, shopping lines and weekday notes at byte level: code page 932,
// CR LF on writing, several kinds of line end on reading. Each test gets a fresh directory from
// init(), puts bytes or a directory in place, calls one of the file objects and then compares both
// the returned status or text and what is left on disk. Failure tests matter as much as the
// others: a refused write must leave the old bytes, and some tests also list the directory to show
// that no extra file stayed behind.
class TestLineFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by its name before every test slot and again before every data row,
    // so no row sees files of an earlier one.
    void init();

    void fixedFileNames_data();
    void fixedFileNames();
    void shoppingListFile_isTheFileNamedKaimono();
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

    void appendLines_writesAllInOrder_data();
    void appendLines_writesAllInOrder();
    void appendLinesOnFullDisk_writesNothing_data();
    void appendLinesOnFullDisk_writesNothing();

    void readText_joinsLinesWithLineFeed_data();
    void readText_joinsLinesWithLineFeed();
    void readText_unreadable_fails_data();
    void readText_unreadable_fails();
    void writeText_replacesContentWithCrLf_data();
    void writeText_replacesContentWithCrLf();
    void writeText_thenReadText_givesTextBack();
    void writeTextOnFullDisk_keepsOldNote_data();
    void writeTextOnFullDisk_keepsOldNote();
    void writeText_directoryInPlace_failsAndKeepsIt();

private:
    // Owns the directory of the current test. Replacing or destroying the object deletes the
    // directory with its content, which needs write permission on it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dirPath() const { return m_dir->path(); }
    // Builds a new object on every call. Two calls in one test still mean the same file, since
    // both use the same directory.
    NameListFile categories() const { return categoryListFile(dirPath()); }
};

void TestLineFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test slot, so the tests may use the directory without
    // checking it.
    QVERIFY(m_dir->isValid());
}

void TestLineFile::fixedFileNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("fileName");
    // The weekday column matters for the note rows alone; the other kinds carry 0 as a filler.
    QTest::newRow("categories") << "categories" << 0 << u"分類"_qs;
    QTest::newRow("stores") << "stores" << 0 << u"店名"_qs;
    QTest::newRow("shopping list") << "shopping list" << 0 << u"買い物"_qs;
    // The order must run from Monday to Sunday. Qt::Monday is 1, so a day's name stands at day -
    // 1: Sunday, 7, takes index 6, niti.rtf.
    const QStringList notes{"getu.rtf", "kaa.rtf", "sui.rtf", "moku.rtf", "kin.rtf", "do.rtf", "niti.rtf"};
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        QTest::addRow("note of weekday %d", day) << "note" << day << notes.at(day - 1);
}

void TestLineFile::fixedFileNames()
{
    QFETCH(QString, kind);
    QFETCH(int, weekday);
    QFETCH(QString, fileName);
    // Any kind other than the three named ones falls through to the weekday note. The result is
    // held as a LineFile whichever function made it, so the checks below are shared.
    const LineFile file = kind == "categories"      ? categoryListFile(dirPath())
                          : kind == "stores"        ? storeListFile(dirPath())
                          : kind == "shopping list" ? shoppingListFile(dirPath())
                                                    : weekdayNoteFile(dirPath(), weekday);
    QCOMPARE(file.filePath(), QDir(dirPath()).filePath(fileName));
    QCOMPARE(file.fileName(), fileName);
    QVERIFY(file.ensureExists().ok());
    // The directory starts empty, so this listing proves that exactly one file was made and that
    // it bears the expected name on disk.
    QCOMPARE(QDir(dirPath()).entryList(QDir::Files), QStringList{fileName});
}

void TestLineFile::shoppingListFile_isTheFileNamedKaimono()
{
    const LineFile list = shoppingListFile(dirPath());
    QCOMPARE(list.filePath(), QDir(dirPath()).filePath(u"買い物"_qs));
    QVERIFY(list.appendLine(u" 残り1   平均価格2  牛乳"_qs).ok());
    QVERIFY(list.appendLine(u"今日は水曜日です"_qs).ok());
    QCOMPARE(QDir(dirPath()).entryList(QDir::Files), QStringList{u"買い物"_qs});
    const Result<QStringList> lines = list.readLines();
    QVERIFY(lines.ok());
    // The leading space and the runs of spaces inside the first line must come back unchanged.
    QCOMPARE(*lines, (QStringList{u" 残り1   平均価格2  牛乳"_qs, u"今日は水曜日です"_qs}));
    QVERIFY(list.removeFile().ok());
    QVERIFY(QDir(dirPath()).isEmpty());
}

void TestLineFile::ensureExists_createsMissingFileEmpty()
{
    const NameListFile list = categories();
    const Status status = list.ensureExists();
    QVERIFY2(status.ok(), qPrintable(status.message()));
    // Zero bytes are expected, not a lone line end: that would be read back as one empty name
    // instead of none.
    QCOMPARE(fileBytes(list.filePath()), QByteArray(""));
    const Result<QStringList> names = list.readNames();
    QVERIFY(names.ok());
    QCOMPARE(*names, QStringList());
}

void TestLineFile::ensureExists_leavesExistingFileByteIdentical()
{
    const NameListFile list = categories();
    const QByteArray bytes = kMilk + "\r\n \r\n\r\nb\ra\x81"; // ends in a lone lead byte and no line end
    writeFileBytes(list.filePath(), bytes);
    QVERIFY(list.ensureExists().ok());
    // Comparing bytes rather than names also catches a rewrite that would tidy up line ends or
    // drop the broken last character.
    QCOMPARE(fileBytes(list.filePath()), bytes);
}

void TestLineFile::readNames_splitsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty file") << QByteArray("") << QStringList();
    // A line end closes a line and does not open another, so three ends give three names. The last
    // of them is empty because nothing stands between the second and third end.
    QTest::newRow("b, a, empty line") << QByteArray("b\r\na\r\n\r\n") << QStringList{"b", "a", ""};
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("last line without its end") << QByteArray("b\r\na") << QStringList{"b", "a"};
    QTest::newRow("CR alone") << QByteArray("b\ra\r\r") << QStringList{"b", "a", ""};
    // CR LF counts as one end and the CR after it as another: b, a, an empty line, and then c,
    // which has no end of its own.
    QTest::newRow("CR and CR LF mixed") << QByteArray("b\ra\r\n\rc") << QStringList{"b", "a", "", "c"};
    QTest::newRow("LF alone") << QByteArray("b\na\n\n") << QStringList{"b", "a", ""};
    // Only the order CR LF forms a pair. Here LF closes b and CR closes an empty line.
    QTest::newRow("LF CR is two ends") << QByteArray("b\n\ra") << QStringList{"b", "", "a"};
    QTest::newRow("duplicates kept") << QByteArray("a\r\na\r\na\r\n") << QStringList{"a", "a", "a"};
    QTest::newRow("spaces kept") << QByteArray("  \r\n a \r\n\t\r\n") << QStringList{"  ", " a ", "\t"};
    QTest::newRow("japanese") << kMilk + "\r\n" + kDetergent + "  \r\n" << QStringList{u"牛乳"_qs, u"洗剤  "_qs};
    // Half-width katakana take one byte each, and the voiced sound mark is a character of its own:
    // three bytes, three characters.
    QTest::newRow("half-width katakana") << QByteArray("\xb6\xde\xd1\r\n") << QStringList{u"ｶﾞﾑ"_qs};
    // A broken double-byte character must not swallow the line end after it.
    QTest::newRow("lone lead byte before line end") << QByteArray("\x8b\r\na\r\n") << QStringList{u"\uFFFD"_qs, "a"};
}

void TestLineFile::readNames_splitsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    const NameListFile list = categories();
    writeFileBytes(list.filePath(), bytes);
    const Result<QStringList> read = list.readNames();
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(*read, names);
    // Reading must not touch the file, not even to add a missing last line end.
    QCOMPARE(fileBytes(list.filePath()), bytes);
}

void TestLineFile::appendName_writesCp932WithCrLf_data()
{
    QTest::addColumn<QByteArray>("before"); // "<missing>": no file
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("creates missing file") << QByteArray("<missing>") << QStringList{u"牛乳"_qs}
                                          << QByteArray::fromHex("8b8d93fb0d0a") << QStringList{u"牛乳"_qs};
    // New names go to the end and are not sorted in: a stays after b.
    QTest::newRow("after existing lines")
        << QByteArray("b\r\n") << QStringList{"a"} << QByteArray("b\r\na\r\n") << QStringList{"b", "a"};
    QTest::newRow("duplicates kept") << QByteArray("") << QStringList{"a", "a"} << QByteArray("a\r\na\r\n")
                                     << QStringList{"a", "a"};
    // Names that differ in trailing spaces alone remain separate entries, and a name made of
    // spaces is kept as well.
    QTest::newRow("spaces untouched") << QByteArray("") << QStringList{"   ", u"洗剤 "_qs, u"洗剤"_qs}
                                      << "   \r\n" + kDetergent + " \r\n" + kDetergent + "\r\n"
                                      << QStringList{"   ", u"洗剤 "_qs, u"洗剤"_qs};
    QTest::newRow("empty name") << QByteArray("") << QStringList{""} << QByteArray("\r\n") << QStringList{""};
    // Appending writes the name and its CR LF and nothing before them. If the last line has no
    // end, the new name therefore joins it: a and c become ac.
    QTest::newRow("continues a last line without its end")
        << QByteArray("b\r\na") << QStringList{"c"} << QByteArray("b\r\nac\r\n") << QStringList{"b", "ac"};
    // This character takes two UTF-16 units in a QString but must give a single question mark. The
    // loss is silent, since the status is still expected to be ok.
    QTest::newRow("not in code page 932")
        << QByteArray("") << QStringList{u"\U0001F95B"_qs} << QByteArray("?\r\n") << QStringList{"?"};
}

void TestLineFile::appendName_writesCp932WithCrLf()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, appended);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, names);
    const NameListFile list = categories();
    if (before != "<missing>")
        writeFileBytes(list.filePath(), before);
    // Each name goes through its own appendName() call, so the rows with several names also show
    // that a later call keeps what earlier ones wrote.
    for (const QString& name : appended) {
        const Status status = list.appendName(name);
        QVERIFY2(status.ok(), qPrintable(status.message()));
    }
    QCOMPARE(fileBytes(list.filePath()), after);
    const Result<QStringList> read = list.readNames();
    QVERIFY(read.ok());
    QCOMPARE(*read, names);
}

void TestLineFile::appendName_roundTripsNames()
{
    // The list mixes full-width and half-width forms. ① and 髙 are in code page 932 but not in
    // plain Shift_JIS, so a codec for the narrower set would lose them.
    const QStringList names{
        u"牛乳"_qs, u"ソフト\u3000クリーム"_qs, u"ｱｲｽ"_qs, u"日本一の店　（駅前）"_qs, u"①ﾊﾟｯｸ"_qs, u"髙島屋"_qs,
        "Shop 99"};
    const NameListFile list = storeListFile(dirPath());
    for (const QString& name : names)
        QVERIFY(list.appendName(name).ok());
    const Result<QStringList> read = list.readNames();
    QVERIFY(read.ok());
    QCOMPARE(*read, names);
}

void TestLineFile::fileExists_onlyForPlainFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("file with names") << "names" << true;
    QTest::newRow("directory of that name") << "directory" << false;
}

void TestLineFile::fileExists_onlyForPlainFile()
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
    // A directory of the same name must not count as the file, while a file of zero bytes must.
    QCOMPARE(list.fileExists(), exists);
}

void TestLineFile::removeFile_deletesFile()
{
    const NameListFile list = storeListFile(dirPath());
    QVERIFY(list.appendName("a").ok());
    const Status status = list.removeFile();
    QVERIFY2(status.ok(), qPrintable(status.message()));
    QVERIFY(!list.fileExists());
    // fileExists() is also false for a directory, so this second check shows that nothing at all
    // is left under the name.
    QVERIFY(!QFile::exists(list.filePath()));
    // The next opening of the entry screen brings it back empty.
    QVERIFY(list.ensureExists().ok());
    QCOMPARE(fileBytes(list.filePath()), QByteArray(""));
}

void TestLineFile::removeFile_missing_fails()
{
    const Status status = storeListFile(dirPath()).removeFile();
    QVERIFY(!status.ok());
    // The whole message is compared: a missing file has a text of its own with no system reason
    // after it.
    QCOMPARE(status.message(), u"ファイル「店名」がありません。"_qs);
}

void TestLineFile::removeFile_directory_failsAndKeepsIt()
{
    QVERIFY(QDir(dirPath()).mkdir(u"店名"_qs));
    const Status status = storeListFile(dirPath()).removeFile();
    QVERIFY(!status.ok());
    // What follows the fixed sentence is dropped first, so the test does not depend on the wording
    // of the reason.
    QCOMPARE(withoutReason(status.message()), u"ファイル「店名」を削除できませんでした。"_qs);
    QVERIFY(QFileInfo(QDir(dirPath()).filePath(u"店名"_qs)).isDir());
}

void TestLineFile::failures_whenNameIsDirectory_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    // Creating and appending share the message about opening, whereas reading has its own. All
    // three end in the same reason, which is compared here in full.
    QTest::newRow("ensureExists") << "ensureExists" << u"ファイル「分類」を開けませんでした。"_qs + kNotRegular;
    QTest::newRow("appendName") << "appendName" << u"ファイル「分類」を開けませんでした。"_qs + kNotRegular;
    QTest::newRow("readNames") << "readNames" << u"ファイル「分類」を読み込めませんでした。"_qs + kNotRegular;
}

void TestLineFile::failures_whenNameIsDirectory()
{
    QFETCH(QString, operation);
    QFETCH(QString, message);
    const NameListFile list = categories();
    QVERIFY(QDir(dirPath()).mkdir(u"分類"_qs));
    // The file inside gives the directory some content, so the listing at the end can show that
    // the failed call neither removed it nor added anything next to it.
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

void TestLineFile::readNames_missingFile_fails()
{
    const Result<QStringList> read = categories().readNames();
    QVERIFY(!read.ok());
    QCOMPARE(withoutReason(read.message()), u"ファイル「分類」を読み込めませんでした。"_qs);
    // The failed read must not have created the file as a side effect.
    QVERIFY(!categories().fileExists());
}

void TestLineFile::appendOnFullDisk_keepsOldLength_data()
{
    QTest::addColumn<int>("room"); // bytes the disk still takes
    // The line to append has 6 bytes: 8b8d, 93fb and 0d0a. Room 1 splits the first character, room
    // 4 holds both characters, and room 5 lacks just the LF.
    QTest::newRow("no room") << 0;
    QTest::newRow("room for half a character") << 1;
    QTest::newRow("room for all but the line end") << 4;
    QTest::newRow("room for all but LF") << 5;
}

void TestLineFile::appendOnFullDisk_keepsOldLength()
{
    QFETCH(int, room);
    const NameListFile list = categories();
    // These 4 bytes end without a line end, so any part of the new line left behind would change
    // the name a.
    const QByteArray before = "b\r\na";
    writeFileBytes(list.filePath(), before);

    // The limit exists only inside the lambda. The returned status is built before the limit is
    // destroyed, and the checks below then run without it.
    const Status status = [&] {
        // The limit is on the size of the file, so the old length is added: with room 5 it is 4 +
        // 5 = 9 bytes, one short of the 10 needed.
        const FileSizeLimit full(before.size() + room);
        return list.appendName(u"牛乳"_qs);
    }();

    QVERIFY(!status.ok());
    QCOMPARE(withoutReason(status.message()),
             u"ファイル「分類」に書き込めませんでした。ディスクの空きが足りないか、書き込みが許可されていません。"_qs);
    // The system's reason, also where part of the line went in before the disk was full.
    QCOMPARE(status.message().section(u'\n', -1), qt_error_string(EFBIG));
    // Where some bytes fitted, they must have been taken off again, back to the old length.
    QCOMPARE(fileBytes(list.filePath()), before);
}

void TestLineFile::writeWithoutPermission_failsAndKeepsFile()
{
    // Permission bits do not stop root, so the calls below would succeed and the test would fail
    // for no fault of the file classes.
    if (geteuid() == 0)
        QSKIP("root may write regardless of permission bits");
    const NameListFile list = categories();
    const QByteArray before = "b\r\n";
    writeFileBytes(list.filePath(), before);
    QVERIFY(QFile::setPermissions(list.filePath(), QFile::ReadOwner));

    const Status appended = list.appendName("a");
    QVERIFY(!appended.ok());
    QCOMPARE(withoutReason(appended.message()), u"ファイル「分類」を開けませんでした。"_qs);
    // ensureExists() has nothing to create here but still reports a file that cannot be opened for
    // writing, so the caller learns of it before the first append.
    QCOMPARE(withoutReason(list.ensureExists().message()), u"ファイル「分類」を開けませんでした。"_qs);
    QCOMPARE(fileBytes(list.filePath()), before);

    // A directory that takes no new file: the missing store list cannot be created.
    QVERIFY(QFile::setPermissions(dirPath(), QFile::ReadOwner | QFile::ExeOwner));
    const Status created = storeListFile(dirPath()).ensureExists();
    // The rights come back before any check. A failing check returns at once, and a directory left
    // read-only could not be emptied when m_dir deletes it.
    QVERIFY(QFile::setPermissions(dirPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(withoutReason(created.message()), u"ファイル「店名」を開けませんでした。"_qs);
    QVERIFY(!storeListFile(dirPath()).fileExists());
}

void TestLineFile::appendLines_writesAllInOrder_data()
{
    QTest::addColumn<QByteArray>("before"); // "<missing>": no file
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("budget block after a line") << QByteArray("a\r\n") << QStringList{" ", " ", u"約\u30000"_qs}
                                               << QByteArray("a\r\n \r\n \r\n") + QByteArray::fromHex("96f1") +
                                                      "\x81\x40"
                                                      "0\r\n";
    QTest::newRow("creates missing file") << QByteArray("<missing>") << QStringList{"x", ""} << QByteArray("x\r\n\r\n");
    QTest::newRow("one line") << QByteArray("") << QStringList{"x"} << QByteArray("x\r\n");
    // An empty list is a success that writes nothing: the unfinished last line gets no line end.
    QTest::newRow("no lines leave the file") << QByteArray("a") << QStringList{} << QByteArray("a");
    // The marker in the last column means that the file must still be absent after the call.
    QTest::newRow("no lines create nothing") << QByteArray("<missing>") << QStringList{} << QByteArray("<missing>");
}

void TestLineFile::appendLines_writesAllInOrder()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, after);
    const LineFile list = shoppingListFile(dirPath());
    if (before != "<missing>")
        writeFileBytes(list.filePath(), before);
    const Status status = list.appendLines(lines);
    QVERIFY2(status.ok(), qPrintable(status.message()));
    QCOMPARE(fileBytes(list.filePath()), after);
}

void TestLineFile::appendLinesOnFullDisk_writesNothing_data()
{
    QTest::addColumn<QByteArray>("before"); // "<missing>": no file
    QTest::addColumn<int>("room");
    // The limit is 3 + 3 = 6 bytes, which the old content and the first new line fill exactly.
    // That line must still not remain, because the lines count as one write.
    QTest::newRow("room for the first line only") << QByteArray("a\r\n") << 3;
    QTest::newRow("room for all but the last LF") << QByteArray("a\r\n") << 13;
    // Two lines of 3 bytes fit and the third does not. The file must then be absent again, not
    // left behind empty.
    QTest::newRow("new file, room for two lines") << QByteArray("<missing>") << 6;
}

void TestLineFile::appendLinesOnFullDisk_writesNothing()
{
    QFETCH(QByteArray, before);
    QFETCH(int, room);
    const LineFile list = shoppingListFile(dirPath());
    // The marker is text, so its own length must not be counted: a missing file starts at 0 bytes.
    const qint64 oldSize = before == "<missing>" ? 0 : before.size();
    if (before != "<missing>")
        writeFileBytes(list.filePath(), before);
    Status status;
    {
        const FileSizeLimit limit(oldSize + room);
        status = list.appendLines({" ", " ", "total 218"}); // 3 + 3 + 11 bytes
    }
    QVERIFY(!status.ok());
    QCOMPARE(withoutReason(status.message()), kCannotWrite.arg(u"買い物"_qs));
    QCOMPARE(fileBytes(list.filePath()), before);
}

void TestLineFile::readText_joinsLinesWithLineFeed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty file") << QByteArray("") << QString();
    QTest::newRow("blank middle line, no final CR LF") << QByteArray("a\r\n\r\nb") << "a\n\nb";
    // Unlike readNames(), which takes the last end as the close of a line, readText() keeps it as
    // a line feed, so the text shows whether the file ended in one.
    QTest::newRow("final CR LF kept as a line end") << QByteArray("a\r\nb\r\n") << "a\nb\n";
    QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << "\n\n";
    QTest::newRow("CR alone and LF alone") << QByteArray("a\rb\nc") << "a\nb\nc";
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << "a\n\nb";
    QTest::newRow("japanese") << kMilk + "\r\n" + kDetergent << u"牛乳\n洗剤"_qs;
    QTest::newRow("spaces and tabs kept") << QByteArray(" a \t\r\n  ") << " a \t\n  ";
    // The length is given because the constructor would otherwise stop at the zero byte and pass
    // on just the a.
    QTest::newRow("zero bytes left out") << QByteArray("a\0b", 3) << "ab";
    // The zero byte parts CR from LF, so they count as two ends. Line ends must therefore be found
    // before zero bytes are dropped; the other order would give a single line feed.
    QTest::newRow("zero between CR and LF keeps its line") << QByteArray("a\r\0\nb", 5) << "a\n\nb";
    QTest::newRow("lone lead byte before line end") << QByteArray("\x8b\r\na") << u"\uFFFD\na"_qs;
}

void TestLineFile::readText_joinsLinesWithLineFeed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const LineFile note = weekdayNoteFile(dirPath(), Qt::Monday);
    writeFileBytes(note.filePath(), bytes);
    const Result<QString> read = note.readText();
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(*read, text);
    QCOMPARE(fileBytes(note.filePath()), bytes);
}

void TestLineFile::readText_unreadable_fails_data()
{
    QTest::addColumn<bool>("directory");
    QTest::newRow("missing") << false;
    QTest::newRow("directory in its place") << true;
}

void TestLineFile::readText_unreadable_fails()
{
    QFETCH(bool, directory);
    const LineFile note = weekdayNoteFile(dirPath(), Qt::Sunday);
    if (directory)
        QVERIFY(QDir(dirPath()).mkdir("niti.rtf"));
    const Result<QString> read = note.readText();
    QVERIFY(!read.ok());
    // Both rows expect the same sentence; a missing file and a directory may differ only in the
    // reason, which is not compared.
    QCOMPARE(withoutReason(read.message()), u"ファイル「niti.rtf」を読み込めませんでした。"_qs);
}

void TestLineFile::writeText_replacesContentWithCrLf_data()
{
    QTest::addColumn<QByteArray>("before"); // "<missing>": no file
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("empty text, 0 bytes") << QByteArray("old\r\nnote") << QString() << QByteArray("");
    QTest::newRow("creates missing file") << QByteArray("<missing>") << "a" << QByteArray("a");
    // No line end is added after the last line, in contrast to appending, where each line gets
    // one.
    QTest::newRow("blank middle line, no final end") << QByteArray("") << "a\n\nb" << QByteArray("a\r\n\r\nb");
    QTest::newRow("final line end kept") << QByteArray("") << "a\n" << QByteArray("a\r\n");
    // CR LF, a lone CR and a lone LF all come out as one CR LF. Changing each LF by itself would
    // turn the first end into CR CR LF.
    QTest::newRow("CR LF not doubled") << QByteArray("") << "a\r\nb\rc" << QByteArray("a\r\nb\r\nc");
    // The old note is longer than the new one, so this row would show any old bytes left after the
    // new end.
    QTest::newRow("shorter than before") << QByteArray("a long old note\r\n") << "b" << QByteArray("b");
    QTest::newRow("japanese") << QByteArray("") << u"牛乳\n洗剤"_qs << kMilk + "\r\n" + kDetergent;
    // Each character that cannot be written gives one question mark, the accented letter too: it
    // is not turned into a plain e.
    QTest::newRow("not in code page 932 as ?") << QByteArray("") << u"\U0001F600 é"_qs << QByteArray("? ?");
}

void TestLineFile::writeText_replacesContentWithCrLf()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(QByteArray, after);
    const LineFile note = weekdayNoteFile(dirPath(), Qt::Wednesday);
    if (before != "<missing>")
        writeFileBytes(note.filePath(), before);
    const Status status = note.writeText(text);
    QVERIFY2(status.ok(), qPrintable(status.message()));
    QCOMPARE(fileBytes(note.filePath()), after);
    // Hidden entries are listed as well, so a helper file left beside the note would be noticed.
    QCOMPARE(QDir(dirPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"sui.rtf"});
}

void TestLineFile::writeText_thenReadText_givesTextBack()
{
    // The text already uses line feeds alone and holds just characters of code page 932; otherwise
    // it could not come back equal.
    const QString text = u"月曜 ○○スーパー 卵10個 98円\n\n  ﾃｨｯｼｭ 5箱\u3000特売\n①髙島屋\n"_qs;
    const LineFile note = weekdayNoteFile(dirPath(), Qt::Friday);
    QVERIFY(note.writeText(text).ok());
    const Result<QString> read = note.readText();
    QVERIFY(read.ok());
    QCOMPARE(*read, text);
    const Result<QStringList> lines = note.readLines();
    QVERIFY(lines.ok());
    // The text has four line feeds, so there are four lines: the last one ends the fourth line and
    // starts no fifth. The second line is the blank one.
    QCOMPARE(lines->size(), 4);
    QCOMPARE(lines->at(1), QString());
}

void TestLineFile::writeTextOnFullDisk_keepsOldNote_data()
{
    QTest::addColumn<int>("room"); // bytes a file may reach
    // The limit is absolute here, not added to the old size, because the new note replaces the old
    // one. The note takes 10 + 2 + 8 = 20 bytes once its line feed has become CR LF, so room 19 is
    // one byte short.
    QTest::newRow("no room") << 0;
    QTest::newRow("room for half the new note") << 10;
    QTest::newRow("room for all but the last byte") << 19;
}

void TestLineFile::writeTextOnFullDisk_keepsOldNote()
{
    QFETCH(int, room);
    const LineFile note = weekdayNoteFile(dirPath(), Qt::Tuesday);
    const QByteArray before = kMilk + "\r\n\r\n" + kDetergent;
    writeFileBytes(note.filePath(), before);
    Status status;
    {
        const FileSizeLimit limit(room);
        status = note.writeText("0123456789\n01234567"); // 20 bytes
    }
    QVERIFY(!status.ok());
    QCOMPARE(withoutReason(status.message()), kCannotWrite.arg("kaa.rtf"));
    // The old 12 bytes must survive even where the limit lets much of the new note through, so the
    // old content may not be given up before the new one is fully written.
    QCOMPARE(fileBytes(note.filePath()), before);
    QCOMPARE(QDir(dirPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"kaa.rtf"});
}

void TestLineFile::writeText_directoryInPlace_failsAndKeepsIt()
{
    const LineFile note = weekdayNoteFile(dirPath(), Qt::Thursday);
    QVERIFY(QDir(dirPath()).mkdir("moku.rtf"));
    // A directory with content shows that writing neither replaces it nor clears it out to make
    // way for the note.
    writeFileBytes(QDir(note.filePath()).filePath("inner"), "x");
    const Status status = note.writeText("note");
    QVERIFY(!status.ok());
    QCOMPARE(status.message(), u"ファイル「moku.rtf」を開けませんでした。"_qs + kNotRegular);
    QVERIFY(QFileInfo(note.filePath()).isDir());
    QCOMPARE(fileBytes(QDir(note.filePath()).filePath("inner")), QByteArray("x"));
    QCOMPARE(QDir(dirPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"moku.rtf"});
}

// Makes a main() with a QCoreApplication and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLineFile)
#include "tst_linefile.moc"
