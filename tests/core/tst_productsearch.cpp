// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/productsearch.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstdio>
#include <optional>

using namespace core;

namespace {

// Checks the text search over the catalogue: the folding that makes differently typed texts equal,
// the record numbers find() returns, and the stepping between matches and pages. A ProductSearch
// keeps its folded records between calls, and prepare() can fill them ahead of the first find().
// To see whether that works, tests compare the bytes the process has read and the number of
// records folded before and after a call. A file changed moments ago is read again at every
// search, so initTestCase() must write and age the shared catalogues before the tests that expect
// no second read.
ProductRecord product(const QString& name, const QString& maker = QString(), const QString& category = QString())
{
    ProductRecord r;
    r.productName = name;
    r.maker = maker;
    r.category = category;
    r.averagePrice = 100;
    r.stock = 3;
    return r;
}

using Numbers = std::vector<qint32>;

// Bytes this process has read from files so far, whoever read them; none where the system does not tell, which
// the test checks.
std::optional<qint64> bytesReadByProcess()
{
    // On Linux, rchar counts the bytes passed to read calls even if they come from the system's
    // cache, so a repeated read of the catalogue still shows. Reading this file adds a little to
    // the count itself, which is why the tests leave a margin.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : io.readAll().split('\n')) {
        // "rchar:" is six characters long; the number follows after a space.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return std::nullopt;
}

// 2000 products, 食パン the last; large enough that one read of it stands out from a look at its state.
QList<ProductRecord> longShelf()
{
    QList<ProductRecord> records;
    // Stops at 1999 so that 食パン becomes record 2000, counting from 1.
    for (int n = 1; n < 2000; ++n)
        records << product(u"商品%1"_qs.arg(n), u"メーカー"_qs, u"分類"_qs);
    records << product(u"食パン"_qs);
    return records;
}
// Size of the whole file: a full read must reach this figure.
constexpr qint64 kLongShelfBytes = 2000 * ProductRecord::kSize;

// How the file changes after the read that was folded, and what ぱん then finds.
enum class Change { None, RecordInPlace, Appended, Replaced };

} // namespace

// Lets a test table carry a Change. The macro has to stand outside the namespace the type is
// declared in.
Q_DECLARE_METATYPE(Change)

class TestProductSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Catalogues whose times are old enough to be trusted, one per row of the test that changes them.
    void initTestCase()
    {
        for (QTemporaryDir& dir : m_aged) {
            QVERIFY(dir.isValid());
            writeCatalogue(dir.path(), longShelf());
        }
        writeCatalogue(m_agedForPrepare.path(), longShelf());
        // Past the step in which a file's times may not move yet.
        QTest::qSleep(2100);
    }

    // Folding evens out width, case, hiragana against katakana, and backslash against the yen
    // sign. The length may change: ﾊﾟﾝ shrinks from three characters to two, while ㌀ grows from
    // one to four.
    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("half-width katakana") << u"ﾊﾟﾝ"_qs << u"パン"_qs;
        QTest::newRow("full-width letters") << u"ＡＢＣ"_qs << u"abc"_qs;
        QTest::newRow("full-width digits and space") << u"牛乳　１０００ｍｌ"_qs << u"牛乳 1000ml"_qs;
        QTest::newRow("upper case") << u"Lion"_qs << u"lion"_qs;
        QTest::newRow("hiragana") << u"ぱん"_qs << u"パン"_qs;
        // These characters lie at or near the ends of the hiragana range, where a wrong bound
        // would show first.
        QTest::newRow("small and last hiragana") << u"ぁゔゖ"_qs << u"ァヴヶ"_qs;
        QTest::newRow("iteration marks") << u"ゝゞ"_qs << u"ヽヾ"_qs;
        QTest::newRow("katakana stays") << u"ヨーグルト"_qs << u"ヨーグルト"_qs;
        QTest::newRow("byte 5C") << u"\\100"_qs << u"¥100"_qs;
        QTest::newRow("yen sign") << u"¥100"_qs << u"¥100"_qs;
        QTest::newRow("full-width yen sign") << u"￥100"_qs << u"¥100"_qs;
        QTest::newRow("full-width backslash") << u"＼100"_qs << u"¥100"_qs;
        QTest::newRow("a sign that grows") << u"㌀"_qs << u"アパート"_qs;
        QTest::newRow("empty") << QString() << QString();
        // Folding does not cut the text to a field's length; the last character must still be
        // there and folded.
        QTest::newRow("longer than any field") << QString(60, u'Ａ') + u"ぱ"_qs << QString(60, u'a') + u"パ"_qs;
    }
    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(foldForSearch(text), folded);
    }

    // The numbers refer to the five records written in find(), counted from 1. A match may lie
    // anywhere inside the name, maker or category, so 日用品 finds record 2 and also 3, whose
    // category is 日用品雑貨.
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Numbers>("matches");
        QTest::newRow("name, half-width typed") << u"ﾊﾟﾝ"_qs << Numbers{1, 4};
        QTest::newRow("name, hiragana typed") << u"ぱん"_qs << Numbers{1, 4};
        QTest::newRow("maker, any case") << u"LION"_qs << Numbers{2};
        QTest::newRow("category") << u"日用品"_qs << Numbers{2, 3};
        QTest::newRow("yen sign typed finds 5C") << u"¥98"_qs << Numbers{3};
        // Record 4 is パン粉 and its stored field is filled up with spaces, but those must not match
        // a typed space.
        QTest::newRow("filling spaces are no text") << u"パン粉 "_qs << Numbers{};
        // Record 5 has the maker 森永乳業, but its name is only spaces, so it is left out.
        QTest::newRow("blank name never matches") << u"森永"_qs << Numbers{};
        QTest::newRow("longer than any field") << QString(51, u'パ') << Numbers{};
        // An empty text finds nothing, although it is contained in every field.
        QTest::newRow("empty") << QString() << Numbers{};
        QTest::newRow("no match") << u"醤油"_qs << Numbers{};
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(Numbers, matches);
        QTemporaryDir dir;
        writeCatalogue(dir.path(), {product(u"食パン 6枚切り"_qs), product(u"歯みがき"_qs, u"Lion"_qs, u"日用品"_qs),
                                    product(u"洗剤\\98"_qs, QString(), u"日用品雑貨"_qs), product(u"パン粉"_qs),
                                    product(u"  "_qs, u"森永乳業"_qs, u"乳製品"_qs)});
        // Bytes after the last whole record are no record.
        QFile file(cataloguePath(dir.path()));
        QVERIFY(file.open(QIODevice::Append));
        // Five whole records come before this, so a 6 among the matches would mean the cut-off
        // record was counted.
        file.write(product(u"パン"_qs).toBytes().left(100));
        // Closing writes out QFile's buffer, so the search sees the extra bytes.
        file.close();

        Catalogue catalogue(dir.path());
        ProductSearch search;
        const Result<Numbers> found = search.find(catalogue, text);
        QVERIFY2(found.ok(), qPrintable(found.message()));
        QCOMPARE(*found, matches);
    }

    void find_foldsAgainOnlyWhatChanged()
    {
        QTemporaryDir dir;
        writeCatalogue(dir.path(), {product(u"牛乳"_qs), product(u"食パン"_qs), product(u"卵"_qs)});
        Catalogue catalogue(dir.path());
        // One object serves all the searches, so each result shows whether its kept records follow
        // the file: record 2 must stop matching ぱん and start matching ばたー.
        ProductSearch search;
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), Numbers{2});

        // Record 2 rewritten in place and a fourth appended, as the entry screen does between two searches.
        writeCatalogue(dir.path(),
                       {product(u"牛乳"_qs), product(u"バター"_qs), product(u"卵"_qs), product(u"ロールパン"_qs)});
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), Numbers{4});
        QCOMPARE(*search.find(catalogue, u"ばたー"_qs), Numbers{2});

        // The catalogue erased: nothing is left to find.
        QVERIFY(QFile::remove(cataloguePath(dir.path())));
        QCOMPARE(*search.find(catalogue, u"牛乳"_qs), Numbers{});
    }

    // A large catalogue is folded in parts side by side: every part's records are found, at its edges too.
    void find_largeCatalogue_findsInEveryPart()
    {
        QTemporaryDir dir;
        QList<ProductRecord> records;
        Numbers breads;
        for (int n = 1; n <= 10001; ++n) {
            // Besides the first and last records, this picks pairs such as 1250 and 1251 or 2500
            // and 2501, one on each side of where eighths of the list would meet. Multiples of 997
            // fall in between.
            const bool bread = n == 1 || n == 10001 || n % 997 == 0 || n % 1250 == 0 || n % 1250 == 1;
            records << product(bread ? u"食パン%1"_qs.arg(n) : u"商品%1"_qs.arg(n));
            if (bread)
                breads.push_back(n);
        }
        writeCatalogue(dir.path(), records);
        Catalogue catalogue(dir.path());
        ProductSearch search;
        // The comparison includes order: breads is ascending, so the matches of the separate parts
        // must come back in record order.
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), breads);
        // A second object holds nothing from the search above, so its records must come through
        // prepare().
        ProductSearch prepared;
        prepared.prepare(catalogue);
        QCOMPARE(*prepared.find(catalogue, u"ぱん"_qs), breads);
    }

    void find_missingCatalogue_isNotCreated()
    {
        QTemporaryDir dir;
        Catalogue catalogue(dir.path());
        ProductSearch search;
        // A missing file means no matches, not an error.
        QCOMPARE(*search.find(catalogue, u"牛乳"_qs), Numbers{});
        QVERIFY(!QFile::exists(cataloguePath(dir.path())));
    }

    void find_unreadableCatalogue_givesTheCatalogueMessage()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QString::fromUtf16(kCatalogueFileName)));
        Catalogue catalogue(dir.path());
        // The expected message comes from opening the same catalogue directly, so the test does
        // not repeat its wording.
        const Status opened = catalogue.openCatalogue();
        QVERIFY(!opened);
        ProductSearch search;
        const Result<Numbers> found = search.find(catalogue, u"牛乳"_qs);
        QVERIFY(!found);
        QCOMPARE(found.message(), opened.message());
    }

    // Each table row has its own aged directory, because a change makes the file recent again and
    // would spoil it for the next row.
    void find_unchangedFileIsNotReadAgain_aChangedOneIs_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("read");
        QTest::addColumn<Numbers>("matches");
        QTest::newRow("unchanged") << 0 << Change::None << false << Numbers{2000};
        QTest::newRow("a record rewritten in place") << 1 << Change::RecordInPlace << true << Numbers{1, 2000};
        QTest::newRow("a record appended") << 2 << Change::Appended << true << Numbers{2000, 2001};
        QTest::newRow("replaced by a file of the same size") << 3 << Change::Replaced << true << Numbers{7, 2000};
    }
    void find_unchangedFileIsNotReadAgain_aChangedOneIs()
    {
        QFETCH(int, row);
        QFETCH(Change, change);
        QFETCH(bool, read);
        QFETCH(Numbers, matches);
        const QString dir = m_aged[size_t(row)].path();
        Catalogue catalogue(dir);
        ProductSearch search;
        // This first search reads and folds the file; the rest of the test is about what the
        // second one does.
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), Numbers{2000});

        QList<ProductRecord> records = longShelf();
        if (change == Change::RecordInPlace) {
            QFile file(cataloguePath(dir));
            // WriteOnly alone would empty the file. ReadWrite keeps it and starts at position 0,
            // so record 1 is overwritten and the size stays the same.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(product(u"ロールパン"_qs).toBytes()), ProductRecord::kSize);
        } else if (change == Change::Appended) {
            QFile file(cataloguePath(dir));
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(product(u"ロールパン"_qs).toBytes()), ProductRecord::kSize);
        } else if (change == Change::Replaced) {
            // Index 6 is record 7.
            records[6] = product(u"ぱん粉"_qs);
            const QString next = QDir(dir).filePath(u"next"_qs);
            writeFileBytes(next, catalogueBytes(records));
            const QByteArray target = QFile::encodeName(cataloguePath(dir));
            // QFile::rename() refuses an existing target, while std::rename() replaces it on
            // Linux. The name then leads to another file of equal size.
            QCOMPARE(std::rename(QFile::encodeName(next).constData(), target.constData()), 0);
        }

        // Taken after the change, so that only the search lies between the two counts.
        const std::optional<qint64> before = bytesReadByProcess();
        QVERIFY(before);
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), matches);
        const std::optional<qint64> after = bytesReadByProcess();
        QVERIFY(after);
        const qint64 readNow = *after - *before;
        // A changed file must be read whole. An unchanged one may still be looked at, but for less
        // than a tenth of the shelf, which is 200 records' worth.
        if (read)
            QVERIFY2(readNow >= kLongShelfBytes, qPrintable(QString::number(readNow)));
        else
            QVERIFY2(readNow < kLongShelfBytes / 10, qPrintable(QString::number(readNow)));
    }

    // A write in the same step of the file's clock as the read would leave its times alone: a file that recent is
    // read at every search until it is older.
    void find_fileChangedJustNow_isReadAgain()
    {
        QTemporaryDir dir;
        // Written here instead of using an aged catalogue, because the file has to be new. Nothing
        // changes between the two searches, yet the second must read it all again.
        writeCatalogue(dir.path(), longShelf());
        Catalogue catalogue(dir.path());
        ProductSearch search;
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), Numbers{2000});
        const std::optional<qint64> before = bytesReadByProcess();
        QVERIFY(before);
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), Numbers{2000});
        const std::optional<qint64> after = bytesReadByProcess();
        QVERIFY(after);
        QVERIFY(*after - *before >= kLongShelfBytes);
    }

    // The read stays on the caller's thread, the fold leaves it; the first search then neither reads nor folds.
    void prepare_foldsBeforeTheFirstSearch()
    {
        Catalogue catalogue(m_agedForPrepare.path());
        ProductSearch search;
        // The counter covers the whole process and earlier tests have raised it, so only the
        // difference counts.
        const qint64 folded = ProductSearch::recordsFoldedInProcess();
        search.prepare(catalogue);
        // The fold runs on another thread, so the count is polled until it arrives. Checking once
        // could come too early.
        QTRY_COMPARE(ProductSearch::recordsFoldedInProcess(), folded + 2000);
        const std::optional<qint64> before = bytesReadByProcess();
        QVERIFY(before);
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), Numbers{2000});
        const std::optional<qint64> after = bytesReadByProcess();
        QVERIFY(after);
        QVERIFY(*after - *before < kLongShelfBytes / 10);
        QCOMPARE(ProductSearch::recordsFoldedInProcess(), folded + 2000);
        // Prepared again on the same file: nothing to do.
        search.prepare(catalogue);
        // Searching before the count is checked also waits for a second fold, if prepare() had
        // wrongly started one.
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), Numbers{2000});
        QCOMPARE(ProductSearch::recordsFoldedInProcess(), folded + 2000);
    }

    // A search right after prepare() waits for the fold instead of folding again.
    void find_rightAfterPrepare_foldsOnce()
    {
        QTemporaryDir dir;
        writeCatalogue(dir.path(), longShelf());
        Catalogue catalogue(dir.path());
        ProductSearch search;
        const qint64 folded = ProductSearch::recordsFoldedInProcess();
        search.prepare(catalogue);
        // No waiting in between: the search may come while the fold is still running. The count
        // must still rise by 2000, not 4000.
        QCOMPARE(*search.find(catalogue, u"ぱん"_qs), Numbers{2000});
        QCOMPARE(ProductSearch::recordsFoldedInProcess(), folded + 2000);
    }

    void prepare_unreadableCatalogue_leavesTheMessageToFind()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QString::fromUtf16(kCatalogueFileName)));
        Catalogue catalogue(dir.path());
        ProductSearch search;
        // prepare() reports nothing here; the failure shows when find() is called.
        search.prepare(catalogue);
        QVERIFY(!search.find(catalogue, u"牛乳"_qs));
    }

    // from is a record number, index a position in the list counted from 0. From 13 forward the
    // next match is 25, index 2. Past either end the step goes round: forward from 31 gives index
    // 0, backward from 1 gives index 2.
    void stepMatch_data()
    {
        QTest::addColumn<qint32>("from");
        QTest::addColumn<bool>("included");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<qsizetype>("index");
        // Matches at 3, 12, 25.
        QTest::newRow("forward from a match, included") << 12 << true << false << qsizetype(1);
        QTest::newRow("forward after a match") << 12 << false << false << qsizetype(2);
        QTest::newRow("forward from between") << 13 << true << false << qsizetype(2);
        QTest::newRow("forward round the end") << 25 << false << false << qsizetype(0);
        QTest::newRow("forward from beyond the last") << 31 << true << false << qsizetype(0);
        QTest::newRow("backward from a match, included") << 12 << true << true << qsizetype(1);
        QTest::newRow("backward before a match") << 12 << false << true << qsizetype(0);
        QTest::newRow("backward from between") << 21 << true << true << qsizetype(1);
        QTest::newRow("backward round the start") << 3 << false << true << qsizetype(2);
        QTest::newRow("backward from the first page") << 1 << true << true << qsizetype(2);
    }
    void stepMatch()
    {
        QFETCH(qint32, from);
        QFETCH(bool, included);
        QFETCH(bool, backward);
        QFETCH(qsizetype, index);
        // Qualified with core:: because the plain name would find this test slot.
        QCOMPARE(core::stepMatch(Numbers{3, 12, 25}, from, included, backward), std::optional<qsizetype>(index));
    }

    // With no matches there is nothing to go round to, so the result is empty rather than an
    // index.
    void stepMatch_noMatches() { QCOMPARE(core::stepMatch(Numbers{}, 1, true, false), std::nullopt); }

    // Pages start at 1, 11, 21 and so on. Record 20 is the last on the page from 11, and 32767 the
    // seventh on the page from 32761.
    void pageFirstFor_data()
    {
        QTest::addColumn<qint32>("recordNo");
        QTest::addColumn<qint32>("first");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("10") << 10 << 1;
        QTest::newRow("11") << 11 << 11;
        QTest::newRow("20") << 20 << 11;
        QTest::newRow("last possible") << 32767 << 32761;
    }
    void pageFirstFor()
    {
        QFETCH(qint32, recordNo);
        QFETCH(qint32, first);
        QCOMPARE(::pageFirstFor(recordNo), first);
    }

private:
    // One directory for each row of the test that changes them; a further row there needs a larger
    // array, since its number is used as the index.
    std::array<QTemporaryDir, 4> m_aged;
    // Kept apart from m_aged because no test changes this file, so it stays old enough.
    QTemporaryDir m_agedForPrepare;
};

QTEST_GUILESS_MAIN(TestProductSearch)
#include "tst_productsearch.moc"
