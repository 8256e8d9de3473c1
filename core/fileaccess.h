// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>
#include <memory>

// How every file of the program is opened and written, whatever its kind: the catalogue, the line files, and the
// files added beside them.
namespace fileaccess {

// The file at path, open as mode asks (ReadOnly, WriteOnly, ReadWrite, Append, Truncate, ExistingOnly, Unbuffered); a
// write mode creates a missing file. The open never waits (a FIFO without a partner would hold it for ever), and the
// file is used only when it is a regular file, a symbolic link to one included: a FIFO, a device or a folder in its
// place counts as a file that cannot be opened, and nothing comes back. Opened from its handle, the QFile has no name.
// reason, when given, learns why an open failed, as systemReason() words it.
[[nodiscard]] std::unique_ptr<QFile> openRegularFile(const QString& path, QIODevice::OpenMode mode,
                                                     QString* reason = nullptr);

// Why the last system call failed (errno), as QFileDevice::errorString() words it: in Japanese where Qt's
// translation has the text (permission, a missing file, a full disk, too many open files), else the C library's.
[[nodiscard]] QString systemReason();
// Why a FIFO, a device or a folder in a file's place is not used.
[[nodiscard]] QString notRegularReason();
// The message, then the system's reason on a line of its own; the message alone when there is no reason.
[[nodiscard]] QString withReason(const QString& message, const QString& reason);

// Whether the path is free for a file that replaces it whole: a regular file (or a link to one), or nothing yet.
[[nodiscard]] bool isRegularOrMissing(const QString& path);

// Sends what was written to the open file on to the disk (fdatasync), so that a write reported as done outlives a
// power cut. On failure systemReason() tells why.
[[nodiscard]] bool syncData(QFile& file);

// A write past the file-size limit (RLIMIT_FSIZE) then fails with EFBIG, and its roll-back runs, instead of the
// process ending with SIGXFSZ in the middle of it. Called once at start.
void ignoreFileSizeSignal();

} // namespace fileaccess
