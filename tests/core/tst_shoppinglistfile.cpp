/*
 * Tests the formatting of a product line and the file object that stores such lines, down to its
 * removal. The format rows touch no disk. The other tests each bind a ShoppingListFile to a new
 * temporary folder and check both its own answers and the folder's real contents.
 */
#include "shoppinglist.h"
#include "shoppinglistfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestShoppingListFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void productLine_joinsPiecesWithFixedSpaces_data();
    void productLine_joinsPiecesWithFixedSpaces();
    void appendLine_writesFileNamedKaimono();
    void removeFile_deletesList();
    void removeFile_missing_fails();
};

void TestShoppingListFile::productLine_joinsPiecesWithFixedSpaces_data()
{
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::newRow("name with trailing blanks") << "3"
                                               << "108" << u"牛乳    "_qs << u" 残り3   平均価格108  牛乳    "_qs;
    QTest::newRow("negative count") << "-2"
                                    << "33.3333333333333"
                                    << "Tea" << u" 残り-2   平均価格33.3333333333333  Tea"_qs;
    // Even with nothing to show, the labels and the fixed blanks between the pieces remain.
    QTest::newRow("empty pieces") << ""
                                  << ""
                                  << "" << u" 残り   平均価格  "_qs;
}

void TestShoppingListFile::productLine_joinsPiecesWithFixedSpaces()
{
    QFETCH(QString, remaining);
    QFETCH(QString, average);
    QFETCH(QString, name);
    QFETCH(QString, line);
    QCOMPARE(ShoppingList::productLine(remaining, average, name), line);
}

void TestShoppingListFile::appendLine_writesFileNamedKaimono()
{
    QTemporaryDir dir;
    const ShoppingListFile list(dir.path());
    // The caller gives only the folder; the object adds the fixed file name itself.
    QCOMPARE(list.filePath(), QDir(dir.path()).filePath(u"買い物"_qs));
    QVERIFY(list.appendLine(ShoppingList::productLine("1", "2", u"牛乳"_qs)).ok());
    QVERIFY(list.appendLine(u"今日は水曜日です"_qs).ok());
    // Two appends must end in one and the same file, with no other file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"買い物"_qs});
    const Result<QStringList> lines = list.readLines();
    QVERIFY(lines.ok());
    QCOMPARE(*lines, (QStringList{u" 残り1   平均価格2  牛乳"_qs, u"今日は水曜日です"_qs}));
}

void TestShoppingListFile::removeFile_deletesList()
{
    QTemporaryDir dir;
    const ShoppingListFile list(dir.path());
    QVERIFY(list.appendLine("a").ok());
    QVERIFY(list.fileExists());
    const Status status = list.removeFile();
    QVERIFY2(status.ok(), qPrintable(status.message()));
    QVERIFY(!list.fileExists());
    // The folder has to be empty, so removal may not leave a renamed copy either.
    QVERIFY(QDir(dir.path()).isEmpty());
}

// Removing a missing file is a failure here, whereas ShoppingList::clear() reports the same state
// as a success.
void TestShoppingListFile::removeFile_missing_fails()
{
    QTemporaryDir dir;
    const Status status = ShoppingListFile(dir.path()).removeFile();
    QVERIFY(!status.ok());
    QCOMPARE(status.message(), u"ファイル「買い物」がありません。"_qs);
}

QTEST_GUILESS_MAIN(TestShoppingListFile)
#include "tst_shoppinglistfile.moc"
