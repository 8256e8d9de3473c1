// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/historysummary.h"

#include <QHash>
#include <algorithm>

namespace core {

// Turns a purchase history into chart data: one record's prices over time and by store, and twelve
// months of spending by category. Either chart can be made from purchases already parsed or
// straight from a read that hands over its lines one by one; both ways end in the same
// calculation. Spending gathers in a tally, whose slot numbers index both the category names and
// their month sums. A failed read returns its status and no chart.
PriceChartData priceChartOf(const HistoryContents& history, qint32 recordNo)
{
    PriceChartData data;
    data.recordNo = recordNo;
    data.skippedLines = history.skippedLines;
    for (const Purchase& p : history.purchases) {
        if (p.recordNo != recordNo)
            continue;
        // Taken before the price check, so a line without a price can still name the product; the
        // last name in file order wins.
        if (!p.productName.isEmpty())
            data.productName = p.productName;
        // A write with an empty price books no price, as the catalogue's lowest price does not move for it.
        if (p.count <= 0 || p.unitPrice <= 0)
            continue;
        data.points.append({QDateTime(p.date, p.time), p.store, p.count, p.unitPrice});
    }
    // A spreadsheet may have sorted the lines: the chart runs in time, the file order breaking ties.
    std::stable_sort(data.points.begin(), data.points.end(),
                     [](const PricePoint& a, const PricePoint& b) { return a.at < b.at; });

    if (!data.points.isEmpty())
        data.timeAxis = dayAxisOf(data.points.first().at.date(), data.points.last().at.date());

    // Holds positions in data.stores, so that list may be sorted only after the loop.
    QHash<QString, qsizetype> index;
    for (const PricePoint& point : std::as_const(data.points)) {
        auto found = index.find(point.store);
        if (found == index.end()) {
            found = index.insert(point.store, data.stores.size());
            data.stores.append({point.store, point.unitPrice, point.unitPrice, 0});
        }
        StorePrices& store = data.stores[*found];
        store.lowestPrice = std::min(store.lowestPrice, point.unitPrice);
        // The points run in time, so the last write is the latest price: 3.00, 2.50, 2.80 leave
        // lowest 2.50 and last 2.80.
        store.lastPrice = point.unitPrice;
        ++store.purchases;
    }
    std::stable_sort(data.stores.begin(), data.stores.end(), [](const StorePrices& a, const StorePrices& b) {
        return a.lowestPrice != b.lowestPrice ? a.lowestPrice < b.lowestPrice : a.store < b.store;
    });
    return data;
}

// Pads the span by a day on each side, then takes the smallest listed step that covers it in six
// steps or fewer. Purchases 30 days apart give 32 days: step 5 needs 7 steps, step 7 needs 5, so
// the axis runs 35 days with 6 ticks.
DayAxis dayAxisOf(const QDate& firstPurchase, const QDate& lastPurchase)
{
    constexpr int kMaxSteps = 6;
    const QDate first = firstPurchase.addDays(-1);
    const qint64 days = std::max<qint64>(first.daysTo(lastPurchase.addDays(1)), 1);
    // A step a reader counts in: days, a week, four weeks, then whole multiples of a year's 364 days.
    qint64 step = 1;
    for (const qint64 candidate : {1, 2, 5, 7, 14, 28, 56, 91, 182, 364}) {
        step = candidate;
        if ((days + step - 1) / step <= kMaxSteps)
            break;
    }
    // Entered only when six steps of 364 fall short: 3000 days need 9 of them, but 5 of 728.
    while ((days + step - 1) / step > kMaxSteps)
        step *= 2;
    const qint64 steps = (days + step - 1) / step;
    DayAxis axis;
    axis.from = QDateTime(first, QTime(12, 0));
    axis.to = QDateTime(first.addDays(steps * step), QTime(12, 0));
    axis.tickCount = int(steps) + 1;
    axis.stepDays = int(step);
    return axis;
}

SpendingTally::SpendingTally(const QDate& today)
{
    const QDate thisMonth(today.year(), today.month(), 1);
    for (int i = 11; i >= 0; --i)
        m_months.append(thisMonth.addMonths(-i));
    for (const QDate& month : std::as_const(m_months))
        m_monthStarts.push_back(month.toJulianDay());
    // A thirteenth start closes the last month, so a date after this month is turned away, not
    // counted in it.
    m_monthStarts.push_back(thisMonth.addMonths(1).toJulianDay());
}

int SpendingTally::monthOf(const QDate& date) const
{
    // By day numbers: a date's year and month are worked out from its day number each time they are asked for.
    const qint64 day = date.toJulianDay();
    if (day < m_monthStarts.front() || day >= m_monthStarts.back())
        return -1;
    // The first start after the day, less one: the 1st of a month equals its own start and so
    // falls in that month, not the one before.
    return int(std::upper_bound(m_monthStarts.begin(), m_monthStarts.end(), day) - m_monthStarts.begin()) - 1;
}

int SpendingTally::slotOf(const QString& text)
{
    const QString category = text.trimmed().isEmpty() ? QString::fromUtf16(kUncategorised) : text;
    const auto found = m_slots.constFind(category);
    if (found != m_slots.cend())
        return *found;
    // The size before the append is the new slot; m_categories and m_amounts must grow together,
    // as one slot indexes both.
    m_slots.insert(category, int(m_categories.size()));
    m_categories.append(category);
    m_amounts.append(QList<double>(12, 0.0));
    return int(m_categories.size()) - 1;
}

void SpendingTally::add(const Purchase& p)
{
    const int month = monthOf(p.date);
    if (month >= 0)
        m_amounts[slotOf(p.category)][month] += p.amount;
}

void SpendingTally::add(const HistoryLine& line)
{
    // Tested before the texts are asked for, so lines outside the twelve months are not decoded
    // and open no slot.
    const int month = monthOf(line.date);
    if (month < 0)
        return;
    const HistoryTexts& texts = line.texts();
    // The remembered slot is in this tally's numbering, so the same texts must not be fed to a
    // second tally.
    if (texts.slot < 0)
        texts.slot = slotOf(texts.category);
    m_amounts[texts.slot][month] += line.amount;
}

SpendingChartData SpendingTally::result(qsizetype skippedLines) const
{
    SpendingChartData data;
    data.skippedLines = skippedLines;
    data.months = m_months;

    // The largest eight categories by their twelve months' sum. A category whose purchases were all taken back
    // spent nothing: a take-back and its purchase fall in one month, so its sums are 0.
    struct Ranked {
        QString name;
        double sum;
    };
    QList<Ranked> ranked;
    for (qsizetype slot = 0; slot < m_categories.size(); ++slot) {
        double sum = 0;
        bool spent = false;
        // Looks at each month by itself, as +10 in one and -10 in another sum to 0 though the
        // category has amounts to show.
        for (const double amount : m_amounts[slot]) {
            sum += amount;
            spent = spent || amount != 0;
        }
        if (spent)
            ranked.append({m_categories[slot], sum});
    }
    std::sort(ranked.begin(), ranked.end(),
              [](const Ranked& a, const Ranked& b) { return a.sum != b.sum ? a.sum > b.sum : a.name < b.name; });

    QList<double> rest(12, 0.0);
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        const QList<double>& amounts = m_amounts[m_slots.value(ranked[i].name)];
        if (i < kChartCategories) {
            data.categories.append(ranked[i].name);
            data.amounts.append(amounts);
        } else {
            for (int m = 0; m < 12; ++m)
                rest[m] += amounts[m];
        }
    }
    if (ranked.size() > kChartCategories) {
        data.categories.append(QString::fromUtf16(kOtherCategories));
        data.amounts.append(rest);
    }

