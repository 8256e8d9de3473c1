// SPDX-License-Identifier: GPL-3.0-or-later

#include "erase.h"

#include "catalogue.h"
#include "purchasehistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Whether the user's trash is there to take a file, made as the desktop would make it inside an existing data
// folder. Qt 6.4's moveToTrash, when it finds no trash, moves the file into "files" under the current directory,
// so it is called only when this holds.
bool homeTrashExists()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QFileInfo(dataHome).isDir())
        return false;
    const QString trash = QDir(dataHome).filePath(QStringLiteral("Trash"));
    if (!QFileInfo::exists(trash) && QDir(dataHome).mkdir(QStringLiteral("Trash")))
        QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(trash).isDir();
}

// Only a plain file is erased: a folder that happens to carry the name is not this program's data.
bool eraseFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    if (homeTrashExists() && QFile::moveToTrash(path))
        return true;
    return QFile::remove(path);
}

} // namespace

std::optional<QString> eraseNameList(const LineFile& list, bool confirmed)
{
    if (!confirmed)
        return std::nullopt;
    if (!list.fileExists())
        return QStringLiteral("すでにファイルは消去されています！");
    if (!eraseFile(list.filePath()) || list.fileExists())
        return QStringLiteral("ファイル「%1」を消去できませんでした。フォルダーへの書き込みが許可されていないか、"
                              "ファイルが使用中です。")
            .arg(list.fileName());
    return QStringLiteral("ファイルを消去しました！");
}

void eraseAllData(const QString& workDir, bool confirmed)
{
    if (!confirmed)
        return;
    const QDir dir(workDir);
    // Each step on its own: a failure of one does not stop the next.
    (void)eraseFile(LineFile::categories(workDir).filePath());
    (void)eraseFile(LineFile::stores(workDir).filePath());
    (void)eraseFile(dir.filePath(QString::fromUtf16(kCatalogueFileName)));
    // Its record numbers would point at the products entered after the erase.
    (void)eraseFile(dir.filePath(QString::fromUtf16(kPurchaseHistoryFileName)));
}
