// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/rules/pagemodel.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

// Checks how a catalogue file becomes the texts of one page of rows, and how those texts decide
// which figures and marks are shown. Tests that load a page open a Catalogue on the temporary
// directory that init() makes for each test row, and pass loadPageRows() the page's first record
// number as text. They then check the rows or the error message, and that the catalogue is closed
// again after success and failure alike. The paging and visibility functions work on texts alone,
// so some tests call them without any file.
struct Product {
    QString name;
    qint16 average;
    qint16 stock;
};

// Sets only the three fields these tests compare; the rest of the record keeps its defaults.
ProductRecord record(const Product& p)
{
    ProductRecord r;
    r.productName = p.name;
    r.averagePrice = p.average;
    r.stock = p.stock;
    return r;
}

// With ten rows to a page, numbersFrom(11) gives "11" to "20".
QStringList numbersFrom(int first)
{
    QStringList numbers;
    for (int k = 0; k < kRowsPerPage; ++k)
        numbers << QString::number(first + k);
    return numbers;
}

// Comparing this list with numbersFrom() checks the number of rows and their order as well as the
// texts.
QStringList boxes(const PageRows& rows)
{
    QStringList texts;
    for (const PageRow& row : rows)
        texts << row.recordNoText;
    return texts;
}

} // namespace

// Qt Test fills the table from the slot ending in _data, then runs the slot of the same name once
// per row, with init() before and cleanup() after each.
class TestPageModel : public QObject {
    Q_OBJECT

private:
    // Lives from init() to cleanup(), so no test row sees files left by another.
    QTemporaryDir* m_dir = nullptr;

    // This member hides the support function of the same name, so the call inside needs the
    // leading ::. Without it the compiler would find only this one-argument member.
    void writeCatalogue(const QList<Product>& products)
    {
        QList<ProductRecord> records;
        for (const Product& p : products)
            records << record(p);
        ::writeCatalogue(m_dir->path(), records);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Deleting the object also removes the directory and its contents. The test function has
        // returned by now, so its local Catalogue is already gone.
        delete m_dir;
        m_dir = nullptr;
    }

