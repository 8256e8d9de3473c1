// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/linefile.h"

#include <QString>

namespace core {

// The category list "分類" and the store list "店名": one name per line, in the order added, duplicates and empty
// names included. Names are never trimmed.
using NameListFile = LineFile;

inline constexpr char16_t kCategoryListFileName[] = u"分類";
inline constexpr char16_t kStoreListFileName[] = u"店名";

[[nodiscard]] inline NameListFile categoryListFile(const QString& workDir)
{
    return {workDir, QString::fromUtf16(kCategoryListFileName)};
}

[[nodiscard]] inline NameListFile storeListFile(const QString& workDir)
{
    return {workDir, QString::fromUtf16(kStoreListFileName)};
}

} // namespace core
