// SPDX-License-Identifier: GPL-3.0-or-later
// The file work of the list page's refresh on a full catalogue, beside the bare file work it cannot go below.

#include "bench/fullcatalogue.h"
#include "core/files/catalogue.h"
#include "core/rules/pagemodel.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

using namespace core;

namespace {

constexpr int kFirstRecord = 16381; // a page in the middle of the catalogue

void BM_loadPageRows(benchmark::State& state)
{
    const FullCatalogue& full = FullCatalogue::instance();
    if (!full.ok()) {
        state.SkipWithError("could not build the catalogue");
        return;
    }
    Catalogue catalogue(full.dir());
    const QString first = QString::number(kFirstRecord);
    for (auto _ : state) {
        Result<PageRows> rows = loadPageRows(catalogue, first);
        if (!rows) {
            state.SkipWithError("loadPageRows failed");
            return;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_loadPageRows);

// The floor: open, ten 140-byte reads at the page's offsets, close.
void BM_floor_openReadClose(benchmark::State& state)
{
    const FullCatalogue& full = FullCatalogue::instance();
    if (!full.ok()) {
        state.SkipWithError("could not build the catalogue");
        return;
    }
    const QString path = full.file();
    char bytes[ProductRecord::kSize];
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) {
            state.SkipWithError("open failed");
            return;
        }
        for (int i = 0; i < kRowsPerPage; ++i) {
            file.seek(qint64(kFirstRecord - 1 + i) * ProductRecord::kSize);
            benchmark::DoNotOptimize(file.read(bytes, ProductRecord::kSize));
        }
        file.close();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_floor_openReadClose);

} // namespace

BENCHMARK_MAIN();
