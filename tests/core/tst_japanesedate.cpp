// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/text/japanesedate.h"

#include <QLocale>
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <ctime>

using namespace core;

// Checks the Japanese texts made from a date: the weekday name, the era date with its time, the
// title text and the day caption. Qt Test runs the slots in the order they are declared and calls
// a slot once per row of the slot with the same name plus _data. The rows carry the input and the
// finished text, so the test slots hold little logic of their own. The final test alters state of
// the whole process, and nothing puts it back.
class TestJapaneseDate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void weekdayName_isJapaneseLongName_data();
    void weekdayName_isJapaneseLongName();
    void japaneseDateText_followsFormat_data();
    void japaneseDateText_followsFormat();
    void japaneseDateText_invalid_isEmpty();
    void titleText_prefixStandsDirectlyBeforeDate_data();
    void titleText_prefixStandsDirectlyBeforeDate();
    void dayCaption_namesWeekday_data();
    void dayCaption_namesWeekday();
    // Last: it changes the process's locale and zone.
    void japaneseDateText_ignoresSystemLocaleAndZone_data();
    void japaneseDateText_ignoresSystemLocaleAndZone();
};

void TestJapaneseDate::weekdayName_isJapaneseLongName_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    // 3 to 9 November 2003 run from Monday to Sunday.
    QTest::newRow("monday") << QDate(2003, 11, 3) << u"月曜日"_qs;
    QTest::newRow("tuesday") << QDate(2003, 11, 4) << u"火曜日"_qs;
    QTest::newRow("wednesday") << QDate(2003, 11, 5) << u"水曜日"_qs;
    QTest::newRow("thursday") << QDate(2003, 11, 6) << u"木曜日"_qs;
    QTest::newRow("friday") << QDate(2003, 11, 7) << u"金曜日"_qs;
    QTest::newRow("saturday") << QDate(2003, 11, 8) << u"土曜日"_qs;
    QTest::newRow("sunday") << QDate(2003, 11, 9) << u"日曜日"_qs;
}

void TestJapaneseDate::weekdayName_isJapaneseLongName()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(weekdayName(date), expected);
}

void TestJapaneseDate::japaneseDateText_followsFormat_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // The era year counts from 1, so 2003 gives 2003 - 1988 = 15. Day and hour stand without a
    // leading zero, while the minute has two digits: 9:07.
    QTest::newRow("example") << QDate(2003, 11, 5) << QTime(9, 7) << u"平成 15年11月5日 9:07 水曜日"_qs;
    QTest::newRow("two-digit fields") << QDate(2003, 12, 24) << QTime(10, 0) << u"平成 15年12月24日 10:00 水曜日"_qs;
    // 1989 belongs to two eras, so the era must come from the full date and not from the year:
    // 1989 - 1925 = 64 on 7 January, 1989 - 1988 = 1 a day later.
    QTest::newRow("last day of showa") << QDate(1989, 1, 7) << QTime(23, 59) << u"昭和 64年1月7日 23:59 土曜日"_qs;
    QTest::newRow("first day of heisei") << QDate(1989, 1, 8) << QTime(0, 0) << u"平成 1年1月8日 0:00 日曜日"_qs;
    QTest::newRow("last day of heisei") << QDate(2019, 4, 30) << QTime(23, 59) << u"平成 31年4月30日 23:59 火曜日"_qs;
    QTest::newRow("first day of reiwa") << QDate(2019, 5, 1) << QTime(0, 0) << u"令和 1年5月1日 0:00 水曜日"_qs;
    // Seconds are cut off, not rounded: 0:00:59.999 stays 0:00.
    QTest::newRow("seconds not shown") << QDate(2019, 5, 1) << QTime(0, 0, 59, 999) << u"令和 1年5月1日 0:00 水曜日"_qs;
    QTest::newRow("last day of meiji") << QDate(1912, 7, 29) << QTime(12, 30) << u"明治 45年7月29日 12:30 月曜日"_qs;
    QTest::newRow("first day of taisho") << QDate(1912, 7, 30) << QTime(8, 5) << u"大正 1年7月30日 8:05 火曜日"_qs;
    QTest::newRow("first day of showa") << QDate(1926, 12, 25) << QTime(0, 1) << u"昭和 1年12月25日 0:01 土曜日"_qs;
    // Dates before Meiji get their own era name too: 1850 - 1847 = 3.
    QTest::newRow("before meiji") << QDate(1850, 6, 15) << QTime(6, 0) << u"嘉永 3年6月15日 6:00 土曜日"_qs;
    // The newest era runs on without an end: 2100 - 2018 = 82.
    QTest::newRow("far future") << QDate(2100, 1, 1) << QTime(0, 0) << u"令和 82年1月1日 0:00 金曜日"_qs;
}

