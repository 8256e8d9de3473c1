// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace core {

// Weekdays count as QDate::dayOfWeek does, and every loop over them runs in this order: Monday first, Sunday last.
inline constexpr int kMonday = 1;
inline constexpr int kSunday = 7;

// The Japanese long weekday name, "月曜日" … "日曜日", whatever the system's language: the weekday notes are found
// by these names.
[[nodiscard]] QString weekdayName(int weekday);
// The name of the date's weekday; empty for an invalid date.
[[nodiscard]] QString weekdayName(const QDate& date);

// The date and time in the form "ggg e年m月d日 h:mm aaaa", its spaces kept: 平成 15年11月5日 9:07 水曜日. Era names
// and their start dates come from ICU's Japanese calendar; the first year of an era is 1.
[[nodiscard]] QString japaneseDateText(const QDateTime& dateTime);

// The title of the list screen: the prefix followed directly by the date text.
inline constexpr char16_t kLoadTitlePrefix[] = u"商品名をクリックして入力してください     ";
inline constexpr char16_t kTickTitlePrefix[] = u"商品一覧\u3000\u3000商品名をクリックして入力してください     ";
[[nodiscard]] QString titleText(const QString& prefix, const QDateTime& dateTime);

// The day caption of the list screen: 今日は水曜日です.
[[nodiscard]] QString dayCaption(const QDate& date);

} // namespace core
