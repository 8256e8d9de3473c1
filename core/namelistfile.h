#pragma once

#include "result.h"

#include <QString>
#include <QStringList>

inline constexpr char16_t kCategoryListFileName[] = u"分類";
inline constexpr char16_t kStoreListFileName[] = u"店名";

// A list of names the user picks from, one name per line, in the order added, duplicates and empty names included.
// Names are never trimmed.
class NameListFile {
public:
    NameListFile(QString workDir, QString fileName);
    static NameListFile categories(const QString& workDir) { return {workDir, QString::fromUtf16(kCategoryListFileName)}; }
    static NameListFile stores(const QString& workDir) { return {workDir, QString::fromUtf16(kStoreListFileName)}; }

    Status ensureExists() const;
    Result<QStringList> readNames() const;
    Status appendName(const QString& name) const;
    bool fileExists() const;
    Status removeFile() const;

    QString filePath() const { return m_path; }

private:
    QString m_path;
};
