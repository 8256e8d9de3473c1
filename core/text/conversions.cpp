// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/text/conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace core {

namespace {

// Turns text into numbers and day counts, and both back into text, without depending on the
// process locale. For numbers, scanNumber collects the digits and decimalValue values them;
// leadingNumber accepts whatever the scan found, while strictNumber also demands that it reached
// the end of the text. Neither folds full-width characters itself, so such text has to go through
// foldNumberText first. For dates, parseDate splits the text, has parseCalendarDate and parseTime
// check the halves and joins them with dateValue, and dateText takes the day count apart again.
// Both directions count from the constant zeroDate, the one value they share.
bool isDigit(QChar c)
{
    // ASCII digits alone count, because callers narrow the unit to char or subtract '0';
    // QChar::isDigit would also let full-width and other scripts' digits through.
    return c >= u'0' && c <= u'9';
}

// Gives -1 for anything that is no hexadecimal digit. For octal the caller also compares with the
// base, so "&O18" stops at the 8 and reads as 1.
int hexDigit(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The pieces of a decimal number as read from the text, digits only.
struct DecimalParts {
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
    bool negativeExponent = false;
    std::string exponentDigits;
};

// std::from_chars, unlike strtod, never looks at the C locale's decimal separator.
double decimalValue(const DecimalParts& parts)
{
    // The text is rebuilt in the one spelling from_chars reads: ".5" becomes "0.5", and a D
    // exponent has become "e" by now.
    std::string text = parts.integerDigits.empty() ? std::string("0") : parts.integerDigits;
    if (!parts.fractionDigits.empty())
        text += '.' + parts.fractionDigits;
    long long exponent = 0;
    if (!parts.exponentDigits.empty()) {
        text += parts.negativeExponent ? "e-" : "e";
        text += parts.exponentDigits;
        // This copy of the exponent serves the overflow test below. The cap keeps a very long run
        // of digits from overflowing the integer; from_chars still gets all the digits.
        for (char c : parts.exponentDigits)
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (parts.negativeExponent)
            exponent = -exponent;
    }

    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    Q_UNUSED(end);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; tell overflow from underflow by the decimal magnitude.
        const auto firstSignificant = parts.integerDigits.find_first_not_of('0');
        // The magnitude is roughly the position of the first significant digit. "1E400" gives 400
        // + 1 = 401, so infinity; "0.001E-400" gives -400 - 2 = -402, so 0.
        long long magnitude = exponent;
        if (firstSignificant != std::string::npos) {
            magnitude += static_cast<long long>(parts.integerDigits.size() - firstSignificant);
        } else {
            const auto firstFraction = parts.fractionDigits.find_first_not_of('0');
            magnitude -= firstFraction == std::string::npos ? 0 : static_cast<long long>(firstFraction);
        }
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    // Adding +0 turns -0 into 0, so no caller ever shows "-0".
    return (parts.negative ? -value : value) + 0.0;
}

enum class Grouping { None, Commas };

// Without a value, end is 0. With one, end lets strictNumber tell "12" from "12abc".
struct ScannedNumber {
    std::optional<double> value; // nullopt: the text starts with no number
    qsizetype end = 0;           // where the number's text ends
};

// The number at the start of the text: &H or &O and their digits, or a sign, digits with one decimal point and an
// E or D exponent. An exponent letter without digits ends the number before it. With Commas a "," may stand between
// two digits of the integer part.
ScannedNumber scanNumber(QStringView s, Grouping grouping)
{
    const qsizetype n = s.size();
    if (n >= 2 && s[0] == u'&') {
        const QChar kind = s[1].toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base != 0) {
            qsizetype i = 2;
            double value = 0;
            for (; i < n; ++i) {
                const int digit = hexDigit(s[i]);
                if (digit < 0 || digit >= base)
                    break;
                // Accumulating in a double means long digit runs lose precision instead of
                // wrapping round, and the result is never negative: &HFF is 15 * 16 + 15 = 255,
                // &HFFFF is 65535.
                value = value * base + digit;
            }
            if (i == 2)
                return {.value = std::nullopt, .end = 0};
            return {.value = value, .end = i};
        }
    }

    DecimalParts parts;
    qsizetype i = 0;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        parts.negative = s[i] == u'-';
        ++i;
    }
    // Group lengths are not checked: "1,234" reads as 1234 and "1,2" as 12. In "1,,2" the first
    // comma has no digit after it, so the number ends at 1.
    for (; i < n; ++i) {
        if (isDigit(s[i]))
            parts.integerDigits += char(s[i].unicode());
        else if (grouping == Grouping::Commas && s[i] == u',' && !parts.integerDigits.empty() && i + 1 < n &&
                 isDigit(s[i + 1]))
            continue; // a group separator between two digits
        else
            break;
    }
    // The point is consumed even when no digit follows, so "5." is a complete number to
    // strictNumber.
    if (i < n && s[i] == u'.') {
        for (++i; i < n && isDigit(s[i]); ++i)
            parts.fractionDigits += char(s[i].unicode());
    }
    // A lone sign or point is no number, and neither is empty text.
    if (parts.integerDigits.empty() && parts.fractionDigits.empty())
        return {.value = std::nullopt, .end = 0};
    // The exponent is read ahead with j, and i moves on only once a digit has turned up. "12E+"
    // therefore gives 12 with the end at 2: leadingNumber takes 12, strictNumber refuses.
    if (i < n && QStringLiteral("EeDd").contains(s[i])) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) {
            negativeExponent = s[j] == u'-';
            ++j;
        }
        std::string exponentDigits;
        for (; j < n && isDigit(s[j]); ++j)
            exponentDigits += char(s[j].unicode());
        if (!exponentDigits.empty()) {
            parts.negativeExponent = negativeExponent;
            parts.exponentDigits = std::move(exponentDigits);
            i = j;
        }
    }
    return {.value = decimalValue(parts), .end = i};
}

