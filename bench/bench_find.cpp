// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a product on a full catalogue, the match in the last record, beside the floor of the first search: one read
// of the whole file, its decoding and the folding of the three fields of every record.

#include "bench/fullcatalogue.h"
#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/history/productsearch.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace core;

namespace {

const QString kTyped = QStringLiteral("ゆめぴりか");

// The full catalogue with one product nobody else has, in its last record.
class LastRecordCatalogue {
public:
    static const LastRecordCatalogue& instance()
    {
        static const LastRecordCatalogue catalogue;
        return catalogue;
    }
    bool ok() const { return m_ok; }
    QString dir() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QString::fromUtf16(kCatalogueFileName)); }

private:
    LastRecordCatalogue()
    {
        const FullCatalogue& full = FullCatalogue::instance();
        if (!full.ok() || !QFile::copy(full.file(), file()))
            return;
        ProductRecord last;
        last.category = QStringLiteral("米");
        last.maker = QStringLiteral("ＪＡ北海道");
        last.productName = QStringLiteral("北海道産 ユメピリカ 5kg");
        last.averagePrice = 2480;
        QFile out(file());
        m_ok = out.open(QIODevice::ReadWrite) && out.seek(qint64(Catalogue::kMaxRecords - 1) * ProductRecord::kSize) &&
               out.write(last.toBytes()) == ProductRecord::kSize;
        out.close();
        // Written before it is searched, as the user's catalogue is: past the step in which a file's times may
        // not move yet, a search trusts them and does not read the file again.
        QThread::msleep(2100);
    }

    QTemporaryDir m_dir;
    bool m_ok = false;
};

bool foundLast(const Result<std::vector<qint32>>& found)
{
    return found && found->size() == 1 && found->front() == Catalogue::kMaxRecords;
}

// A search with nothing kept: every record is folded.
void BM_findFirst(benchmark::State& state)
{
    const LastRecordCatalogue& data = LastRecordCatalogue::instance();
    if (!data.ok()) {
        state.SkipWithError("could not build the catalogue");
        return;
    }
    const Catalogue catalogue(data.dir());
    for (auto _ : state) {
        state.PauseTiming();
        auto search = std::make_unique<ProductSearch>();
        state.ResumeTiming();
        const Result<std::vector<qint32>> found = search->find(catalogue, kTyped);
        if (!foundLast(found)) {
            state.SkipWithError("the last record was not found");
            return;
        }
        state.PauseTiming();
        search.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_findFirst)->Unit(benchmark::kMillisecond);

// Searches after the first, one for each character typed.
void BM_findWhileTyping(benchmark::State& state)
{
    const LastRecordCatalogue& data = LastRecordCatalogue::instance();
    if (!data.ok()) {
        state.SkipWithError("could not build the catalogue");
        return;
    }
    const Catalogue catalogue(data.dir());
    ProductSearch search;
    (void)search.find(catalogue, kTyped);
    qsizetype typed = 0;
    for (auto _ : state) {
        typed = typed % kTyped.size() + 1;
        const Result<std::vector<qint32>> found = search.find(catalogue, kTyped.left(typed));
        if (!found || found->empty() || found->back() != Catalogue::kMaxRecords) {
            state.SkipWithError("the last record was not found");
            return;
        }
    }
}
BENCHMARK(BM_findWhileTyping)->Unit(benchmark::kMillisecond);

// Enter again on the whole text.
void BM_findAgain(benchmark::State& state)
{
    const LastRecordCatalogue& data = LastRecordCatalogue::instance();
    if (!data.ok()) {
        state.SkipWithError("could not build the catalogue");
        return;
    }
    const Catalogue catalogue(data.dir());
    ProductSearch search;
    (void)search.find(catalogue, kTyped);
    for (auto _ : state) {
        if (!foundLast(search.find(catalogue, kTyped))) {
            state.SkipWithError("the last record was not found");
            return;
        }
    }
}
BENCHMARK(BM_findAgain)->Unit(benchmark::kMillisecond);

// The floor: the whole file in one read, then the three fields of every record decoded and folded.
void BM_floor_readDecodeFold(benchmark::State& state)
{
    const LastRecordCatalogue& data = LastRecordCatalogue::instance();
    if (!data.ok()) {
        state.SkipWithError("could not build the catalogue");
        return;
    }
    for (auto _ : state) {
        QFile file(data.file());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            state.SkipWithError("open failed");
            return;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        for (qsizetype at = 0; at + ProductRecord::kSize <= bytes.size(); at += ProductRecord::kSize) {
            const char* record = bytes.constData() + at;
            for (ProductRecord::Field field :
                 {ProductRecord::ProductName, ProductRecord::Maker, ProductRecord::Category})
                benchmark::DoNotOptimize(foldForSearch(ProductRecord::textFromBytes(record, field)));
        }
    }
}
BENCHMARK(BM_floor_readDecodeFold)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
