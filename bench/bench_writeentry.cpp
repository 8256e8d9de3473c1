// SPDX-License-Identifier: GPL-3.0-or-later
// One "書込" on a full catalogue, beside the bare file work it cannot go below.

#include "bench/fullcatalogue.h"
#include "core/files/catalogue.h"
#include "core/history/purchasehistory.h"
#include "core/rules/entry.h"
#include "core/text/conversions.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace core;

namespace {

constexpr qint32 kRecord = 16384; // a record in the middle of the catalogue

void BM_writeEntry(benchmark::State& state)
{
    const FullCatalogue& full = FullCatalogue::instance();
    if (!full.ok()) {
        state.SkipWithError("could not build the catalogue");
        return;
    }
    Catalogue catalogue(full.dir());
    if (!catalogue.openCatalogue() || !catalogue.readRecord(kRecord)) {
        state.SkipWithError("could not read the record");
        return;
    }
    catalogue.closeCatalogue();

    // The same purchase onto the same shown record each time, so the record stays the same and nothing overflows.
    EntryTexts texts = recordTexts(catalogue.recordBuffer(), QString::number(kRecord), ShowVariant::Opened);
    texts.todayCount = QStringLiteral("1");
    texts.todayUnitPrice = QStringLiteral("120");
    for (auto _ : state) {
        Result<WriteOutcome> outcome = writeEntry(texts, catalogue);
        if (!outcome) {
            state.SkipWithError("writeEntry failed");
            return;
        }
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_writeEntry);

// A purchase as the entry screen books it: the history line, the record, and the journal that keeps the pair whole.
void BM_writeEntryBooked(benchmark::State& state)
{
    const FullCatalogue& full = FullCatalogue::instance();
    Catalogue catalogue(full.dir());
    if (!full.ok() || !catalogue.openCatalogue() || !catalogue.readRecord(kRecord)) {
        state.SkipWithError("could not read the record");
        return;
    }
    catalogue.closeCatalogue();
    EntryTexts texts = recordTexts(catalogue.recordBuffer(), QString::number(kRecord), ShowVariant::Opened);
    texts.todayCount = QStringLiteral("1");
    texts.todayUnitPrice = QStringLiteral("120");
    const PurchaseHistory history(full.dir());
    const QDateTime at(QDate(2026, 12, 22), QTime(9, 5));
    for (auto _ : state) {
        Result<WriteOutcome> outcome = writeEntry(texts, catalogue, history, at);
        if (!outcome) {
            state.SkipWithError("writeEntry failed");
            return;
        }
        benchmark::DoNotOptimize(outcome);
    }
    QFile::remove(history.filePath());
}
BENCHMARK(BM_writeEntryBooked);

// Its floor without the journal: a line appended and synced, the record written and synced.
void BM_floorBooked(benchmark::State& state)
{
    const FullCatalogue& full = FullCatalogue::instance();
    const qint64 offset = qint64(kRecord - 1) * ProductRecord::kSize;
    const QString linePath = full.dir() + QStringLiteral("/floor.csv");
    const QByteArray line("2026-12-22T09:05:00,16384,\"食品\",\"明治\",\"牛乳\",\"イオン\",1,120,120\r\n");
    char bytes[ProductRecord::kSize];
    for (auto _ : state) {
        QFile lines(linePath);
        QFile file(full.file());
        if (!lines.open(QIODevice::Append | QIODevice::Unbuffered) ||
            !file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(lines.write(line));
        benchmark::DoNotOptimize(::fdatasync(lines.handle()));
        file.seek(offset);
        benchmark::DoNotOptimize(file.read(bytes, ProductRecord::kSize));
        file.seek(offset);
        benchmark::DoNotOptimize(file.write(bytes, ProductRecord::kSize));
        benchmark::DoNotOptimize(::fdatasync(file.handle()));
        benchmark::ClobberMemory();
    }
    QFile::remove(linePath);
}
BENCHMARK(BM_floorBooked);

// The floor: open, one 140-byte read, one 140-byte write at the same offset, close.
void BM_floor(benchmark::State& state)
{
    const FullCatalogue& full = FullCatalogue::instance();
    if (!full.ok()) {
        state.SkipWithError("could not build the catalogue");
        return;
    }
    const QString path = full.file();
    const qint64 offset = qint64(kRecord - 1) * ProductRecord::kSize;
    char bytes[ProductRecord::kSize];
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) {
            state.SkipWithError("open failed");
            return;
        }
        file.seek(offset);
        benchmark::DoNotOptimize(file.read(bytes, ProductRecord::kSize));
        file.seek(offset);
        benchmark::DoNotOptimize(file.write(bytes, ProductRecord::kSize));
        file.close();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_floor);

// The floor of a write that reaches the disk before it is reported: the same with fdatasync before the close.
void BM_floorSynced(benchmark::State& state)
{
    const FullCatalogue& full = FullCatalogue::instance();
    if (!full.ok()) {
        state.SkipWithError("could not build the catalogue");
        return;
    }
    const QString path = full.file();
    const qint64 offset = qint64(kRecord - 1) * ProductRecord::kSize;
    char bytes[ProductRecord::kSize];
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            state.SkipWithError("open failed");
            return;
        }
        file.seek(offset);
        benchmark::DoNotOptimize(file.read(bytes, ProductRecord::kSize));
        file.seek(offset);
        benchmark::DoNotOptimize(file.write(bytes, ProductRecord::kSize));
        benchmark::DoNotOptimize(::fdatasync(file.handle()));
        file.close();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_floorSynced);

} // namespace

BENCHMARK_MAIN();
