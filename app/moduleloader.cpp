// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/moduleloader.h"

#include "app/modulepath.h"

#include <QFileInfo>

// Works out where a module's file lies, tests whether it exists and resolves its entry function.
ModuleLibrary::ModuleLibrary(const char* moduleName, const char* entryName, QString directory)
    : m_moduleName(moduleName), m_entryName(entryName), m_directory(std::move(directory))
{
}

QString ModuleLibrary::path() const
{
    return modulePath(m_moduleName, m_directory);
}

bool ModuleLibrary::installed() const
{
    // path() leaves out the suffix, which QLibrary can add itself but a plain existence test
    // cannot.
    return QFileInfo::exists(path() + QStringLiteral(".so"));
}

QFunctionPointer ModuleLibrary::resolveEntry()
{
    m_library.setFileName(path());
    return m_library.resolve(m_entryName);
}
