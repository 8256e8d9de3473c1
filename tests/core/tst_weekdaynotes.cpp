// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/rules/weekdaynotes.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

// The tests go from the table of weekdays and file names, through creating and reading the notes,
// to loading and saving them all for the editor. Weekdays are numbered 1 for Monday to 7 for
// Sunday, while the editor's arrays are indexed from 0, so the note of weekday 3 is element 2.
// Each test that touches files has its own temporary folder. A folder placed under a note's name
// serves as the file that cannot be opened.
class TestWeekdayNotes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void weekdayTable_data();
    void weekdayTable();
    void weekdayName_ofDate_isJapaneseWhateverTheLocale();
    void weekdayOfName_exactOnly_data();
    void weekdayOfName_exactOnly();
    void todaysNotesHeading_hasItsSpaces();

    void ensureWeekdayNotesExist_createsMissingAndKeepsExisting();
    void ensureWeekdayNotesExist_triesAllAndReportsFirstFailure();
    void notes_readAsLines_data();
    void notes_readAsLines();
    void readTodaysNote_asTheListScreenShowsIt_data();
    void readTodaysNote_asTheListScreenShowsIt();
    void loadEditorNotes_unreadableEmptyTooLargeReadOnly();
    void saveEditorNotes_writesChangedAndMissing_stopsAtFirstFailure();
    void lostCharactersQuestion_onlyForNotesToBeWritten();
};

void TestWeekdayNotes::initTestCase()
{
    // The names must not follow the locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestWeekdayNotes::weekdayTable_data()
{
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("Monday") << 1 << u"月曜日"_qs << "getu.rtf";
    QTest::newRow("Tuesday") << 2 << u"火曜日"_qs << "kaa.rtf";
    QTest::newRow("Wednesday") << 3 << u"水曜日"_qs << "sui.rtf";
    QTest::newRow("Thursday") << 4 << u"木曜日"_qs << "moku.rtf";
    QTest::newRow("Friday") << 5 << u"金曜日"_qs << "kin.rtf";
    QTest::newRow("Saturday") << 6 << u"土曜日"_qs << "do.rtf";
    QTest::newRow("Sunday") << 7 << u"日曜日"_qs << "niti.rtf";
}

void TestWeekdayNotes::weekdayTable()
{
    QFETCH(int, weekday);
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QCOMPARE(weekdayName(weekday), name);
    QCOMPARE(weekdayNoteFileName(weekday), fileName);
    QCOMPARE(weekdayNoteFile("/w", weekday).filePath(), "/w/" + fileName);
    // The lookup by name must be the exact inverse of weekdayName, for each of the seven days.
    QCOMPARE(weekdayOfName(name), std::optional<int>(weekday));
}

void TestWeekdayNotes::weekdayName_ofDate_isJapaneseWhateverTheLocale()
{
    // The three dates are a Wednesday, a Sunday and a Monday, so both ends of the numbering from 1
    // to 7 are covered.
    QCOMPARE(weekdayName(QDate(2003, 11, 5)), u"水曜日"_qs);
    QCOMPARE(weekdayName(QDate(2003, 11, 9)), u"日曜日"_qs);
    QCOMPARE(weekdayName(QDate(2003, 11, 10)), u"月曜日"_qs);
}

void TestWeekdayNotes::weekdayOfName_exactOnly_data()
{
    QTest::addColumn<QString>("name");
    // Each of these rows is close to a weekday's name or contains one, or is empty. Only a full
    // match may give a number, so nothing is trimmed, shortened or searched for.
    QTest::newRow("empty") << QString();
    QTest::newRow("short name") << u"月"_qs;
    QTest::newRow("trailing space") << u"月曜日 "_qs;
    QTest::newRow("English") << "Monday";
    QTest::newRow("day caption") << u"今日は月曜日です"_qs;
}

void TestWeekdayNotes::weekdayOfName_exactOnly()
{
    QFETCH(QString, name);
    QCOMPARE(weekdayOfName(name), std::nullopt);
}

void TestWeekdayNotes::todaysNotesHeading_hasItsSpaces()
{
    // Two ideographic spaces stand before the weekday and two ordinary ones after it. The first
    // pair is written as escapes because it is hard to tell from other spaces in an editor.
    QCOMPARE(todaysNotesHeading(u"水曜日"_qs), u"本日\u3000\u3000水曜日  のお買得情報です"_qs);
}

void TestWeekdayNotes::ensureWeekdayNotesExist_createsMissingAndKeepsExisting()
{
    QTemporaryDir dir;
    // A blank line and no final CR LF: a note that was read and written back instead of being left
    // alone could lose either.
    const QByteArray kept = "a\r\n\r\nb";
    writeFileBytes(dir.filePath("kin.rtf"), kept);
    const Status status = ensureWeekdayNotesExist(dir.path());
    QVERIFY2(status.ok(), qPrintable(status.message()));
    QDir folder(dir.path());
    // Sorted by name, so that the comparison does not depend on the order in which the file system
    // lists the files.
    folder.setSorting(QDir::Name);
    QCOMPARE(folder.entryList(QDir::Files),
             (QStringList{"do.rtf", "getu.rtf", "kaa.rtf", "kin.rtf", "moku.rtf", "niti.rtf", "sui.rtf"}));
    for (const char* name : {"do.rtf", "getu.rtf", "kaa.rtf", "moku.rtf", "niti.rtf", "sui.rtf"})
        QCOMPARE(fileBytes(dir.filePath(name)), QByteArray(""));
    QCOMPARE(fileBytes(dir.filePath("kin.rtf")), kept);
}

void TestWeekdayNotes::ensureWeekdayNotesExist_triesAllAndReportsFirstFailure()
{
    QTemporaryDir dir;
    // Weekdays 2 and 6 are blocked. The message must name kaa.rtf, the first in weekday order,
    // although do.rtf comes first in the alphabet.
    QVERIFY(QDir(dir.path()).mkdir("kaa.rtf"));
    QVERIFY(QDir(dir.path()).mkdir("do.rtf"));
    const Status status = ensureWeekdayNotesExist(dir.path());
    QVERIFY(!status.ok());
    QCOMPARE(status.message(), u"ファイル「kaa.rtf」を開けませんでした。"_qs + kNotRegular);
    // Three of these belong to days between the two failures and one to the day after both, so
    // stopping at the first failure would leave files missing.
    for (const char* name : {"getu.rtf", "sui.rtf", "moku.rtf", "kin.rtf", "niti.rtf"})
        QVERIFY2(QFileInfo(dir.filePath(name)).isFile(), qPrintable(name));
}

void TestWeekdayNotes::notes_readAsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // An empty file has no lines at all, not one empty line.
    QTest::newRow("empty note") << QByteArray("") << QStringList();
    QTest::newRow("blank middle line, no final CR LF")
        << QByteArray("\x93\xc1\x94\x84\r\n\r\nb") << QStringList{u"特売"_qs, "", "b"};
    // A final CR LF ends the last line and does not start another, empty one.
    QTest::newRow("final CR LF") << QByteArray("a\r\n") << QStringList{"a"};
}

