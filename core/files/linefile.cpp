// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/linefile.h"

#include "core/files/fileaccess.h"
#include "core/text/cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace core {

namespace {

QString shownName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Each message ends with the system's reason, on a line of its own.
Status cannotOpen(const QString& path, const QString& reason)
{
    return Status::failure(
        fileaccess::withReason(QStringLiteral("ファイル「%1」を開けませんでした。").arg(shownName(path)), reason));
}

Status cannotRead(const QString& path, const QString& reason)
{
    return Status::failure(
        fileaccess::withReason(QStringLiteral("ファイル「%1」を読み込めませんでした。").arg(shownName(path)), reason));
}

Status cannotWrite(const QString& path, const QString& reason)
{
    return Status::failure(fileaccess::withReason(
        QStringLiteral(
            "ファイル「%1」に書き込めませんでした。ディスクの空きが足りないか、書き込みが許可されていません。")
            .arg(shownName(path)),
        reason));
}

struct Bytes {
    QByteArray bytes;
    bool whole = true;
};

// A code page 932 lead byte, which takes the byte after it into its character.
bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The bytes before limit, without a double-byte character the limit splits. Characters are counted from the last line
// end before the limit, where one always starts.
QByteArray cutAtCharacter(const QByteArray& bytes, qsizetype limit)
{
    const qsizetype lineStart = qMax(bytes.lastIndexOf('\r', limit - 1), bytes.lastIndexOf('\n', limit - 1)) + 1;
    qsizetype end = lineStart;
    while (end < limit) {
        const qsizetype length = isLeadByte(bytes.at(end)) ? 2 : 1;
        if (end + length > limit)
            break;
        end += length;
    }
    return bytes.left(end);
}

// The whole file, or no more than limit bytes of it when limit is not negative.
Result<Bytes> readBytes(const QString& path, qint64 limit = -1)
{
    QString reason;
    const std::unique_ptr<QFile> file = fileaccess::openRegularFile(path, QIODevice::ReadOnly, &reason);
    if (!file)
        return cannotRead(path, reason);
    // One byte past the limit tells whether the file goes on.
    Bytes read{.bytes = limit < 0 ? file->readAll() : file->read(limit + 1)};
    if (file->error() != QFileDevice::NoError)
        return cannotRead(path, file->errorString());
    if (limit >= 0 && read.bytes.size() > limit) {
        read.bytes = cutAtCharacter(read.bytes, qsizetype(limit));
        read.whole = false;
    }
    return read;
}

// A zero byte would become a zero character, which no field can store (it ends a field on reading); what the screen
// shows of a line is then what a write keeps of it.
QString decodeLine(QByteArray bytes)
{
    bytes.replace('\0', QByteArray());
    return cp932::decode(bytes);
}

// Split before decoding: CR and LF never occur inside a code page 932 character, and a broken character just before
// a line end then cannot swallow it. A lone LF ends a line too, as in a file edited on Linux.
QStringList splitLines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.append(decodeLine(bytes.mid(start, i - start)));
        i += (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') ? 2 : 1;
        start = i;
    }
    if (start < bytes.size())
        lines.append(decodeLine(bytes.mid(start)));
    return lines;
}

// As readLines reads them: CR LF, CR and LF each end one line, and then zero bytes are left out, so a zero between CR
// and LF keeps its (empty) line.
QString textOf(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bytes.replace('\0', QByteArray());
    return cp932::decode(bytes);
}

} // namespace

LineFile::LineFile(const QString& workDir, const QString& fileName) : m_path(QDir(workDir).filePath(fileName)) {}

LineFile LineFile::atPath(const QString& path)
{
    const QFileInfo info(path);
    return {info.path(), info.fileName()};
}

Status LineFile::ensureExists() const
{
    QString reason;
    if (!fileaccess::openRegularFile(m_path, QIODevice::Append, &reason))
        return cannotOpen(m_path, reason);
    return {};
}

Result<QStringList> LineFile::readLines() const
{
    const Result<Bytes> read = readBytes(m_path);
    if (!read)
        return read.status();
    return splitLines(read->bytes);
}

