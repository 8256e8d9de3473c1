#include "linefile.h"

#include "cp932.h"
#include "textfile.h"
#include "weekdaynotes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

LineFile::LineFile(const QString& workDir, const QString& fileName) : m_path(QDir(workDir).filePath(fileName)) {}

LineFile LineFile::categories(const QString& workDir)
{
    return {workDir, QString::fromUtf16(kCategoryListFileName)};
}

LineFile LineFile::stores(const QString& workDir)
{
    return {workDir, QString::fromUtf16(kStoreListFileName)};
}

LineFile LineFile::shoppingList(const QString& workDir)
{
    return {workDir, QString::fromUtf16(kShoppingListFileName)};
}

LineFile LineFile::weekdayNote(const QString& workDir, int weekday)
{
    return {workDir, weekdayNoteFileName(weekday)};
}

Status LineFile::ensureExists() const
{
    return textfile::ensureExists(m_path);
}

Result<QStringList> LineFile::readLines() const
{
    return textfile::readLines(m_path);
}

Status LineFile::appendLine(const QString& line) const
{
    return textfile::appendLine(m_path, line);
}

Status LineFile::appendLines(const QStringList& lines) const
{
    if (lines.isEmpty())
        return {};
    // CR LF is the same two bytes in code page 932, so the joined text is the lines' bytes back to back, and one
    // append writes them all or none.
    return textfile::appendLine(m_path, lines.join(QStringLiteral("\r\n")));
}

bool LineFile::fileExists() const
{
    return textfile::fileExists(m_path);
}

Status LineFile::removeFile() const
{
    return textfile::removeFile(m_path);
}

Result<QString> LineFile::readText() const
{
    const Status cannotRead = Status::failure(QStringLiteral("ファイル「%1」を読み込めませんでした。").arg(fileName()));
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return cannotRead;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return cannotRead;
    // As readLines reads them: CR LF, CR and LF each end one line, and then zero bytes are left out, so a zero
    // between CR and LF keeps its (empty) line.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bytes.replace('\0', QByteArray());
    return cp932::decode(bytes);
}

Status LineFile::writeText(const QString& text) const
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = cp932::encode(lines);

    // Unbuffered: commit() does not notice a buffer that failed to reach the disk, so the one write's count decides.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Status::failure(QStringLiteral("ファイル「%1」を開けませんでした。").arg(fileName()));
    // Without a commit the half-written copy is discarded and the old file stays.
    if (file.write(bytes) == bytes.size() && file.commit())
        return {};
    return Status::failure(
        QStringLiteral(
            "ファイル「%1」に書き込めませんでした。ディスクの空きが足りないか、書き込みが許可されていません。")
            .arg(fileName()));
}

QString LineFile::fileName() const
{
    return QFileInfo(m_path).fileName();
}
