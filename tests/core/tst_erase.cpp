// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue.h"
#include "erase.h"
#include "testfiles.h"
#include "weekdaynotes.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString kErased = u"ファイルを消去しました！"_qs;
const QString kAlreadyErased = u"すでにファイルは消去されています！"_qs;

// Makes a file undeletable even for root; false where the file system or the tools do not allow it.
bool setImmutable(const QString& path, bool on)
{
    QProcess chattr;
    chattr.start("chattr", {on ? "+i" : "-i", path});
    return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
}

} // namespace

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
    void eraseNameList_withoutTrash_deletes();
    void eraseNameList_undeletable_saysSo();
    void eraseNameList_directoryInPlace_countsAsErased();

    void eraseAllData_cancel_changesNothing();
    void eraseAllData_erasesListsAndCatalogueOnly();
    void eraseAllData_nothingThere_isNoFailure();
    void eraseAllData_failingStep_doesNotStopTheNext();

private:
    QString work() const { return m_work; }
    QString trashed(const QString& name) const { return m_home->filePath("data/Trash/files/" + name); }
    void writeAll();

    // The trash lives in a temporary home, so the tests never fill the real one.
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_work;
    QString m_immutable;
};

void TestErase::initTestCase()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("HOME", QFile::encodeName(m_home->path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("data")));
    // Qt makes the trash inside an existing data folder only, as a desktop session has one.
    QVERIFY(QDir().mkpath(m_home->filePath("data")));
    // Nothing may land in the current directory, whatever the trash does.
    QVERIFY(QDir::setCurrent(m_home->path()));
}

void TestErase::cleanupTestCase()
{
    QVERIFY(!QFileInfo::exists(m_home->filePath("files")));
    QVERIFY(!QFileInfo::exists(m_home->filePath("info")));
}

void TestErase::init()
{
    m_work = m_home->filePath(QString("work-%1").arg(QTest::currentTestFunction()) +
                              (QTest::currentDataTag() ? QString("-") + QTest::currentDataTag() : QString()));
    QVERIFY(QDir().mkpath(m_work));
    QDir(m_home->filePath("data/Trash")).removeRecursively();
}

void TestErase::cleanup()
{
    if (!m_immutable.isEmpty())
        setImmutable(m_immutable, false);
    m_immutable.clear();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("data")));
}

// Every file the program keeps, each with content of its own.
void TestErase::writeAll()
{
    writeFileBytes(LineFile::categories(work()).filePath(), "c\r\n");
    writeFileBytes(LineFile::stores(work()).filePath(), "s\r\n");
    writeFileBytes(QDir(work()).filePath("tovel.dt"), QByteArray(140, 'x'));
    writeFileBytes(QDir(work()).filePath(u"購入履歴.csv"_qs), "h\r\n");
    writeFileBytes(LineFile::shoppingList(work()).filePath(), "list\r\n");
    for (int day = kMonday; day <= kSunday; ++day)
        writeFileBytes(LineFile::weekdayNote(work(), day).filePath(), "note " + QByteArray::number(day));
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
    const LineFile list = stores ? LineFile::stores(work()) : LineFile::categories(work());
    QCOMPARE(eraseNameList(list, false), std::nullopt);
    QCOMPARE(fileBytes(list.filePath()), stores ? QByteArray("s\r\n") : QByteArray("c\r\n"));
    QCOMPARE(QDir(work()).entryList(QDir::Files).size(), 12);
}

void TestErase::eraseNameList_twice_givesBothMessages_data()
{
    eraseNameList_cancel_changesNothing_data();
}

void TestErase::eraseNameList_twice_givesBothMessages()
{
    QFETCH(bool, stores);
    writeAll();
    const LineFile list = stores ? LineFile::stores(work()) : LineFile::categories(work());
    const LineFile other = stores ? LineFile::categories(work()) : LineFile::stores(work());
    const QByteArray bytes = fileBytes(list.filePath());

    QCOMPARE(eraseNameList(list, true), std::optional<QString>(kErased));
    QVERIFY(!QFileInfo::exists(list.filePath()));
    QCOMPARE(fileBytes(trashed(list.fileName())), bytes);
    QCOMPARE(eraseNameList(list, true), std::optional<QString>(kAlreadyErased));
    QVERIFY(other.fileExists());
    QCOMPARE(QDir(work()).entryList(QDir::Files).size(), 11);
}

