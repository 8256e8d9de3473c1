// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/text/conversions.h"

#include <QLocale>
#include <QTest>
#include <clocale>
#include <cmath>
#include <limits>

using namespace core;

namespace {
// An expected result in the overflow rows and an input in the range rows. QCOMPARE treats two
// infinities of the same sign as equal, so an overflowing conversion can be checked like a finite
// one.
const double infinity = std::numeric_limits<double>::infinity();
// Used purely as an input. The rows that take it expect a failed conversion, the text "NaN" or an
// empty date text, so no test has to compare NaN with NaN.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

// Pins the text, integer and date conversions with tables of inputs and results. Qt Test runs each
// slot whose name ends in _data before the slot of the same name without it, then calls that slot
// once per row, where QFETCH reads the columns by name and type. A renamed slot or column must
// therefore be renamed in both places. The lenient reader, leadingNumber, is set against the
// strict one, strictNumber, often with the same text and opposite outcomes, while foldNumberText
// prepares typed text for them. The last date test chains dateText into parseDate to prove that
// they agree.
class tst_conversions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leadingNumber_readsNumericBeginning_data();
    void leadingNumber_readsNumericBeginning();
    void leadingNumber_negativeZero_givesPositiveZero();

    void foldNumberText_givesWhatTheConversionsRead_data();
    void foldNumberText_givesWhatTheConversionsRead();
    void strictNumber_acceptsWholeNumberText_data();
    void strictNumber_acceptsWholeNumberText();
    void strictNumber_rejectsOtherText_data();
    void strictNumber_rejectsOtherText();

    void toInt16_roundsHalfToEvenWithinRange_data();
    void toInt16_roundsHalfToEvenWithinRange();
    void toInt32_roundsHalfToEvenWithinRange_data();
    void toInt32_roundsHalfToEvenWithinRange();

    void numberText_shortestFifteenDigits_data();
    void numberText_shortestFifteenDigits();
    void numberText_ignoresProcessLocale();
    void intText_plainDecimal_data();
    void intText_plainDecimal();

    void dateValue_countsDaysFromZeroDate_data();
    void dateValue_countsDaysFromZeroDate();
    void dateText_japaneseShortForm_data();
    void dateText_japaneseShortForm();
    void parseDate_readsDatesAndTimes_data();
    void parseDate_readsDatesAndTimes();
    void parseDate_rejectsOtherText_data();
    void parseDate_rejectsOtherText();
    void parseDate_readsBackDateText_data();
    void parseDate_readsBackDateText();
};

// These rows describe a reader that never fails: it takes the longest numeric beginning and gives
// 0 when there is none. The char literals become QString because the column has that type.
void tst_conversions::leadingNumber_readsNumericBeginning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    // Blanks are skipped even between digits, so " 1 2 3" joins into 123 and does not stop at 1.
    // Tab and line feed are skipped too, but a carriage return ends the number.
    QTest::newRow("spaces between digits") << " 1 2 3" << 123.0;
    QTest::newRow("tab and line feed") << "\t\n5" << 5.0;
    QTest::newRow("carriage return stops") << "1\r2" << 1.0;
    QTest::newRow("trailing letters") << "12abc" << 12.0;
    QTest::newRow("signed exponent then junk") << "-3.5e2x" << -350.0;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("D exponent") << "1D3" << 1000.0;
    QTest::newRow("negative exponent") << "25E-1" << 2.5;
    // An exponent mark counts only when digits follow it. Otherwise the mark and its sign are
    // dropped and the mantissa 1 stands.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+" << 1.0;
    QTest::newRow("second decimal point stops") << "1.2.3" << 1.2;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("comma stops") << "1,000" << 1.0;
    // Full-width digits are no digits here, so the result is 0. Such text has to pass through
    // foldNumberText first.
    QTest::newRow("full-width digits") << "１２" << 0.0;
    QTest::newRow("hexadecimal") << "&H1F" << 31.0;
    QTest::newRow("hexadecimal lower case") << "&hff" << 255.0;
    // The hexadecimal value is not wrapped to a signed 16-bit number: "&HFFFF" gives 65535, not
    // -1.
    QTest::newRow("hexadecimal plain value") << "&HFFFF" << 65535.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    // 8 is not an octal digit, so reading ends after "17", which is 1 * 8 + 7 = 15.
    QTest::newRow("octal stops at 8") << "&o178" << 15.0;
    QTest::newRow("hexadecimal without digits") << "&HZ" << 0.0;
    // Skipping blanks also applies inside the prefix, so this reads as "&H10", which is 16.
    QTest::newRow("spaced hexadecimal") << " & H 1 0" << 16.0;
    QTest::newRow("ampersand alone") << "&" << 0.0;
    // A number too large for a double becomes infinity with its sign kept. strictNumber refuses
    // the same text.
    QTest::newRow("exponent overflow") << "1e999" << infinity;
    QTest::newRow("negative exponent overflow") << "-1e999" << -infinity;
    QTest::newRow("exponent underflow") << "1e-999" << 0.0;
    // Overflow can also come from the digits alone: 1 followed by 400 zeros is far above the
    // largest double, about 1.8e308, with no exponent written.
    QTest::newRow("many digits overflow") << "1" + QString(400, u'0') << infinity;
}

