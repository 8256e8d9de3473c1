#pragma once

#include "result.h"

#include <QString>
#include <QStringList>

inline constexpr char16_t kShoppingListFileName[] = u"買い物";

// The day's shopping list: lines are only appended; the whole file is deleted by the clear command and at exit.
class ShoppingListFile {
public:
    explicit ShoppingListFile(const QString& workDir);

    Status appendLine(const QString& line) const;
    Result<QStringList> readLines() const;
    bool fileExists() const;
    Status removeFile() const;

    // " 残り" count "  " " 平均価格" average "  " name
    [[nodiscard]] static QString productLine(const QString& remaining, const QString& average, const QString& name);

    QString filePath() const { return m_path; }

private:
    QString m_path;
};
