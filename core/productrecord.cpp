/*
 * Converts a product record to and from its fixed 140-byte form. toBytes and fromBytes walk the
 * same offsets through mirrored put and get helpers, so a field moved, resized or added on one
 * side must change on the other too, or stored records are misread. The helpers work on raw
 * pointers and share no state.
 */
#include "productrecord.h"

#include "cp932.h"

#include <QtEndian>
#include <bit>
#include <cstring>

namespace {

// Offsets of the fields within the 140 bytes.
constexpr int kCategoryAt = 0;
// Each offset is the one before plus that field's size: 0 + 10 = 10, 10 + 30 = 40, and so on, with
// 2 bytes per number and 8 per date, ending at 138 + 2 = 140, which is kSize.
constexpr int kMakerAt = 10;
constexpr int kProductNameAt = 40;
constexpr int kCheapestStoreAt = 90;
constexpr int kAveragePriceAt = 110;
constexpr int kLowestPriceAt = 112;
constexpr int kStockAt = 114;
constexpr int kAuxDateAt = 116;
constexpr int kStartDateAt = 124;
constexpr int kTotalCountAt = 132;
constexpr int kTodayCountAt = 134;
constexpr int kTodayUnitPriceAt = 136;
constexpr int kTotalAmountAt = 138;

void putText(char* record, int at, int width, const QString& text)
{
    const QByteArray field = cp932::encodeFixed(text, width);
    // The smaller size bounds the copy, so a text can't spill into the next field.
    std::memcpy(record + at, field.constData(), static_cast<size_t>(qMin<qsizetype>(field.size(), width)));
}

void putInt16(char* record, int at, qint16 value)
{
    qToLittleEndian<qint16>(value, record + at);
}

void putDate(char* record, int at, double value)
{
    // The double's bit pattern is stored unchanged. Offsets 116 and 124 are not multiples of 8, so
    // the value goes through a byte-order helper that accepts unaligned addresses.
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), record + at);
}

// A field that was never written holds zero bytes; the text ends at the first of them.
QString getText(const char* record, int at, int width)
{
    const char* field = record + at;
    // A full field has no terminator, so the search stops at the width. "AB" followed by zeros
    // gives length 2; "AB" padded with spaces to 10 gives 10.
    const void* zero = std::memchr(field, '\0', static_cast<size_t>(width));
    const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - field) : width;
    if (length == 0)
        return QString();
    return cp932::decode(QByteArray::fromRawData(field, length));
}

qint16 getInt16(const char* record, int at)
{
    return qFromLittleEndian<qint16>(record + at);
}

double getDate(const char* record, int at)
{
    return std::bit_cast<double>(qFromLittleEndian<quint64>(record + at));
}

} // namespace

QByteArray ProductRecord::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    char* record = bytes.data();
    putText(record, kCategoryAt, kCategoryWidth, category);
    putText(record, kMakerAt, kMakerWidth, maker);
    putText(record, kProductNameAt, kProductNameWidth, productName);
    putText(record, kCheapestStoreAt, kCheapestStoreWidth, cheapestStore);
    putInt16(record, kAveragePriceAt, averagePrice);
    putInt16(record, kLowestPriceAt, lowestPrice);
    putInt16(record, kStockAt, stock);
    putDate(record, kAuxDateAt, auxDate);
    putDate(record, kStartDateAt, startDate);
    putInt16(record, kTotalCountAt, totalCount);
    putInt16(record, kTodayCountAt, todayCount);
    putInt16(record, kTodayUnitPriceAt, todayUnitPrice);
    putInt16(record, kTotalAmountAt, totalAmount);
    return bytes;
}

// No length is passed: the caller must supply at least kSize readable bytes.
ProductRecord ProductRecord::fromBytes(const char* bytes)
{
    ProductRecord r;
    r.category = getText(bytes, kCategoryAt, kCategoryWidth);
    r.maker = getText(bytes, kMakerAt, kMakerWidth);
    r.productName = getText(bytes, kProductNameAt, kProductNameWidth);
    r.cheapestStore = getText(bytes, kCheapestStoreAt, kCheapestStoreWidth);
    r.averagePrice = getInt16(bytes, kAveragePriceAt);
    r.lowestPrice = getInt16(bytes, kLowestPriceAt);
    r.stock = getInt16(bytes, kStockAt);
    r.auxDate = getDate(bytes, kAuxDateAt);
    r.startDate = getDate(bytes, kStartDateAt);
    r.totalCount = getInt16(bytes, kTotalCountAt);
    r.todayCount = getInt16(bytes, kTodayCountAt);
    r.todayUnitPrice = getInt16(bytes, kTodayUnitPriceAt);
    r.totalAmount = getInt16(bytes, kTotalAmountAt);
    return r;
}