// QCOMPARE on doubles allows a small relative difference, which shrinks to nothing when the
// expected value is 0, so the rows that expect 0.0 need an exact zero.
void tst_conversions::leadingNumber_readsNumericBeginning()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(leadingNumber(text), expected);
}

// This needs its own test because -0.0 == 0.0 holds, so the table comparison would let a negative
// zero pass. Checking the sign bit tells the two apart.
void tst_conversions::leadingNumber_negativeZero_givesPositiveZero()
{
    QVERIFY(!std::signbit(leadingNumber(QStringLiteral("-0"))));
    QVERIFY(!std::signbit(leadingNumber(QStringLiteral("-0.0e5"))));
    // Here the zero comes from underflow, not from zero digits, so the sign has to be cleared
    // after the conversion and not by looking at the text.
    QVERIFY(!std::signbit(leadingNumber(QStringLiteral("-1e-999"))));
    QVERIFY(!std::signbit(*strictNumber(QStringLiteral("-0"))));
}

// Each row gives the typed text, its folded form and the number that leadingNumber finds in the
// folded form. The folded column shows that characters are replaced one for one, with nothing
// trimmed or removed.
void tst_conversions::foldNumberText_givesWhatTheConversionsRead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folded");
    QTest::addColumn<double>("leading");
    // What a Japanese input method commits.
    QTest::newRow("full-width digits") << u"１９８"_qs << "198" << 198.0;
    QTest::newRow("full-width sign and point") << u"－１２．５"_qs << "-12.5" << -12.5;
    QTest::newRow("full-width plus") << u"＋７"_qs << "+7" << 7.0;
    // U+2212 is a different character from the full-width hyphen-minus in the row with sign and
    // point, and both have to fold to the ASCII "-".
    QTest::newRow("minus sign U+2212") << u"−３"_qs << "-3" << -3.0;
    // The ideographic space becomes an ordinary space and stays in place; ignoring it is left to
    // the number reader.
    QTest::newRow("ideographic spaces") << u"\u3000２\u3000"_qs << " 2 " << 2.0;
    // The folded text still holds its comma, and leadingNumber stops there, so the value is 1
    // although the whole text looks like 10000.
    QTest::newRow("exponent and group separator") << u"１，０００Ｅ１"_qs << "1,000E1" << 1.0;
    QTest::newRow("hexadecimal") << u"＆Ｈ１Ｆ"_qs << "&H1F" << 31.0;
    // A character with no part in number syntax passes through unchanged, so folding does not
    // damage ordinary words.
    QTest::newRow("digits then a word") << u"２個"_qs << u"2個"_qs << 2.0;
    QTest::newRow("ASCII stays") << " -1.5e2 "
                                 << " -1.5e2 " << -150.0;
    QTest::newRow("empty") << QString() << QString() << 0.0;
}

// The folded text is compared before the number, so a failure shows whether the folding or the
// reading went wrong.
void tst_conversions::foldNumberText_givesWhatTheConversionsRead()
{
    QFETCH(QString, typed);
    QFETCH(QString, folded);
    QFETCH(double, leading);
    QCOMPARE(foldNumberText(typed), folded);
    QCOMPARE(leadingNumber(foldNumberText(typed)), leading);
}

