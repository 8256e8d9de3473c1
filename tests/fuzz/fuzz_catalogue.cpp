// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a catalogue file "tovel.dt": it opens, every record reads as its 140 bytes say, every list page shows
// those records, and after all of it the file is byte for byte as it was.
#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/rules/pagemodel.h"
#include "core/text/conversions.h"
#include "tests/fuzz/fuzzsupport.h"

#include <vector>

using namespace core;

namespace {

// The 140 bytes of a record as the file holds them; bytes beyond the end read as zeros.
QByteArray bytesAt(const QByteArray& file, qint32 recordNo)
{
    QByteArray bytes = file.mid(qint64(recordNo - 1) * ProductRecord::kSize, ProductRecord::kSize);
    bytes.append(ProductRecord::kSize - bytes.size(), '\0');
    return bytes;
}

ProductRecord recordAt(const QByteArray& file, qint32 recordNo)
{
    return ProductRecord::fromBytes(bytesAt(file, recordNo).constData());
}

void checkRecord(const ProductRecord& record, const QByteArray& raw)
{
    // A field ends at its first zero byte, so no text read holds a zero character.
    for (const QString* text : {&record.category, &record.maker, &record.productName, &record.cheapestStore})
        FUZZ_CHECK(!text->contains(QChar(u'\0')));
    FUZZ_CHECK(record.category.size() <= ProductRecord::kCategoryWidth);
    FUZZ_CHECK(record.maker.size() <= ProductRecord::kMakerWidth);
    FUZZ_CHECK(record.productName.size() <= ProductRecord::kProductNameWidth);
    FUZZ_CHECK(record.cheapestStore.size() <= ProductRecord::kCheapestStoreWidth);

    // Written again, the numbers and dates keep their bytes (a NaN its payload), and what is written once reads and
    // writes back the same.
    const QByteArray written = record.toBytes();
    FUZZ_CHECK(written.size() == ProductRecord::kSize);
    FUZZ_CHECK(written.mid(110) == raw.mid(110));
    const ProductRecord reread = ProductRecord::fromBytes(written.constData());
    FUZZ_CHECK(reread.toBytes() == written);
    FUZZ_CHECK(fuzzsupport::sameRecord(ProductRecord::fromBytes(reread.toBytes().constData()), reread));
}

void checkReads(Catalogue& catalogue, const QByteArray& file, const std::vector<qint32>& order)
{
    for (qint32 recordNo : order) {
        FUZZ_CHECK(catalogue.readRecord(recordNo).ok());
        FUZZ_CHECK(fuzzsupport::sameRecord(catalogue.recordBuffer(), recordAt(file, recordNo)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Longer files are refused by design; the fuzzer never needs that many records to reach a fault.
    if (size > 64 * ProductRecord::kSize)
        return 0;
    const QByteArray file = fuzzsupport::bytesOf(data, size);
    const QString path = fuzzsupport::pathOf(QString::fromUtf16(kCatalogueFileName));
    fuzzsupport::writeBytes(path, file);

    Catalogue catalogue(fuzzsupport::workDir());
    FUZZ_CHECK(catalogue.openCatalogue().ok());
    const qint32 count = catalogue.recordCount();
    FUZZ_CHECK(count == file.size() / ProductRecord::kSize);

    for (qint32 n = 1; n <= count + 1; ++n)
        checkRecord(recordAt(file, n), bytesAt(file, n));

    // Forwards, backwards and by strides, so reads meet the records fetched ahead from every side.
    std::vector<qint32> order;
    for (qint32 n = 1; n <= count + 2; ++n)
        order.push_back(n);
    for (qint32 n = count + 2; n >= 1; --n)
        order.push_back(n);
    for (qint32 stride : {3, 7, 11})
        for (qint32 n = count + 1; n >= 1; n -= stride)
            order.push_back(n);
    checkReads(catalogue, file, order);
    FUZZ_CHECK(!catalogue.readRecord(0).ok());
    FUZZ_CHECK(catalogue.recordCount() == count);
    catalogue.closeCatalogue();
    FUZZ_CHECK(!catalogue.isOpen());

    // Every page, turned as ">>" turns it, and one that starts between records.
    QStringList firsts;
    for (QString first = QStringLiteral("1"); leadingNumber(first) <= count + 1; first = pageForwardFirst(first))
        firsts.append(first);
    firsts.append(QStringLiteral("%1.5").arg(qMax(1, count - 3)));
    for (const QString& first : firsts) {
        const Result<PageRows> rows = loadPageRows(catalogue, first);
        FUZZ_CHECK(rows.ok());
        FUZZ_CHECK(!catalogue.isOpen());
        const auto numbers = pageRecordNumbers(first);
        for (int i = 0; i < kRowsPerPage; ++i) {
            const PageRow& row = (*rows)[i];
            const ProductRecord record = recordAt(file, *toInt32(leadingNumber(numbers[i])));
            FUZZ_CHECK(row.recordNoText == numbers[i]);
            FUZZ_CHECK(row.name == record.productName);
            FUZZ_CHECK(row.averageText == intText(record.averagePrice));
            FUZZ_CHECK(row.remainingText == intText(record.stock));
        }
    }
    FUZZ_CHECK(!loadPageRows(catalogue, QStringLiteral("0")).ok());

    // Reading never writes.
    FUZZ_CHECK(fuzzsupport::readBytes(path) == file);
    return 0;
}