Result<textfile::ShownLines> LineFile::readLinesUpTo(qint64 limit) const
{
    const Result<Bytes> read = readBytes(m_path, limit);
    if (!read)
        return read.status();
    return textfile::ShownLines{.lines = splitLines(read->bytes), .whole = read->whole};
}

Status LineFile::appendLine(const QString& line, textfile::Appended* appended) const
{
    const QByteArray bytes = cp932::encode(line) + "\r\n";

    // Unbuffered, so the write below is the whole append and tells whether all of it reached the file. A dangling
    // link in the file's place counts as missing: the append makes the file it leads to.
    const bool existed = QFileInfo::exists(m_path);
    QString reason;
    const std::unique_ptr<QFile> file =
        fileaccess::openRegularFile(m_path, QIODevice::Append | QIODevice::Unbuffered, &reason);
    if (!file)
        return cannotOpen(m_path, reason);
    const qint64 oldSize = file->size();
    // On the disk before the screen shows the line: a power cut then loses nothing the user saw added.
    if (fileaccess::writeAll(*file, bytes, &reason)) {
        if (fileaccess::syncData(*file)) {
            if (appended)
                *appended = {.start = oldSize, .end = oldSize + bytes.size(), .lines = splitLines(bytes)};
            return {};
        }
        reason = fileaccess::systemReason();
    }
    // A partial line would join the next one; cut the file back to what it was, or take away the file this append
    // created (where a link led, the file, not the link), so that the folder is left as it was.
    (void)fileaccess::truncate(*file, oldSize);
    const fileaccess::FileIdentity made = fileaccess::identityOf(*file);
    file->close();
    if (!existed)
        (void)fileaccess::removeMadeFile(m_path, made);
    return cannotWrite(m_path, reason);
}

Result<QString> LineFile::readText() const
{
    const Result<Bytes> read = readBytes(m_path);
    if (!read)
        return read.status();
    return textOf(read->bytes);
}

Result<textfile::ShownText> LineFile::readTextUpTo(qint64 limit) const
{
    const Result<Bytes> read = readBytes(m_path, limit);
    if (!read)
        return read.status();
    return textfile::ShownText{.text = textOf(read->bytes), .whole = read->whole};
}

QString textfile::tooLargeToShowWhole(const QString& path)
{
    return QStringLiteral("ファイル「%1」は大きすぎるため、先頭の%2MBだけを表示します。")
        .arg(shownName(path))
        .arg(textfile::kShownLimit / (1024 * 1024));
}

Status LineFile::writeText(const QString& text) const
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = cp932::encode(lines);

    // A FIFO or a device in the note's place is not replaced by a file of ours.
    if (!fileaccess::isRegularOrMissing(m_path))
        return cannotOpen(m_path, fileaccess::notRegularReason());
    // Unbuffered: commit() does not notice a buffer that failed to reach the disk, so the one write's count decides.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return cannotOpen(m_path, file.errorString());
    // Without a commit the half-written copy is discarded and the old file stays.
    if (file.write(bytes) == bytes.size() && file.commit())
        return {};
    return cannotWrite(m_path, file.errorString());
}

bool LineFile::fileExists() const
{
    return QFileInfo(m_path).isFile();
}

Status LineFile::removeFile() const
{
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return Status::failure(QStringLiteral("ファイル「%1」がありません。").arg(shownName(m_path)));
    QFile file(m_path);
    if (!file.remove())
        return Status::failure(fileaccess::withReason(
            QStringLiteral("ファイル「%1」を削除できませんでした。").arg(shownName(m_path)), file.errorString()));
    return {};
}

Status LineFile::appendLines(const QStringList& lines, textfile::Appended* appended) const
{
    if (lines.isEmpty())
        return {};
    // CR LF is the same two bytes in code page 932, so the joined text is the lines' bytes back to back, and one
    // append writes them all or none.
    return appendLine(lines.join(QStringLiteral("\r\n")), appended);
}

Result<textfile::ShownLines> LineFile::readShownLines() const
{
    return readLinesUpTo(textfile::kShownLimit);
}

Result<textfile::ShownText> LineFile::readShownText() const
{
    return readTextUpTo(textfile::kShownLimit);
}

QString LineFile::fileName() const
{
    return QFileInfo(m_path).fileName();
}

} // namespace core