// Here the whole text has to be a number. Spaces and tabs around it are allowed, and commas may
// group the digits before the decimal point.
void tst_conversions::strictNumber_acceptsWholeNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("integer") << "120" << 120.0;
    QTest::newRow("surrounding spaces and tabs") << " \t 95 \t" << 95.0;
    QTest::newRow("negative") << "-2" << -2.0;
    QTest::newRow("plus") << "+2" << 2.0;
    QTest::newRow("decimal") << "100.5" << 100.5;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("group separators") << "1,000,000" << 1000000.0;
    // The reader does not check that groups have three digits: "10,00" simply loses its comma and
    // gives 1000.
    QTest::newRow("separator in any place") << "10,00" << 1000.0;
    QTest::newRow("separators and fraction") << "-1,234.5" << -1234.5;
    QTest::newRow("exponent") << "1.5E3" << 1500.0;
    QTest::newRow("D exponent") << "2d-1" << 0.2;
    QTest::newRow("exponent plus") << "1e+2" << 100.0;
    QTest::newRow("hexadecimal") << "&HFF" << 255.0;
    QTest::newRow("octal") << "&o10" << 8.0;
    // Underflow is accepted as 0, while overflow is among the rejected texts.
    QTest::newRow("underflow") << "1e-999" << 0.0;
}

void tst_conversions::strictNumber_acceptsWholeNumberText()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const auto number = strictNumber(text);
    // QVERIFY leaves the function when it fails, so the optional is not dereferenced when it is
    // empty.
    QVERIFY(number.has_value());
    QCOMPARE(*number, expected);
}

// Many of these texts give leadingNumber a usable value, such as 12 for "12abc". The strict reader
// has to report no value at all, which callers can tell from a real 0.
void tst_conversions::strictNumber_rejectsOtherText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("spaces only") << "   ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("trailing letters") << "12abc";
    QTest::newRow("inner space") << "1 2";
    QTest::newRow("full-width digits") << "１２０";
    QTest::newRow("leading separator") << ",1";
    QTest::newRow("trailing separator") << "1,";
    // A comma needs a digit on both sides, which rules out a leading, trailing or doubled one. The
    // next row adds that it may not stand after the decimal point.
    QTest::newRow("double separator") << "1,,000";
    QTest::newRow("separator in fraction") << "1.0,00";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("point alone") << ".";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("two signs") << "+-1";
    // Spaces are trimmed at the ends only, so one between sign and digit makes the text invalid.
    QTest::newRow("sign after space") << "- 1";
    QTest::newRow("exponent without digits") << "1e";
    QTest::newRow("exponent sign without digits") << "1e+";
    QTest::newRow("exponent alone") << "e5";
    QTest::newRow("overflow") << "1e999";
    QTest::newRow("hexadecimal without digits") << "&H";
    QTest::newRow("bad hexadecimal digit") << "&H1G";
    QTest::newRow("bad octal digit") << "&O8";
    // A sign is valid before decimal digits but not before the & prefix.
    QTest::newRow("signed hexadecimal") << "-&H1";
    // A line feed is not trimmed, unlike the surrounding spaces and tabs that are accepted.
    QTest::newRow("line feed") << "1\n";
    // General parsers such as strtod accept these words, so a conversion built on one has to
    // refuse them itself.
    QTest::newRow("inf word") << "inf";
    QTest::newRow("nan word") << "nan";
}

void tst_conversions::strictNumber_rejectsOtherText()
{
    QFETCH(QString, text);
    QCOMPARE(strictNumber(text), std::nullopt);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Where fits is false, the expected
// column is not compared.
void tst_conversions::toInt16_roundsHalfToEvenWithinRange_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("expected");

    QTest::newRow("2.5") << 2.5 << true << 2;
    QTest::newRow("3.5") << 3.5 << true << 4;
    QTest::newRow("-2.5") << -2.5 << true << -2;
    QTest::newRow("-3.5") << -3.5 << true << -4;
    QTest::newRow("0.5") << 0.5 << true << 0;
    QTest::newRow("2.4999") << 2.4999 << true << 2;
    QTest::newRow("2.5001") << 2.5001 << true << 3;
    QTest::newRow("100.5") << 100.5 << true << 100;
    QTest::newRow("101.5") << 101.5 << true << 102;
    QTest::newRow("32767") << 32767.0 << true << 32767;
    // The range applies to the rounded number, not the input. 32767.4 rounds to 32767 and fits,
    // while 32767.5 is a tie that goes to the even 32768 and does not.
    QTest::newRow("32767.4") << 32767.4 << true << 32767;
    QTest::newRow("32767.5") << 32767.5 << false << 0;
    QTest::newRow("32768") << 32768.0 << false << 0;
    QTest::newRow("-32768") << -32768.0 << true << -32768;
    // The lower end is not a mirror of the upper one: the tie -32768.5 goes to the even -32768,
    // which fits, while -32768.6 rounds to -32769 and fails.
    QTest::newRow("-32768.5") << -32768.5 << true << -32768;
    QTest::newRow("-32768.6") << -32768.6 << false << 0;
    QTest::newRow("-32769") << -32769.0 << false << 0;
    QTest::newRow("infinity") << infinity << false << 0;
    QTest::newRow("-infinity") << -infinity << false << 0;
    // NaN is false in every ordered comparison, so a range test written as "below minimum or above
    // maximum" would let it through.
    QTest::newRow("NaN") << notANumber << false << 0;
}

