// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/rules/phonelist.h"
#include "core/rules/shoppinglist.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

// Checks how the stored shopping list becomes lines of text, and how such lines are packed into
// UTF-8 pieces that each fit one code. The first test brings the list file into one of four states
// through ShoppingList, reads it with phoneListLines(), and checks that the file is left as it
// was. The second needs no file: it gives splitIntoCodes() lines and a size limit and compares the
// pieces.
class TestPhoneList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lines_asPrintWouldPutThem_data();
    void lines_asPrintWouldPutThem();
    void split_atLineEnds_data();
    void split_atLineEnds();
};

void TestPhoneList::lines_asPrintWouldPutThem_data()
{
    QTest::addColumn<QString>("state"); // of "買い物": none, empty, listed, printed
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");

    // Expected lines are built by ShoppingList itself, so this test does not fix their layout.
    const QString milk = ShoppingList::productLine(QStringLiteral("1"), QStringLiteral("98"), QStringLiteral("牛乳"));
    QTest::newRow("no list") << QStringLiteral("none") << QStringList() << QStringLiteral("データがありません");
    QTest::newRow("an empty list") << QStringLiteral("empty") << QStringList() << QStringLiteral("データがありません");
    // The file holds only the product here; the two " " lines and the budget line are added to the
    // result, not to the file.
    QTest::newRow("with the budget block")
        << QStringLiteral("listed") << (QStringList{milk, " ", " ", ShoppingList::budgetLine(QStringLiteral("98"))})
        << QString();
    // Printed already: the block the print added is the list's end, not added twice.
    const QString printed = ShoppingList::budgetLine(QStringLiteral("98"));
    QTest::newRow("printed already") << QStringLiteral("printed") << (QStringList{milk, " ", " ", printed})
                                     << QString();
}

void TestPhoneList::lines_asPrintWouldPutThem()
{
    QFETCH(QString, state);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const ShoppingList list(dir.path());
    const QString path = list.file().filePath();
    if (state == u"empty")
        writeFileBytes(path, QByteArray());
    // Both states need the product; "printed" then also gets the block in the file.
    if (state == u"listed" || state == u"printed")
        QVERIFY(
            list.addProduct(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("98"), QStringLiteral("牛乳")));
    if (state == u"printed")
        QVERIFY(list.appendBudgetBlock());
    // "-" stands for a missing file, so a file created empty by the read would be noticed.
    const QByteArray before = QFile::exists(path) ? fileBytes(path) : QByteArray("-");

    const Result<QStringList> read = phoneListLines(dir.path());
    QCOMPARE(read ? QString() : read.message(), message);
    if (read)
        QCOMPARE(*read, lines);
    // Nothing is written, nor created.
    QCOMPARE(QFile::exists(path) ? fileBytes(path) : QByteArray("-"), before);
}

// Each line counts with its line end. In the row with the long line, 牛乳牛乳 is twelve bytes: two
// characters make six, a third would make nine and pass the limit of 7. The remaining 牛乳 with its
// line end is exactly seven, so "b" starts a new code.
void TestPhoneList::split_atLineEnds_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("limit"); // bytes one code holds
    QTest::addColumn<QList<QByteArray>>("codes");

    QTest::newRow("one code") << QStringList{"ab", "cd"} << 10 << QList<QByteArray>{"ab\ncd\n"};
    QTest::newRow("exactly full") << QStringList{"ab", "cd"} << 6 << QList<QByteArray>{"ab\ncd\n"};
    QTest::newRow("at line ends") << QStringList{"ab", "cd", "ef"} << 7 << QList<QByteArray>{"ab\ncd\n", "ef\n"};
    // UTF-8: 牛 is three bytes; a line too long alone is cut between characters, never inside one.
    QTest::newRow("a line longer than a code")
        << QStringList{"a", "牛乳牛乳", "b"} << 7 << QList<QByteArray>{"a\n", "牛乳", "牛乳\n", "b\n"};
    // The first two lines take three bytes; "x" and its line end would make five, over the limit
    // of 4.
    QTest::newRow("empty lines kept") << QStringList{"", " ", "x"} << 4 << QList<QByteArray>{"\n \n", "x\n"};
}

void TestPhoneList::split_atLineEnds()
{
    QFETCH(QStringList, lines);
    QFETCH(int, limit);
    QFETCH(QList<QByteArray>, codes);
    // The caller's function decides what fits; here it is a plain byte count.
    const QList<QByteArray> split = splitIntoCodes(lines, [limit](const QByteArray& b) { return b.size() <= limit; });
    QCOMPARE(split, codes);
    // Joined again, the codes must give the whole text, with nothing lost or repeated at a cut.
    QCOMPARE(split.join(), (lines.join(u'\n') + u'\n').toUtf8());
}

QTEST_GUILESS_MAIN(TestPhoneList)
#include "tst_phonelist.moc"
