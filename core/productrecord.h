#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One product as the catalogue stores it: 140 bytes, little-endian numbers, space-filled texts in code page 932.
struct ProductRecord {
    static constexpr int kSize = 140;
    // Widths of the text fields in bytes.
    static constexpr int kCategoryWidth = 10;
    static constexpr int kMakerWidth = 30;
    static constexpr int kProductNameWidth = 50;
    static constexpr int kCheapestStoreWidth = 20;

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

    bool operator==(const ProductRecord&) const = default;
};
