// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/suggestions.h"

#include "core/files/productrecord.h"
#include "core/history/historyreader.h"
#include "core/rules/pagemodel.h"
#include "core/text/conversions.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace core {

namespace {

struct PairKey {
    qint32 recordNo;
    QDate date;
    QTime time;
    double unitPrice;
    double count; // the purchase's count: a take-back's negated
    bool operator==(const PairKey&) const = default;
};

size_t qHash(const PairKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.recordNo, key.date, key.time, key.unitPrice, key.count);
}

// The lines that are purchases, each take-back having cancelled one purchase it matches.
QList<const Purchase*> standingPurchases(const QList<Purchase>& purchases)
{
    QHash<PairKey, int> takeBacks;
    for (const Purchase& p : purchases) {
        if (p.count < 0)
            ++takeBacks[{p.recordNo, p.date, p.time, p.unitPrice, -p.count}];
    }
    QList<const Purchase*> standing;
    standing.reserve(purchases.size());
    for (const Purchase& p : purchases) {
        if (!(p.count > 0))
            continue;
        if (!takeBacks.isEmpty()) {
            const auto found = takeBacks.find({p.recordNo, p.date, p.time, p.unitPrice, p.count});
            if (found != takeBacks.end() && found.value() > 0) {
                --found.value();
                continue;
            }
        }
        standing << &p;
    }
    return standing;
}

PurchaseDays daysFrom(QList<QDate> days)
{
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    PurchaseDays result;
    result.usualInterval = medianGap(days);
    result.days = std::move(days);
    return result;
}

// A 16-bit number field of a record, little-endian as the catalogue stores it.
qint16 int16At(const char* record, ProductRecord::Field field)
{
    return qFromLittleEndian<qint16>(record + ProductRecord::offsetOf(field));
}

QString noHistoryReason()
{
    return QStringLiteral("購入履歴がまだないため、そろそろ買う物は分かりません。"
                          "買った物を商品データ入力で書き込むと、ここに出ます。");
}

QString tooFewDaysReason()
{
    return QStringLiteral("3日以上に分けて買った商品がまだないため、いつもの間隔が分かりません。");
}

QString nothingDueReason()
{
    return QStringLiteral("いま、そろそろ買う物はありません。");
}

} // namespace

std::optional<double> medianGap(const QList<QDate>& days)
{
    if (days.size() < 3)
        return std::nullopt;
    QList<qint64> gaps;
    gaps.reserve(days.size() - 1);
    for (qsizetype i = 1; i < days.size(); ++i)
        gaps << days[i - 1].daysTo(days[i]);
    std::sort(gaps.begin(), gaps.end());
    const qsizetype middle = gaps.size() / 2;
    if (gaps.size() % 2 == 1)
        return double(gaps[middle]);
    return (double(gaps[middle - 1]) + double(gaps[middle])) / 2;
}

PurchaseDays purchaseDaysOf(const QList<Purchase>& purchases, qint32 recordNo, const QDate& today)
{
    QList<QDate> days;
    for (const Purchase* p : standingPurchases(purchases)) {
        if (p->recordNo == recordNo && p->date <= today)
            days << p->date;
    }
    return daysFrom(std::move(days));
}

namespace {

QHash<qint32, PurchaseDays> daysByRecord(const QList<const Purchase*>& standing, const QDate& today)
{
    QHash<qint32, QList<QDate>> days;
    for (const Purchase* p : standing) {
        if (p->date.isValid() && p->date <= today)
            days[p->recordNo] << p->date;
    }
    QHash<qint32, PurchaseDays> result;
    result.reserve(days.size());
    for (auto it = days.begin(); it != days.end(); ++it)
        result.insert(it.key(), daysFrom(std::move(it.value())));
    return result;
}

} // namespace

bool listLineNames(const QString& line, const QString& productName)
{
    const QString name = productName.trimmed();
    if (name.isEmpty())
        return false;
    // " 残り" remaining "  " " 平均価格" average "  " name
    static const QString kAverage = QStringLiteral(" 平均価格");
    const qsizetype average = line.indexOf(kAverage);
    if (line.startsWith(QStringLiteral(" 残り")) && average >= 0) {
        const qsizetype gap = line.indexOf(QStringLiteral("  "), average + kAverage.size());
        if (gap >= 0 && line.mid(gap + 2).trimmed() == name)
            return true;
    }
    return line.trimmed() == name;
}