void tst_conversions::toInt16_roundsHalfToEvenWithinRange()
{
    QFETCH(double, number);
    QFETCH(bool, fits);
    QFETCH(int, expected);
    const auto value = toInt16(number);
    QCOMPARE(value.has_value(), fits);
    // The value exists only in rows that fit. The cast is needed because the column holds int, and
    // QFETCH must name the column's exact type.
    if (fits)
        QCOMPARE(*value, qint16(expected));
}

void tst_conversions::toInt32_roundsHalfToEvenWithinRange_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("2.5") << 2.5 << true << 2;
    QTest::newRow("-3.5") << -3.5 << true << -4;
    QTest::newRow("32768") << 32768.0 << true << 32768;
    QTest::newRow("2147483647") << 2147483647.0 << true << 2147483647;
    // A double holds this half exactly, so it is a true tie: it rounds to the even 2147483648, one
    // above the range.
    QTest::newRow("2147483647.5") << 2147483647.5 << false << 0;
    // The minimum is written as a subtraction because 2147483648 does not fit an int, so its
    // negated literal would have a wider type than the qint32 column.
    QTest::newRow("-2147483648.5") << -2147483648.5 << true << qint32(-2147483647 - 1);
    QTest::newRow("-2147483649") << -2147483649.0 << false << 0;
    QTest::newRow("NaN") << notANumber << false << 0;
}

void tst_conversions::toInt32_roundsHalfToEvenWithinRange()
{
    QFETCH(double, number);
    QFETCH(bool, fits);
    QFETCH(qint32, expected);
    const auto value = toInt32(number);
    QCOMPARE(value.has_value(), fits);
    if (fits)
        QCOMPARE(*value, expected);
}

// Numbers are written with at most fifteen significant digits and no trailing zeros. This hides
// binary noise: 0.1 + 0.2 is stored as about 0.30000000000000004 but prints as "0.3".
void tst_conversions::numberText_shortestFifteenDigits_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("540/5") << 540.0 / 5 << "108";
    QTest::newRow("100/3") << 100.0 / 3 << "33.3333333333333";
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
    QTest::newRow("-2.5") << -2.5 << "-2.5";
    QTest::newRow("zero") << 0.0 << "0";
    // The sign of a negative zero must not show in the text.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("2/3") << 2.0 / 3 << "0.666666666666667";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    // With sixteen digits before the point the text changes to exponent form, and the mantissa is
    // rounded to fifteen digits, so ...3456 ends as ...346.
    QTest::newRow("sixteen digits") << 1234567890123456.0 << "1.23456789012346E+15";
    QTest::newRow("1E+20") << 1e20 << "1E+20";
    QTest::newRow("0.0001") << 0.0001 << "0.0001";
    // Small numbers change form between 0.0001, still plain, and 0.00001, which gets an exponent
    // of at least two digits.
    QTest::newRow("1E-05") << 0.00001 << "1E-05";
    QTest::newRow("-32768") << -32768.0 << "-32768";
    QTest::newRow("infinity") << infinity << "INF";
    QTest::newRow("NaN") << notANumber << "NaN";
}

void tst_conversions::numberText_shortestFifteenDigits()
{
    QFETCH(double, number);
    QFETCH(QString, expected);
    QCOMPARE(numberText(number), expected);
}

