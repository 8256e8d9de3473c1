// SPDX-License-Identifier: GPL-3.0-or-later
// Opening "そろそろ買う物" on a history of 100,000 lines and a full catalogue, from the read of the files to the window
// painted, beside its floor: the read of the same history.

#include "core/history/suggestions.h"

#include "bench/fullcatalogue.h"
#include "core/files/catalogue.h"
#include "core/history/purchasehistory.h"
#include "ui/charts/suggestionswindow.h"
#include "ui/common/look.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace core;

namespace {

constexpr int kLines = 100000;
// Products bought again and again over a year: each about 50 times, at its own pace.
constexpr int kProducts = 2000;
const QDate kToday(2026, 12, 22);

// The history beside the full catalogue, with a take-back every thousand lines.
struct History {
    History()
    {
        const FullCatalogue& catalogue = FullCatalogue::instance();
        QByteArray bytes = historyHeader();
        bytes.reserve(kLines * 90);
        const QDateTime start(kToday.addYears(-1), QTime(8, 0));
        const QStringList stores{"駅前店", "イオン", "ライフ", "業務スーパー"};
        for (int i = 0; i < kLines; ++i) {
            Purchase p;
            const QDateTime at = start.addSecs(qint64(i) * 315);
            p.date = at.date();
            p.time = at.time();
            p.recordNo = 1 + (i * 7919) % kProducts * 16;
            p.category = QStringLiteral("食品");
            p.productName = QStringLiteral("商品%1").arg(p.recordNo);
            p.store = stores.at(i % stores.size());
            p.count = 1 + i % 3;
            p.unitPrice = 100 + (i * 7) % 50;
            p.amount = p.count * p.unitPrice;
            bytes += historyLine(p);
            if (i % 1000 == 999) {
                p.count = -p.count;
                p.amount = -p.amount;
                bytes += historyLine(p);
            }
        }
        QFile file(QDir(catalogue.dir()).filePath(QString::fromUtf16(kPurchaseHistoryFileName)));
        ok = catalogue.ok() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool ok = false;
};

const History& history()
{
    static const History h;
    return h;
}

QString dir()
{
    return FullCatalogue::instance().dir();
}

// What the navigator does for the button: the history, the catalogue, today's list (none here), the window.
void BM_openSuggestions(benchmark::State& state)
{
    Catalogue catalogue(dir());
    for (auto _ : state) {
        const Result<HistoryContents> read = readSuggestionHistory(dir());
        const Result<QByteArray> records = catalogue.readAllRecords();
        if (!read || !records) {
            state.SkipWithError("the files did not read");
            return;
        }
        const SuggestionsData data = suggestionsOf(*read, catalogueProducts(*records), {}, kToday);
        SuggestionsWindow window(data, [](const CatalogueProduct&) { return true; });
        window.show();
        window.repaint();
        state.counters["due"] = double(data.due.size());
        benchmark::DoNotOptimize(window.winId());
    }
}
BENCHMARK(BM_openSuggestions)->Unit(benchmark::kMillisecond);

// Of which the rule alone, on the purchases already read.
void BM_suggestionsOf(benchmark::State& state)
{
    const Result<HistoryContents> read = PurchaseHistory(dir()).read();
    const Result<QByteArray> records = Catalogue(dir()).readAllRecords();
    if (!read || !records) {
        state.SkipWithError("the files did not read");
        return;
    }
    const QList<CatalogueProduct> products = catalogueProducts(*records);
    for (auto _ : state)
        benchmark::DoNotOptimize(suggestionsOf(*read, products, {}, kToday));
}
BENCHMARK(BM_suggestionsOf)->Unit(benchmark::kMillisecond);

// Of which the history's read, as the window reads it.
void BM_readSuggestionHistory(benchmark::State& state)
{
    for (auto _ : state) {
        const Result<HistoryContents> read = readSuggestionHistory(dir());
        if (!read || read->purchases.size() != kLines - kLines / 1000)
            state.SkipWithError("the history did not read back");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_readSuggestionHistory)->Unit(benchmark::kMillisecond);

// The history read whole, as the windows read it before.
void BM_readHistory(benchmark::State& state)
{
    for (auto _ : state) {
        const Result<HistoryContents> read = PurchaseHistory(dir()).read();
        if (!read || read->purchases.size() != kLines - kLines / 1000) // each take-back cancels its purchase
            state.SkipWithError("the history did not read back");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_readHistory)->Unit(benchmark::kMillisecond);

// The streaming floor: the same history read in pieces of a MiB, each piece looked at once (its line ends counted).
void BM_floor(benchmark::State& state)
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(QDir(dir()).filePath(QString::fromUtf16(kPurchaseHistoryFileName)));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the history");
            return;
        }
        qsizetype lines = 0;
        qint64 read = 0;
        while ((read = file.read(chunk.data(), chunk.size())) > 0)
            lines += QByteArrayView(chunk.constData(), read).count('\n');
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_floor)->Unit(benchmark::kMillisecond);

// Of which the catalogue's part: its whole file read and its named products listed.
void BM_catalogueProducts(benchmark::State& state)
{
    Catalogue catalogue(dir());
    for (auto _ : state) {
        const Result<QByteArray> records = catalogue.readAllRecords();
        if (!records) {
            state.SkipWithError("the catalogue did not read");
            return;
        }
        benchmark::DoNotOptimize(catalogueProducts(*records));
    }
}
BENCHMARK(BM_catalogueProducts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    if (!history().ok)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