    // Summed from the chart's own rows, the one for the rest included, so the totals match what is
    // shown.
    data.monthTotals.resize(12, 0.0);
    for (const QList<double>& amounts : std::as_const(data.amounts)) {
        for (int m = 0; m < 12; ++m)
            data.monthTotals[m] += amounts[m];
    }
    for (const double total : std::as_const(data.monthTotals))
        data.total += total;
    return data;
}

SpendingChartData spendingChartOf(const HistoryContents& history, const QDate& today)
{
    SpendingTally tally(today);
    for (const Purchase& p : history.purchases)
        tally.add(p);
    return tally.result(history.skippedLines);
}

Result<PriceChartData> readPriceChart(const PurchaseHistory& history, qint32 recordNo)
{
    // Only the shown record's lines are decoded; take-backs pair within one record, so they pair among these.
    HistoryContents kept;
    const Result<qsizetype> skipped = history.readLines([&kept, recordNo](const HistoryLine& line) {
        if (line.recordNo == recordNo)
            kept.purchases.append(line.purchase());
    });
    if (!skipped)
        return skipped.status();
    kept.skippedLines = *skipped;
    // Must come before the chart is made: priceChartOf drops the negative line by its count, but
    // the purchase it cancels would stay as a point.
    settleTakeBacks(kept.purchases);
    return priceChartOf(kept, recordNo);
}

Result<SpendingChartData> readSpendingChart(const PurchaseHistory& history, const QDate& today)
{
    SpendingTally tally(today);
    const Result<qsizetype> skipped = history.readLines([&tally](const HistoryLine& line) { tally.add(line); });
    if (!skipped)
        return skipped.status();
    return tally.result(*skipped);
}

} // namespace core
