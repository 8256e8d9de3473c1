// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/datafolder.h"

#include "core/files/fileaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Permission bits do not tell about read-only mounts or access lists: only a file actually made there does. A byte
// written into it tells a full disk, where an empty file may still be made. error learns why it failed.
bool canWriteIn(const QString& folder, int& error)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kaimonocho-XXXXXX")));
    if (!probe.open()) {
        error = errno;
        return false;
    }
    const bool written = ::write(probe.handle(), "k", 1) == 1;
    error = errno;
    return written;
}

} // namespace

Result<QString> dataFolder(const DataFolderChoice& choice, const QString& workingDirectory,
                           const QString& appDataLocation)
{
    QString folder = workingDirectory;
    if (!choice.namedFolder.isEmpty()) {
        folder = QDir(workingDirectory).absoluteFilePath(choice.namedFolder);
    } else if (choice.userDataFolder) {
        if (appDataLocation.isEmpty()) {
            return Result<QString>::failure(QStringLiteral("データを置くユーザーのフォルダーが分かりません。\n"
                                                           "ホームフォルダーの設定を確かめてください。"));
        }
        folder = appDataLocation;
    }
    folder = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(folder));

    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        return Result<QString>::failure(
            QStringLiteral("「%1」はフォルダーではありません。\nデータを置くフォルダーを指定してください。")
                .arg(shown(folder)));
    }
    if (!info.exists() && !QDir().mkpath(folder)) {
        return Result<QString>::failure(QStringLiteral("データを置くフォルダー「%1」を作れませんでした。\n"
                                                       "別のフォルダーを指定するか、権限を確かめてください。")
                                            .arg(shown(folder)));
    }
    int error = 0;
    if (!canWriteIn(folder, error)) {
        if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
            errno = error;
            return Result<QString>::failure(fileaccess::withReason(
                QStringLiteral("データを置くフォルダー「%1」のディスクに空きがないため、始められません。\n"
                               "ディスクの空きを作ってから、もう一度起動してください。")
                    .arg(shown(folder)),
                fileaccess::systemReason()));
        }
        return Result<QString>::failure(QStringLiteral("データを置くフォルダー「%1」に書き込めません。\n"
                                                       "別のフォルダーを指定するか、権限を確かめてください。")
                                            .arg(shown(folder)));
    }
    return folder;
}

namespace {

using LockResult = Result<std::unique_ptr<DataFolderLock>>;

bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

LockResult cannotLock(const QString& folder, int error, const QString& reason)
{
    if (isNoRoom(error)) {
        return LockResult::failure(fileaccess::withReason(
            QStringLiteral(
                "データを置くフォルダー「%1」のディスクに空きがないため、使用中の目印「%2」を作れませんでした。\n"
                "ディスクの空きを作ってから、もう一度起動してください。")
                .arg(shown(folder), QString::fromUtf16(kDataFolderLockName)),
            reason));
    }
    return LockResult::failure(
        fileaccess::withReason(QStringLiteral("データを置くフォルダー「%1」に、使用中の目印「%2」を作れませんでした。\n"
                                              "フォルダーの権限を確かめてください。")
                                   .arg(shown(folder), QString::fromUtf16(kDataFolderLockName)),
                               reason));
}

LockResult alreadyOpen(const QString& folder)
{
    return LockResult::failure(
        QStringLiteral("データを置くフォルダー「%1」は、かいもの帳の別のウィンドウですでに開いています。\n"
                       "そちらのウィンドウを使ってください。このウィンドウは何も書き込まずに終わります。")
            .arg(shown(folder)));
}

LockResult openOnAnotherComputer(const QString& folder, const QString& host)
{
    return LockResult::failure(
        QStringLiteral("データを置くフォルダー「%1」は、別のコンピューター「%2」のかいもの帳ですでに開いています。\n"
                       "そちらのかいもの帳を終了してから、もう一度起動してください。"
                       "このウィンドウは何も書き込まずに終わります。")
            .arg(shown(folder), host));
}

// Whether that computer's copy still runs cannot be asked from here.
LockResult maybeOpenOnAnotherComputer(const QString& folder, const QString& host)
{
    return LockResult::failure(
        QStringLiteral("データを置くフォルダー「%1」は、別のコンピューター「%2」のかいもの帳が使っています。\n"
                       "そのコンピューターでかいもの帳を終了してから、もう一度起動してください。"
                       "そのコンピューターの電源が切れているなど、かいもの帳が動いていないときは、"
                       "このフォルダーのファイル「%3」を削除してから、もう一度起動してください。\n"
                       "このウィンドウは何も書き込まずに終わります。")
            .arg(shown(folder), host, QString::fromUtf16(kDataFolderLockName)));
}

QString thisHost()
{
    return QSysInfo::machineHostName();
}

QByteArray readAllFrom(int fd)
{
    QByteArray bytes;
    char chunk[512];
    for (qsizetype at = 0; bytes.size() < 4096;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, n);
        at += n;
    }
    return bytes;
}

