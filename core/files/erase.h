// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/namelistfile.h"

#include <QString>
#include <functional>
#include <optional>

namespace core {

// The erase commands. Each takes the user's answer to its question and does the erasing. An erased file goes to the
// user's trash (made when missing, as the freedesktop.org trash standard says), so a mistaken erase can be undone
// there. Where the trash cannot take the file, the user is asked whether to erase it for good; only OK deletes it.

inline constexpr char16_t kEraseStoresQuestion[] = u"店名のデータを消去します。いいですか？";
inline constexpr char16_t kEraseCategoriesQuestion[] = u"分類のデータを消去します。いいですか？";
inline constexpr char16_t kEraseAllQuestion[] = u"お買得情報以外のデータをすべて消去します。いいですか？";

// Asks the question with OK and Cancel; true for OK.
using EraseQuestion = std::function<bool(const QString& question)>;

// Cancel: nothing, no message. OK: "ファイルを消去しました！" when the file was there and is gone,
// "すでにファイルは消去されています！" when there was none, or a message saying the file could not be erased. A file
// the trash cannot take is deleted only after askForGood answers OK; Cancel keeps it, with no further message.
[[nodiscard]] std::optional<QString> eraseNameList(const LineFile& list, bool confirmed,
                                                   const EraseQuestion& askForGood);

// Asked after the screen's question was answered OK: erases the files core/datafiles.h marks Trashed (the category
// list, the store list, the catalogue file and the purchase history), in that order, each step on its own: a missing
// file or one that cannot be erased is passed over. The notes and the shopping list stay. The first file the trash
// cannot take brings askForGood's question, whose answer holds for the files after it.
void eraseAllData(const QString& workDir, const EraseQuestion& askForGood);

// The question asked before a file is erased for good.
[[nodiscard]] QString eraseForGoodQuestion(const QString& fileName, bool others);

} // namespace core
