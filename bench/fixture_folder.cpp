// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a folder as a household's would be: a catalogue of 30 products with Japanese names and every kind of row
// (low stock, negative stock, an average of 0 whose figures are hidden), and a three-line note for every weekday.
#include "bench/productnames.h"
#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/rules/weekdaynotes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace core;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fixture_folder FOLDER\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir))
        return 1;
    QByteArray bytes;
    for (int i = 0; i < 30; ++i) {
        ProductRecord r;
        r.category = QStringLiteral("食品");
        r.maker = QStringLiteral("明治");
        r.productName = QString::fromUtf16(kProductNames[size_t(i) % kProductNames.size()]);
        r.cheapestStore = QStringLiteral("生協");
        r.averagePrice = qint16(i == 6 ? 0 : 80 + 37 * i);
        r.lowestPrice = qint16(70 + 31 * i);
        r.stock = qint16(i % 7 - 2);
        r.totalCount = qint16(1 + i % 20);
        r.totalAmount = qint16(r.totalCount * r.averagePrice);
        r.startDate = 45000 + i;
        bytes += r.toBytes();
    }
    QFile catalogue(QDir(dir).filePath(QString::fromUtf16(kCatalogueFileName)));
    if (!catalogue.open(QIODevice::WriteOnly) || catalogue.write(bytes) != bytes.size())
        return 1;
    catalogue.close();
    for (int day = 1; day <= 7; ++day) {
        const QString note = QStringLiteral("特売 卵 98円\n牛乳 2本で 300円\nポイント 5倍デー");
        if (!weekdayNoteFile(dir, day).writeText(note))
            return 1;
    }
    return 0;
}
