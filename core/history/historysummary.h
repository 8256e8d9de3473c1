// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/history/historyreader.h"
#include "core/history/purchasehistory.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace core {

// What the chart windows show, worked out from the history without a screen. Plain values only: the chart library
// takes them as they are.

// One purchase of one product, for the price chart.
struct PricePoint {
    QDateTime at;
    QString store;
    double count = 0;
    double unitPrice = 0;

    bool operator==(const PricePoint&) const = default;
};

// One store where the product was bought.
struct StorePrices {
    QString store;
    double lowestPrice = 0;
    double lastPrice = 0;
    int purchases = 0;

    bool operator==(const StorePrices&) const = default;
};

// The price chart's time axis: its ticks fall on whole days, a whole number of days apart, so that no two show the same
// date. From the day before the first purchase to a day after the last, at noon (a change of summer time moves an
// even spacing by an hour, never into another day).
struct DayAxis {
    QDateTime from;
    QDateTime to;
    int tickCount = 2;
    int stepDays = 1;

    bool operator==(const DayAxis&) const = default;
};
[[nodiscard]] DayAxis dayAxisOf(const QDate& firstPurchase, const QDate& lastPurchase);

// The price chart of one record: its purchases oldest first, and per store the lowest price paid there, the last one
// and how often it was bought there, the cheapest store first.
struct PriceChartData {
    qint32 recordNo = 0;
    QString productName;
    double averagePrice = 0; // as the catalogue holds it now
    QList<PricePoint> points;
    QList<StorePrices> stores;
    DayAxis timeAxis; // of the points
    qsizetype skippedLines = 0;
    bool loading = false; // the read goes on: the window says so and is filled later
};

// Spending per month: the twelve months up to today's, oldest first; per category (the largest eight, then the rest
// as "その他") the amount of each month.
struct SpendingChartData {
    QList<QDate> months; // the first day of each
    QStringList categories;
    QList<QList<double>> amounts; // [category][month]
    QList<double> monthTotals;
    double total = 0;
    qsizetype skippedLines = 0;
    bool loading = false; // the read goes on: the window says so and is filled later
};

inline constexpr char16_t kUncategorised[] = u"未分類";
inline constexpr char16_t kOtherCategories[] = u"その他";
inline constexpr int kChartCategories = 8;

// The purchases of the record: lines with a count and a price above 0 (a negative count takes back an earlier
// purchase, and a price of 0 or below is no price paid).
[[nodiscard]] PriceChartData priceChartOf(const HistoryContents& history, qint32 recordNo);
[[nodiscard]] SpendingChartData spendingChartOf(const HistoryContents& history, const QDate& today);

// The spending chart's sums, a purchase at a time: what it keeps is the twelve months' sums per category, however
// long the history is. A take-back falls in its purchase's month and category (the program writes it with the
// purchase's texts), so the sums cancel as the pair does.
class SpendingTally {
public:
    explicit SpendingTally(const QDate& today);
    void add(const Purchase& purchase);
    // The same for a line as read: its texts are looked at only when it falls in the twelve months, and a category
    // once per distinct texts.
    void add(const HistoryLine& line);
    [[nodiscard]] SpendingChartData result(qsizetype skippedLines) const;

private:
    QList<QDate> m_months;
    std::vector<qint64> m_monthStarts; // the day numbers of each month's first day, and of the next month's
    [[nodiscard]] int monthOf(const QDate& date) const;
    [[nodiscard]] int slotOf(const QString& category);

    QHash<QString, int> m_slots; // of each category, in m_amounts
    QStringList m_categories;
    QList<QList<double>> m_amounts;
};

// The charts read from the file as a stream, keeping only what the window shows: one record's lines, or the sums.
[[nodiscard]] Result<PriceChartData> readPriceChart(const PurchaseHistory& history, qint32 recordNo);
[[nodiscard]] Result<SpendingChartData> readSpendingChart(const PurchaseHistory& history, const QDate& today);

} // namespace core
