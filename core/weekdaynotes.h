// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/japanesedate.h"
#include "core/linefile.h"
#include "core/result.h"

#include <QString>
#include <optional>

// The seven weekday notes: plain text in code page 932 with CR LF, whatever their extension says. Weekdays count as
// kMonday … kSunday of japanesedate.h, and the notes are found by weekdayName.
using WeekdayNoteFile = LineFile;

// "getu.rtf", "kaa.rtf", "sui.rtf", "moku.rtf", "kin.rtf", "do.rtf", "niti.rtf".
[[nodiscard]] QString weekdayNoteFileName(int weekday);
[[nodiscard]] WeekdayNoteFile weekdayNoteFile(const QString& workDir, int weekday);
// The first weekday, in order, whose name equals the text exactly; none for any other text.
[[nodiscard]] std::optional<int> weekdayOfName(const QString& name);
// "本日　　" name "  のお買得情報です": two ideographic spaces after 本日, two half-width spaces before の.
[[nodiscard]] QString todaysNotesHeading(const QString& weekdayName);

// ensureExists for the seven notes in order. All seven are tried; the first failure is reported.
Status ensureWeekdayNotesExist(const QString& workDir);
