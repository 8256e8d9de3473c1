// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/datafolder.h"

#include "core/fileaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>

namespace {

// Settles on one folder for the program's files and claims it for a single running copy.
// dataFolder turns the choice into a clean absolute path, creates it if missing and proves it
// writable. lockDataFolder needs a folder that already exists, since it creates none, and hands
// the lock to the caller as an object. Nothing is remembered between the two, and failures come
// back as messages with the path in native separators.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Permission bits do not tell about read-only mounts or access lists: only a file actually made there does.
bool canWriteIn(const QString& folder)
{
    // The X's become a unique name, so the probe never opens an existing file; its destructor
    // removes it on return.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kaimonocho-XXXXXX")));
    return probe.open();
}

} // namespace

Result<QString> dataFolder(const DataFolderChoice& choice, const QString& workingDirectory,
                           const QString& appDataLocation)
{
    QString folder = workingDirectory;
    if (!choice.namedFolder.isEmpty()) {
        // An absolute name passes through unchanged; "data" under /home/u becomes /home/u/data.
        folder = QDir(workingDirectory).absoluteFilePath(choice.namedFolder);
    } else if (choice.userDataFolder) {
        if (appDataLocation.isEmpty()) {
            return Result<QString>::failure(QStringLiteral("データを置くユーザーのフォルダーが分かりません。\n"
                                                           "ホームフォルダーの設定を確かめてください。"));
        }
        folder = appDataLocation;
    }
    // Also makes a relative appDataLocation absolute, and folds "a/../b" to "b" before the checks
    // and messages use it.
    folder = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(folder));

    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        return Result<QString>::failure(
            QStringLiteral("「%1」はフォルダーではありません。\nデータを置くフォルダーを指定してください。")
                .arg(shown(folder)));
    }
    // mkpath creates missing parents too.
    if (!info.exists() && !QDir().mkpath(folder)) {
        return Result<QString>::failure(QStringLiteral("データを置くフォルダー「%1」を作れませんでした。\n"
                                                       "別のフォルダーを指定するか、権限を確かめてください。")
                                            .arg(shown(folder)));
    }
    if (!canWriteIn(folder)) {
        return Result<QString>::failure(QStringLiteral("データを置くフォルダー「%1」に書き込めません。\n"
                                                       "別のフォルダーを指定するか、権限を確かめてください。")
                                            .arg(shown(folder)));
    }
    return folder;
}

Result<std::unique_ptr<QLockFile>> lockDataFolder(const QString& folder)
{
    const QString path = QDir(folder).filePath(QString::fromUtf16(kDataFolderLockName));
    const auto cannotLock = [&] {
        return Result<std::unique_ptr<QLockFile>>::failure(
            QStringLiteral("データを置くフォルダー「%1」に、使用中の目印「%2」を作れませんでした。\n"
                           "フォルダーの権限を確かめてください。")
                .arg(shown(folder), QString::fromUtf16(kDataFolderLockName)));
    };
    // Reading the lock of a FIFO in its place would wait for ever.
    if (!fileaccess::isRegularOrMissing(path))
        return cannotLock();

    auto lock = std::make_unique<QLockFile>(path);
    // Must precede tryLock: the default of 30 seconds would let a long-held lock count as stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    // Only this error means another holder; the others, such as missing permission, fall through
    // to cannotLock.
    if (lock->error() == QLockFile::LockFailedError) {
        return Result<std::unique_ptr<QLockFile>>::failure(
            QStringLiteral("データを置くフォルダー「%1」は、かいもの帳の別のウィンドウですでに開いています。\n"
                           "そちらのウィンドウを使ってください。このウィンドウは何も書き込まずに終わります。")
                .arg(shown(folder)));
    }
    return cannotLock();
}
