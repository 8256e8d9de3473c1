// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/result.h"

#include <QString>
#include <memory>
#include <optional>

namespace core {

// Held in the data folder for as long as the program runs on it.
inline constexpr char16_t kDataFolderLockName[] = u".kaimonocho.lock";

// Where the program keeps its files, as the command line asks for it.
struct DataFolderChoice {
    // A folder named on the command line; it wins over everything else. Relative to the working directory.
    QString namedFolder;
    // Started from the desktop entry: the user's data folder instead of the working directory.
    bool userDataFolder = false;
};

// The absolute folder to keep the files in: the named folder, else the user's data folder when asked for, else the
// working directory. A missing folder is created (the user's data folder on the first start from the desktop). Fails
// with a message in Japanese when the folder cannot be created, is not a folder, or cannot be written.
[[nodiscard]] Result<QString> dataFolder(const DataFolderChoice& choice, const QString& workingDirectory,
                                         const QString& appDataLocation);

// The folder's lock while the program runs: the file, and the operating system's lock on it (flock), which the kernel
// lets go when the holder ends however it ends. Going, it removes the file.
class DataFolderLock {
public:
    DataFolderLock(QString path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    QString m_path;
    int m_fd = -1;
};

// Takes the folder's lock, so that a second copy of the program on the same folder cannot overwrite the first one's
// writes. The lock is held until the returned object goes; it never turns stale by age, since a program may run for
// days. Whether its holder still runs is the operating system's lock on the file: a lock file no running copy holds
// (a copy that crashed, a pid used again since, a file left empty or garbled) is taken over. A lock another computer
// wrote on a shared folder is not, since that computer's copy may still run: the message names the computer and says
// how to remove the lock when it is off. Fails with a message in Japanese that names the folder: when another running
// copy holds it, or when no lock can be made there.
[[nodiscard]] Result<std::unique_ptr<DataFolderLock>> lockDataFolder(const QString& folder);

// What the lock file says of its holder: "pid\nkaimonocho\nhost\n". Nothing for a file that says no such thing.
struct LockHolder {
    qint64 pid = 0;
    QString host;
};
[[nodiscard]] std::optional<LockHolder> parseLockFile(const QByteArray& bytes);

} // namespace core
