// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/fileaccess.h"
#include "core/files/writejournal.h"
#include "core/result.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>

namespace core {

inline constexpr char16_t kPurchaseHistoryFileName[] = u"購入履歴.csv";

class HistoryLine;

// One purchase as the history keeps it: one line of "購入履歴.csv".
struct Purchase {
    QDate date; // local time of the write
    QTime time; // to the second
    qint32 recordNo = 0;
    QString category;
    QString maker;
    QString productName;
    QString store;
    double count = 0;
    double unitPrice = 0;
    double amount = 0; // unitPrice × count as written; a spreadsheet may have changed it

    bool operator==(const Purchase&) const = default;
};

// What a read found: the purchases in file order, and how many lines it had to pass over (lines a person edited
// into something that is no purchase).
struct HistoryContents {
    QList<Purchase> purchases;
    qsizetype skippedLines = 0;
};

// The history file "購入履歴.csv" beside the catalogue: CSV as RFC 4180 gives it, UTF-8 with a byte-order mark and
// CR LF, a header row, one line per purchase. The program only ever appends to it: no line already in the file is
// rewritten. Every operation opens and closes the file within itself. A text a spreadsheet would take as a formula
// (one that begins with = + - @, a tab, a CR, or the mark ' itself) is written after a ' that the reader takes off.
class PurchaseHistory {
public:
    explicit PurchaseHistory(const QString& workDir);

    // Where an append started, so that it can be taken back.
    struct AppendMark {
        qint64 oldSize = 0;
        bool created = false;
        fileaccess::FileIdentity made; // the file the append wrote, which a link in its place may lead to
    };

    // Appends the purchase's line and syncs it to the disk. A missing or empty file first gets the byte-order mark and
    // the header. A file a spreadsheet saved again gets the line in the encoding (UTF-8, code page 932, UTF-16) and
    // the line end of its beginning; a last line without its line end gets one. The file is opened to append only,
    // so a file the user made append-only takes it. On failure the file is as it was (the file it made removed, a
    // link in its place kept).
    [[nodiscard]] Result<AppendMark> append(const Purchase& purchase) const;
    // Puts the file back to what it was before the append: cut back to its old size, or the file it made removed.
    // A file that refuses the cut (append-only) gets the cancelling line instead.
    [[nodiscard]] Status takeBack(const AppendMark& mark) const;
    // What puts the file back after append(purchase), for a write journal.
    [[nodiscard]] Result<FileUndo> undoOfAppend(const Purchase& purchase) const;

    // Every purchase the file holds. A missing file is an empty history. Read as a spreadsheet may have saved it:
    // columns past the ninth ignored, numbers with ¥, ￥ or 円 and in full width, a line that is not UTF-8 as code
    // page 932, a whole file in UTF-16. Texts are cut to the record's field widths. Lines that are no purchase
    // (missing columns, text where a number or the date belongs, a broken quote, numbers no record can hold, an
    // amount of the other sign than its count) are skipped and counted. A take-back and the purchase it takes back
    // cancel: neither is in the result.
    [[nodiscard]] Result<HistoryContents> read() const;
    // The same, keeping only the purchases a window shows; take-backs are paired among those kept, which holds for
    // any choice that keeps or leaves a record's purchases at one date-time together.
    [[nodiscard]] Result<HistoryContents> readWhere(const std::function<bool(const Purchase&)>& keep) const;
    // Every readable line as it is read, a MiB of the file at a time, up to the size the file had when the read
    // began; the lines passed over come back. Take-backs are not paired: a line's sink decides what it keeps.
    [[nodiscard]] Result<qsizetype> readEach(const std::function<void(Purchase&&)>& sink) const;
    // The same, each line as the reader gives it: its texts decoded only for the lines whose texts the sink asks for.
    [[nodiscard]] Result<qsizetype> readLines(const std::function<void(const HistoryLine&)>& sink) const;

    const QString& filePath() const { return m_path; }

private:
    QString m_path;
};

// The file's bytes read as purchases, as PurchaseHistory::read does.
[[nodiscard]] HistoryContents parseHistory(const QByteArray& bytes);
// One purchase as a line of the file, CR LF included.
[[nodiscard]] QByteArray historyLine(const Purchase& purchase);
// The byte-order mark, the header row and its CR LF.
[[nodiscard]] QByteArray historyHeader();

} // namespace core
