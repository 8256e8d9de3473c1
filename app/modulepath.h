// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where a module of the program lies: in the given folder when there is one; else beside the program in the build
// tree, and installed in the program's own folder of libraries.
[[nodiscard]] QString modulePath(const char* moduleName, const QString& directory);
