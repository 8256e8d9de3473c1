// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue.h"
#include "productrecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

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

// Lowers the file size limit of this process for one scope; a write beyond it then fails with EFBIG, even as root,
// as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        lowered.rlim_cur = static_cast<rlim_t>(limit);
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
