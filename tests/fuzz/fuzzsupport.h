// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/productrecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: a failed invariant aborts with its description, which libFuzzer reports as a finding
// (with the input saved) and the corpus replay as a failed test. Not assert(): the checks must hold in Release too.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            fuzzsupport::fail(#condition, __FILE__, __LINE__);                                                         \
    } while (false)

namespace fuzzsupport {

[[noreturn]] inline void fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "\ninvariant broken at %s:%d: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

// One working directory for the whole process; each input resets the files it uses.
inline const QString& workDir()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        fail("QTemporaryDir is valid", __FILE__, __LINE__);
    static const QString path = dir.path();
    return path;
}

inline QString pathOf(const QString& fileName)
{
    return QDir(workDir()).filePath(fileName);
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// "<missing>" for a file that cannot be read, so that it never equals an empty file.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

inline void removeIfPresent(const QString& path)
{
    if (QFile::exists(path))
        FUZZ_CHECK(QFile::remove(path));
}

// Field by field, the dates by their bits: a NaN date is the same as itself.
inline bool sameRecord(const core::ProductRecord& a, const core::ProductRecord& b)
{
    const auto withoutDates = [](core::ProductRecord record) {
        record.auxDate = record.startDate = 0;
        return record;
    };
    return withoutDates(a) == withoutDates(b) &&
           std::bit_cast<quint64>(a.auxDate) == std::bit_cast<quint64>(b.auxDate) &&
           std::bit_cast<quint64>(a.startDate) == std::bit_cast<quint64>(b.startDate);
}

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzzsupport
