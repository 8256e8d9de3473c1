// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace core {

// Kept in the data folder while a pair of writes is under way, beside the folder's lock.
inline constexpr char16_t kWriteJournalName[] = u".kaimonocho.journal";

// What is needed to put one file of the data folder back as it was before a write.
struct FileUndo {
    QString fileName;     // in the data folder, no folder part
    bool existed = true;  // false: the write makes the file, and taking it back removes it again
    qint64 oldLength = 0; // cut back to this
    qint64 at = 0;        // where the bytes go back
    QByteArray bytes;     // what the write overwrites there, as it was
    qint64 newLength = 0; // the length the write leaves; a file that is neither is no longer the one written
    // For a file that refuses to be cut back (append-only), appended instead to cancel what the write added.
    QByteArray cancelling;

    bool operator==(const FileUndo&) const = default;
};

// A write journal, so that a crash or a power cut cannot leave a write of several files half done: begin() writes
// what would undo every file and syncs it to the disk before any of them is touched; commit() removes it once every
// file is written. A journal still there when the program starts again (or before "すべて消去") means the writes
// stopped part way, and rollBack() puts every file back as it was. Only the holder of the folder's lock uses it.
class WriteJournal {
public:
    explicit WriteJournal(const QString& workDir);

    // Writes the undo of every file and syncs it, the folder too. Refused while an earlier journal waits.
    [[nodiscard]] Status begin(const QList<FileUndo>& undo) const;
    // The writes are done: the journal goes, and the folder is synced, so that a power cut cannot bring it back.
    [[nodiscard]] Status commit() const;

    // Whether a journal is left from writes that stopped part way.
    [[nodiscard]] bool pending() const;
    // Puts the files a journal names back as they were, then removes it. Nothing there: nothing done. A journal
    // that cannot be read was cut short before any file was touched, and is removed. Run again after a failure or a
    // crash, it does the same again. rolledBack, when given, learns whether any file had to be put back.
    [[nodiscard]] Status rollBack(bool* rolledBack = nullptr) const;
    // Removes a journal whose files went away whole (erased), without putting anything back.
    [[nodiscard]] Status discard() const;

    // What the user is told once at start after a roll-back.
    [[nodiscard]] static QString rolledBackMessage();

    const QString& filePath() const { return m_path; }

private:
    QString m_workDir;
    QString m_path;
};

// The journal's bytes and back; nothing comes back from bytes that are not a whole journal.
[[nodiscard]] QByteArray journalBytes(const QList<FileUndo>& undo);
[[nodiscard]] std::optional<QList<FileUndo>> parseJournal(const QByteArray& bytes);

} // namespace core
