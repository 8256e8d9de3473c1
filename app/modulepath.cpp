// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/modulepath.h"

#include <QCoreApplication>
#include <QDir>

// Builds a module's path without the .so suffix, which QLibrary adds itself when loading.
QString modulePath(const char* moduleName, const QString& directory)
{
    const QString name = QString::fromLatin1(moduleName);
    if (!directory.isEmpty())
        return QDir(directory).filePath(name);
    const QDir programDir(QCoreApplication::applicationDirPath());
#ifdef KAIMONOCHO_INSTALLED_MODULE_DIR
    const QDir installed(programDir.filePath(QStringLiteral(KAIMONOCHO_INSTALLED_MODULE_DIR)));
    const QString file = name + QStringLiteral(".so");
    // The copy beside the program wins; when neither place has the file, the path beside the
    // program is returned all the same.
    if (!programDir.exists(file) && installed.exists(file))
        return installed.filePath(name);
#endif
    return programDir.filePath(name);
}