void TestWeekdayNotes::notes_readAsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const WeekdayNoteFile note = weekdayNoteFile(dir.path(), 3);
    writeFileBytes(note.filePath(), bytes);
    const Result<QStringList> read = note.readLines();
    QVERIFY(read.ok());
    QCOMPARE(*read, lines);
}

void TestWeekdayNotes::readTodaysNote_asTheListScreenShowsIt_data()
{
    QTest::addColumn<QString>("weekdayName");
    QTest::addColumn<QByteArray>("bytes"); // of Wednesday's note; empty: no file
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("tooLarge");
    // Three bytes longer than the limit. The first line takes 3 bytes of what is shown, so
    // kShownLimit - 3 of the letters b remain in the second.
    const QByteArray large = QByteArray("a\r\n") + QByteArray(textfile::kShownLimit, 'b');
    QTest::newRow("the note of the day") << u"水曜日"_qs << QByteArray("a\r\nb") << QStringList{"a", "b"} << false;
    QTest::newRow("no file: an empty note") << u"水曜日"_qs << QByteArray() << QStringList() << false;
    // Wednesday's file exists in this row, so the empty result comes from the name, which is not
    // one of the Japanese weekday names.
    QTest::newRow("no weekday: no note") << u"Wednesday"_qs << QByteArray("a") << QStringList() << false;
    QTest::newRow("too large: its first part, and the message")
        << u"水曜日"_qs << large << QStringList{"a", QString(textfile::kShownLimit - 3, u'b')} << true;
}

void TestWeekdayNotes::readTodaysNote_asTheListScreenShowsIt()
{
    QFETCH(QString, weekdayName);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(bool, tooLarge);
    QTemporaryDir dir;
    const QString path = weekdayNoteFile(dir.path(), 3).filePath();
    if (!bytes.isEmpty())
        writeFileBytes(path, bytes);
    // A missing file and an unknown weekday are both successes without lines, so the check for ok
    // holds in all rows.
    const Result<TodaysNote> read = readTodaysNote(dir.path(), weekdayName);
    QVERIFY(read.ok());
    QCOMPARE(read->lines, lines);
    QCOMPARE(read->tooLargeMessage, tooLarge ? textfile::tooLargeToShowWhole(path) : QString());
}

