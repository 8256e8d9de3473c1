// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/linefile.h"
#include "core/result.h"
#include "core/text/japanesedate.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace core {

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

// Today's note as the list screen shows it: the note of the weekday the name gives, read no further than the screens
// show. No note for a text that names no weekday, and a note taken away while the program runs is an empty note.
struct TodaysNote {
    QStringList lines;
    QString tooLargeMessage; // what to tell once when the note goes on beyond what is shown; empty when it is whole
};
[[nodiscard]] Result<TodaysNote> readTodaysNote(const QString& workDir, const QString& weekdayName);

// The seven notes for the editor, Monday first. A note that cannot be read shows empty, and one too large to show
// whole shows its beginning, read-only, so that an untouched note is never written back. The messages tell each
// kind once for all the notes; empty when there is nothing to tell.
struct EditorNote {
    QString text;
    bool readOnly = false;
};
struct EditorNotes {
    std::array<EditorNote, 7> notes;
    QString unreadableMessage;
    QString tooLargeMessage;
};
[[nodiscard]] EditorNotes loadEditorNotes(const QString& workDir);

// The one question before anything is written when notes to be written hold characters the files cannot store;
// empty when none does. texts: the notes to be written, Monday first; an absent one is not written.
[[nodiscard]] QString lostCharactersQuestion(const std::array<std::optional<QString>, 7>& texts);

// Writes the notes to be written in weekday order, and a note whose file went missing, which is brought back;
// a note that was not changed is left byte for byte. Stops at the first that cannot be written, with the question
// whether to go back without the rest. saved learns which were written.
[[nodiscard]] Status saveEditorNotes(const QString& workDir, const std::array<std::optional<QString>, 7>& changed,
                                     const std::array<QString, 7>& texts, std::array<bool, 7>& saved);

} // namespace core
