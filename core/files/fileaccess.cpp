// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/fileaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace fileaccess {

namespace {

int g_stepsToKill = 0; // 0: not armed

// errno stays as the failure left it, for a caller that asks which failure it was.
bool setReason(QString* reason)
{
    const int error = errno;
    if (reason)
        *reason = systemReason();
    errno = error;
    return false;
}

// The file a path leads to through its links, which need not exist yet: the file an open for writing makes there.
QString linkedFile(QString path)
{
    for (int hops = 0; hops < 40; ++hops) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
        if (length <= 0 || size_t(length) >= sizeof target)
            return path;
        path = QDir(QFileInfo(path).absolutePath()).absoluteFilePath(QFile::decodeName(QByteArray(target, length)));
    }
    return path;
}

} // namespace

void changingStep()
{
    if (g_stepsToKill > 0 && --g_stepsToKill == 0)
        ::kill(::getpid(), SIGKILL);
}

void killAtChangingStep(int n)
{
    g_stepsToKill = n;
}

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
    if (writes)
        changingStep();
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    // A folder, or a FIFO without a reader, in the file's place: the same refusal as below.
    if (fd < 0)
        return fail(errno == EISDIR || errno == ENXIO ? notRegularReason() : systemReason());

    struct stat status {};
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
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return S_ISREG(status.st_mode);
    // A dangling link would be replaced by the new file, as a missing one is made.
    return errno == ENOENT;
}

bool syncData(QFile& file)
{
    if (!file.flush())
        return false;
    changingStep();
    int synced = -1;
    do {
        synced = ::fdatasync(file.handle());
    } while (synced != 0 && errno == EINTR);
    return synced == 0;
}

bool writeAll(QFile& file, const QByteArray& bytes, QString* reason)
{
    // Unbuffered files only: what Qt holds back would land after these bytes.
    if (!file.flush())
        return setReason(reason);
    qsizetype done = 0;
    while (done < bytes.size()) {
        changingStep();
        const ssize_t written = ::write(file.handle(), bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return setReason(reason);
        done += written;
    }
    // Qt's own idea of the position follows the file's.
    (void)file.seek(::lseek(file.handle(), 0, SEEK_CUR));
    return true;
}

bool writeAllAt(QFile& file, qint64 offset, const QByteArray& bytes, QString* reason)
{
    if (!file.flush())
        return setReason(reason);
    qsizetype done = 0;
    while (done < bytes.size()) {
        changingStep();
        const ssize_t written =
            ::pwrite(file.handle(), bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return setReason(reason);
        done += written;
    }
    return true;
}

bool truncate(QFile& file, qint64 length, QString* reason)
{
    changingStep();
    int cut = -1;
    do {
        cut = ::ftruncate(file.handle(), off_t(length));
    } while (cut != 0 && errno == EINTR);
    return cut == 0 || setReason(reason);
}

bool syncFolder(const QString& folder, QString* reason)
{
    changingStep();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return setReason(reason);
    int synced = -1;
    do {
        synced = ::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    const bool ok = synced == 0 || errno == EINVAL; // a file system that has nothing to sync for a folder
    if (!ok)
        setReason(reason);
    ::close(fd);
    return ok;
}

FileIdentity identityOf(const QFile& file)
{
    struct stat status {};
    if (::fstat(file.handle(), &status) != 0)
        return {};
    return {.device = quint64(status.st_dev), .inode = quint64(status.st_ino)};
}

bool removeMadeFile(const QString& path, const FileIdentity& made, QString* reason)
{
    const QByteArray target = QFile::encodeName(linkedFile(path));
    struct stat status {};
    if (::lstat(target.constData(), &status) != 0)
        return errno == ENOENT || setReason(reason);
    if (FileIdentity{.device = quint64(status.st_dev), .inode = quint64(status.st_ino)} != made)
        return true; // no longer the file the write made: not ours to take away
    changingStep();
    return ::unlink(target.constData()) == 0 || errno == ENOENT || setReason(reason);
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace fileaccess

} // namespace core
