// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/catalogue.h"

#include "core/files/fileaccess.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>

namespace core {

namespace {

QString catalogueName()
{
    return QString::fromUtf16(kCatalogueFileName);
}

// The file messages end with the system's reason, on a line of their own.
QString cannotOpenMessage(const QString& reason)
{
    return fileaccess::withReason(QStringLiteral("商品データファイル「%1」を開けません。"
                                                 "ファイルの場所と書き込みの許可を確かめてください。")
                                      .arg(catalogueName()),
                                  reason);
}

QString cannotReadMessage(const QString& reason)
{
    return fileaccess::withReason(QStringLiteral("商品データファイル「%1」を読み込めません。").arg(catalogueName()),
                                  reason);
}

QString cannotWriteMessage(const QString& reason)
{
    return fileaccess::withReason(QStringLiteral("商品データファイル「%1」に書き込めません。"
                                                 "ディスクの空き容量と書き込みの許可を確かめてください。"
                                                 "ファイルは書き込む前のままです。")
                                      .arg(catalogueName()),
                                  reason);
}

QString readOnlyMessage()
{
    return QStringLiteral("商品データファイル「%1」は読み取り専用のため、書き込めません。").arg(catalogueName());
}

QString tooLongMessage()
{
    return QStringLiteral("商品データファイル「%1」は%2件を超えているため、開けません。")
        .arg(catalogueName())
        .arg(Catalogue::kMaxRecords);
}

QString fullMessage()
{
    return QStringLiteral("商品データファイル「%1」は%2件に達しているため、これ以上追加できません。")
        .arg(catalogueName())
        .arg(Catalogue::kMaxRecords);
}

QString notOpenMessage()
{
    return QStringLiteral("商品データファイル「%1」が開かれていません。").arg(catalogueName());
}

QString recordNoBelowOneMessage(qint32 recordNo)
{
    return QStringLiteral("レコード番号 %1 はありません。レコード番号は1から始まります。").arg(recordNo);
}

QString recordNoBeyondEndMessage(qint32 recordNo, qint32 last)
{
    return QStringLiteral("レコード番号 %1 には書き込めません。書き込めるのは1から%2までです。")
        .arg(recordNo)
        .arg(last);
}

QString changedSinceWriteMessage()
{
    return QStringLiteral("商品データファイル「%1」が書き込みのあとでほかの方法で変えられているため、取り消せません。")
        .arg(catalogueName());
}

QString cannotPutBackMessage(const QString& reason)
{
    return fileaccess::withReason(QStringLiteral("商品データファイル「%1」を書き込む前に戻せません。"
                                                 "ディスクの空き容量と書き込みの許可を確かめてください。"
                                                 "ファイルは取り消す前のままです。")
                                      .arg(catalogueName()),
                                  reason);
}

constexpr qint64 kMaxLength = qint64(Catalogue::kMaxRecords + 1) * ProductRecord::kSize; // first refused length

} // namespace

Catalogue::Catalogue(QString workDir) : m_workDir(std::move(workDir)) {}

Catalogue::~Catalogue()
{
    closeCatalogue();
}

QString Catalogue::filePath() const
{
    return QDir(m_workDir).filePath(QString::fromUtf16(kCatalogueFileName));
}

bool Catalogue::isOpen() const
{
    return m_file && m_file->isOpen();
}

Status Catalogue::openCatalogue()
{
    closeCatalogue();
    // Unbuffered: every write reaches the system at once, so a full disk shows at the write that meets it. Opening
    // for reading and writing neither truncates nor changes an existing file.
    QString reason;
    m_file = fileaccess::openRegularFile(filePath(), QIODevice::ReadWrite | QIODevice::Unbuffered, &reason);
    const bool writable = m_file != nullptr;
    // A file the user may only read still shows on the list page. A directory, a FIFO or a device of that name opens
    // neither way; the message then tells why the first opening failed.
    if (!m_file)
        m_file = fileaccess::openRegularFile(filePath(), QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!m_file)
        return Status::failure(cannotOpenMessage(reason));

    const qint64 length = m_file->size();
    if (length >= kMaxLength) {
        m_file->close();
        return Status::failure(tooLongMessage());
    }

    m_writable = writable;
    m_length = length;
    m_count = static_cast<qint16>(length / ProductRecord::kSize);
    return Status();
}

void Catalogue::closeCatalogue()
{
    m_file.reset();
    m_writable = false;
    m_readAheadAt = -1;
}

Result<QByteArray> Catalogue::readAllRecords() const
{
    if (!QFile::exists(filePath()))
        return QByteArray();
    QString reason;
    const std::unique_ptr<QFile> file =
        fileaccess::openRegularFile(filePath(), QIODevice::ReadOnly | QIODevice::Unbuffered, &reason);
    if (!file)
        return Result<QByteArray>::failure(cannotOpenMessage(reason));
    const qint64 length = file->size();
    if (length >= kMaxLength)
        return Result<QByteArray>::failure(tooLongMessage());
    QByteArray bytes(length / ProductRecord::kSize * ProductRecord::kSize, Qt::Uninitialized);
    if (file->read(bytes.data(), bytes.size()) != bytes.size())
        return Result<QByteArray>::failure(cannotReadMessage(file->errorString()));
    return bytes;
}

Status Catalogue::readRecord(qint32 recordNo)
{
    if (!isOpen())
        return Status::failure(notOpenMessage());
    if (recordNo < 1)
        return Status::failure(recordNoBelowOneMessage(recordNo));

    constexpr qint64 kReadAheadRecords = 10;
    const qint64 offset = qint64(recordNo - 1) * ProductRecord::kSize;
    // Whatever lies beyond the end of the file reads as zero bytes; a read never extends the file.
    const qint64 present = std::clamp<qint64>(m_length - offset, 0, ProductRecord::kSize);
    char bytes[ProductRecord::kSize] = {};
    if (present > 0) {
        if (m_readAheadAt < 0 || offset < m_readAheadAt || offset + present > m_readAheadAt + m_readAhead.size()) {
            m_readAheadAt = -1;
            m_readAhead.resize(qMin(m_length - offset, kReadAheadRecords * ProductRecord::kSize));
            if (!m_file->seek(offset) || m_file->read(m_readAhead.data(), m_readAhead.size()) != m_readAhead.size())
                return Status::failure(cannotReadMessage(m_file->errorString()));
            m_readAheadAt = offset;
        }
        std::memcpy(bytes, m_readAhead.constData() + (offset - m_readAheadAt), size_t(present));
    }

    m_buffer = ProductRecord::fromBytes(bytes);
    return Status();
}

Status Catalogue::writeRecord(qint32 recordNo, FileUndo* replaced)
{
    if (!isOpen())
        return Status::failure(notOpenMessage());
    if (recordNo < 1)
        return Status::failure(recordNoBelowOneMessage(recordNo));
    if (recordNo > m_count + 1)
        return Status::failure(recordNoBeyondEndMessage(recordNo, m_count + 1));
    if (recordNo > kMaxRecords)
        return Status::failure(fullMessage());
    if (!m_writable)
        return Status::failure(readOnlyMessage());

    const Status stored = storeAt(qint64(recordNo - 1) * ProductRecord::kSize, replaced);
    if (stored && recordNo > m_count)
        m_count = static_cast<qint16>(recordNo);
    return stored;
}

Result<qint32> Catalogue::appendRecord(FileUndo* replaced)
{
    if (!isOpen())
        return Result<qint32>::failure(notOpenMessage());
    if (m_count >= kMaxRecords)
        return Result<qint32>::failure(fullMessage());
    if (!m_writable)
        return Result<qint32>::failure(readOnlyMessage());

    // Bytes after the last whole record are no record: the new one overwrites them.
    const Status stored = storeAt(qint64(m_count) * ProductRecord::kSize, replaced);
    if (!stored)
        return stored;
    ++m_count;
    return qint32(m_count);
}

Result<QByteArray> Catalogue::coveredBy(qint64 offset)
{
    // A write usually follows the read of the same record, whose bytes are still at hand.
    QByteArray covered;
    if (offset < m_length) {
        const qint64 length = qMin<qint64>(m_length - offset, ProductRecord::kSize);
        if (m_readAheadAt >= 0 && offset >= m_readAheadAt && offset + length <= m_readAheadAt + m_readAhead.size()) {
            covered = m_readAhead.mid(offset - m_readAheadAt, length);
        } else {
            covered.resize(length);
            if (!m_file->seek(offset) || m_file->read(covered.data(), length) != length)
                return Result<QByteArray>::failure(cannotReadMessage(m_file->errorString()));
            // The write that follows a journal's read of them needs them again.
            m_readAhead = covered;
            m_readAheadAt = offset;
        }
    }
    return covered;
}

Result<FileUndo> Catalogue::undoOfWrite(qint32 recordNo)
{
    if (!isOpen())
        return Result<FileUndo>::failure(notOpenMessage());
    const qint64 offset = qint64(recordNo - 1) * ProductRecord::kSize;
    const Result<QByteArray> covered = coveredBy(offset);
    if (!covered)
        return covered.status();
    FileUndo undo;
    undo.fileName = catalogueName();
    undo.oldLength = m_length;
    undo.at = offset;
    undo.bytes = *covered;
    undo.newLength = qMax(m_length, offset + ProductRecord::kSize);
    return undo;
}

Status Catalogue::storeAt(qint64 offset, FileUndo* replaced)
{
    const qint64 oldLength = m_length;
    const QByteArray bytes = m_buffer.toBytes();

    // Keep what the write covers, to put it back should the write stop part way.
    const Result<QByteArray> covered = coveredBy(offset);
    if (!covered)
        return covered.status();
    m_readAheadAt = -1;

    // Synced before the screen reports the purchase written: after a power cut the record is the new one, never half
    // of each where it straddles a page.
    QString reason;
    if (fileaccess::writeAllAt(*m_file, offset, bytes, &reason) && fileaccess::syncData(*m_file)) {
        m_length = qMax(oldLength, offset + ProductRecord::kSize);
        // Handed back, so that the write can be taken back later.
        if (replaced)
            *replaced = FileUndo{catalogueName(), true, oldLength, offset, *covered, m_length, {}};
        // The record as it now stands in the file: reading it back right after the write needs no trip to the disk.
        m_readAhead = bytes;
        m_readAheadAt = offset;
        return Status();
    }
    if (reason.isEmpty())
        reason = fileaccess::systemReason();

    if (!covered->isEmpty())
        (void)fileaccess::writeAllAt(*m_file, offset, *covered);
    if (m_file->size() != oldLength)
        (void)fileaccess::truncate(*m_file, oldLength);
    return Status::failure(cannotWriteMessage(reason));
}

Result<FileUndo> Catalogue::undoOfPutBack(const FileUndo& replaced, const QByteArray& written)
{
    if (!isOpen())
        return Result<FileUndo>::failure(notOpenMessage());
    if (m_length != replaced.newLength)
        return Result<FileUndo>::failure(changedSinceWriteMessage());
    const Result<QByteArray> current = coveredBy(replaced.at);
    if (!current)
        return current.status();
    if (*current != written)
        return Result<FileUndo>::failure(changedSinceWriteMessage());
    return FileUndo{catalogueName(), true, m_length, replaced.at, *current, replaced.oldLength, {}};
}

Status Catalogue::putBack(const FileUndo& replaced)
{
    if (!isOpen())
        return Status::failure(notOpenMessage());
    if (!m_writable)
        return Status::failure(readOnlyMessage());
    const qint64 length = m_length;
    const Result<QByteArray> current = coveredBy(replaced.at);
    if (!current)
        return current.status();
    m_readAheadAt = -1;

    QString reason;
    if ((replaced.bytes.isEmpty() || fileaccess::writeAllAt(*m_file, replaced.at, replaced.bytes, &reason)) &&
        (length == replaced.oldLength || fileaccess::truncate(*m_file, replaced.oldLength, &reason)) &&
        fileaccess::syncData(*m_file)) {
        m_length = replaced.oldLength;
        m_count = static_cast<qint16>(m_length / ProductRecord::kSize);
        return Status();
    }
    if (reason.isEmpty())
        reason = fileaccess::systemReason();
    // The record as the write left it, at the length it made.
    (void)fileaccess::writeAllAt(*m_file, replaced.at, *current);
    if (m_file->size() != length)
        (void)fileaccess::truncate(*m_file, length);
    (void)fileaccess::syncData(*m_file);
    return Status::failure(cannotPutBackMessage(reason));
}

void Catalogue::setFixedText(TextField field, const QString& text)
{
    QString ProductRecord::*target = productfields::textMember(field);
    Q_ASSERT(target);
    const int width = ProductRecord::kFieldWidths[static_cast<size_t>(field)];
    QString fixed = text.left(width);
    // Half a surrogate pair is no character: drop it and let the filling take its place.
    if (fixed.size() == width && fixed.back().isHighSurrogate())
        fixed.chop(1);
    m_buffer.*target = fixed.leftJustified(width, u' ');
}

} // namespace core