bool sameFile(int fd, const QByteArray& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Whether a process of that number runs on this computer; without an operating-system lock this is all there is,
// and a number used again since counts as running.
bool processRuns(qint64 pid)
{
    return pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

DataFolderLock::~DataFolderLock()
{
    // Only the file this copy holds: another copy may have made a new one after a crash of this one.
    const QByteArray path = QFile::encodeName(m_path);
    if (sameFile(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd); // lets go of the operating system's lock
}

std::optional<LockHolder> parseLockFile(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3)
        return std::nullopt;
    bool number = false;
    const qint64 pid = lines[0].trimmed().toLongLong(&number);
    const QString host = QString::fromUtf8(lines[2].trimmed());
    if (!number || pid <= 0 || host.isEmpty())
        return std::nullopt;
    return LockHolder{.pid = pid, .host = host};
}

LockResult lockDataFolder(const QString& folder)
{
    const QString path = QDir(folder).filePath(QString::fromUtf16(kDataFolderLockName));
    const QByteArray name = QFile::encodeName(path);
    // Reading the lock of a FIFO in its place would wait for ever.
    if (!fileaccess::isRegularOrMissing(path))
        return cannotLock(folder, 0, QString());

    // A holder that lets go removes the file: a lock taken on the file it removed is taken again on the new one.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd < 0) {
            const int error = errno;
            return cannotLock(folder, error, fileaccess::systemReason());
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            return cannotLock(folder, 0, QString());
        }
        int locked = -1;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        const int lockError = locked == 0 ? 0 : errno;
        if (locked == 0 && !sameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        const std::optional<LockHolder> holder = parseLockFile(readAllFrom(fd));
        const bool otherComputer = holder && holder->host != thisHost();
        if (lockError == EWOULDBLOCK) {
            // Held by a running copy; one that is still writing its lock says nothing yet.
            ::close(fd);
            return otherComputer ? openOnAnotherComputer(folder, holder->host) : alreadyOpen(folder);
        }
        // A file system without locks of its own (or one that keeps them to this computer) cannot tell whether
        // another computer's copy runs.
        if (otherComputer) {
            ::close(fd);
            return maybeOpenOnAnotherComputer(folder, holder->host);
        }
        if (lockError != 0 && holder && processRuns(holder->pid)) {
            ::close(fd);
            return alreadyOpen(folder);
        }

        // Ours: what the file says is for the people and copies that look at it.
        const QByteArray content =
            QByteArray::number(qint64(::getpid())) + "\nkaimonocho\n" + thisHost().toUtf8() + '\n';
        const bool written = ::ftruncate(fd, 0) == 0 &&
                             ::pwrite(fd, content.constData(), size_t(content.size()), 0) == ssize_t(content.size()) &&
                             ::fdatasync(fd) == 0;
        if (!written) {
            const int error = errno;
            const QString reason = fileaccess::systemReason();
            if (sameFile(fd, name))
                ::unlink(name.constData());
            ::close(fd);
            return cannotLock(folder, error, reason);
        }
        return std::make_unique<DataFolderLock>(path, fd);
    }
    return alreadyOpen(folder);
}

} // namespace core
