// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/datafolder.h"

#include <QString>
#include <QStringList>

// What the command line asks for: start with the files in a folder, or only print help, the version or a refusal.
struct CommandLine {
    // false: print `output` and end with `exitCode`, without opening a window.
    bool start = true;
    core::DataFolderChoice folder;
    // Help or version text for standard output, or why the command line is refused, for standard error.
    QString output;
    int exitCode = 0;
};

// kaimonocho [--data-folder] [FOLDER], -h/--help, -v/--version; every text in Japanese. Needs no application object,
// so --help and --version work without a display.
[[nodiscard]] CommandLine parseCommandLine(const QStringList& arguments);

// The arguments as the system passed them, before an application object exists.
[[nodiscard]] QStringList commandLineArguments(int argc, char** argv);

// Prints the output of a command line that does not start the program, and gives its exit code.
int finishWithoutStarting(const CommandLine& command);

// The user's data folder for a start from the desktop: the executable's name under the user's data location
// (~/.local/share/kaimonocho), not the Japanese application name, so that it is easy to type and back up.
[[nodiscard]] QString userDataLocation();
