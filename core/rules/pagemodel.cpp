// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/rules/pagemodel.h"

#include "core/text/conversions.h"

namespace core {

namespace {

// Turns one first record number into ten box texts, reads a record for each, and judges the
// captions made from them. Numbers travel as text: the boxes are built first, then each is parsed
// again before its record is read. A page loads whole or not at all, since one bad number or
// failed read ends it.
QString badRecordNoMessage(const QString& text)
{
    return QStringLiteral("レコード番号「%1」は読み込めません。レコード番号は1以上の数です。").arg(text);
}

} // namespace

std::array<QString, kRowsPerPage> pageRecordNumbers(const QString& firstText)
{
    // The first box keeps its text untouched while the rest are computed: "21" is followed by "22"
    // to "30".
    std::array<QString, kRowsPerPage> numbers;
    numbers[0] = firstText;
    const double first = leadingNumber(firstText);
    for (int k = 1; k < kRowsPerPage; ++k)
        numbers[k] = numberText(first + k);
    return numbers;
}

Result<PageRows> loadPageRows(Catalogue& catalogue, const QString& firstText)
{
    const std::array<QString, kRowsPerPage> numbers = pageRecordNumbers(firstText);
    const CatalogueSession session(catalogue);
    if (!session.opened())
        return session.opened();

    PageRows rows;
    for (int i = 0; i < kRowsPerPage; ++i) {
        const std::optional<qint32> recordNo = toInt32(leadingNumber(numbers[i]));
        if (!recordNo || *recordNo < 1)
            return Result<PageRows>::failure(badRecordNoMessage(numbers[i]));
        if (const Status read = catalogue.readRecord(*recordNo); !read)
            return read;
        // This refers to the catalogue's shared buffer, which the next read refills, so the row
        // takes its texts now.
        const ProductRecord& record = catalogue.recordBuffer();
        PageRow& row = rows[i];
        row.recordNoText = numbers[i];
        row.remainingText = intText(record.stock);
        row.averageText = intText(record.averagePrice);
        row.name = record.productName;
    }
    return rows;
}

bool rowFiguresVisible(const QString& averageCaption)
{
    return averageCaption != u"0";
}

bool remainingIsLow(const QString& remainingCaption)
{
    // Text that is no number is not low; "1" is, "2" is not.
    const std::optional<double> count = strictNumber(remainingCaption);
    return count && *count < 2;
}

bool lowStockMarkShown(const QString& remainingCaption, bool remainingVisible)
{
    return remainingVisible && remainingIsLow(remainingCaption);
}

QString pageBackFirst(const QString& firstText)
{
    const std::optional<double> strict = strictNumber(firstText);
    const double first = leadingNumber(firstText);
    // Without this case 1 would step to -9; 11 steps to 1.
    if (strict && *strict == 1)
        return numberText(first);
    return numberText(first - 10);
}

QString pageForwardFirst(const QString& firstText)
{
    return numberText(leadingNumber(firstText) + 10);
}

} // namespace core