// Two separate settings are switched to German, the default QLocale and the C library's
// LC_NUMERIC, because a conversion could pick up its decimal sign from either.
void tst_conversions::numberText_ignoresProcessLocale()
{
    // A German user's decimal comma must never reach a caption that is read back as a number.
    const QLocale savedDefault;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Passing nullptr only asks for the current name. It is copied into a string because the next
    // setlocale call may overwrite the returned buffer.
    const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // On a system without this locale the call returns null and changes nothing; the test then
    // still covers the QLocale default.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    // All three results are taken while the German settings are in force. Nothing is compared yet.
    const QString text = numberText(2.5);
    const double number = leadingNumber(QStringLiteral("2.5"));
    const auto strict = strictNumber(QStringLiteral("1,000.5"));

    // Both settings are restored before the first QCOMPARE, since a failing one returns at once
    // and would leave the German locale active for later tests.
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    QLocale::setDefault(savedDefault);
    QCOMPARE(text, QStringLiteral("2.5"));
    QCOMPARE(number, 2.5);
    // In German the comma and the point swap roles, so "1,000.5" gives 1000.5 only if the reader
    // ignores the locale.
    QCOMPARE(strict, 1000.5);
}

// The casts to qint64 make each value match the column type. The large row shows that no group
// separators are added.
void tst_conversions::intText_plainDecimal_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("positive") << qint64(32767) << "32767";
    QTest::newRow("negative") << qint64(-2) << "-2";
    QTest::newRow("large") << qint64(1234567) << "1234567";
}

void tst_conversions::intText_plainDecimal()
{
    QFETCH(qint64, number);
    QFETCH(QString, expected);
    QCOMPARE(intText(number), expected);
}

// Day 0 is 30 December 1899, so 1 January 1900 is day 2. The time is added as a fraction of a day:
// noon is 0.5.
void tst_conversions::dateValue_countsDaysFromZeroDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("expected");

    QTest::newRow("zero date") << QDate(1899, 12, 30) << QTime(0, 0) << 0.0;
    QTest::newRow("zero date at noon") << QDate(1899, 12, 30) << QTime(12, 0) << 0.5;
    QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << QTime(0, 0) << 2.0;
    QTest::newRow("2003-11-05") << QDate(2003, 11, 5) << QTime(0, 0) << 37930.0;
    QTest::newRow("2003-11-05 12:00") << QDate(2003, 11, 5) << QTime(12, 0) << 37930.5;
    QTest::newRow("day before zero") << QDate(1899, 12, 29) << QTime(0, 0) << -1.0;
    // Before day 0 the time is still added to the size of the number, away from zero: day -1 at
    // 6:00 is -(1 + 0.25) = -1.25, not -0.75. The whole part names the day and the fraction's size
    // the time.
    QTest::newRow("day before zero at 6:00") << QDate(1899, 12, 29) << QTime(6, 0) << -1.25;
    QTest::newRow("two days before at 18:00") << QDate(1899, 12, 28) << QTime(18, 0) << -2.75;
    QTest::newRow("invalid time reads as midnight") << QDate(2003, 11, 5) << QTime() << 37930.0;
    // An invalid date gives 0 and drops the time as well; otherwise this row would give 0.25.
    QTest::newRow("invalid date reads as zero") << QDate() << QTime(6, 0) << 0.0;
}

void tst_conversions::dateValue_countsDaysFromZeroDate()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(double, expected);
    QCOMPARE(dateValue(date, time), expected);
}

