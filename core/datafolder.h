// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/result.h"

#include <QString>
#include <memory>

class QLockFile;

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

// Takes the folder's lock, so that a second copy of the program on the same folder cannot overwrite the first one's
// writes. The lock is held until the returned object goes; it never turns stale by age, since a program may run for
// days, but one left by a process that has ended is taken over. Fails with a message in Japanese that names the
// folder: when another running copy holds it, or when no lock can be made there.
[[nodiscard]] Result<std::unique_ptr<QLockFile>> lockDataFolder(const QString& folder);
