#pragma once

#include "catalogue.h"
#include "productrecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>

// File fixtures shared by the tests. A failed write fails the running test; callers that must not go on after it
// check QTest::currentTestFailed().

inline void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// "<missing>" for a file that cannot be read, so that it never equals an empty file.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

// The records back to back, as the catalogue file holds them.
inline QByteArray catalogueBytes(const QList<ProductRecord>& records)
{
    QByteArray bytes;
    for (const ProductRecord& record : records)
        bytes += record.toBytes();
    return bytes;
}

inline QString cataloguePath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromUtf16(kCatalogueFileName));
}

inline void writeCatalogue(const QString& dir, const QList<ProductRecord>& records)
{
    writeFileBytes(cataloguePath(dir), catalogueBytes(records));
}