// The text leaves out what is zero: a date at midnight shows no time, and a time on day 0 shows no
// date. Day 0 at midnight would leave nothing, so it shows "0:00:00".
void tst_conversions::dateText_japaneseShortForm_data()
{
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("expected");

    QTest::newRow("date") << 37930.0 << "2003/11/05";
    QTest::newRow("date and noon") << 37930.5 << "2003/11/05 12:00:00";
    QTest::newRow("hour without leading zero") << dateValue(QDate(2003, 11, 5), QTime(9, 7)) << "2003/11/05 9:07:00";
    QTest::newRow("1900-01-01") << 2.0 << "1900/01/01";
    QTest::newRow("zero date") << 0.0 << "0:00:00";
    QTest::newRow("zero date at noon") << 0.5 << "12:00:00";
    // -0.5 has whole part 0 and a fraction of size 0.5, so it names the same moment as 0.5.
    QTest::newRow("zero date counted back") << -0.5 << "12:00:00";
    QTest::newRow("day before zero") << -1.0 << "1899/12/29";
    QTest::newRow("day before zero at 6:00") << -1.25 << "1899/12/29 6:00:00";
    QTest::newRow("rounds to the second") << 37930.0 + 1.4 / 86400 << "2003/11/05 0:00:01";
    // The time is left out according to the rounded seconds: 0.4 s rounds to 0, so the date stands
    // alone.
    QTest::newRow("rounds down to midnight") << 37930.0 + 0.4 / 86400 << "2003/11/05";
    // 86399.6 s rounds to 86400, a full day, which has to carry into the date and not appear as
    // 24:00:00.
    QTest::newRow("carry to next day") << 37930.0 + 86399.6 / 86400 << "2003/11/06";
    // Time runs forward within a negative day too. Day -1 at 86399.6 s carries to day 0, not to
    // day -2, so the result is the bare midnight text.
    QTest::newRow("carry into the zero date") << -1.0 - 86399.6 / 86400 << "0:00:00";
    QTest::newRow("year 1") << dateValue(QDate(1, 1, 1)) << "0001/01/01";
    QTest::newRow("year 9999") << dateValue(QDate(9999, 12, 31), QTime(23, 59, 59)) << "9999/12/31 23:59:59";
    QTest::newRow("after year 9999") << dateValue(QDate(9999, 12, 31)) + 1 << "";
    // The day itself is valid, but rounding carries it into year 10000. The year limit therefore
    // has to hold after the carry, not just before it.
    QTest::newRow("carry after year 9999") << dateValue(QDate(9999, 12, 31)) + 86399.9 / 86400 << "";
    // Outside years 1 to 9999, and for NaN or infinity, the result is an empty text.
    QTest::newRow("before year 1") << dateValue(QDate(1, 1, 1)) - 1 << "";
    QTest::newRow("NaN") << notANumber << "";
    QTest::newRow("infinity") << infinity << "";
}

void tst_conversions::dateText_japaneseShortForm()
{
    QFETCH(double, date);
    QFETCH(QString, expected);
    QCOMPARE(dateText(date), expected);
}

// Slashes, hyphens and the kanji marks are accepted as date forms, each with an optional time
// after at least one space. Months, days, hours, minutes and seconds may have one digit.
void tst_conversions::parseDate_readsDatesAndTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    const double nov5 = 37930.0;
    QTest::newRow("slashes") << "2003/11/05" << nov5;
    QTest::newRow("no leading zeros") << "2003/1/5" << dateValue(QDate(2003, 1, 5));
    QTest::newRow("leading zeros") << "2003/01/05" << dateValue(QDate(2003, 1, 5));
    QTest::newRow("hyphens") << "2003-11-5" << nov5;
    QTest::newRow("kanji") << "2003年11月5日" << nov5;
    QTest::newRow("kanji with leading zeros") << "2003年01月05日" << dateValue(QDate(2003, 1, 5));
    QTest::newRow("surrounding spaces") << "  2003/11/05 " << nov5;
    QTest::newRow("date and time") << "2003/11/05 12:00:00" << 37930.5;
    QTest::newRow("date and short time") << "2003/11/05 12:00" << 37930.5;
    QTest::newRow("several spaces before time") << "2003/11/05   6:00" << 37930.25;
    QTest::newRow("kanji date and time") << "2003年11月5日 18:00" << 37930.75;
    QTest::newRow("hyphen date and time") << "2003-11-05 9:07:00" << dateValue(QDate(2003, 11, 5), QTime(9, 7));
    QTest::newRow("one-digit minutes") << "2003/11/05 9:7" << dateValue(QDate(2003, 11, 5), QTime(9, 7));
    QTest::newRow("leap day") << "2004/2/29" << dateValue(QDate(2004, 2, 29));
    // A time without a date belongs to day 0, so its value is just the fraction: 12:00:00 is 0.5.
    QTest::newRow("time alone") << "12:00:00" << 0.5;
    QTest::newRow("short time alone") << "6:00" << 0.25;
    // Midnight alone is a successful parse with value 0, which is why the result is an optional
    // and 0 cannot mean failure.
    QTest::newRow("midnight alone") << "0:00:00" << 0.0;
    QTest::newRow("last second") << "23:59:59" << 86399.0 / 86400;
    QTest::newRow("before the zero date") << "1899/12/29 6:00:00" << -1.25;
}

