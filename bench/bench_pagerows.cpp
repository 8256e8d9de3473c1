// The file work of the list page's refresh on a full catalogue, beside the bare file work it cannot go below.

#include "catalogue.h"
#include "pagemodel.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFirstRecord = 16381; // a page in the middle of the catalogue

// A full catalogue of 32767 products, made once for the whole run.
class FullCatalogue {
public:
    FullCatalogue()
    {
        static const std::array<const char16_t*, 8> categories = {u"食品", u"乳製品",   u"日用品雑貨", u"調味料",
                                                                  u"飲料", u"冷凍食品", u"衛生用品",   u"Other"};
        static const std::array<const char16_t*, 6> makers = {
            u"明治", u"森永乳業", u"花王株式会社", u"キッコーマン", u"Lion", u"サントリー食品インターナショナル"};
        static const std::array<const char16_t*, 10> names = {u"牛乳 1000ml",
                                                              u"ヨーグルト 400g",
                                                              u"食器用洗剤 詰め替え用 770ml",
                                                              u"しょうゆ 1L",
                                                              u"緑茶 2L ペットボトル",
                                                              u"冷凍うどん 5食入り",
                                                              u"トイレットペーパー 12ロール ダブル",
                                                              u"卵 Mサイズ 10個入り",
                                                              u"食パン 6枚切り",
                                                              u"ティッシュペーパー 5箱パック 160組"};
        static const std::array<const char16_t*, 5> stores = {u"スーパー中央店", u"ドラッグストア駅前", u"コンビニ",
                                                              u"業務スーパー", u"生協"};

        Catalogue catalogue(m_dir.path());
        if (!catalogue.openCatalogue())
            return;
        ProductRecord& r = catalogue.recordBuffer();
        for (int i = 0; i < Catalogue::kMaxRecords; ++i) {
            catalogue.setFixedText(Catalogue::TextField::Category,
                                   QString::fromUtf16(categories[i % categories.size()]));
            catalogue.setFixedText(Catalogue::TextField::Maker, QString::fromUtf16(makers[i % makers.size()]));
            catalogue.setFixedText(Catalogue::TextField::ProductName,
                                   QString::fromUtf16(names[i % names.size()]) + QString::number(i % 7));
            catalogue.setFixedText(Catalogue::TextField::CheapestStore, QString::fromUtf16(stores[i % stores.size()]));
            r.averagePrice = qint16(80 + i % 400);
            r.lowestPrice = qint16(70 + i % 380);
            r.stock = qint16(i % 13 - 2);
            r.auxDate = 0;
            r.startDate = 37930 + i % 1000;
            r.totalCount = qint16(i % 200);
            r.totalAmount = qint16(i % 30000);
            if (!catalogue.appendRecord())
                return;
        }
        catalogue.closeCatalogue();
        m_ok = catalogue.recordCount() == Catalogue::kMaxRecords;
    }

    bool ok() const { return m_ok; }
    QString dir() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QStringLiteral("tovel.dt")); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

const FullCatalogue& fullCatalogue()
{
    static const FullCatalogue catalogue;
    return catalogue;
}

void BM_loadPageRows(benchmark::State& state)
{
    const FullCatalogue& full = fullCatalogue();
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
    const FullCatalogue& full = fullCatalogue();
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
