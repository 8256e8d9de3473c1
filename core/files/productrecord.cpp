// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/productrecord.h"

#include "core/text/cp932.h"

#include <QtEndian>
#include <bit>
#include <cstring>

namespace core {

namespace {

// Converts a product between its members and its 140-byte record. Both directions walk the same
// productfields tables and take each position from offsetOf, so a field's place and type are set
// once, in the header. Texts pass through code page 932, and numbers and dates are copied as
// little-endian bits.
constexpr int widthOf(ProductRecord::Field field)
{
    return ProductRecord::kFieldWidths[static_cast<size_t>(field)];
}

void putText(char* record, ProductRecord::Field field, const QString& text)
{
    const int width = widthOf(field);
    const QByteArray bytes = cp932::encodeFixed(text, width);
    // The copy stops at the field's width, since a byte more would land in the next field.
    std::memcpy(record + ProductRecord::offsetOf(field), bytes.constData(),
                static_cast<size_t>(qMin<qsizetype>(bytes.size(), width)));
}

// A field that was never written holds zero bytes; the text ends at the first of them.
QString getText(const char* record, ProductRecord::Field field)
{
    const int width = widthOf(field);
    const char* bytes = record + ProductRecord::offsetOf(field);
    // The search is bounded by the width because a full field has no zero byte to end it.
    const void* zero = std::memchr(bytes, '\0', static_cast<size_t>(width));
    const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - bytes) : width;
    if (length == 0)
        return QString();
    return cp932::decode(QByteArray::fromRawData(bytes, length));
}

} // namespace

QByteArray ProductRecord::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    char* record = bytes.data();
    for (const auto& text : productfields::kTexts)
        putText(record, text.field, this->*text.member);
    for (const auto& number : productfields::kInt16s)
        qToLittleEndian<qint16>(this->*number.member, record + offsetOf(number.field));
    // AuxDate starts at byte 116, which is not a multiple of 8, so the double goes out as raw bits
    // through a call that needs no alignment.
    for (const auto& date : productfields::kDates)
        qToLittleEndian<quint64>(std::bit_cast<quint64>(this->*date.member), record + offsetOf(date.field));
    return bytes;
}

QString ProductRecord::textFromBytes(const char* bytes, Field field)
{
    return getText(bytes, field);
}

QString ProductRecord::unfilled(QString text)
{
    qsizetype end = text.size();
    // "AB  " goes from 4 characters to 2, and a text of spaces alone becomes empty.
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

ProductRecord ProductRecord::fromBytes(const char* bytes)
{
    ProductRecord record;
    for (const auto& text : productfields::kTexts)
        record.*text.member = getText(bytes, text.field);
    for (const auto& number : productfields::kInt16s)
        record.*number.member = qFromLittleEndian<qint16>(bytes + offsetOf(number.field));
    for (const auto& date : productfields::kDates)
        record.*date.member = std::bit_cast<double>(qFromLittleEndian<quint64>(bytes + offsetOf(date.field)));
    return record;
}

} // namespace core
