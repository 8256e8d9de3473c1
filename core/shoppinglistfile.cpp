/*
 * Ties the day's shopping list to one path, built once from the work folder; the file operations
 * pass that path to textfile and hand back its outcome unchanged.
 */
#include "shoppinglistfile.h"

#include "textfile.h"

#include <QDir>

ShoppingListFile::ShoppingListFile(const QString& workDir)
    : m_path(QDir(workDir).filePath(QString::fromUtf16(kShoppingListFileName)))
{
}

Status ShoppingListFile::appendLine(const QString& line) const
{
    return textfile::appendLine(m_path, line);
}

Result<QStringList> ShoppingListFile::readLines() const
{
    return textfile::readLines(m_path);
}

bool ShoppingListFile::fileExists() const
{
    return textfile::fileExists(m_path);
}

Status ShoppingListFile::removeFile() const
{
    return textfile::removeFile(m_path);
}

QString ShoppingListFile::productLine(const QString& remaining, const QString& average, const QString& name)
{
    // Three blanks precede 平均価格: two as separator, one its own. Nothing is trimmed.
    return QStringLiteral(" 残り") + remaining + QStringLiteral("  ") + QStringLiteral(" 平均価格") + average +
           QStringLiteral("  ") + name;
}
