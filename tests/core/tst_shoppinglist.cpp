// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/rules/shoppinglist.h"
#include "core/text/cp932.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace core;

namespace {

// The one refusal text for a sum that leaves the 64-bit range. addToBudget, addProduct and
// budgetOf are all held to it word for word, so a change of wording in the rule has to be made
// here as well.
const QString kTooLarge =
    u"お買い物予算の合計が大きすぎて計算できません。買い物リストをクリアしてから続けてください。"_qs;

} // namespace

// Checks the shopping list at two levels: the static functions that build lines and sum budgets
// from strings alone, and the calls that read and write the list file. The second kind works in a
// temporary directory and goes through list(), which makes a new ShoppingList each time, so what
// one call leaves behind has to be found again from the directory. The running budget is handed on
// as a caption string by the caller.
class TestShoppingList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so no row sees a list
    // file left by another. If the check in it fails, the test function is not run.
    void init();

    void productLine_joinsPiecesWithFixedSpaces_data();
    void productLine_joinsPiecesWithFixedSpaces();
    void budgetBlock_endsWithBudgetLine_data();
    void budgetBlock_endsWithBudgetLine();

    void addToBudget_sumsInSixtyFourBits_data();
    void addToBudget_sumsInSixtyFourBits();
    void addToBudget_tenTimesThirtyThousand();
    void addToBudget_beyondSixtyFourBits_refused_data();
    void addToBudget_beyondSixtyFourBits_refused();

    void addProduct_appendsLineAndGivesBudget();
    void addProduct_overflow_writesNothing();
    void addProduct_unwritable_keepsBudget();
    void addDayLine_twice_appendsTwoLines();
    void appendBudgetBlock_withoutList_createsNothing();
    void appendBudgetBlock_afterTwoProducts_givesFiveLines();
    void budgetOf_sumsTheAveragesOfProductLines_data();
    void budgetOf_sumsTheAveragesOfProductLines();
    void budgetOf_beyondSixtyFourBits_refused();
    void appendBudgetBlock_listLeftByAKilledRun_countsEveryProductLine();
    void clear_twice_givesBothMessages();
    void clear_directoryInPlace_countsAsNoList();

private:
    // Held by pointer because a QTemporaryDir gets its directory when it is constructed: assigning
    // a new one destroys the old object, which removes the old directory with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    ShoppingList list() const { return ShoppingList(m_dir->path()); }
};

void TestShoppingList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestShoppingList::productLine_joinsPiecesWithFixedSpaces_data()
{
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    // The blanks after the name have to survive into the line; productLine must not trim them.
    QTest::newRow("name with trailing blanks") << "3"
                                               << "108" << u"牛乳    "_qs << u" 残り3   平均価格108  牛乳    "_qs;
    QTest::newRow("count 0") << "0"
                             << "98" << u"洗剤"_qs << u" 残り0   平均価格98  洗剤"_qs;
    // Count and average are strings and go in unchanged: the negative count keeps its sign and the
    // long fraction is not rounded.
    QTest::newRow("count -2") << "-2"
                              << "33.3333333333333"
                              << "Tea" << u" 残り-2   平均価格33.3333333333333  Tea"_qs;
    // With nothing to insert the fixed text is still complete: one blank in front, three before
    // the price label and two before the name.
    QTest::newRow("empty pieces") << ""
                                  << ""
                                  << "" << u" 残り   平均価格  "_qs;
}

void TestShoppingList::productLine_joinsPiecesWithFixedSpaces()
{
    QFETCH(QString, remaining);
    QFETCH(QString, average);
    QFETCH(QString, name);
    QFETCH(QString, line);
    QCOMPARE(ShoppingList::productLine(remaining, average, name), line);
}

void TestShoppingList::budgetBlock_endsWithBudgetLine_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("line");
    QTest::newRow("218") << "218" << u" 今日のお買い物予算の目安 約\u3000218 円です"_qs;
    QTest::newRow("0") << "0" << u" 今日のお買い物予算の目安 約\u30000 円です"_qs;
    // The caption is not parsed on its way into the line: its leading blank and the trailing x
    // both stay.
    QTest::newRow("caption as it stands") << " -5x" << u" 今日のお買い物予算の目安 約\u3000 -5x 円です"_qs;
}