bool isSurroundingBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The result is a view into the caller's string, which must outlive it unchanged. Text of nothing
// but blanks gives an empty view.
QStringView withoutSurroundingBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSurroundingBlank(text[begin]))
        ++begin;
    while (end > begin && isSurroundingBlank(text[end - 1]))
        --end;
    return QStringView(text).sliced(begin, end - begin);
}

// H:mm or H:mm:ss; each field takes one or two digits, so 9:7 reads as 9:07.
std::optional<QTime> parseTime(QStringView text)
{
    const auto parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int fields[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts[i];
        // split keeps empty pieces, so "9:" is caught here. After this check toInt sees one or two
        // ASCII digits and cannot fail.
        if (part.isEmpty() || part.size() > 2 || !std::all_of(part.begin(), part.end(), isDigit))
            return std::nullopt;
        fields[i] = part.toInt();
    }
    if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59)
        return std::nullopt;
    return QTime(fields[0], fields[1], fields[2]);
}

std::optional<QDate> parseCalendarDate(QStringView text)
{
    QStringView year, month, day;
    // The length is tested first because begin() + 4 must not pass the end of a shorter text.
    if (text.size() >= 4 && std::all_of(text.begin(), text.begin() + 4, isDigit) && text.endsWith(u'日')) {
        // yyyy年M月d日
        const qsizetype yearMark = text.indexOf(u'年');
        const qsizetype monthMark = text.indexOf(u'月');
        // A missing 月 gives -1, which the second comparison also catches.
        if (yearMark != 4 || monthMark < yearMark)
            return std::nullopt;
        year = text.first(4);
        month = text.sliced(yearMark + 1, monthMark - yearMark - 1);
        // The 2 taken off stands for 月 and the closing 日. In "2003年11月5日" the marks are at 4 and 7
        // and the size is 10, so the month has 7 - 4 - 1 = 2 characters and the day 10 - 7 - 2 =
        // 1.
        day = text.sliced(monthMark + 1, text.size() - monthMark - 2);
    } else {
        if (text.size() < 5 || (text[4] != u'/' && text[4] != u'-'))
            return std::nullopt;
        const QChar separator = text[4];
        // Splitting at the first separator found makes both the same: "2003/11-05" yields two
        // parts and is refused.
        const auto parts = text.split(separator);
        if (parts.size() != 3)
            return std::nullopt;
        year = parts[0];
        month = parts[1];
        day = parts[2];
    }
    const auto allDigits = [](QStringView s) { return std::all_of(s.begin(), s.end(), isDigit); };
    if (year.size() != 4 || month.isEmpty() || month.size() > 2 || day.isEmpty() || day.size() > 2 ||
        !allDigits(year) || !allDigits(month) || !allDigits(day))
        return std::nullopt;
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    // Digits in the right places can still name no day, such as 2003/2/30.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// 1899-12-30, the day count 0; constant-initialised so that code running before main() sees it too.
constexpr QDate zeroDate = QDate::fromJulianDay(2415019);

// Round half to even without relying on the floating-point environment's rounding mode.
double roundHalfEven(double number)
{
    const double below = std::floor(number);
    const double rest = number - below;
    if (rest < 0.5)
        return below;
    if (rest > 0.5)
        return below + 1;
    // Exactly halfway, the even neighbour wins: 2.5 gives 2 and 3.5 gives 4. For -2.5 below is -3,
    // whose remainder is -1 and not 0, so the result is -2.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

template <typename Int> std::optional<Int> toInt(double number)
{
    // NaN would pass both range comparisons below, as each is false for it, and converting it to
    // an integer is undefined.
    if (std::isnan(number))
        return std::nullopt;
    const double rounded = roundHalfEven(number);
    // The range is tested after rounding: for qint16, 32767.4 fits, but 32767.5 rounds to 32768
    // and is refused. Infinities are refused here too.
    if (rounded < std::numeric_limits<Int>::min() || rounded > std::numeric_limits<Int>::max())
        return std::nullopt;
    return static_cast<Int>(rounded);
}

} // namespace

double leadingNumber(const QString& text)
{
    // Blanks go before the scan, so those between digits vanish as well: "1 2 3" reads as 123.
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n')
            compact.append(c);
    }
    return scanNumber(compact, Grouping::None).value.value_or(0);
}

