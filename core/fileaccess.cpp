// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fileaccess.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileaccess {

std::unique_ptr<QFile> openRegularFile(const QString& path, QIODevice::OpenMode mode, QString* reason)
{
    const auto fail = [reason](const QString& why) -> std::unique_ptr<QFile> {
        if (reason)
            *reason = why;
        return nullptr;
    };
    const bool reads = mode & QIODevice::ReadOnly;
    const bool writes = mode & (QIODevice::WriteOnly | QIODevice::Append);
    int flags = O_CLOEXEC | O_NONBLOCK | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    if (writes && !(mode & QIODevice::ExistingOnly))
        flags |= O_CREAT;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;

    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    // A folder, or a FIFO without a reader, in the file's place: the same refusal as below.
    if (fd < 0)
        return fail(errno == EISDIR || errno == ENXIO ? notRegularReason() : systemReason());

    struct stat status{};
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        const QString why = known ? notRegularReason() : systemReason();
        ::close(fd);
        return fail(why);
    }
    // Reading and writing a regular file never waits anyway; the flag only mattered for the open.
    const int fdFlags = ::fcntl(fd, F_GETFL);
    // Truncated only now, once the file is known to be one.
    if (fdFlags < 0 || ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK) != 0 ||
        ((mode & QIODevice::Truncate) && ::ftruncate(fd, 0) != 0)) {
        const QString why = systemReason();
        ::close(fd);
        return fail(why);
    }
    const QIODevice::OpenMode qtMode = mode & ~(QIODevice::Truncate | QIODevice::ExistingOnly | QIODevice::NewOnly);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, qtMode, QFileDevice::AutoCloseHandle)) {
        const QString why = file->errorString();
        ::close(fd);
        return fail(why);
    }
    return file;
}

QString notRegularReason()
{
    return QStringLiteral("通常のファイルではありません");
}

QString systemReason()
{
    return qt_error_string(errno);
}

QString withReason(const QString& message, const QString& reason)
{
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

bool isRegularOrMissing(const QString& path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return S_ISREG(status.st_mode);
    // A dangling link would be replaced by the new file, as a missing one is made.
    return errno == ENOENT;
}

bool syncData(QFile& file)
{
    if (!file.flush())
        return false;
    int synced = -1;
    do {
        synced = ::fdatasync(file.handle());
    } while (synced != 0 && errno == EINTR);
    return synced == 0;
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace fileaccess
