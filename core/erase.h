// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "linefile.h"

#include <QString>
#include <optional>

// The erase commands. Each takes the user's answer to its question and does the erasing; nothing is asked here.
// An erased file goes to the desktop's trash where there is one, so a mistaken erase can be undone there, and is
// deleted otherwise: either way it is gone from the working directory.

inline constexpr char16_t kEraseStoresQuestion[] = u"店名のデータを消去します。いいですか？";
inline constexpr char16_t kEraseCategoriesQuestion[] = u"分類のデータを消去します。いいですか？";
inline constexpr char16_t kEraseAllQuestion[] = u"お買得情報以外のデータをすべて消去します。いいですか？";

// Cancel: nothing, no message. OK: "ファイルを消去しました！" when the file was there and is gone,
// "すでにファイルは消去されています！" when there was none, or a message saying the file could not be erased.
[[nodiscard]] std::optional<QString> eraseNameList(const LineFile& list, bool confirmed);

// Cancel: nothing. OK: the category list, the store list, the catalogue file and the purchase history, in that order,
// each step on its own: a missing file or one that cannot be erased is passed over. The notes and the shopping list
// stay.
void eraseAllData(const QString& workDir, bool confirmed);
