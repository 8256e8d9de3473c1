// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace core {

// Every number the screens work with lives in the text of a box or a caption; these conversions are the only way
// between the two. The failing ones give std::nullopt, which the caller has to look at.

// The number formed by the longest numeric beginning of the text: spaces, tabs and line feeds anywhere are skipped,
// then a sign, digits with one decimal point and an E or D exponent; &H and &O read hexadecimal and octal.
// No number at the start gives 0. Never fails.
[[nodiscard]] double leadingNumber(const QString& text);

// The number the whole text spells (surrounding spaces allowed, "," between digits of the integer part).
[[nodiscard]] std::optional<double> strictNumber(const QString& text);

// A box's text as the two above read it, when a Japanese input method typed it: full-width digits, signs, decimal
// point, E and the ideographic space become their ASCII forms (NFKC), and the minus sign − (U+2212) becomes "-".
[[nodiscard]] QString foldNumberText(const QString& text);

// The nearest integer, halves to the even neighbour; nullopt outside the type's range.
[[nodiscard]] std::optional<qint16> toInt16(double number);
[[nodiscard]] std::optional<qint32> toInt32(double number);

// Shortest decimal text with at most 15 significant digits: 108, 33.3333333333333, -2.5, 1E+20.
[[nodiscard]] QString numberText(double number);
[[nodiscard]] QString intText(qint64 number);

inline constexpr qint64 kMsecsPerDay = 86'400'000;

// Dates are day counts from 1899-12-30 00:00; the fraction is the time of day. Before that day the integer part
// counts back and the fraction still runs forward in time (-1.25 is 1899-12-29 06:00).
[[nodiscard]] double dateValue(const QDate& date, const QTime& time = QTime(0, 0));

// 2003/11/05, 2003/11/05 9:07:00, or the time alone (0:00:00 for the zero date).
[[nodiscard]] QString dateText(double date);

// Reads yyyy/M/d, yyyy-M-d and yyyy年M月d日, each with an optional H:mm or H:mm:ss, and a time alone.
[[nodiscard]] std::optional<double> parseDate(const QString& text);

} // namespace core
