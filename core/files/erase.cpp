// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/erase.h"

#include "core/files/datafiles.h"
#include "core/files/namelistfile.h"
#include "core/files/writejournal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>

namespace core {

namespace {

// A trash holding this many files of one name takes no more of it: trying names never goes on without end.
constexpr int kNamesTried = 1000;

// Made private to the user where missing, the folders above it too, as the XDG base directory rules ask.
bool makePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makePrivateFolder(parent))
        return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(path).isDir();
}

// The user's home trash, $XDG_DATA_HOME/Trash with its "files" and "info", made as far as it is missing.
std::optional<QDir> homeTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return std::nullopt;
    const QDir trash(QDir(dataHome).filePath(QStringLiteral("Trash")));
    if (!makePrivateFolder(trash.filePath(QStringLiteral("files"))) ||
        !makePrivateFolder(trash.filePath(QStringLiteral("info"))))
        return std::nullopt;
    return trash;
}

QByteArray trashInfo(const QString& originalPath)
{
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(originalPath, "/") +
           "\nDeletionDate=" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
           "\n";
}

// Whether a new file can be made in the folder: permission bits say nothing of read-only mounts or immutable folders.
bool takesNewFile(const QDir& folder)
{
    QTemporaryFile probe(folder.filePath(QStringLiteral(".kaimonocho-XXXXXX")));
    return probe.open();
}

enum class Trashed { Moved, NoTrash, NotMoved };

// Moves the file into the trash beside its info file, which a file manager needs to put it back. Both folders are
// checked first: an info folder that takes no file would otherwise be tried name after name for ever. The info file
// is made new and so reserves the name.
Trashed moveToTrash(const QString& path)
{
    const std::optional<QDir> trash = homeTrash();
    if (!trash || !takesNewFile(QDir(trash->filePath(QStringLiteral("files")))))
        return Trashed::NoTrash;
    const QFileInfo source(path);
    const QByteArray info = trashInfo(source.absoluteFilePath());
    for (int n = 1; n <= kNamesTried; ++n) {
        const QString name = n == 1 ? source.fileName() : QStringLiteral("%1.%2").arg(source.fileName()).arg(n);
        const QString infoPath = trash->filePath(QStringLiteral("info/%1.trashinfo").arg(name));
        const QString trashedPath = trash->filePath(QStringLiteral("files/") + name);
        QFile infoFile(infoPath);
        if (!infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(infoPath) || QFileInfo(infoPath).isSymLink())
                continue;
            return Trashed::NoTrash;
        }
        const QFileInfo taken(trashedPath);
        if (taken.exists() || taken.isSymLink()) {
            infoFile.remove();
            continue;
        }
        const bool written = infoFile.write(info) == info.size() && infoFile.flush();
        infoFile.close();
        if (!written) {
            QFile::remove(infoPath);
            return Trashed::NoTrash;
        }
        // Across file systems rename copies the file and then removes it.
        if (QFile::rename(path, trashedPath))
            return Trashed::Moved;
        QFile::remove(infoPath);
        return Trashed::NotMoved;
    }
    return Trashed::NoTrash;
}

// Whether the user lets files go for good: asked once, at the first file the trash cannot take.
class ForGood {
public:
    ForGood(const EraseQuestion& ask, bool others) : m_ask(ask), m_others(others) {}
    bool allowed(const QString& fileName)
    {
        if (!m_answer)
            m_answer = m_ask(eraseForGoodQuestion(fileName, m_others));
        return *m_answer;
    }

private:
    const EraseQuestion& m_ask;
    bool m_others;
    std::optional<bool> m_answer;
};

enum class Erased { Gone, Kept, Failed };

// Only a plain file is erased: a folder that happens to carry the name is not this program's data.
Erased eraseFile(const QString& path, ForGood& forGood)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return Erased::Failed;
    const Trashed trashed = moveToTrash(path);
    if (trashed == Trashed::Moved)
        return Erased::Gone;
    // The file itself cannot be moved (a folder that may not be written, a file locked against change): deleting it
    // fails as well.
    if (trashed == Trashed::NotMoved)
        return Erased::Failed;
    if (!forGood.allowed(info.fileName()))
        return Erased::Kept;
    return QFile::remove(path) ? Erased::Gone : Erased::Failed;
}

} // namespace

QString eraseForGoodQuestion(const QString& fileName, bool others)
{
    return QStringLiteral("ごみ箱に移せないため、ファイル「%1」を完全に消去します。元に戻せません。いいですか？\n"
                          "%2（キャンセルを押すと、ファイルは消去せずに残します。）")
        .arg(fileName, others ? QStringLiteral("このあと消去するファイルも同じようにします。\n") : QString());
}

std::optional<QString> eraseNameList(const LineFile& list, bool confirmed, const EraseQuestion& askForGood)
{
    if (!confirmed)
        return std::nullopt;
    if (!list.fileExists())
        return QStringLiteral("すでにファイルは消去されています！");
    ForGood forGood(askForGood, false);
    const Erased erased = eraseFile(list.filePath(), forGood);
    if (erased == Erased::Kept)
        return std::nullopt;
    if (erased == Erased::Failed || list.fileExists())
        return QStringLiteral("ファイル「%1」を消去できませんでした。フォルダーへの書き込みが許可されていないか、"
                              "ファイルが使用中です。")
            .arg(list.fileName());
    return QStringLiteral("ファイルを消去しました！");
}

void eraseAllData(const QString& workDir, const EraseQuestion& askForGood)
{
    const QDir dir(workDir);
    ForGood forGood(askForGood, true);
    // What goes to the trash is a catalogue and a history that agree: a write a crash left half done is taken back
    // first.
    const WriteJournal journal(workDir);
    (void)journal.rollBack();
    // Each step on its own: a failure of one does not stop the next.
    for (const QString& name : dataFileNames(ErasePolicy::Trashed))
        (void)eraseFile(dir.filePath(name), forGood);
    // A journal that could not be rolled back names files that are gone: it would put old bytes into new ones.
    const QList<DataFile>& files = dataFiles();
    const auto left = [&](const DataFile& file) {
        return file.journalled && QFileInfo::exists(dir.filePath(file.name));
    };
    if (std::none_of(files.cbegin(), files.cend(), left))
        (void)journal.discard();
}

} // namespace core
