// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/catalogue.h"
#include "core/result.h"

#include <QString>
#include <array>

namespace core {

// The list page: ten rows from a first record number. The page reads the catalogue and never writes it.
inline constexpr int kRowsPerPage = 10;

struct PageRow {
    QString recordNoText;  // the row's record-number box
    QString name;          // productName as read, trailing spaces included
    QString averageText;   // intText of averagePrice
    QString remainingText; // intText of stock
};
using PageRows = std::array<PageRow, kRowsPerPage>;

// The texts of the ten record-number boxes: the first as it stands, then first + 1 .. first + 9.
[[nodiscard]] std::array<QString, kRowsPerPage> pageRecordNumbers(const QString& firstText);

// Opens the catalogue, reads the ten records of the page and closes it again.
[[nodiscard]] Result<PageRows> loadPageRows(Catalogue& catalogue, const QString& firstText);

// A row whose average caption is exactly "0" hides its average and remaining count.
[[nodiscard]] bool rowFiguresVisible(const QString& averageCaption);
// A count below 2 is low: it gets the red text colour, and the blinking mark while its figures are visible.
[[nodiscard]] bool remainingIsLow(const QString& remainingCaption);
[[nodiscard]] bool lowStockMarkShown(const QString& remainingCaption, bool remainingVisible);

// The first record number after "<<" and ">>": 1, 11, 21, ...; "<<" never goes below 1.
[[nodiscard]] QString pageBackFirst(const QString& firstText);
[[nodiscard]] QString pageForwardFirst(const QString& firstText);

} // namespace core
