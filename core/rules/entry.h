// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/history/purchasehistory.h"
#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace core {

// The texts of the entry screen's boxes, one member a box.
struct EntryTexts {
    QString recordNo;       // Text1, the record box
    QString category;       // Combo1
    QString maker;          // Text3
    QString productName;    // Text2
    QString store;          // Combo2, stored as cheapestStore
    QString average;        // Text4
    QString lowest;         // Text5
    QString stock;          // Text6
    QString auxDate;        // Text7, hidden
    QString startDate;      // Text8
    QString totalCount;     // Text9
    QString todayCount;     // Combo3
    QString todayUnitPrice; // Text10
    QString totalAmount;    // Text11

    bool operator==(const EntryTexts&) const = default;
};

// The texts a shown record puts into the boxes; the record box is left as it is. `Text10` gets "" when a record is
// opened or stepped to, and the stored todayUnitPrice after a write.
enum class ShowVariant { Opened, Written };
[[nodiscard]] EntryTexts recordTexts(const ProductRecord& record, const QString& recordNo, ShowVariant variant);

// The record a record box names: toInt32 of its leading number; numbers below 1 name no record and are refused.
[[nodiscard]] Result<qint32> recordNumberOf(const QString& recordBoxText);

// The record box after "<" and ">".
[[nodiscard]] Result<QString> stepBackText(const QString& recordBoxText);
[[nodiscard]] Result<QString> stepForwardText(const QString& recordBoxText);

// "書込": one purchase's bookkeeping and the write of the record. On failure nothing is stored and the catalogue file
// is byte for byte as it was.
// What takes one write back ("取り消し"): the record's bytes and the file's length as the write found them, the record
// as it stored it, and the history line it booked.
struct WriteUndo {
    qint32 recordNo = 0;
    FileUndo replaced;            // at the record's place; for a new record, a ragged tail it overwrote
    QByteArray written;           // the record's bytes as the write left them
    std::optional<Purchase> line; // none when the write booked no line
};

struct WriteOutcome {
    EntryTexts shown;     // the boxes after the write, the record read back
    qint32 recordNo = 0;  // the record written
    ProductRecord stored; // what the record holds now
    WriteUndo undo;
};
[[nodiscard]] Result<WriteOutcome> writeEntry(const EntryTexts& texts, Catalogue& catalogue);
// The same, and a write that changes the record's total count is booked as one line of the history, stamped with the
// given local time: its count and amount are the changes of the record's totals, its price the one typed. The record
// and the line are written both or neither. A failure of either file leaves both as they were and comes back as
// the message of the file that failed.
[[nodiscard]] Result<WriteOutcome> writeEntry(const EntryTexts& texts, Catalogue& catalogue,
                                              const PurchaseHistory& history, const QDateTime& at);

// "消費": the stock box one lower when it holds a number above 0; fails on a stock that is not a number.
[[nodiscard]] Result<QString> consumeOne(const QString& stockText);

// "クリア" answered with OK: the four texts empty, the nine numbers and dates "0", the record box kept.
[[nodiscard]] EntryTexts clearEntry(const EntryTexts& texts);

} // namespace core
