// SPDX-License-Identifier: GPL-3.0-or-later
// One click on a remaining count appends its line to the shopping list: the append, beside the bare file work.

#include "core/rules/shoppinglist.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace core;

namespace {

const QString kLine = QStringLiteral(" 残り1   平均価格198  牛乳 1000ml");

// The list is started afresh now and then, as "買い物リストクリア" does, so that it stays a day's length.
constexpr int kLinesPerList = 100;

void BM_appendLine(benchmark::State& state)
{
    QTemporaryDir dir;
    const LineFile list = shoppingListFile(dir.path());
    int lines = 0;
    for (auto _ : state) {
        if (++lines == kLinesPerList) {
            state.PauseTiming();
            QFile::remove(list.filePath());
            lines = 0;
            state.ResumeTiming();
        }
        if (!list.appendLine(kLine)) {
            state.SkipWithError("append failed");
            return;
        }
    }
}
BENCHMARK(BM_appendLine);

// The floor: open for appending, one write of the line's bytes, close; with and without fdatasync before the close.
void BM_floor(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list"));
    const QByteArray bytes = kLine.toLocal8Bit() + "\r\n";
    const bool synced = state.range(0) != 0;
    int lines = 0;
    for (auto _ : state) {
        if (++lines == kLinesPerList) {
            state.PauseTiming();
            QFile::remove(path);
            lines = 0;
            state.ResumeTiming();
        }
        QFile file(path);
        if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(file.write(bytes));
        if (synced)
            benchmark::DoNotOptimize(::fdatasync(file.handle()));
        file.close();
    }
}
BENCHMARK(BM_floor)->ArgName("synced")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
