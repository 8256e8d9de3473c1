// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/catalogue.h"
#include "core/history/purchasehistory.h"
#include "core/result.h"
#include "core/rules/entry.h"

#include <QString>

namespace core {

// "取り消し": one write taken back. The record gets back the bytes it had before the write (a new record goes again,
// and the file its former length and bytes); the history line the write booked is cancelled by one more line, with
// the same date-time, record, texts and price and the count and amount negated, as the history keeps only appends.
// Both files or neither, through the write journal; a failure leaves both as they were.
struct TakeBackOutcome {
    EntryTexts shown;    // the record as it is again, as an opening shows it
    qint32 recordNo = 0; // the record taken back
};
[[nodiscard]] Result<TakeBackOutcome> takeBackWrite(const WriteUndo& undo, const QString& recordBox,
                                                    Catalogue& catalogue, const PurchaseHistory& history);

// The line that cancels a booked one.
[[nodiscard]] Purchase cancellingPurchase(const Purchase& booked);

} // namespace core
