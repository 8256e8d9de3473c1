// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/testfiles.h"
#include "core/weekdaynotes.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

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
    QCOMPARE(weekdayOfName(name), std::optional<int>(weekday));
}

void TestWeekdayNotes::weekdayName_ofDate_isJapaneseWhateverTheLocale()
{
    QCOMPARE(weekdayName(QDate(2003, 11, 5)), u"水曜日"_qs);
    QCOMPARE(weekdayName(QDate(2003, 11, 9)), u"日曜日"_qs);
    QCOMPARE(weekdayName(QDate(2003, 11, 10)), u"月曜日"_qs);
}

void TestWeekdayNotes::weekdayOfName_exactOnly_data()
{
    QTest::addColumn<QString>("name");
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
    QCOMPARE(todaysNotesHeading(u"水曜日"_qs), u"本日\u3000\u3000水曜日  のお買得情報です"_qs);
}

void TestWeekdayNotes::ensureWeekdayNotesExist_createsMissingAndKeepsExisting()
{
    QTemporaryDir dir;
    const QByteArray kept = "a\r\n\r\nb";
    writeFileBytes(dir.filePath("kin.rtf"), kept);
    const Status status = ensureWeekdayNotesExist(dir.path());
    QVERIFY2(status.ok(), qPrintable(status.message()));
    QDir folder(dir.path());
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
    QVERIFY(QDir(dir.path()).mkdir("kaa.rtf"));
    QVERIFY(QDir(dir.path()).mkdir("do.rtf"));
    const Status status = ensureWeekdayNotesExist(dir.path());
    QVERIFY(!status.ok());
    QCOMPARE(status.message(), u"ファイル「kaa.rtf」を開けませんでした。"_qs + kNotRegular);
    for (const char* name : {"getu.rtf", "sui.rtf", "moku.rtf", "kin.rtf", "niti.rtf"})
        QVERIFY2(QFileInfo(dir.filePath(name)).isFile(), qPrintable(name));
}

void TestWeekdayNotes::notes_readAsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty note") << QByteArray("") << QStringList();
    QTest::newRow("blank middle line, no final CR LF")
        << QByteArray("\x93\xc1\x94\x84\r\n\r\nb") << QStringList{u"特売"_qs, "", "b"};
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
    const QByteArray large = QByteArray("a\r\n") + QByteArray(textfile::kShownLimit, 'b');
    QTest::newRow("the note of the day") << u"水曜日"_qs << QByteArray("a\r\nb") << QStringList{"a", "b"} << false;
    QTest::newRow("no file: an empty note") << u"水曜日"_qs << QByteArray() << QStringList() << false;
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
    const Result<TodaysNote> read = readTodaysNote(dir.path(), weekdayName);
    QVERIFY(read.ok());
    QCOMPARE(read->lines, lines);
    QCOMPARE(read->tooLargeMessage, tooLarge ? textfile::tooLargeToShowWhole(path) : QString());
}

QTEST_GUILESS_MAIN(TestWeekdayNotes)
#include "tst_weekdaynotes.moc"
