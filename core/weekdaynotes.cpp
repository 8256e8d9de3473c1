// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/weekdaynotes.h"

#include <array>

namespace {

// The position in the array is the weekday minus kMonday, so the order must stay Monday to Sunday:
// getu.rtf at 0, niti.rtf at 6.
constexpr std::array<const char16_t*, 7> kNoteFileNames{u"getu.rtf", u"kaa.rtf", u"sui.rtf", u"moku.rtf",
                                                         u"kin.rtf",  u"do.rtf",  u"niti.rtf"};

} // namespace

QString weekdayNoteFileName(int weekday)
{
    Q_ASSERT(weekday >= kMonday && weekday <= kSunday);
    // Where Q_ASSERT is compiled out, qBound still keeps the index inside the array: weekday 0
    // gives getu.rtf, 9 gives niti.rtf.
    return QString::fromUtf16(kNoteFileNames.at(size_t(qBound(kMonday, weekday, kSunday) - kMonday)));
}

WeekdayNoteFile weekdayNoteFile(const QString& workDir, int weekday)
{
    return {workDir, weekdayNoteFileName(weekday)};
}

std::optional<int> weekdayOfName(const QString& name)
{
    for (int day = kMonday; day <= kSunday; ++day) {
        if (name == weekdayName(day))
            return day;
    }
    return std::nullopt;
}

QString todaysNotesHeading(const QString& weekdayName)
{
    return QStringLiteral("本日　　") + weekdayName + QStringLiteral("  のお買得情報です");
}

Status ensureWeekdayNotesExist(const QString& workDir)
{
    // Starts as a success. The test of first below lets one failure in; later ones do not replace
    // it, and the loop still goes on to Sunday.
    Status first;
    for (int day = kMonday; day <= kSunday; ++day) {
        const Status status = weekdayNoteFile(workDir, day).ensureExists();
        if (!status && first)
            first = status;
    }
    return first;
}

Result<TodaysNote> readTodaysNote(const QString& workDir, const QString& weekdayName)
{
    const std::optional<int> weekday = weekdayOfName(weekdayName);
    // A text that names no weekday is not an error: the result is an empty note, the same as for a
    // weekday without a file.
    if (!weekday)
        return TodaysNote();
    const LineFile note = weekdayNoteFile(workDir, *weekday);
    if (!note.fileExists())
        return TodaysNote();
    const Result<textfile::ShownLines> read = note.readShownLines();
    if (!read)
        return read.status();
    TodaysNote shown;
    shown.lines = read->lines;
    // The lines already read are kept beside the message, so the beginning can still be shown.
    if (!read->whole)
        shown.tooLargeMessage = textfile::tooLargeToShowWhole(note.filePath());
    return shown;
}
