// SPDX-License-Identifier: GPL-3.0-or-later

#include "testfiles.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestTextFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readLines_leavesOutZeroBytes_data();
    void readLines_leavesOutZeroBytes();
    void appendLine_zeroCharacter_readsBackAsWritten();
    void failedAppend_toMissingFile_leavesNoFile();
    void failedAppend_toExistingFile_keepsItsBytes();
};

void TestTextFile::readLines_leavesOutZeroBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("inside a name") << QByteArray("ab\0c\r\n", 6) << QStringList{"abc"};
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
    const Result<QStringList> read = textfile::readLines(path);
    QVERIFY(read.ok());
    QCOMPARE(*read, lines);
}

void TestTextFile::appendLine_zeroCharacter_readsBackAsWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("分類"));
    QVERIFY(textfile::appendLine(path, QString::fromUtf16(u"野\0菜", 3)).ok());
    QCOMPARE(fileBytes(path), QByteArray("\x96\xec\x8d\xd8\r\n"));
    QCOMPARE(*textfile::readLines(path), QStringList{QStringLiteral("野菜")});
}

void TestTextFile::failedAppend_toMissingFile_leavesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("買い物"));
    Status appended;
    {
        const FileSizeLimit full(0);
        appended = textfile::appendLine(path, QStringLiteral(" 残り3"));
    }
    QVERIFY(!appended.ok());
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestTextFile::failedAppend_toExistingFile_keepsItsBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("買い物"));
    writeFileBytes(path, "a\r\n");
    Status appended;
    {
        const FileSizeLimit full(3);
        appended = textfile::appendLine(path, QStringLiteral("b"));
    }
    QVERIFY(!appended.ok());
    QCOMPARE(fileBytes(path), QByteArray("a\r\n"));
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
