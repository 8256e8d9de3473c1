// SPDX-License-Identifier: GPL-3.0-or-later
// Every conversion between the text of a box and a number or a date. The input is a text (as UTF-8) and, when it is
// long enough, its first eight bytes are also a double; the numbers the texts read as are checked as well.
#include "core/rules/entry.h"
#include "core/rules/pagemodel.h"
#include "core/rules/shoppinglist.h"
#include "core/text/conversions.h"
#include "tests/fuzz/fuzzsupport.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using namespace core;

namespace {

const QDate kZeroDate(1899, 12, 30);
const double kFirstDay = double(kZeroDate.daysTo(QDate(1, 1, 1)));
const double kLastDay = double(kZeroDate.daysTo(QDate(9999, 12, 31)));

// numberText keeps 15 significant digits; above this the text rounds past the largest double and reads as no number.
constexpr double kLargestReadable = 1.797693134862315e308;

// The moment a date stands for, in days from the zero date: before it the fraction still runs forward in time.
double moment(double date)
{
    const double day = std::trunc(date);
    return day + std::fabs(date - day);
}

template <typename Int> void checkRounding(double number, std::optional<Int> rounded)
{
    constexpr double lowest = double(std::numeric_limits<Int>::min());
    constexpr double highest = double(std::numeric_limits<Int>::max());
    // Halves go to the even neighbour, so -32768.5 still fits and 32767.5 no longer does.
    const bool fits = !std::isnan(number) && number >= lowest - 0.5 && number < highest + 0.5;
    FUZZ_CHECK(rounded.has_value() == fits);
    if (rounded)
        FUZZ_CHECK(double(*rounded) == std::nearbyint(number)); // the default rounding mode: nearest, ties to even
}

void checkNumber(double number)
{
    checkRounding(number, toInt16(number));
    checkRounding(number, toInt32(number));

    const QString text = numberText(number);
    FUZZ_CHECK(!text.isEmpty());
    FUZZ_CHECK(!text.startsWith(u' ') && !text.contains(u','));
    if (std::isnan(number)) {
        FUZZ_CHECK(text == u"NaN");
    } else if (std::isfinite(number) && std::fabs(number) < kLargestReadable) {
        // The text reads back as the number up to its 15 digits, and from then on exactly.
        const std::optional<double> back = strictNumber(text);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(*back == number || std::fabs(*back - number) <= std::fabs(number) * 1e-14);
        FUZZ_CHECK(numberText(*back) == text);
        FUZZ_CHECK(leadingNumber(text) == *back);
        FUZZ_CHECK(*back != 0 || text == u"0"); // never "-0"
    }

    const QString date = dateText(number);
    if (date.isEmpty()) {
        // Only what no one could type back has no text.
        FUZZ_CHECK(!(std::isfinite(number) && number >= kFirstDay + 1 && number <= kLastDay - 1));
        return;
    }
    const std::optional<double> parsed = parseDate(date);
    FUZZ_CHECK(parsed.has_value());
    FUZZ_CHECK(dateText(*parsed) == date);
    FUZZ_CHECK(std::fabs(moment(*parsed) - moment(number)) <= 0.5 / 86400 + 1e-9);
    // Whole seconds read back exactly.
    FUZZ_CHECK(parseDate(dateText(*parsed)) == *parsed);
}

void checkText(const QString& text)
{
    const double leading = leadingNumber(text);
    FUZZ_CHECK(!std::isnan(leading));
    checkNumber(leading);

    if (const std::optional<double> strict = strictNumber(text)) {
        FUZZ_CHECK(std::isfinite(*strict));
        // Without group separators the whole number is also the longest numeric beginning.
        if (!text.contains(u','))
            FUZZ_CHECK(leadingNumber(text) == *strict);
        checkNumber(*strict);
    }

    if (const std::optional<double> date = parseDate(text)) {
        FUZZ_CHECK(std::isfinite(*date));
        FUZZ_CHECK(moment(*date) >= kFirstDay && moment(*date) < kLastDay + 1);
        const QString shown = dateText(*date);
        FUZZ_CHECK(!shown.isEmpty());
        FUZZ_CHECK(parseDate(shown) == *date);
        checkNumber(*date);
    }

    // The record box: a record number is at least 1 and is the rounded leading number.
    if (const Result<qint32> recordNo = recordNumberOf(text)) {
        FUZZ_CHECK(*recordNo >= 1);
        FUZZ_CHECK(toInt32(leading) == *recordNo);
    } else {
        FUZZ_CHECK(!recordNo.message().isEmpty());
    }
    // A box "<" or ">" has stepped can be stepped again, unless its number has grown past what a text can hold.
    for (const Result<QString>& stepped : {stepBackText(text), stepForwardText(text)}) {
        if (!stepped) {
            FUZZ_CHECK(!stepped.message().isEmpty());
            continue;
        }
        const std::optional<double> number = strictNumber(*stepped);
        FUZZ_CHECK(number.has_value() || std::fabs(leadingNumber(*stepped)) >= kLargestReadable);
    }
    if (const Result<QString> consumed = consumeOne(text)) {
        const std::optional<double> before = strictNumber(text);
        FUZZ_CHECK(before.has_value());
        FUZZ_CHECK(*before > 0 ? *consumed == numberText(leading - 1) : *consumed == text);
    }

    // The list page's record numbers: the first as typed, then one more each row.
    const auto numbers = pageRecordNumbers(text);
    FUZZ_CHECK(numbers[0] == text);
    for (int k = 1; k < kRowsPerPage; ++k)
        FUZZ_CHECK(numbers[k] == numberText(leading + k));
    FUZZ_CHECK(pageForwardFirst(text) == numberText(leading + 10));
    const QString back = pageBackFirst(text);
    FUZZ_CHECK(back == (strictNumber(text) == 1.0 ? numberText(leading) : numberText(leading - 10)));
}

// The budget caption: a whole number that the averages of the shopping list are added to.
void checkBudget(const QString& caption, const QString& average)
{
    const Result<QString> sum = ShoppingList::addToBudget(caption, average);
    const Result<QString> swapped = ShoppingList::addToBudget(average, caption);
    FUZZ_CHECK(sum.ok() == swapped.ok());
    if (!sum) {
        FUZZ_CHECK(!sum.message().isEmpty());
        return;
    }
    FUZZ_CHECK(*sum == *swapped);
    bool whole = false;
    const qint64 value = sum->toLongLong(&whole);
    FUZZ_CHECK(whole && intText(value) == *sum);
    // The caption reads back as exactly what it shows.
    const Result<QString> again = ShoppingList::addToBudget(*sum, ShoppingList::emptyBudget());
    FUZZ_CHECK(again.ok() && *again == *sum);
    const Result<QString> plusOne = ShoppingList::addToBudget(*sum, QStringLiteral("1"));
    FUZZ_CHECK(plusOne.ok() == (value != std::numeric_limits<qint64>::max()));
    if (plusOne)
        FUZZ_CHECK(*plusOne == intText(value + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkText(text);
    const qsizetype lineEnd = text.indexOf(u'\n');
    checkBudget(lineEnd < 0 ? text : text.left(lineEnd), lineEnd < 0 ? QStringLiteral("108") : text.mid(lineEnd + 1));
    if (size >= sizeof(double)) {
        quint64 bits;
        std::memcpy(&bits, data, sizeof bits);
        checkNumber(std::bit_cast<double>(bits));
        qint16 small;
        std::memcpy(&small, data, sizeof small);
        const QString shown = intText(small);
        FUZZ_CHECK(strictNumber(shown) == double(small));
        FUZZ_CHECK(leadingNumber(shown) == double(small));
    }
    return 0;
}
