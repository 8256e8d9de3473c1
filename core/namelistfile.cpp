/*
 * Passes each operation on a list of names to the textfile functions. The constructor joins folder
 * and file name once, and that path is all the other methods work from.
 */
#include "namelistfile.h"

#include "textfile.h"

#include <QDir>

NameListFile::NameListFile(QString workDir, QString fileName) : m_path(QDir(workDir).filePath(fileName)) {}

Status NameListFile::ensureExists() const
{
    return textfile::ensureExists(m_path);
}

Result<QStringList> NameListFile::readNames() const
{
    return textfile::readLines(m_path);
}

Status NameListFile::appendName(const QString& name) const
{
    return textfile::appendLine(m_path, name);
}

bool NameListFile::fileExists() const
{
    return textfile::fileExists(m_path);
}

Status NameListFile::removeFile() const
{
    return textfile::removeFile(m_path);
}
