// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/weekdaynotes.h"

#include <array>

namespace {

struct Weekday {
    const char16_t* name;
    const char16_t* fileName;
};

constexpr std::array<Weekday, 7> kWeekdays{{
    {u"月曜日", u"getu.rtf"},
    {u"火曜日", u"kaa.rtf"},
    {u"水曜日", u"sui.rtf"},
    {u"木曜日", u"moku.rtf"},
    {u"金曜日", u"kin.rtf"},
    {u"土曜日", u"do.rtf"},
    {u"日曜日", u"niti.rtf"},
}};

const Weekday& weekday(int dayOfWeek)
{
    Q_ASSERT(dayOfWeek >= kMonday && dayOfWeek <= kSunday);
    return kWeekdays.at(size_t(qBound(kMonday, dayOfWeek, kSunday) - kMonday));
}

} // namespace

QString weekdayName(int dayOfWeek)
{
    return QString::fromUtf16(weekday(dayOfWeek).name);
}

QString weekdayNoteFileName(int dayOfWeek)
{
    return QString::fromUtf16(weekday(dayOfWeek).fileName);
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
    Status first;
    for (int day = kMonday; day <= kSunday; ++day) {
        const Status status = LineFile::weekdayNote(workDir, day).ensureExists();
        if (!status && first)
            first = status;
    }
    return first;
}
