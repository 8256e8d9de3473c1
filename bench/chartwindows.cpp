// SPDX-License-Identifier: GPL-3.0-or-later
// Opening either chart window on a history of 100,000 lines, from the read of the file to the window painted, beside
// the floor: the same file read and split into its lines and fields.

#include "ui/charts/chartoutput.h"
#include "core/historysummary.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/charts/pricechartwindow.h"
#include "core/purchasehistory.h"
#include "ui/charts/spendingchartwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 100000;
constexpr int kProducts = 100;
const QDate kToday(2026, 12, 22);

class NoBoxes final : public MessageBoxes {
public:
    bool confirm(QWidget*, const QString&) override { return true; }
    void inform(QWidget*, const QString&) override {}
};

class NoOutput final : public ChartOutput {
public:
    QString pngPath(QWidget*, const QString&) override { return {}; }
    bool confirmPrint(QPrinter&, QWidget*) override { return false; }
};

// A year of purchases: kProducts products in ten categories at four stores, a line every five minutes or so.
struct History {
    History()
    {
        QByteArray bytes = historyHeader();
        bytes.reserve(kLines * 80);
        const QDateTime start(kToday.addYears(-1), QTime(8, 0));
        const QStringList stores{"駅前店", "イオン", "ライフ", "業務スーパー"};
        for (int i = 0; i < kLines; ++i) {
            Purchase p;
            const QDateTime at = start.addSecs(qint64(i) * 315);
            p.date = at.date();
            p.time = at.time();
            p.recordNo = 1 + i % kProducts;
            p.category = QStringLiteral("分類%1").arg(p.recordNo % 10);
            p.maker = QStringLiteral("メーカー");
            p.productName = QStringLiteral("商品%1").arg(p.recordNo);
            p.store = stores.at(i % stores.size());
            p.count = 1 + i % 3;
            p.unitPrice = 100 + (i * 7) % 50;
            p.amount = p.count * p.unitPrice;
            bytes += historyLine(p);
        }
        QFile file(QDir(dir.path()).filePath(QString::fromUtf16(kPurchaseHistoryFileName)));
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QTemporaryDir dir;
    bool ok = false;
};

const History& history()
{
    static const History h;
    return h;
}

HistoryContents readHistory(benchmark::State& state)
{
    const Result<HistoryContents> read = PurchaseHistory(history().dir.path()).read();
    if (!read || read->purchases.size() != kLines)
        state.SkipWithError("the history did not read back");
    return read ? *read : HistoryContents{};
}

void BM_openPriceChart(benchmark::State& state)
{
    NoBoxes boxes;
    NoOutput output;
    for (auto _ : state) {
        PriceChartWindow window(priceChartOf(readHistory(state), 7), boxes, output);
        window.show();
        window.repaint();
        benchmark::DoNotOptimize(window.winId());
    }
}
BENCHMARK(BM_openPriceChart)->Unit(benchmark::kMillisecond);

void BM_openSpendingChart(benchmark::State& state)
{
    NoBoxes boxes;
    NoOutput output;
    for (auto _ : state) {
        SpendingChartWindow window(spendingChartOf(readHistory(state), kToday), boxes, output);
        window.show();
        window.repaint();
        benchmark::DoNotOptimize(window.winId());
    }
}
BENCHMARK(BM_openSpendingChart)->Unit(benchmark::kMillisecond);

// Of which the read of the file and its purchases.
void BM_readHistory(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readHistory(state));
}
BENCHMARK(BM_readHistory)->Unit(benchmark::kMillisecond);

// The worst a price chart can be: every one of the 100,000 lines a purchase of the product shown.
void BM_openPriceChart_allOneProduct(benchmark::State& state)
{
    HistoryContents all = readHistory(state);
    for (Purchase& p : all.purchases)
        p.recordNo = 7;
    NoBoxes boxes;
    NoOutput output;
    for (auto _ : state) {
        PriceChartWindow window(priceChartOf(all, 7), boxes, output);
        window.show();
        window.repaint();
        benchmark::DoNotOptimize(window.winId());
    }
}
BENCHMARK(BM_openPriceChart_allOneProduct)->Unit(benchmark::kMillisecond);

// The floor: the file read whole and split into its lines and their fields.
void BM_floor(benchmark::State& state)
{
    const QString path = QDir(history().dir.path()).filePath(QString::fromUtf16(kPurchaseHistoryFileName));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the history");
            return;
        }
        const QByteArray bytes = file.readAll();
        qsizetype fields = 0;
        for (const QByteArray& line : bytes.split('\n'))
            fields += line.split(',').size();
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_floor)->Unit(benchmark::kMillisecond);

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
