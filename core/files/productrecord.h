// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>

namespace core {

// One product as the catalogue stores it: 140 bytes, little-endian numbers, space-filled texts in code page 932.
struct ProductRecord {
    // The fields in their order on disk. Each field's offset is the sum of the widths before it (see kFieldWidths).
    enum Field {
        Category,
        Maker,
        ProductName,
        CheapestStore,
        AveragePrice,
        LowestPrice,
        Stock,
        AuxDate,
        StartDate,
        TotalCount,
        TodayCount,
        TodayUnitPrice,
        TotalAmount,
        FieldCount
    };
    // Widths in bytes: texts as given, 16-bit numbers 2, dates (doubles) 8.
    static constexpr std::array<int, FieldCount> kFieldWidths = {10, 30, 50, 20, 2, 2, 2, 8, 8, 2, 2, 2, 2};
    static constexpr int offsetOf(Field field)
    {
        int at = 0;
        for (int f = 0; f < field; ++f)
            at += kFieldWidths[static_cast<size_t>(f)];
        return at;
    }
    static constexpr int kSize = 140;

    static constexpr int kCategoryWidth = kFieldWidths[Category];
    static constexpr int kMakerWidth = kFieldWidths[Maker];
    static constexpr int kProductNameWidth = kFieldWidths[ProductName];
    static constexpr int kCheapestStoreWidth = kFieldWidths[CheapestStore];

    // What a 16-bit number field holds; the catalogue's record limit happens to be the same number, by another rule.
    static constexpr qint32 kInt16FieldMax = 32767;
    static constexpr qint32 kInt16FieldMin = -32768;

    QString category;
    QString maker;
    QString productName;
    QString cheapestStore;
    qint16 averagePrice = 0;
    qint16 lowestPrice = 0;
    qint16 stock = 0;
    double auxDate = 0.0;
    double startDate = 0.0;
    qint16 totalCount = 0;
    qint16 todayCount = 0;
    qint16 todayUnitPrice = 0;
    qint16 totalAmount = 0;

    // The 140 bytes on disk. Texts are cut to their width in bytes (see cp932::encodeFixed).
    [[nodiscard]] QByteArray toBytes() const;
    // Reads 140 bytes; a text field is decoded up to its first zero byte, trailing spaces kept.
    [[nodiscard]] static ProductRecord fromBytes(const char* bytes);
    // One text field of 140 bytes, decoded as fromBytes decodes it.
    [[nodiscard]] static QString textFromBytes(const char* bytes, Field field);
    // A text field without the spaces that fill it up to its width; leading spaces and other blanks stay.
    [[nodiscard]] static QString unfilled(QString text);

    bool operator==(const ProductRecord&) const = default;
};

static_assert(ProductRecord::offsetOf(ProductRecord::FieldCount) == ProductRecord::kSize,
              "the fields fill the 140 bytes exactly");

// Each field of the record beside its member, by kind: encoding, decoding and the fixed-width assignment walk these.
namespace productfields {

template <typename T> struct Member {
    ProductRecord::Field field;
    T ProductRecord::*member;
};

inline constexpr std::array<Member<QString>, 4> kTexts = {{
    {ProductRecord::Category, &ProductRecord::category},
    {ProductRecord::Maker, &ProductRecord::maker},
    {ProductRecord::ProductName, &ProductRecord::productName},
    {ProductRecord::CheapestStore, &ProductRecord::cheapestStore},
}};

inline constexpr std::array<Member<qint16>, 7> kInt16s = {{
    {ProductRecord::AveragePrice, &ProductRecord::averagePrice},
    {ProductRecord::LowestPrice, &ProductRecord::lowestPrice},
    {ProductRecord::Stock, &ProductRecord::stock},
    {ProductRecord::TotalCount, &ProductRecord::totalCount},
    {ProductRecord::TodayCount, &ProductRecord::todayCount},
    {ProductRecord::TodayUnitPrice, &ProductRecord::todayUnitPrice},
    {ProductRecord::TotalAmount, &ProductRecord::totalAmount},
}};

inline constexpr std::array<Member<double>, 2> kDates = {{
    {ProductRecord::AuxDate, &ProductRecord::auxDate},
    {ProductRecord::StartDate, &ProductRecord::startDate},
}};

static_assert(kTexts.size() + kInt16s.size() + kDates.size() == ProductRecord::FieldCount, "every field has a member");

// The text member of a text field.
constexpr QString ProductRecord::*textMember(ProductRecord::Field field)
{
    for (const auto& text : kTexts)
        if (text.field == field)
            return text.member;
    return nullptr;
}

} // namespace productfields

} // namespace core
