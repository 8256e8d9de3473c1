// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibrary>
#include <QString>

// One of the program's modules (the browser windows, the chart windows, the printer), loaded at its first use so
// that start-up does not pay for the libraries it brings, and kept loaded for the rest of the run: the web engine,
// Qt Charts and Qt's printing library cannot be unloaded while the application runs. A module exports one function,
// which gives its interface.
class ModuleLibrary {
public:
    // directory: where the module lies; the program's own (see modulePath) when empty.
    ModuleLibrary(const char* moduleName, const char* entryName, QString directory);
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    void setDirectory(const QString& directory) { m_directory = directory; }
    // The module's file, without its suffix.
    [[nodiscard]] QString path() const;
    // Whether the module's file is there: a module that is there and does not load is a fault, one that is not is a
    // package not installed.
    [[nodiscard]] bool installed() const;
    // Why the last load failed, in the system's words.
    [[nodiscard]] QString errorString() const { return m_library.errorString(); }

protected:
    // The module's one exported function; nullptr when the module or the function cannot be loaded.
    QFunctionPointer resolveEntry();

private:
    const char* m_moduleName;
    const char* m_entryName;
    QString m_directory;
    QLibrary m_library;
};

template <typename Module> class ModuleLoader : public ModuleLibrary {
public:
    using ModuleLibrary::ModuleLibrary;

    // The module's interface, loaded at the first call; nullptr when it cannot be loaded, which the next call tries
    // again. The caller tells the user why (errorString) in its own words.
    Module* module()
    {
        if (!m_module) {
            if (auto entry = reinterpret_cast<Module* (*)()>(resolveEntry()))
                m_module = entry();
        }
        return m_module;
    }
    [[nodiscard]] bool loaded() const { return m_module != nullptr; }

private:
    Module* m_module = nullptr;
};
