// SPDX-License-Identifier: GPL-3.0-or-later
// "取り消し" of one booked purchase on a full catalogue, beside the bare file work it cannot go below.

#include "bench/fullcatalogue.h"
#include "core/files/catalogue.h"
#include "core/history/purchasehistory.h"
#include "core/rules/entry.h"
#include "core/rules/takeback.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace core;

namespace {

// Records are numbered from 1, so this one starts 16383 records into the file.
constexpr qint32 kRecord = 16384; // a record in the middle of the catalogue

// The write before each take-back is not timed.
void BM_takeBack(benchmark::State& state)
{
    const FullCatalogue& full = FullCatalogue::instance();
    Catalogue catalogue(full.dir());
    // The operands run in order: a catalogue that could not be built is never opened, and a read
    // is tried only after a successful open.
    if (!full.ok() || !catalogue.openCatalogue() || !catalogue.readRecord(kRecord)) {
        state.SkipWithError("could not read the record");
        return;
    }
    catalogue.closeCatalogue();
    // The texts come from the buffer that readRecord filled, so they are made once, ahead of the
    // timed rounds.
    EntryTexts texts = recordTexts(catalogue.recordBuffer(), QString::number(kRecord), ShowVariant::Opened);
    texts.todayCount = QStringLiteral("1");
    texts.todayUnitPrice = QStringLiteral("120");
    const PurchaseHistory history(full.dir());
    const QDateTime at(QDate(2026, 12, 22), QTime(9, 5));
    for (auto _ : state) {
        state.PauseTiming();
        // Each round needs a write of its own, because the take-back below works from the undo
        // data this write returned.
        const Result<WriteOutcome> written = writeEntry(texts, catalogue, history, at);
        state.ResumeTiming();
        if (!written) {
            state.SkipWithError("writeEntry failed");
            return;
        }
        Result<TakeBackOutcome> takenBack = takeBackWrite(written->undo, written->shown.recordNo, catalogue, history);
        if (!takenBack) {
            state.SkipWithError("takeBackWrite failed");
            return;
        }
        benchmark::DoNotOptimize(takenBack);
    }
    // The history lies in the folder of the shared catalogue, so the lines gathered over the
    // rounds are removed at the end.
    QFile::remove(history.filePath());
}
BENCHMARK(BM_takeBack);

// Its floor without the journal: a line appended and synced, the record's bytes written back and synced.
void BM_floorTakeBack(benchmark::State& state)
{
    const FullCatalogue& full = FullCatalogue::instance();
    const qint64 offset = qint64(kRecord - 1) * ProductRecord::kSize;
    const QString linePath = full.dir() + QStringLiteral("/floor.csv");
    // The counter-entry of one item at 120: count -1, and -1 × 120 gives the amount -120.
    const QByteArray line("2026-12-22T09:05:00,16384,\"食品\",\"明治\",\"牛乳\",\"イオン\",-1,120,-120\r\n");
    char bytes[ProductRecord::kSize];
    for (auto _ : state) {
        // Both files are local to the round, so their opening and closing are part of the time
        // measured.
        QFile lines(linePath);
        QFile file(full.file());
        // Unbuffered hands each write straight to the system; bytes still held in QFile's own
        // buffer would be missed by fdatasync on the handle.
        if (!lines.open(QIODevice::Append | QIODevice::Unbuffered) ||
            !file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(lines.write(line));
        benchmark::DoNotOptimize(::fdatasync(lines.handle()));
        file.seek(offset);
        benchmark::DoNotOptimize(file.read(bytes, ProductRecord::kSize));
        // The read moved the position one record on. Seeking back puts the same bytes where they
        // came from, so the catalogue's content does not change.
        file.seek(offset);
        benchmark::DoNotOptimize(file.write(bytes, ProductRecord::kSize));
        benchmark::DoNotOptimize(::fdatasync(file.handle()));
        benchmark::ClobberMemory();
    }
    QFile::remove(linePath);
}
BENCHMARK(BM_floorTakeBack);

} // namespace

BENCHMARK_MAIN();