QString foldNumberText(const QString& text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text;
    QString folded = text.normalized(QString::NormalizationForm_KC);
    // NFKC leaves U+2212 as it is, so it needs a replacement of its own.
    folded.replace(QChar(u'\u2212'), QLatin1Char('-'));
    return folded;
}

std::optional<double> strictNumber(const QString& text)
{
    const QStringView s = withoutSurroundingBlanks(text);
    const ScannedNumber scanned = scanNumber(s, Grouping::Commas);
    // The finiteness test refuses text like "1E400", which the scan reads as infinity;
    // leadingNumber lets that infinity through.
    if (!scanned.value || scanned.end != s.size() || !std::isfinite(*scanned.value))
        return std::nullopt;
    return scanned.value;
}

std::optional<qint16> toInt16(double number)
{
    return toInt<qint16>(number);
}

std::optional<qint32> toInt32(double number)
{
    return toInt<qint32>(number);
}

QString numberText(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    // Negative zero compares equal to 0, so it too is shown without a sign.
    if (number == 0)
        return QStringLiteral("0");
    // "%.15G" as the C library would print it in the "C" locale, whatever the process locale is.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 15);
    Q_UNUSED(error);
    QString text = QString::fromLatin1(buffer, end - buffer);
    return text.toUpper();
}

QString intText(qint64 number)
{
    return QString::number(number);
}

double dateValue(const QDate& date, const QTime& time)
{
    // An invalid date has no day count; it reads as the zero date.
    if (!date.isValid())
        return 0;
    const double days = static_cast<double>(zeroDate.daysTo(date));
    // An invalid time counts as midnight.
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / double(kMsecsPerDay) : 0.0;
    return days < 0 ? days - fraction : days + fraction;
}

QString dateText(double date)
{
    // Outside years 1..9999 (and for NaN) there is no text a user could type back, so there is none at all.
    static const double firstDay = static_cast<double>(zeroDate.daysTo(QDate(1, 1, 1)));
    static const double lastDay = static_cast<double>(zeroDate.daysTo(QDate(9999, 12, 31)));
    if (std::isnan(date))
        return QString();
    // Truncating toward zero undoes dateValue's sign rule: -1.25 splits into day -1 and 0.25 of a
    // day, which is 6:00:00.
    const double day = std::trunc(date);
    // This has to come before the cast to qint64 below, which is undefined for infinities and
    // values too large for the type.
    if (day < firstDay || day > lastDay)
        return QString();

    constexpr qint64 secondsPerDay = kMsecsPerDay / 1000;
    qint64 seconds = std::llround(std::fabs(date - day) * double(secondsPerDay));
    QDate calendarDate = zeroDate.addDays(static_cast<qint64>(day));
    // Rounding to whole seconds can fill the day: 0.999999 gives 86399.91, rounded to 86400, which
    // would print as 24:00:00. It becomes midnight of the next day, and after the last day of 9999
    // there is no such day to show.
    if (seconds >= secondsPerDay) {
        seconds = 0;
        calendarDate = calendarDate.addDays(1);
        if (calendarDate.year() > 9999)
            return QString();
    }

    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600)
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // The zero date stands for "no date", so typing 1899/12/30 comes back as 0:00:00.
    if (calendarDate == zeroDate)
        return time;
    const QString text = QStringLiteral("%1/%2/%3")
                             .arg(calendarDate.year(), 4, 10, QLatin1Char('0'))
                             .arg(calendarDate.month(), 2, 10, QLatin1Char('0'))
                             .arg(calendarDate.day(), 2, 10, QLatin1Char('0'));
    return seconds == 0 ? text : text + QLatin1Char(' ') + time;
}

std::optional<double> parseDate(const QString& text)
{
    const QStringView s = withoutSurroundingBlanks(text);
    if (s.isEmpty())
        return std::nullopt;

    // Only a space separates date and time, and further spaces after it are skipped below. The
    // outer blanks are already gone, so something always follows the space.
    const qsizetype space = s.indexOf(u' ');
    const QStringView datePart = space < 0 ? s : s.first(space);
    QStringView timePart;
    if (space >= 0) {
        timePart = s.sliced(space);
        while (!timePart.isEmpty() && timePart.front() == u' ')
            timePart = timePart.sliced(1);
    }

    // A time alone counts from the zero date: "9:07" is 547 of 1440 minutes, about 0.38.
    if (space < 0 && datePart.contains(u':')) {
        const auto time = parseTime(datePart);
        if (!time)
            return std::nullopt;
        return dateValue(zeroDate, *time);
    }
    const auto date = parseCalendarDate(datePart);
    if (!date)
        return std::nullopt;
    if (space < 0)
        return dateValue(*date);
    // A bad time fails the whole text rather than leaving the date alone. With a good one,
    // "2003/11/05 12:00" gives 37930.5.
    const auto time = parseTime(timePart);
    if (!time)
        return std::nullopt;
    return dateValue(*date, *time);
}

} // namespace core
