// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bench/productnames.h"
#include "core/files/catalogue.h"
#include "core/files/productrecord.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <array>

// A full catalogue of 32767 products with Japanese texts of every length, made once for the whole run.
class FullCatalogue {
public:
    // The catalogue is built on the first call and shared by later ones. A failed build still
    // returns an object, so ok() has to be asked before the folder is used.
    static const FullCatalogue& instance()
    {
        static const FullCatalogue catalogue;
        return catalogue;
    }

    bool ok() const { return m_ok; }
    QString dir() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QString::fromUtf16(core::kCatalogueFileName)); }

private:
    // Each field cycles through its own table by the record's index, so the file comes out the
    // same on every run.
    FullCatalogue()
    {
        static const std::array<const char16_t*, 8> categories = {u"食品", u"乳製品",   u"日用品雑貨", u"調味料",
                                                                  u"飲料", u"冷凍食品", u"衛生用品",   u"Other"};
        static const std::array<const char16_t*, 6> makers = {
            u"明治", u"森永乳業", u"花王株式会社", u"キッコーマン", u"Lion", u"サントリー食品インターナショナル"};
        const auto& names = kProductNames;
        static const std::array<const char16_t*, 5> stores = {u"スーパー中央店", u"ドラッグストア駅前", u"コンビニ",
                                                              u"業務スーパー", u"生協"};

        QByteArray bytes;
        bytes.reserve(qsizetype(core::Catalogue::kMaxRecords) * core::ProductRecord::kSize);
        // One record serves the whole loop, since each pass sets the same fields again before
        // toBytes.
        core::ProductRecord r;
        for (int i = 0; i < core::Catalogue::kMaxRecords; ++i) {
            r.category = QString::fromUtf16(categories[i % categories.size()]);
            r.maker = QString::fromUtf16(makers[i % makers.size()]);
            // Ten names and seven digits share no factor, so 70 different names come up before one
            // repeats; record 13 gets name 3 with the digit 6.
            r.productName = QString::fromUtf16(names[i % names.size()]) + QString::number(i % 7);
            r.cheapestStore = QString::fromUtf16(stores[i % stores.size()]);
            r.averagePrice = qint16(80 + i % 400);
            r.lowestPrice = qint16(70 + i % 380);
            // Runs from -2 to 10, so negative and zero stocks occur too.
            r.stock = qint16(i % 13 - 2);
            r.startDate = 37930 + i % 1000;
            r.totalCount = qint16(1 + i % 20);
            // The largest product, 20 * 479 = 9580 at i = 399, fits in a qint16.
            r.totalAmount = qint16(r.totalCount * r.averagePrice);
            bytes += r.toBytes();
        }
        QFile out(file());
        // A short write counts as a failure, like a file that does not open.
        m_ok = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

    // Made before the constructor's body runs, which file() relies on; the folder is removed along
    // with this object.
    QTemporaryDir m_dir;
    bool m_ok = false;
};
