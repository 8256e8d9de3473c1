// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/writejournal.h"

#include "core/files/fileaccess.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace core {

namespace {

constexpr quint32 kMagic = 0x4B4D4A31; // "KMJ1"
constexpr quint16 kVersion = 1;
// A journal holds a record or two and a line: anything much larger is not one.
constexpr qint64 kMaxJournalSize = 1 << 20;
constexpr QCryptographicHash::Algorithm kCheck = QCryptographicHash::Sha256;

QString journalName()
{
    return QString::fromUtf16(kWriteJournalName);
}

QString cannotBeginMessage(const QString& reason)
{
    return fileaccess::withReason(
        QStringLiteral(
            "書き込みの控え「%1」を作れないため、書き込めません。"
            "ディスクの空き容量とフォルダーへの書き込みの許可を確かめてください。ファイルは書き込む前のままです。")
            .arg(journalName()),
        reason);
}

QString waitingMessage()
{
    return QStringLiteral("前回の途中で終わった書き込みを、まだ元に戻せていないため、書き込めません。"
                          "かいもの帳を終了して、もう一度起動してください。");
}

QString cannotRollBackMessage(const QString& fileName, const QString& reason)
{
    return fileaccess::withReason(
        QStringLiteral("前回、途中で終わった書き込みを、ファイル「%1」で元に戻せませんでした。"
                       "書き込みの控え「%2」は残してあり、次に起動したときにもう一度戻します。")
            .arg(fileName, journalName()),
        reason);
}

QString changedSinceMessage(const QString& fileName)
{
    return QStringLiteral("前回、途中で終わった書き込みのあとで、ファイル「%1」がほかの方法で変えられていたため、"
                          "このファイルは元に戻していません。")
        .arg(fileName);
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

// Puts one file back. changed learns that the file is no longer the one the write left, which is then not touched.
Status restore(const QString& workDir, const FileUndo& undo, bool& changed)
{
    const QString path = QDir(workDir).filePath(undo.fileName);
    QString reason;
    const bool present = QFileInfo::exists(path);
    if (!present)
        return {}; // never made, or already taken away
    if (!undo.existed) {
        // The write made it; the path may be a link, whose target is what was made.
        const std::unique_ptr<QFile> file = fileaccess::openRegularFile(path, QIODevice::ReadOnly, &reason);
        if (!file)
            return Status::failure(cannotRollBackMessage(undo.fileName, reason));
        if (file->size() > qMax(undo.newLength, undo.oldLength) + undo.cancelling.size()) {
            changed = true;
            return {};
        }
        if (!fileaccess::removeMadeFile(path, fileaccess::identityOf(*file), &reason))
            return Status::failure(cannotRollBackMessage(undo.fileName, reason));
        return {};
    }

    // A file already as it was is only read: it may be one that takes no write (the reason the write failed).
    {
        const std::unique_ptr<QFile> file = fileaccess::openRegularFile(path, QIODevice::ReadOnly, &reason);
        if (!file)
            return Status::failure(cannotRollBackMessage(undo.fileName, reason));
        const qint64 length = file->size();
        if (length < qMin(undo.oldLength, undo.newLength) ||
            length > qMax(undo.oldLength, undo.newLength) + undo.cancelling.size()) {
            changed = true;
            return {};
        }
        if (length == undo.oldLength && file->seek(undo.at) && file->read(undo.bytes.size()) == undo.bytes)
            return {};
    }
    // Opened to append where no bytes go back in place, so that an append-only file opens at all.
    const QIODevice::OpenMode mode =
        undo.bytes.isEmpty() ? QIODevice::ReadOnly | QIODevice::Append : QIODevice::ReadWrite;
    const std::unique_ptr<QFile> file =
        fileaccess::openRegularFile(path, mode | QIODevice::Unbuffered | QIODevice::ExistingOnly, &reason);
    if (!file)
        return Status::failure(cannotRollBackMessage(undo.fileName, reason));
    const qint64 length = file->size();
    if (!undo.bytes.isEmpty() && !fileaccess::writeAllAt(*file, undo.at, undo.bytes, &reason))
        return Status::failure(cannotRollBackMessage(undo.fileName, reason));
    if (length != undo.oldLength && !fileaccess::truncate(*file, undo.oldLength, &reason)) {
        // An append-only file takes no cut: what the write added is cancelled by a line after it, once.
        if (errno != EPERM || !undo.bytes.isEmpty() || undo.cancelling.isEmpty() || length <= undo.oldLength)
            return Status::failure(cannotRollBackMessage(undo.fileName, reason));
        QByteArray tail(undo.cancelling.size(), Qt::Uninitialized);
        const bool cancelled = length >= undo.oldLength + undo.cancelling.size() && file->seek(length - tail.size()) &&
                               file->read(tail.data(), tail.size()) == tail.size() && tail == undo.cancelling;
        if (!cancelled) {
            // A line a power cut left without its end is ended first; one cut shorter than its last field is no
            // purchase and needs no cancelling.
            QByteArray last(1, '\n');
            if (!file->seek(length - 1) || file->read(last.data(), 1) != 1)
                return Status::failure(cannotRollBackMessage(undo.fileName, file->errorString()));
            QByteArray added = last == "\n" ? QByteArray() : last == "\r" ? QByteArray("\n") : QByteArray("\r\n");
            if (length >= undo.newLength - 2)
                added += undo.cancelling;
            if (!fileaccess::writeAll(*file, added, &reason))
                return Status::failure(cannotRollBackMessage(undo.fileName, reason));
        }
    }
    if (!fileaccess::syncData(*file))
        return Status::failure(cannotRollBackMessage(undo.fileName, fileaccess::systemReason()));
    return {};
}

} // namespace

QByteArray journalBytes(const QList<FileUndo>& undo)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << quint32(undo.size());
    for (const FileUndo& file : undo)
        out << file.fileName << file.existed << file.oldLength << file.at << file.bytes << file.newLength
            << file.cancelling;
    return bytes + QCryptographicHash::hash(bytes, kCheck);
}