void TestShoppingList::budgetBlock_endsWithBudgetLine()
{
    QFETCH(QString, caption);
    QFETCH(QString, line);
    QCOMPARE(ShoppingList::budgetLine(caption), line);
    // The two spacer lines hold one blank each. They are not empty strings, and a comparison with
    // "" would fail.
    QCOMPARE(ShoppingList::budgetBlock(caption), (QStringList{" ", " ", line}));
}

void TestShoppingList::addToBudget_sumsInSixtyFourBits_data()
{
    QTest::addColumn<QStringList>("averages");
    QTest::addColumn<QStringList>("captions"); // after each addition, starting from "0"
    QTest::newRow("120 + 98, then 120 again") << QStringList{"120", "98", "120"} << QStringList{"120", "218", "338"};
    // The running budget may go below zero: 100 - 30 = 70, then 70 - 200 = -130.
    QTest::newRow("a negative average lowers it")
        << QStringList{"100", "-30", "-200"} << QStringList{"100", "70", "-130"};
    // Only a number at the start of the text counts, after any leading blanks: "" and "abc" add 0,
    // while "  7円" adds 7 and makes 57.
    QTest::newRow("no leading number counts 0")
        << QStringList{"50", "", "abc", "  7円"} << QStringList{"50", "50", "50", "57"};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a sum carried in floating point
    // would lose the last figure.
    QTest::newRow("beyond 2^53, exact") << QStringList{"9007199254740993", "1"}
                                        << QStringList{"9007199254740993", "9007199254740994"};
    // The caption carries only the rounded sum. 2.5 gives 2, adding 0.5 leaves 2, and adding 1.5
    // gives 4. Rounding halves up would give 3 at the first step.
    QTest::newRow("a fraction rounds half to even") << QStringList{"2.5", "0.5", "1.5"} << QStringList{"2", "2", "4"};
}

void TestShoppingList::addToBudget_sumsInSixtyFourBits()
{
    QFETCH(QStringList, averages);
    QFETCH(QStringList, captions);
    QString caption = ShoppingList::emptyBudget();
    QCOMPARE(caption, "0");
    // Each result becomes the caption of the next addition, as a caller would do it. captions
    // needs an entry for each average, because it is read at the same index.
    for (qsizetype i = 0; i < averages.size(); ++i) {
        const Result<QString> next = ShoppingList::addToBudget(caption, averages.at(i));
        QVERIFY2(next.ok(), qPrintable(next.message()));
        caption = *next;
        QCOMPARE(caption, captions.at(i));
    }
}

// The second addition already reaches 60000, past the 32767 of a signed 16-bit integer, so this
// fails if the sum is ever kept in one.
void TestShoppingList::addToBudget_tenTimesThirtyThousand()
{
    QString caption = ShoppingList::emptyBudget();
    for (int i = 0; i < 10; ++i)
        caption = *ShoppingList::addToBudget(caption, "30000");
    QCOMPARE(caption, "300000");
}

void TestShoppingList::addToBudget_beyondSixtyFourBits_refused_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("average");
    QTest::newRow("sum above the top") << "9223372036854775807"
                                       << "1";
    QTest::newRow("sum below the bottom") << "-9223372036854775808"
                                          << "-1";
    // Here the caption is out of range before anything is added: 1E+20 lies above 2^63 - 1, which
    // is about 9.22E+18.
    QTest::newRow("caption beyond 64 bits") << "1E+20"
                                            << "1";
    // D has to be read as an exponent mark like E. If reading stopped at the D, the average would
    // be 1 and the addition would be accepted.
    QTest::newRow("average beyond 64 bits") << "0"
                                            << "1D300";
}

void TestShoppingList::addToBudget_beyondSixtyFourBits_refused()
{
    QFETCH(QString, caption);
    QFETCH(QString, average);
    const Result<QString> next = ShoppingList::addToBudget(caption, average);
    QVERIFY(!next.ok());
    QCOMPARE(next.message(), kTooLarge);
}

void TestShoppingList::addProduct_appendsLineAndGivesBudget()
{
    const Result<QString> first = list().addProduct("0", "3", "120", u"牛乳    "_qs);
    QVERIFY2(first.ok(), qPrintable(first.message()));
    QCOMPARE(*first, "120");
    // The caption returned by the first call goes into the second. The count does not multiply the
    // price: 120 + 98 = 218, whatever the counts 3 and -2 say.
    const Result<QString> second = list().addProduct(*first, "-2", "98", u"洗剤"_qs);
    QVERIFY(second.ok());
    QCOMPARE(*second, "218");
    const Result<QStringList> lines = list().lines();
    QVERIFY(lines.ok());
    QCOMPARE(*lines, (QStringList{u" 残り3   平均価格120  牛乳    "_qs, u" 残り-2   平均価格98  洗剤"_qs}));
}

