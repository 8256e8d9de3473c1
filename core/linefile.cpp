// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/linefile.h"

#include "core/textfile.h"

#include <QDir>
#include <QFileInfo>

LineFile::LineFile(const QString& workDir, const QString& fileName) : m_path(QDir(workDir).filePath(fileName)) {}

Status LineFile::ensureExists() const
{
    return textfile::ensureExists(m_path);
}

Result<QStringList> LineFile::readLines() const
{
    return textfile::readLines(m_path);
}

Status LineFile::appendLine(const QString& line, textfile::Appended* appended) const
{
    return textfile::appendLine(m_path, line, appended);
}

Status LineFile::appendLines(const QStringList& lines, textfile::Appended* appended) const
{
    if (lines.isEmpty())
        return {};
    // CR LF is the same two bytes in code page 932, so the joined text is the lines' bytes back to back, and one
    // append writes them all or none.
    return textfile::appendLine(m_path, lines.join(QStringLiteral("\r\n")), appended);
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
    return textfile::readText(m_path);
}

Result<textfile::ShownLines> LineFile::readShownLines() const
{
    return textfile::readLinesUpTo(m_path, textfile::kShownLimit);
}

Result<textfile::ShownText> LineFile::readShownText() const
{
    return textfile::readTextUpTo(m_path, textfile::kShownLimit);
}

Status LineFile::writeText(const QString& text) const
{
    return textfile::writeText(m_path, text);
}

QString LineFile::fileName() const
{
    return QFileInfo(m_path).fileName();
}
