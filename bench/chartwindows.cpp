// SPDX-License-Identifier: GPL-3.0-or-later
// Opening either chart window on a history of 10^4, 10^5 and 10^6 lines, from the read of the file to the window
// painted, beside the floor: the same file read in pieces of a MiB, as a streaming read does, without a copy.
// "--memory LINES floor|price|spending|whole" instead prints the peak memory that read adds.

#include "core/history/historyreader.h"
#include "core/history/historysummary.h"
#include "core/history/purchasehistory.h"
#include "ui/charts/chartoutput.h"
#include "ui/charts/pricechartwindow.h"
#include "ui/charts/spendingchartwindow.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

using namespace core;

namespace {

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

// A year of purchases: kProducts products in ten categories at four stores, evenly through the year.
struct History {
    explicit History(int lines)
    {
        QFile file(QDir(dir.path()).filePath(QString::fromUtf16(kPurchaseHistoryFileName)));
        ok = file.open(QIODevice::WriteOnly);
        QByteArray bytes = historyHeader();
        const QDateTime start(kToday.addYears(-1), QTime(8, 0));
        const qint64 spacing = 365LL * 24 * 3600 / lines;
        const QStringList stores{"駅前店", "イオン", "ライフ", "業務スーパー"};
        for (int i = 0; i < lines && ok; ++i) {
            Purchase p;
            const QDateTime at = start.addSecs(qint64(i) * spacing);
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
            if (bytes.size() > (1 << 22)) {
                ok = file.write(bytes) == bytes.size();
                bytes.clear();
            }
        }
        ok = ok && file.write(bytes) == bytes.size();
        this->lines = lines;
    }
    QString path() const { return QDir(dir.path()).filePath(QString::fromUtf16(kPurchaseHistoryFileName)); }
    QTemporaryDir dir;
    int lines = 0;
    bool ok = false;
};

const History& history(int lines)
{
    static std::map<int, std::unique_ptr<History>> made;
    std::unique_ptr<History>& h = made[lines];
    if (!h)
        h = std::make_unique<History>(lines);
    return *h;
}

HistoryContents readHistory(benchmark::State& state, const History& h)
{
    const Result<HistoryContents> read = PurchaseHistory(h.dir.path()).read();
    if (!read || read->purchases.size() != h.lines)
        state.SkipWithError("the history did not read back");
    return read ? *read : HistoryContents{};
}

void BM_openPriceChart(benchmark::State& state)
{
    const History& h = history(int(state.range(0)));
    NoBoxes boxes;
    NoOutput output;
    for (auto _ : state) {
        const Result<PriceChartData> data = readPriceChart(PurchaseHistory(h.dir.path()), 7);
        if (!data || data->points.size() != h.lines / kProducts)
            state.SkipWithError("the history did not read back");
        PriceChartWindow window(data ? *data : PriceChartData{}, boxes, output);
        window.show();
        window.repaint();
        benchmark::DoNotOptimize(window.winId());
    }
}
BENCHMARK(BM_openPriceChart)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_openSpendingChart(benchmark::State& state)
{
    const History& h = history(int(state.range(0)));
    NoBoxes boxes;
    NoOutput output;
    for (auto _ : state) {
        const Result<SpendingChartData> data = readSpendingChart(PurchaseHistory(h.dir.path()), kToday);
        if (!data)
            state.SkipWithError("the history did not read back");
        SpendingChartWindow window(data ? *data : SpendingChartData{}, boxes, output);
        window.show();
        window.repaint();
        benchmark::DoNotOptimize(window.winId());
    }
}
BENCHMARK(BM_openSpendingChart)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Of which the read of the file, every line to the sink.
void BM_readEach(benchmark::State& state)
{
    const History& h = history(int(state.range(0)));
    for (auto _ : state) {
        qsizetype purchases = 0;
        const Result<qsizetype> skipped = PurchaseHistory(h.dir.path()).readEach([&](Purchase&&) { ++purchases; });
        if (!skipped || purchases != h.lines)
            state.SkipWithError("the history did not read back");
    }
}
BENCHMARK(BM_readEach)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Of which the reader alone: every line's date and numbers, no text decoded.
void BM_readLines(benchmark::State& state)
{
    const History& h = history(int(state.range(0)));
    for (auto _ : state) {
        qsizetype lines = 0;
        const Result<qsizetype> skipped = PurchaseHistory(h.dir.path()).readLines([&](const HistoryLine&) { ++lines; });
        if (!skipped || lines != h.lines)
            state.SkipWithError("the history did not read back");
    }
}
BENCHMARK(BM_readLines)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole history kept, as the windows read it before.
void BM_readWhole(benchmark::State& state)
{
    const History& h = history(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readHistory(state, h));
}
BENCHMARK(BM_readWhole)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The worst a price chart can be: every one of the 100,000 lines a purchase of the product shown.
void BM_openPriceChart_allOneProduct(benchmark::State& state)
{
    HistoryContents all = readHistory(state, history(100000));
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

// The floor: the file read in pieces of a MiB into one buffer, each piece looked at once (its line ends counted).
void BM_floor(benchmark::State& state)
{
    const History& h = history(int(state.range(0)));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(h.path());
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
BENCHMARK(BM_floor)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Kilobytes of the process's peak resident memory (VmHWM) or its present one (VmRSS).
long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The peak memory a read adds to what the process holds before it (the kernel's high-water mark, reset first).
template <typename Read> long peakKbOf(Read read)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const long before = statusKb("VmRSS:");
    read();
    return statusKb("VmHWM:") - before;
}

// One read a process, so that no read finds memory an earlier one left to the allocator.
int printMemory(int lines, const char* what)
{
    const History& h = history(lines);
    if (!h.ok)
        return 1;
    const PurchaseHistory file(h.dir.path());
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    long peak = -1;
    if (std::strcmp(what, "floor") == 0) {
        peak = peakKbOf([&] {
            QFile f(h.path());
            if (f.open(QIODevice::ReadOnly))
                while (f.read(chunk.data(), chunk.size()) > 0) {
                }
        });
    } else if (std::strcmp(what, "price") == 0) {
        peak = peakKbOf([&] { benchmark::DoNotOptimize(readPriceChart(file, 7)); });
    } else if (std::strcmp(what, "spending") == 0) {
        peak = peakKbOf([&] { benchmark::DoNotOptimize(readSpendingChart(file, kToday)); });
    } else if (std::strcmp(what, "whole") == 0) {
        peak = peakKbOf([&] { benchmark::DoNotOptimize(file.read()); });
    }
    std::printf("%d lines, %s: %ld KiB peak added\n", lines, what, peak);
    return peak < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication(app);
    if (argc == 4 && std::strcmp(argv[1], "--memory") == 0)
        return printMemory(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