void TestJapaneseDate::japaneseDateText_followsFormat()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(japaneseDateText(QDateTime(date, time)), expected);
}

void TestJapaneseDate::japaneseDateText_invalid_isEmpty()
{
    // QString() is null, but a null and an empty string compare equal, so either result passes.
    QCOMPARE(japaneseDateText(QDateTime()), QString());
}

void TestJapaneseDate::titleText_prefixStandsDirectlyBeforeDate_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("load") << QString::fromUtf16(kLoadTitlePrefix)
                          << u"商品名をクリックして入力してください     平成 15年11月5日 9:07 水曜日"_qs;
    QTest::newRow("tick")
        << QString::fromUtf16(kTickTitlePrefix)
        << u"商品一覧\u3000\u3000商品名をクリックして入力してください     平成 15年11月5日 9:07 水曜日"_qs;
    // With no prefix the text starts at the era name. The gap seen in the rows above therefore has
    // to be part of the prefix constants.
    QTest::newRow("empty") << QString() << u"平成 15年11月5日 9:07 水曜日"_qs;
}

void TestJapaneseDate::titleText_prefixStandsDirectlyBeforeDate()
{
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    QCOMPARE(titleText(prefix, QDateTime(QDate(2003, 11, 5), QTime(9, 7, 30))), expected);
}

void TestJapaneseDate::dayCaption_namesWeekday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wednesday") << QDate(2003, 11, 5) << u"今日は水曜日です"_qs;
    QTest::newRow("sunday") << QDate(2019, 5, 5) << u"今日は日曜日です"_qs;
}

void TestJapaneseDate::dayCaption_namesWeekday()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(dayCaption(date), expected);
}

void TestJapaneseDate::japaneseDateText_ignoresSystemLocaleAndZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // Zones far from UTC on either side: a text built from UTC would show the neighbouring day.
    for (const QByteArray& zone : {QByteArrayLiteral("Pacific/Kiritimati"), QByteArrayLiteral("Pacific/Pago_Pago")}) {
        // Kiritimati is 14 hours ahead of UTC, so its midnight on 1 May is 10:00 UTC on 30 April,
        // still Heisei. Pago Pago is 11 hours behind, so its 23:59 on 30 April is 10:59 UTC on 1
        // May, already Reiwa. Each zone thus catches the mistake in one of the two rows.
        QTest::addRow("%s midnight", zone.constData())
            << zone << QDate(2019, 5, 1) << QTime(0, 0) << u"令和 1年5月1日 0:00 水曜日"_qs;
        QTest::addRow("%s before midnight", zone.constData())
            << zone << QDate(2019, 4, 30) << QTime(23, 59) << u"平成 31年4月30日 23:59 火曜日"_qs;
    }
}

void TestJapaneseDate::japaneseDateText_ignoresSystemLocaleAndZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, expected);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LC_ALL", "en_US.UTF-8");
    // An empty name makes setlocale() read the environment, so the variables must be set before
    // this call.
    std::setlocale(LC_ALL, "");
    qputenv("TZ", zone);
    // The C library takes over a changed TZ here. The QDateTime below is built afterwards and so
    // lies in the row's zone.
    tzset();

    // The weekday is the last field between spaces, 水曜日 in the midnight rows.
    QCOMPARE(weekdayName(date), expected.section(u' ', -1));
    QCOMPARE(japaneseDateText(QDateTime(date, time)), expected);
}

QTEST_GUILESS_MAIN(TestJapaneseDate)
#include "tst_japanesedate.moc"
