// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/files/writejournal.h"
#include "core/history/purchasehistory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

// File fixtures shared by the tests. A failed write fails the running test; callers that must not go on after it
// check QTest::currentTestFailed().

// The reason a file message gives for a FIFO, a device or a folder in the file's place, on its own line.
inline const QString kNotRegular = QStringLiteral("\n通常のファイルではありません");

// A file message without its last line, the system's reason, whose words (Japanese or the C library's English) depend
// on the translations at hand; a message without a reason line never equals the text it is compared with.
inline QString withoutReason(const QString& message)
{
    const qsizetype cut = message.lastIndexOf(u'\n');
    if (cut <= 0 || cut + 1 == message.size())
        return QStringLiteral("<no reason> ") + message;
    return message.left(cut);
}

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
inline QByteArray catalogueBytes(const QList<core::ProductRecord>& records)
{
    QByteArray bytes;
    for (const core::ProductRecord& record : records)
        bytes += record.toBytes();
    return bytes;
}

inline QString cataloguePath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromUtf16(core::kCatalogueFileName));
}

inline QString historyPath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromUtf16(core::kPurchaseHistoryFileName));
}

inline QString journalPath(const QString& dir)
{
    return QDir(dir).filePath(QString::fromUtf16(core::kWriteJournalName));
}

inline void writeCatalogue(const QString& dir, const QList<core::ProductRecord>& records)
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

// A FIFO in a file's place. An operation that waits on it is let go after two seconds by a partner opening the other
// end, so that a test of an open that must not wait fails instead of hanging.
class FifoInPlace {
public:
    explicit FifoInPlace(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        // A write into the FIFO after the partner has gone would end the test.
        std::signal(SIGPIPE, SIG_IGN);
    }
    bool made() const { return m_made; }

    // Runs the operation; true when it waited and had to be let go.
    template <typename Operation> bool waitsOn(Operation&& operation) const
    {
        std::atomic<bool> done{false};
        std::atomic<bool> waited{false};
        std::thread partner([&] {
            using namespace std::chrono_literals;
            for (int i = 0; i < 100 && !done; ++i)
                std::this_thread::sleep_for(20ms);
            if (done)
                return;
            waited = true;
            // Both ends at once lets a waiting open go on either way; closing them then ends a waiting read.
            const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK);
            std::this_thread::sleep_for(300ms);
            if (fd >= 0)
                ::close(fd);
        });
        operation();
        done = true;
        partner.join();
        return waited;
    }

private:
    QByteArray m_path;
    bool m_made = false;
};

// Whether the page of the file that holds the byte at offset still waits in memory to go to the disk. None where the
// system does not tell: without root, or on a file system that keeps its pages in memory only.
inline std::optional<bool> pageIsDirty(const QString& path, qint64 offset)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct statfs fs {};
    const long page = ::sysconf(_SC_PAGESIZE);
    void* map = MAP_FAILED;
    if (::fstatfs(fd, &fs) == 0 && fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC)
        map = ::mmap(nullptr, size_t(page), PROT_READ, MAP_SHARED, fd, offset / page * page);
    ::close(fd);
    if (map == MAP_FAILED)
        return std::nullopt;
    (void)*static_cast<volatile const char*>(map); // brings the page into the mapping
    std::uint64_t entry = 0;
    std::uint64_t flags = 0;
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const bool mapped =
        pagemap >= 0 && ::pread(pagemap, &entry, 8, off_t(reinterpret_cast<std::uintptr_t>(map) / page * 8)) == 8;
    ::munmap(map, size_t(page));
    if (pagemap >= 0)
        ::close(pagemap);
    const std::uint64_t frame = entry & ((std::uint64_t(1) << 55) - 1);
    if (!mapped || !(entry >> 63) || frame == 0)
        return std::nullopt;
    const int pageFlags = ::open("/proc/kpageflags", O_RDONLY | O_CLOEXEC);
    const bool read = pageFlags >= 0 && ::pread(pageFlags, &flags, 8, off_t(frame * 8)) == 8;
    if (pageFlags >= 0)
        ::close(pageFlags);
    if (!read)
        return std::nullopt;
    constexpr int kDirtyBit = 4; // KPF_DIRTY
    return (flags >> kDirtyBit & 1) != 0;
}