std::optional<QList<FileUndo>> parseJournal(const QByteArray& bytes)
{
    const qsizetype checkSize = QCryptographicHash::hashLength(kCheck);
    if (bytes.size() < checkSize)
        return std::nullopt;
    const QByteArray body = bytes.left(bytes.size() - checkSize);
    if (QCryptographicHash::hash(body, kCheck) != bytes.right(checkSize))
        return std::nullopt;
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (magic != kMagic || version != kVersion || count > 16)
        return std::nullopt;
    QList<FileUndo> undo;
    for (quint32 i = 0; i < count; ++i) {
        FileUndo file;
        in >> file.fileName >> file.existed >> file.oldLength >> file.at >> file.bytes >> file.newLength >>
            file.cancelling;
        if (in.status() != QDataStream::Ok || !isPlainName(file.fileName) || file.oldLength < 0 || file.at < 0 ||
            file.newLength < 0)
            return std::nullopt;
        undo.append(file);
    }
    if (!in.atEnd())
        return std::nullopt;
    return undo;
}

WriteJournal::WriteJournal(const QString& workDir) : m_workDir(workDir), m_path(QDir(workDir).filePath(journalName()))
{
}

QString WriteJournal::rolledBackMessage()
{
    return QStringLiteral("前回、かいもの帳は書き込みの途中で終わりました。"
                          "その書き込みは取り消し、商品データと購入履歴を書き込む前のままに戻しました。\n"
                          "その購入は書き込まれていないので、もう一度入力してください。");
}

bool WriteJournal::pending() const
{
    const QFileInfo info(m_path);
    return info.exists() || info.isSymLink();
}

Status WriteJournal::begin(const QList<FileUndo>& undo) const
{
    if (pending())
        return Status::failure(waitingMessage());
    const QByteArray bytes = journalBytes(undo);
    QString reason;
    const std::unique_ptr<QFile> file =
        fileaccess::openRegularFile(m_path, QIODevice::WriteOnly | QIODevice::Unbuffered, &reason);
    if (!file)
        return Status::failure(cannotBeginMessage(reason));
    if (fileaccess::writeAll(*file, bytes, &reason)) {
        if (!fileaccess::syncData(*file))
            reason = fileaccess::systemReason();
        // Its name too must outlast a power cut, or the files could be found half written without it.
        else if (fileaccess::syncFolder(m_workDir, &reason))
            return {};
    }
    // Not one file has been touched yet.
    file->close();
    QFile::remove(m_path);
    return Status::failure(cannotBeginMessage(reason));
}

Status WriteJournal::commit() const
{
    fileaccess::changingStep();
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
        return Status::failure(cannotBeginMessage(fileaccess::systemReason()));
    QString reason;
    // A journal a power cut brought back would take back writes the screen showed as done.
    if (!fileaccess::syncFolder(m_workDir, &reason))
        return Status::failure(cannotBeginMessage(reason));
    return {};
}

Status WriteJournal::discard() const
{
    return pending() ? commit() : Status();
}

Status WriteJournal::rollBack(bool* rolledBack) const
{
    if (rolledBack)
        *rolledBack = false;
    if (!pending())
        return {};
    QString reason;
    const std::unique_ptr<QFile> file = fileaccess::openRegularFile(m_path, QIODevice::ReadOnly, &reason);
    if (!file) {
        // Never one this program wrote (a link, a FIFO): it would refuse every later write.
        const QFileInfo info(m_path);
        if ((info.isSymLink() || (info.exists() && !info.isFile() && !info.isDir())) && commit())
            return {};
        return Status::failure(cannotRollBackMessage(journalName(), reason));
    }
    const QByteArray bytes = file->read(kMaxJournalSize + 1);
    if (file->error() != QFileDevice::NoError)
        return Status::failure(cannotRollBackMessage(journalName(), file->errorString()));
    file->close();

    // A journal cut short was never synced, so no file was touched after it.
    const std::optional<QList<FileUndo>> undo = parseJournal(bytes);
    QStringList changed;
    if (undo) {
        if (rolledBack)
            *rolledBack = true;
        for (const FileUndo& each : *undo) {
            bool fileChanged = false;
            const Status restored = restore(m_workDir, each, fileChanged);
            if (!restored)
                return restored; // the journal stays for the next try
            if (fileChanged)
                changed.append(changedSinceMessage(each.fileName));
        }
    }
    const Status removed = commit();
    if (!removed)
        return Status::failure(cannotRollBackMessage(journalName(), fileaccess::systemReason()));
    if (!changed.isEmpty())
        return Status::failure(changed.join(u'\n'));
    return {};
}

} // namespace core