    void pageRecordNumbers_firstAsItStandsThenNine_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("1") << QStringLiteral("1") << numbersFrom(1);
        QTest::newRow("21") << QStringLiteral("21") << numbersFrom(21);
        // Only the first text is carried over as typed; the other nine are counted from its value.
        // So " 11" keeps its space and is followed by "12" to "20".
        QStringList spaced = numbersFrom(11);
        spaced[0] = QStringLiteral(" 11");
        QTest::newRow("first keeps its text") << QStringLiteral(" 11") << spaced;
    }
    void pageRecordNumbers_firstAsItStandsThenNine()
    {
        QFETCH(QString, first);
        QFETCH(QStringList, numbers);
        const auto texts = pageRecordNumbers(first);
        // Copied into a QStringList because QCOMPARE wants the same type on both sides.
        QCOMPARE(QStringList(texts.begin(), texts.end()), numbers);
    }

    // No catalogue is written here. A page without records is still a success: it has its ten
    // numbers, empty names and "0" for both figures.
    void emptyCatalogue_tenEmptyRows()
    {
        Catalogue c(m_dir->path());
        const Result<PageRows> rows = loadPageRows(c, QStringLiteral("1"));
        QVERIFY(rows.ok());
        QVERIFY(!c.isOpen());
        QCOMPARE(boxes(*rows), numbersFrom(1));
        for (const PageRow& row : *rows) {
            QCOMPARE(row.name, QString());
            QCOMPARE(row.averageText, QStringLiteral("0"));
            QCOMPARE(row.remainingText, QStringLiteral("0"));
            QVERIFY(!rowFiguresVisible(row.averageText));
            // A remaining stock of "0" would count as low, but a row with hidden figures gets no
            // mark.
            QVERIFY(!lowStockMarkShown(row.remainingText, rowFiguresVisible(row.averageText)));
        }
        // Loading a page must add no records. The size is 0 for an empty file and also for one
        // that does not exist.
        QCOMPARE(QFileInfo(c.filePath()).size(), 0);
    }

    void thirteenRecords_pagesBothWays_data()
    {
        QTest::addColumn<QString>("moves"); // > for ">>", < for "<<"
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("filledRows");
        QTest::newRow("first page") << QString() << QStringLiteral("1") << 10;
        QTest::newRow(">>") << QStringLiteral(">") << QStringLiteral("11") << 3;
        QTest::newRow(">> >>") << QStringLiteral(">>") << QStringLiteral("21") << 0;
        QTest::newRow(">> >> <<") << QStringLiteral(">><") << QStringLiteral("11") << 3;
        // Paging back stops at 1, so the moves in the next row go 1, 11, 1, 1.
        QTest::newRow("<< on the first page") << QStringLiteral("<") << QStringLiteral("1") << 10;
        QTest::newRow(">> << <<") << QStringLiteral("><<") << QStringLiteral("1") << 10;
    }
    void thirteenRecords_pagesBothWays()
    {
        QFETCH(QString, moves);
        QFETCH(QString, first);
        QFETCH(int, filledRows);
        QList<Product> products;
        // Name, average and stock all follow from the record number, so a shifted row or swapped
        // figures would show: record 11 is 商品11 with 111 and 11.
        for (int i = 1; i <= 13; ++i)
            products << Product{
                .name = QStringLiteral("商品%1").arg(i), .average = qint16(100 + i), .stock = qint16(i)};
        writeCatalogue(products);

        QString text = QStringLiteral("1");
        // Each move starts from the text the previous one returned, as repeated presses would.
        for (QChar move : moves)
            text = move == u'>' ? pageForwardFirst(text) : pageBackFirst(text);
        QCOMPARE(text, first);

        Catalogue c(m_dir->path());
        const Result<PageRows> rows = loadPageRows(c, text);
        QVERIFY(rows.ok());
        QVERIFY(!c.isOpen());
        const int firstNo = text.toInt();
        QCOMPARE(boxes(*rows), numbersFrom(firstNo));
        for (int i = 0; i < kRowsPerPage; ++i) {
            const PageRow& row = (*rows)[i];
            const int recordNo = firstNo + i;
            // With 13 records, the page from 11 has rows for 11, 12 and 13 and then seven empty
            // ones; the page from 21 has none filled but still loads.
            if (i < filledRows) {
                // A loaded name keeps the filling of its 50-byte field. The two kanji take four
                // bytes and each digit one, so 商品11 is followed by 50 - 4 - 2 = 44 spaces.
                QCOMPARE(row.name, QStringLiteral("商品%1").arg(recordNo) +
                                       QString(50 - 4 - QString::number(recordNo).size(), u' '));
                QCOMPARE(row.averageText, QString::number(100 + recordNo));
                QCOMPARE(row.remainingText, QString::number(recordNo));
            } else {
                QCOMPARE(row.name, QString());
                QCOMPARE(row.averageText, QStringLiteral("0"));
                QCOMPARE(row.remainingText, QStringLiteral("0"));
            }
        }
    }

    // The figures show unless the average is 0, and stock below 2 is low. The mark needs both:
    // average 0 with stock 1 is low but unmarked.
    void rowFigures_visibilityAndLowStock_data()
    {
        QTest::addColumn<int>("average");
        QTest::addColumn<int>("stock");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("mark");
        QTest::newRow("average 0, stock 5: figures hidden") << 0 << 5 << false << false << false;
        QTest::newRow("average 0, stock 1: no mark while hidden") << 0 << 1 << false << true << false;
        QTest::newRow("stock 1 marked") << 120 << 1 << true << true << true;
        QTest::newRow("stock 0 marked") << 120 << 0 << true << true << true;
        QTest::newRow("stock -2 marked") << 120 << -2 << true << true << true;
        QTest::newRow("stock 2 not marked") << 120 << 2 << true << false << false;
        QTest::newRow("stock 12 not marked") << 120 << 12 << true << false << false;
        // Only zero hides the figures, so an average below zero still shows.
        QTest::newRow("negative average shows") << -5 << 3 << true << false << false;
    }
    void rowFigures_visibilityAndLowStock()
    {
        QFETCH(int, average);
        QFETCH(int, stock);
        QFETCH(bool, visible);
        QFETCH(bool, low);
        QFETCH(bool, mark);
        writeCatalogue({Product{.name = QStringLiteral("牛乳"), .average = qint16(average), .stock = qint16(stock)}});

        Catalogue c(m_dir->path());
        const Result<PageRows> rows = loadPageRows(c, QStringLiteral("1"));
        QVERIFY(rows.ok());
        const PageRow& row = rows->front();
        // 牛乳 takes four bytes of the 50, which leaves 46 spaces.
        QCOMPARE(row.name, QStringLiteral("牛乳") + QString(46, u' '));
        QCOMPARE(row.averageText, QString::number(average));
        QCOMPARE(row.remainingText, QString::number(stock));
        QCOMPARE(rowFiguresVisible(row.averageText), visible);
        QCOMPARE(remainingIsLow(row.remainingText), low);
        QCOMPARE(lowStockMarkShown(row.remainingText, rowFiguresVisible(row.averageText)), mark);
    }

    // Calls the functions with texts a stored whole number would not give. Visibility compares the
    // text, so "00" shows although its value is 0; low stock goes by value, so "1.5" is low and
    // "2" is not. Text that is no number shows but is never low.
    void captionTests_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("low");
        QTest::newRow("0") << QStringLiteral("0") << false << true;
        QTest::newRow("1") << QStringLiteral("1") << true << true;
        QTest::newRow("2") << QStringLiteral("2") << true << false;
        QTest::newRow("1.5") << QStringLiteral("1.5") << true << true;
        QTest::newRow("00: not exactly 0") << QStringLiteral("00") << true << true;
        QTest::newRow("empty") << QString() << true << false;
        QTest::newRow("not a number") << QStringLiteral("abc") << true << false;
    }
    void captionTests()
    {
        QFETCH(QString, caption);
        QFETCH(bool, visible);
        QFETCH(bool, low);
        QCOMPARE(rowFiguresVisible(caption), visible);
        QCOMPARE(remainingIsLow(caption), low);
        // With the figures visible the mark follows low stock alone; the next line checks that
        // hidden figures suppress it for the same caption.
        QCOMPARE(lowStockMarkShown(caption, true), low);
        QVERIFY(!lowStockMarkShown(caption, false));
    }

    // A step is ten records, and back never goes below 1. Going forward from 32761 gives 32771,
    // past the 16-bit limit, without wrapping. Spaces around the number do not survive into the
    // result.
    void paging_firstNumbers_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("forward");
        QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral("11");
        QTest::newRow("11") << QStringLiteral("11") << QStringLiteral("1") << QStringLiteral("21");
        QTest::newRow("32761") << QStringLiteral("32761") << QStringLiteral("32751") << QStringLiteral("32771");
        QTest::newRow(" 1 ") << QStringLiteral(" 1 ") << QStringLiteral("1") << QStringLiteral("11");
    }
    void paging_firstNumbers()
    {
        QFETCH(QString, first);
        QFETCH(QString, back);
        QFETCH(QString, forward);
        QCOMPARE(pageBackFirst(first), back);
        QCOMPARE(pageForwardFirst(first), forward);
    }

    void unopenableCatalogue_failsAndCloses()
    {
        // A directory with the catalogue's name cannot be opened as a file whatever rights the
        // test runs with, which a file without permissions would not ensure.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tovel.dt")));
        Catalogue c(m_dir->path());
        const Result<PageRows> rows = loadPageRows(c, QStringLiteral("1"));
        QVERIFY(!rows.ok());
        QCOMPARE(rows.message(), QStringLiteral("商品データファイル「tovel.dt」を開けません。"
                                                "ファイルの場所と書き込みの許可を確かめてください。") +
                                     kNotRegular);
        QVERIFY(!c.isOpen());
    }

    void recordNumberBelowOneOrOutOfRange_failsAndCloses_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("box");
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("0");
        // The rows would be numbered -9 to 0, all below 1, and the message is expected to name the
        // first.
        QTest::newRow("-9: tenth row is 0") << QStringLiteral("-9") << QStringLiteral("-9");
        QTest::newRow("beyond 32-bit") << QStringLiteral("1E+20") << QStringLiteral("1E+20");
    }
    void recordNumberBelowOneOrOutOfRange_failsAndCloses()
    {
        QFETCH(QString, first);
        QFETCH(QString, box);
        // The directory is empty, but page "1" loads from such a directory, so the failure here
        // comes from the number.
        Catalogue c(m_dir->path());
        const Result<PageRows> rows = loadPageRows(c, first);
        QVERIFY(!rows.ok());
        QCOMPARE(rows.message(),
                 QStringLiteral("レコード番号「%1」は読み込めません。レコード番号は1以上の数です。").arg(box));
        QVERIFY(!c.isOpen());
    }
};

// Needs no display: this main creates a QCoreApplication. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPageModel)
#include "tst_pagemodel.moc"