void TestShoppingList::addProduct_overflow_writesNothing()
{
    // The day line gives the file some content, so that the byte comparison at the end can show
    // that a refused product neither appended to it nor rewrote it.
    QVERIFY(list().addDayLine(u"今日は水曜日です"_qs).ok());
    const QByteArray before = fileBytes(list().file().filePath());
    const Result<QString> added = list().addProduct("9223372036854775807", "1", "1", "x");
    QVERIFY(!added.ok());
    QCOMPARE(added.message(), kTooLarge);
    QCOMPARE(fileBytes(list().file().filePath()), before);
}

void TestShoppingList::addProduct_unwritable_keepsBudget()
{
    // A directory takes the name of the list file, so the file cannot be opened. The call then
    // returns an error instead of a new caption, and the caller still has its old 120.
    QVERIFY(QDir(m_dir->path()).mkdir(u"買い物"_qs));
    const Result<QString> added = list().addProduct("120", "1", "98", "x");
    QVERIFY(!added.ok());
    QCOMPARE(added.message(), u"ファイル「買い物」を開けませんでした。"_qs + kNotRegular);
}

void TestShoppingList::addDayLine_twice_appendsTwoLines()
{
    QVERIFY(list().addDayLine(u"今日は水曜日です"_qs).ok());
    QVERIFY(list().addDayLine(u"今日は水曜日です"_qs).ok());
    QCOMPARE(*list().lines(), (QStringList{u"今日は水曜日です"_qs, u"今日は水曜日です"_qs}));
}

// Printing without a list is an error with its own message, and trying it must not leave an empty
// file behind.
void TestShoppingList::appendBudgetBlock_withoutList_createsNothing()
{
    const Result<QString> budget = list().appendBudgetBlock();
    QVERIFY(!budget.ok());
    QCOMPARE(budget.message(), u"データがありません"_qs);
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void TestShoppingList::appendBudgetBlock_afterTwoProducts_givesFiveLines()
{
    QString budget = *list().addProduct("0", "3", "120", u"牛乳"_qs);
    budget = *list().addProduct(budget, "1", "98", u"洗剤"_qs);
    // appendBudgetBlock is given no caption. It returns the budget it finds from the list, which
    // has to equal the one added up call by call.
    QCOMPARE(*list().appendBudgetBlock(), budget);
    QCOMPARE(*list().lines(), (QStringList{u" 残り3   平均価格120  牛乳"_qs, u" 残り1   平均価格98  洗剤"_qs, " ", " ",
                                           u" 今日のお買い物予算の目安 約\u3000218 円です"_qs}));
    // A second print with nothing added since appends nothing; after a new line it closes the list again.
    const QStringList closed = *list().lines();
    textfile::Appended appended;
    QCOMPARE(*list().appendBudgetBlock(&appended), budget);
    QCOMPARE(*list().lines(), closed);
    QVERIFY(appended.lines.isEmpty());
    budget = *list().addProduct(budget, "2", "50", u"卵"_qs);
    QCOMPARE(*list().appendBudgetBlock(&appended), budget);
    // Five lines from before, one new product and three lines of the new block make nine. The
    // earlier block stays where it is, and its budget line is not added in: 218 + 50 = 268.
    QCOMPARE(list().lines()->size(), 9);
    QCOMPARE(list().lines()->last(), u" 今日のお買い物予算の目安 約\u3000268 円です"_qs);
    QCOMPARE(appended.lines, ShoppingList::budgetBlock(budget));
}

void TestShoppingList::budgetOf_sumsTheAveragesOfProductLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("budget");

    const QString milk = ShoppingList::productLine("3", "120", u"牛乳      "_qs);
    const QString soap = ShoppingList::productLine("-2", "98", u"洗剤"_qs);
    QTest::newRow("none") << QStringList() << "0";
    QTest::newRow("two products") << QStringList{milk, soap} << "218";
    // Only the two product lines count, 120 + 98 = 218. If the budget line were taken for a
    // product, its 120 would be added again.
    QTest::newRow("day lines, blanks and a budget line count nothing")
        << QStringList{u"今日は水曜日です"_qs, milk, " ", " ", ShoppingList::budgetLine("120"), soap, "", "x"} << "218";
    QTest::newRow("the same product twice") << QStringList{milk, soap, milk} << "338";
    QTest::newRow("a negative average") << QStringList{milk, ShoppingList::productLine("1", "-50", "x")} << "70";
    // The price is taken from the first label in the line. The name repeats that label with 900,
    // which must be left alone, so the sum is 7.
    QTest::newRow("a name that looks like figures")
        << QStringList{ShoppingList::productLine("0", "7", u"   平均価格900  2個"_qs)} << "7";
    QTest::newRow("an average of 0") << QStringList{ShoppingList::productLine("1", "0", "x"), milk} << "120";
    QTest::newRow("a name that begins like a product line")
        << QStringList{u" 残りもの"_qs, u" 残り3   平均価格"_qs, milk} << "120";
    QTest::newRow("ten of 30000") << QStringList(10, ShoppingList::productLine("1", "30000", "x")) << "300000";
}

