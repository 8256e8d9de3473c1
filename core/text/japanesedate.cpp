// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/text/japanesedate.h"

#include "core/text/conversions.h"

#include <array>
#include <memory>
#include <optional>
#include <unicode/ucal.h>
#include <unicode/udat.h>

namespace core {

namespace {

constexpr char kJapaneseCalendarLocale[] = "ja_JP@calendar=japanese";
// Julian day of 1970-01-01, the origin of ICU's UDate.
constexpr qint64 kUnixEpochJulianDay = 2440588;

struct CalendarCloser {
    void operator()(UCalendar* calendar) const { ucal_close(calendar); }
};
struct FormatCloser {
    void operator()(UDateFormat* format) const { udat_close(format); }
};

struct EraYear {
    QString eraName;
    int year = 0;
};

// The local date and time as if they were UTC, so no time zone (the process's or ICU's default) can move the day.
UDate zoneFreeMillis(const QDateTime& dateTime)
{
    const qint64 days = dateTime.date().toJulianDay() - kUnixEpochJulianDay;
    return double(days) * double(kMsecsPerDay) + double(dateTime.time().msecsSinceStartOfDay());
}

// The era formatter, opened once: opening it loads the calendar's data, which costs more than the clock's every
// formatting together. Null when ICU cannot open it.
const UDateFormat* eraFormat()
{
    static constexpr UChar kZone[] = u"UTC";
    static constexpr UChar kEraPattern[] = u"GGGG";
    static const std::unique_ptr<UDateFormat, FormatCloser> format = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UDateFormat, FormatCloser> opened(
            udat_open(UDAT_PATTERN, UDAT_PATTERN, kJapaneseCalendarLocale, kZone, -1, kEraPattern, -1, &status));
        if (U_FAILURE(status))
            opened.reset();
        return opened;
    }();
    return format.get();
}

// Era name and year within the era, both taken from one ICU calendar so that they always agree. The fields are read
// rather than formatted with a year pattern, because ICU writes the first year of an era as 元.
std::optional<EraYear> eraYear(const QDateTime& dateTime)
{
    const UDateFormat* format = eraFormat();
    if (!format)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // A calendar of its own: the shared formatter's is left as it was opened.
    std::unique_ptr<UCalendar, CalendarCloser> calendar(ucal_clone(udat_getCalendar(format), &status));
    if (U_FAILURE(status))
        return std::nullopt;

    const UDate millis = zoneFreeMillis(dateTime);
    ucal_setMillis(calendar.get(), millis, &status);
    const int year = ucal_get(calendar.get(), UCAL_YEAR, &status);
    if (U_FAILURE(status))
        return std::nullopt;

    std::array<UChar, 64> buffer{};
    const int length = udat_formatCalendar(format, calendar.get(), buffer.data(), int(buffer.size()), nullptr, &status);
    if (U_FAILURE(status) || length <= 0)
        return std::nullopt;
    return EraYear{.eraName = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), length),
                   .year = year};
}

} // namespace

QString weekdayName(int weekday)
{
    static constexpr std::array<const char16_t*, 7> kNames = {u"月曜日", u"火曜日", u"水曜日", u"木曜日",
                                                              u"金曜日", u"土曜日", u"日曜日"};
    Q_ASSERT(weekday >= kMonday && weekday <= kSunday);
    return QString::fromUtf16(kNames.at(size_t(qBound(kMonday, weekday, kSunday) - kMonday)));
}

QString weekdayName(const QDate& date)
{
    if (!date.isValid())
        return {};
    return weekdayName(date.dayOfWeek());
}

QString japaneseDateText(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();

    // Without ICU's calendar data the Western year stands in, so the clock still shows the right day.
    const std::optional<EraYear> era = eraYear(dateTime);
    const QString eraPart = era ? era->eraName + QLatin1Char(' ') : QString();

    return QStringLiteral("%1%2年%3月%4日 %5:%6 %7")
        .arg(eraPart)
        .arg(era ? era->year : date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(weekdayName(date));
}

QString titleText(const QString& prefix, const QDateTime& dateTime)
{
    return prefix + japaneseDateText(dateTime);
}

QString dayCaption(const QDate& date)
{
    return QStringLiteral("今日は") + weekdayName(date) + QStringLiteral("です");
}

} // namespace core