void TestWeekdayNotes::loadEditorNotes_unreadableEmptyTooLargeReadOnly()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(weekdayNoteFileName(1))); // a folder where Monday's note belongs
    writeFileBytes(weekdayNoteFile(dir.path(), 2).filePath(), QByteArray("\x93\xc1\x94\x84"));
    // One byte over the limit is the smallest note that counts as too large.
    writeFileBytes(weekdayNoteFile(dir.path(), 3).filePath(), QByteArray(textfile::kShownLimit + 1, 'a'));

    const EditorNotes loaded = loadEditorNotes(dir.path());
    // The folder in Monday's place does not stop the loading: that note stays blank, is named in
    // unreadableMessage, and the other days are still read.
    QCOMPARE(loaded.notes[0].text, QString());
    QCOMPARE(loaded.notes[1].text, u"特売"_qs);
    QVERIFY(!loaded.notes[1].readOnly);
    QCOMPARE(loaded.notes[2].text, QString(textfile::kShownLimit, u'a'));
    // Its text has been cut by one byte. Being read-only keeps the cut text from being edited and
    // saved over the longer file.
    QVERIFY(loaded.notes[2].readOnly);
    QCOMPARE(loaded.notes[3].text, QString()); // no file: an empty note
    QVERIFY(loaded.unreadableMessage.startsWith(
        u"次のお買得情報を読み込めませんでした。空欄で表示します。\n\n月曜日："_qs));
    QVERIFY(loaded.tooLargeMessage.startsWith(u"水曜日："_qs));
    QVERIFY(loaded.tooLargeMessage.endsWith(u"この欄は読み取り専用です。ファイルはそのまま残ります。"_qs));
}

void TestWeekdayNotes::saveEditorNotes_writesChangedAndMissing_stopsAtFirstFailure()
{
    QTemporaryDir dir;
    for (int day = kMonday; day <= kSunday; ++day)
        writeFileBytes(weekdayNoteFile(dir.path(), day).filePath(), QByteArray("old"));
    QFile::remove(weekdayNoteFile(dir.path(), 2).filePath()); // Tuesday's file went missing
    QFile::remove(weekdayNoteFile(dir.path(), 4).filePath());
    QVERIFY(QDir(dir.path()).mkdir(weekdayNoteFileName(4))); // Thursday's cannot be written

    // Holds a text only for the days that were edited: Monday, Thursday and Friday. An empty
    // element means the note is unchanged.
    std::array<std::optional<QString>, 7> changed;
    changed[0] = u"月"_qs;
    changed[3] = u"木"_qs;
    changed[4] = u"金"_qs;
    // The present text of all seven notes. Tuesday is not among the changed ones, so the text for
    // its missing file can come only from here.
    std::array<QString, 7> texts{u"月"_qs, u"火"_qs, u"old"_qs, u"木"_qs, u"金"_qs, u"old"_qs, u"old"_qs};
    std::array<bool, 7> saved{};
    const Status status = saveEditorNotes(dir.path(), changed, texts, saved);

    QVERIFY(!status.ok());
    QVERIFY(status.message().contains(u"木曜日のお買得情報（moku.rtf）を保存できませんでした。"_qs));
    // Monday was changed and Tuesday's file was missing, so both are written. Wednesday is false
    // because it needed no writing, Thursday because it failed, and Friday because the saving had
    // already stopped.
    QCOMPARE(saved, (std::array<bool, 7>{true, true, false, false, false, false, false}));
    QCOMPARE(fileBytes(weekdayNoteFile(dir.path(), 1).filePath()), QByteArray("\x8c\x8e"));
    QCOMPARE(fileBytes(weekdayNoteFile(dir.path(), 2).filePath()), QByteArray("\x89\xce")); // brought back
    QCOMPARE(fileBytes(weekdayNoteFile(dir.path(), 3).filePath()), QByteArray("old"));      // unchanged, not written
    // Friday was changed, yet its file keeps the old text and its flag stays false, so the caller
    // can tell that it is still unsaved.
    QCOMPARE(fileBytes(weekdayNoteFile(dir.path(), 5).filePath()), QByteArray("old"));      // after the failure
}

void TestWeekdayNotes::lostCharactersQuestion_onlyForNotesToBeWritten()
{
    std::array<std::optional<QString>, 7> texts;
    QCOMPARE(lostCharactersQuestion(texts), QString());
    texts[1] = u"10時〜12時"_qs; // stored as Windows stores it
    QCOMPARE(lostCharactersQuestion(texts), QString());
    // The egg character lies outside the 16-bit range, so the string is built from UTF-32. 卵 can
    // be stored in the note's encoding and the egg cannot, so the question names only the egg,
    // under Sunday, element 6.
    texts[6] = QString::fromUcs4(U"卵\U0001F95A");
    QVERIFY(lostCharactersQuestion(texts).contains(QString::fromUcs4(U"日曜日：\U0001F95A")));
}

QTEST_GUILESS_MAIN(TestWeekdayNotes)
#include "tst_weekdaynotes.moc"
