// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>
#include <memory>

namespace core {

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

// Writes all of bytes at the file's position (at its end for a file opened to append), a short write continued until
// it fails; on failure reason, when given, learns the system's reason (a full disk, the size limit), not Qt's
// "unknown error" of a short write.
[[nodiscard]] bool writeAll(QFile& file, const QByteArray& bytes, QString* reason = nullptr);
// Writes all of bytes at offset, as writeAll. Not for a file opened to append.
[[nodiscard]] bool writeAllAt(QFile& file, qint64 offset, const QByteArray& bytes, QString* reason = nullptr);
// Cuts or extends the open file to length.
[[nodiscard]] bool truncate(QFile& file, qint64 length, QString* reason = nullptr);
// Sends the folder's entries (a file made, renamed or removed there) on to the disk.
[[nodiscard]] bool syncFolder(const QString& folder, QString* reason = nullptr);

// Who the open file is on the disk, so that what a write made is what is taken away: the path may be a link.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
[[nodiscard]] FileIdentity identityOf(const QFile& file);
// Removes the file a write made at path: where path is a link, the file it leads to, the link kept, and only while
// that is still the file made.
[[nodiscard]] bool removeMadeFile(const QString& path, const FileIdentity& made, QString* reason = nullptr);

// A test hook: every step that changes a file on the disk (an open for writing, a write, a cut, a sync, a removal)
// passes here first. Once armed with n, the nth step from then ends the process with SIGKILL before the step runs,
// as a crash or a power cut would end it there.
void changingStep();
void killAtChangingStep(int n);

// A write past the file-size limit (RLIMIT_FSIZE) then fails with EFBIG, and its roll-back runs, instead of the
// process ending with SIGXFSZ in the middle of it. Called once at start.
void ignoreFileSizeSignal();

} // namespace fileaccess

} // namespace core