SuggestionsData suggestionsOf(const HistoryContents& history, const QList<CatalogueProduct>& catalogue,
                              const QStringList& todaysList, const QDate& today)
{
    SuggestionsData data;
    data.today = today;
    data.skippedLines = history.skippedLines;
    const QList<const Purchase*> standing = standingPurchases(history.purchases);
    const QHash<qint32, PurchaseDays> days = daysByRecord(standing, today);

    // The cheapest price paid in the last 90 days, per record; the later line wins a tie.
    struct Cheapest {
        QString store;
        double price = 0;
    };
    QHash<qint32, Cheapest> cheapest;
    const QDate since = today.addDays(-kCheapestWindowDays);
    for (const Purchase* p : standing) {
        if (p->date < since || p->date > today || !(p->unitPrice > 0))
            continue;
        Cheapest& c = cheapest[p->recordNo];
        if (c.price == 0 || p->unitPrice <= c.price)
            c = {.store = p->store.trimmed(), .price = p->unitPrice};
    }

    bool anyInterval = false;
    for (const CatalogueProduct& product : catalogue) {
        Suggestion s;
        s.product = product;
        s.lowStock = rowFiguresVisible(product.averageText) && remainingIsLow(product.remainingText);
        if (const auto found = days.constFind(product.recordNo); found != days.cend()) {
            s.lastPurchase = found->days.last();
            s.usualInterval = found->usualInterval;
            if (s.usualInterval) {
                anyInterval = true;
                // Due on the first whole day the usual interval has passed since the last purchase.
                const QDate dueDay = s.lastPurchase.addDays(qint64(std::ceil(*s.usualInterval)));
                if (dueDay <= today)
                    s.overdueDays = dueDay.daysTo(today);
            }
        }
        if (!s.overdueDays && !s.lowStock)
            continue;
        if (const auto c = cheapest.constFind(product.recordNo); c != cheapest.cend()) {
            s.cheapestStore = c->store;
            s.cheapestPrice = c->price;
        }
        s.onTodaysList = std::any_of(todaysList.cbegin(), todaysList.cend(),
                                     [&](const QString& line) { return listLineNames(line, product.name); });
        data.due << s;
    }
    // Most overdue first; a product due only by its stock after every one due by its interval.
    std::stable_sort(data.due.begin(), data.due.end(), [](const Suggestion& a, const Suggestion& b) {
        return a.overdueDays.value_or(-1) > b.overdueDays.value_or(-1);
    });
    if (data.due.isEmpty())
        data.emptyReason = history.purchases.isEmpty() ? noHistoryReason()
                           : anyInterval               ? nothingDueReason()
                                                       : tooFewDaysReason();
    return data;
}

QList<CatalogueProduct> catalogueProducts(const QByteArray& records)
{
    QList<CatalogueProduct> products;
    const qsizetype count = records.size() / ProductRecord::kSize;
    for (qsizetype i = 0; i < count; ++i) {
        const char* bytes = records.constData() + i * ProductRecord::kSize;
        // Only the name first: most of a catalogue's records can be passed over on it.
        const QString name = ProductRecord::textFromBytes(bytes, ProductRecord::ProductName);
        if (name.trimmed().isEmpty())
            continue;
        products.append({.recordNo = qint32(i + 1),
                         .name = name,
                         .averageText = intText(int16At(bytes, ProductRecord::AveragePrice)),
                         .remainingText = intText(int16At(bytes, ProductRecord::Stock))});
    }
    return products;
}

namespace {

// settleTakeBacks on the lines that can pair: take-backs, and purchases of a take-back's record, price and count
// dated within a day of it (a date-time of one instant is never further apart). The others cannot pair: they are
// left as they are, without a time zone looked up for each of them.
void settleAmongCandidates(QList<Purchase>& purchases)
{
    struct Key {
        qint32 recordNo;
        double unitPrice;
        double count;
        qint64 day;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept
        {
            return qHashMulti(0, k.recordNo, k.unitPrice, k.count, k.day);
        }
    };
    std::unordered_set<Key, KeyHash> takenBack;
    for (const Purchase& p : std::as_const(purchases)) {
        if (p.count < 0) {
            for (const qint64 day : {-1, 0, 1})
                takenBack.insert({p.recordNo, p.unitPrice, -p.count, p.date.toJulianDay() + day});
        }
    }
    if (takenBack.empty())
        return;
    QList<Purchase> candidates;
    std::vector<bool> isCandidate(size_t(purchases.size()), false);
    for (qsizetype i = 0; i < purchases.size(); ++i) {
        const Purchase& p = purchases.at(i);
        if (p.count < 0 || (p.count > 0 && takenBack.count({p.recordNo, p.unitPrice, p.count, p.date.toJulianDay()}))) {
            isCandidate[size_t(i)] = true;
            candidates.append(p);
        }
    }
    QList<Purchase> settled = candidates;
    settleTakeBacks(settled);
    // The settled candidates are the candidates less those that cancelled, in file order.
    qsizetype next = 0;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < purchases.size(); ++i) {
        if (isCandidate[size_t(i)]) {
            if (next == settled.size() || !(purchases.at(i) == settled.at(next)))
                continue;
            ++next;
        }
        purchases[kept++] = std::move(purchases[i]);
    }
    purchases.resize(kept);
}

} // namespace

Result<HistoryContents> readSuggestionHistory(const QString& workDir)
{
    // Every line as the reader gives it, but those of count 0, which are neither a purchase nor a take-back: one of
    // them is kept, since a history of only such lines is still a history. What is kept of a line is what the rule
    // and the pairing look at.
    HistoryContents kept;
    const PurchaseHistory history(workDir);
    // A line as the program writes it is some 70 bytes: room for them all at once, rather than a list grown and
    // copied as it goes.
    kept.purchases.reserve(qsizetype(std::min<qint64>(QFileInfo(history.filePath()).size() / 64, 1 << 22)));
    bool keptNoCount = false;
    const Result<qsizetype> skipped = history.readLines([&](const HistoryLine& line) {
        if (line.count == 0) {
            if (keptNoCount)
                return;
            keptNoCount = true;
        }
        // Of the texts only the store, for the cheapest price paid; the rest stays undecoded.
        Purchase& p = kept.purchases.emplace_back();
        p.date = line.date;
        p.time = line.time;
        p.recordNo = line.recordNo;
        p.count = line.count;
        p.unitPrice = line.unitPrice;
        p.amount = line.amount;
        if (line.count > 0 && line.unitPrice > 0)
            p.store = line.texts().store;
    });
    if (!skipped)
        return skipped.status();
    kept.skippedLines = *skipped;
    settleAmongCandidates(kept.purchases);
    return kept;
}

} // namespace core
