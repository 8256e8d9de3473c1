// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/history/purchasehistory.h"
#include "core/result.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace core {

// "そろそろ買う物": which products the household is due to buy again, from when it bought them before.

// A product of the catalogue as the list screen shows it: the texts its row would hold.
struct CatalogueProduct {
    qint32 recordNo = 0;
    QString name;          // as read, trailing blanks included, as a row's name label holds it
    QString averageText;   // intText of the average price
    QString remainingText; // intText of the stock

    bool operator==(const CatalogueProduct&) const = default;
};

// A product's purchase days once take-backs are paired off: distinct, oldest first, none after today.
struct PurchaseDays {
    QList<QDate> days;
    // The median of the gaps in days; none with fewer than three days.
    std::optional<double> usualInterval;
};

struct Suggestion {
    CatalogueProduct product;
    QDate lastPurchase;                  // invalid when never bought
    std::optional<double> usualInterval; // none with fewer than three purchase days
    // Days past the due day: 0 due today, above 0 overdue; none when only the stock makes it due.
    std::optional<qint64> overdueDays;
    bool lowStock = false; // marked on the list screen: stock below 2, average not 0
    QString cheapestStore; // over the last 90 days; empty when no price was paid in them
    double cheapestPrice = 0;
    bool onTodaysList = false;

    bool operator==(const Suggestion&) const = default;
};

struct SuggestionsData {
    QDate today;
    QList<Suggestion> due; // most overdue first
    qsizetype skippedLines = 0;
    // Why the list is empty, when it is; empty otherwise.
    QString emptyReason;
};

inline constexpr int kCheapestWindowDays = 90;

// The purchases of one record that are purchase days: a count above 0, not taken back, not dated after today.
// A line with a negative count and the line with the same record number, date, time and unit price and the opposite
// count cancel each other.
[[nodiscard]] PurchaseDays purchaseDaysOf(const QList<Purchase>& purchases, qint32 recordNo, const QDate& today);
// The middle gap, or the mean of the two middle ones, between consecutive days; none with fewer than three days.
[[nodiscard]] std::optional<double> medianGap(const QList<QDate>& days);

// The due products of the catalogue. todaysList: the lines of "買い物".
[[nodiscard]] SuggestionsData suggestionsOf(const HistoryContents& history, const QList<CatalogueProduct>& catalogue,
                                            const QStringList& todaysList, const QDate& today);

// Whether a line of "買い物" names the product: a product line ending in that name, or the name alone.
[[nodiscard]] bool listLineNames(const QString& line, const QString& productName);

// The catalogue's products that have a name, from its bytes as Catalogue::readAllRecords gives them.
[[nodiscard]] QList<CatalogueProduct> catalogueProducts(const QByteArray& records);

// The history as the suggestions read it. The one place that knows the history reader's interface.
[[nodiscard]] Result<HistoryContents> readSuggestionHistory(const QString& workDir);

} // namespace core