void tst_conversions::parseDate_readsDatesAndTimes()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const auto date = parseDate(text);
    QVERIFY(date.has_value());
    QCOMPARE(*date, expected);
}

// These rows fix the limits of the grammar: a plain number is not a date, the day must exist in
// the calendar, the year has exactly four digits and one date may not mix separator styles.
void tst_conversions::parseDate_rejectsOtherText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("spaces") << "   ";
    QTest::newRow("zero") << "0";
    QTest::newRow("number") << "37930";
    QTest::newRow("letters") << "abc";
    QTest::newRow("no such day") << "2003/2/30";
    // 2003 is not divisible by 4, so February ends at 28; the same day in 2004 is accepted.
    QTest::newRow("not a leap year") << "2003/2/29";
    QTest::newRow("month 13") << "2003/13/1";
    QTest::newRow("month 0") << "2003/0/1";
    QTest::newRow("day 0") << "2003/1/0";
    QTest::newRow("year 0") << "0000/01/01";
    QTest::newRow("two-digit year") << "03/11/05";
    QTest::newRow("five-digit year") << "20030/11/05";
    QTest::newRow("three-digit day") << "2003/11/005";
    QTest::newRow("mixed separators") << "2003/11-05";
    QTest::newRow("missing day") << "2003/11";
    QTest::newRow("trailing separator") << "2003/11/05/";
    QTest::newRow("kanji without day mark") << "2003年11月5";
    QTest::newRow("kanji with slash") << "2003年11/5日";
    QTest::newRow("full-width digits") << "２００３/11/05";
    QTest::newRow("trailing junk") << "2003/11/05x";
    QTest::newRow("time without space") << "2003/11/0512:00";
    QTest::newRow("space without time") << "2003/11/05 x";
    // Hours end at 23, so the end of a day cannot be written as 24:00. Minutes and seconds
    // likewise end at 59.
    QTest::newRow("hour 24") << "24:00";
    QTest::newRow("minute 60") << "12:60";
    QTest::newRow("second 60") << "12:00:60";
    QTest::newRow("three-digit hour") << "012:00";
    QTest::newRow("hour alone") << "12:";
    QTest::newRow("four fields") << "1:2:3:4";
    QTest::newRow("time before date") << "12:00 2003/11/05";
    QTest::newRow("two times") << "2003/11/05 12:00 13:00";
}

void tst_conversions::parseDate_rejectsOtherText()
{
    QFETCH(QString, text);
    QCOMPARE(parseDate(text), std::nullopt);
}

// The values all fall on whole seconds, because dateText rounds to the second and a finer fraction
// could not come back.
void tst_conversions::parseDate_readsBackDateText_data()
{
    QTest::addColumn<double>("date");

    QTest::newRow("zero date") << 0.0;
    QTest::newRow("time alone") << dateValue(QDate(1899, 12, 30), QTime(13, 45, 10));
    QTest::newRow("date") << 37930.0;
    QTest::newRow("date and time") << dateValue(QDate(2003, 11, 5), QTime(9, 7, 3));
    QTest::newRow("last second of a day") << dateValue(QDate(2024, 2, 29), QTime(23, 59, 59));
    QTest::newRow("day before zero") << -1.0;
    QTest::newRow("before zero with time") << -1.25;
    // With a negative day and a single second, the fraction is tiny and points away from zero, so
    // a sign error in either direction would move the result.
    QTest::newRow("long before zero with time") << dateValue(QDate(1800, 3, 1), QTime(0, 0, 1));
    QTest::newRow("year 1") << dateValue(QDate(1, 1, 1));
    QTest::newRow("year 9999") << dateValue(QDate(9999, 12, 31), QTime(23, 59, 59));
}

void tst_conversions::parseDate_readsBackDateText()
{
    QFETCH(double, date);
    const auto back = parseDate(dateText(date));
    // On failure the message shows the text that parseDate refused.
    QVERIFY2(back.has_value(), qPrintable(dateText(date)));
    // The comparison is relative, so at a value near 37930 it allows about 3 ms, well under the
    // one-second step of the text.
    QCOMPARE(*back, date);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_conversions)
#include "tst_conversions.moc"