// A list read from its file counts every product line in it, whoever added it: the budget then agrees with the list.
void TestShoppingList::budgetOf_sumsTheAveragesOfProductLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, budget);
    const Result<QString> sum = ShoppingList::budgetOf(lines);
    QVERIFY2(sum.ok(), qPrintable(sum.message()));
    QCOMPARE(*sum, budget);
}

void TestShoppingList::budgetOf_beyondSixtyFourBits_refused()
{
    // Each average fits into 64 bits by itself; it is the addition of the second line that passes
    // 2^63 - 1.
    const QStringList lines{ShoppingList::productLine("1", "9223372036854775807", "x"),
                            ShoppingList::productLine("1", "1", "y")};
    const Result<QString> sum = ShoppingList::budgetOf(lines);
    QVERIFY(!sum.ok());
    QCOMPARE(sum.message(), kTooLarge);
}

void TestShoppingList::appendBudgetBlock_listLeftByAKilledRun_countsEveryProductLine()
{
    // As a run killed after two additions leaves its file; this run added nothing.
    QByteArray leftOver;
    for (const QString& line :
         {u" 残り3   平均価格120  牛乳"_qs, u"今日は水曜日です"_qs, u" 残り-1   平均価格98  洗剤"_qs})
        leftOver += cp932::encode(line) + "\r\n";
    writeFileBytes(list().file().filePath(), leftOver);
    textfile::Appended appended;
    const Result<QString> budget = list().appendBudgetBlock(&appended);
    QVERIFY2(budget.ok(), qPrintable(budget.message()));
    QCOMPARE(*budget, "218");
    QCOMPARE(appended.lines, ShoppingList::budgetBlock("218"));
    QCOMPARE(list().lines()->last(), u" 今日のお買い物予算の目安 約\u3000218 円です"_qs);
}

void TestShoppingList::clear_twice_givesBothMessages()
{
    QVERIFY(list().addDayLine("x").ok());
    // Clearing succeeds whether or not there was a file, so ok() is true both times and only the
    // message tells the two cases apart.
    const Result<QString> first = list().clear();
    QVERIFY(first.ok());
    QCOMPARE(*first, u"クリアしました！"_qs);
    QVERIFY(!list().file().fileExists());
    const Result<QString> second = list().clear();
    QVERIFY(second.ok());
    QCOMPARE(*second, u"すでにファイルは消去されています！"_qs);
    // After a clear the next addition starts a new file.
    QVERIFY(list().addDayLine("y").ok());
    QCOMPARE(*list().lines(), QStringList{"y"});
}

void TestShoppingList::clear_directoryInPlace_countsAsNoList()
{
    // A directory of that name is no list file: nothing is deleted.
    QVERIFY(QDir(m_dir->path()).mkdir(u"買い物"_qs));
    // The same directory makes addProduct fail, yet clear reports success, as it does when there
    // is no list.
    const Result<QString> cleared = list().clear();
    QVERIFY(cleared.ok());
    QCOMPARE(*cleared, u"すでにファイルは消去されています！"_qs);
    QVERIFY(QFileInfo(list().file().filePath()).isDir());
}

// This main creates a QCoreApplication, so the test needs no display. The moc file included after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestShoppingList)
#include "tst_shoppinglist.moc"