void TestErase::eraseNameList_withoutTrash_deletes()
{
    // A file where the trash folder would have to be: there is no trash to move to.
    writeFileBytes(m_home->filePath("no-data"), "");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("no-data")));
    writeAll();
    QCOMPARE(eraseNameList(LineFile::stores(work()), true), std::optional<QString>(kErased));
    QVERIFY(!QFileInfo::exists(LineFile::stores(work()).filePath()));
    QVERIFY(!QFileInfo::exists(trashed(u"店名"_qs)));
    QVERIFY(!QFileInfo::exists(m_home->filePath("files")));
}

void TestErase::eraseNameList_undeletable_saysSo()
{
    writeAll();
    const LineFile list = LineFile::categories(work());
    if (!setImmutable(list.filePath(), true))
        QSKIP("chattr +i is not available here");
    m_immutable = list.filePath();
    QCOMPARE(
        eraseNameList(list, true),
        std::optional<QString>(u"ファイル「分類」を消去できませんでした。フォルダーへの書き込みが許可されていないか、"
                               u"ファイルが使用中です。"_qs));
    QCOMPARE(fileBytes(list.filePath()), QByteArray("c\r\n"));
}

void TestErase::eraseNameList_directoryInPlace_countsAsErased()
{
    QVERIFY(QDir(work()).mkdir(u"店名"_qs));
    QCOMPARE(eraseNameList(LineFile::stores(work()), true), std::optional<QString>(kAlreadyErased));
    QVERIFY(QFileInfo(LineFile::stores(work()).filePath()).isDir());
}

void TestErase::eraseAllData_cancel_changesNothing()
{
    writeAll();
    eraseAllData(work(), false);
    QCOMPARE(QDir(work()).entryList(QDir::Files).size(), 12);
    QVERIFY(!QFileInfo::exists(m_home->filePath("data/Trash/files")) ||
            QDir(m_home->filePath("data/Trash/files")).isEmpty());
}

void TestErase::eraseAllData_erasesListsAndCatalogueOnly()
{
    writeAll();
    eraseAllData(work(), true);
    QDir folder(work());
    folder.setSorting(QDir::Name);
    QCOMPARE(folder.entryList(QDir::Files), (QStringList{"do.rtf", "getu.rtf", "kaa.rtf", "kin.rtf", "moku.rtf",
                                                         "niti.rtf", "sui.rtf", u"買い物"_qs}));
    QCOMPARE(fileBytes(LineFile::shoppingList(work()).filePath()), QByteArray("list\r\n"));
    for (int day = kMonday; day <= kSunday; ++day)
        QCOMPARE(fileBytes(LineFile::weekdayNote(work(), day).filePath()), "note " + QByteArray::number(day));
    QCOMPARE(fileBytes(trashed("tovel.dt")), QByteArray(140, 'x'));
    QCOMPARE(fileBytes(trashed(u"分類"_qs)), QByteArray("c\r\n"));
    QCOMPARE(fileBytes(trashed(u"店名"_qs)), QByteArray("s\r\n"));
    QCOMPARE(fileBytes(trashed(u"購入履歴.csv"_qs)), QByteArray("h\r\n"));
}

void TestErase::eraseAllData_nothingThere_isNoFailure()
{
    // A folder in the catalogue's place is no data of the program's and stays.
    QVERIFY(QDir(work()).mkdir("tovel.dt"));
    eraseAllData(work(), true);
    QCOMPARE(QDir(work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"tovel.dt"});
}

void TestErase::eraseAllData_failingStep_doesNotStopTheNext()
{
    writeAll();
    const QString categories = LineFile::categories(work()).filePath();
    if (!setImmutable(categories, true))
        QSKIP("chattr +i is not available here");
    m_immutable = categories;
    eraseAllData(work(), true);
    QCOMPARE(fileBytes(categories), QByteArray("c\r\n"));
    QVERIFY(!QFileInfo::exists(LineFile::stores(work()).filePath()));
    QVERIFY(!QFileInfo::exists(QDir(work()).filePath("tovel.dt")));
}

QTEST_GUILESS_MAIN(TestErase)
#include "tst_erase.moc"
