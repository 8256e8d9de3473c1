// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/history/purchasehistory.h"

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace core {

// The four texts of a line, decoded as the reader decodes them: once per distinct texts in a read, then shared.
struct HistoryTexts {
    QString category;
    QString maker;
    QString productName;
    QString store;
    // Free for the sink: what it made of these texts the first time (a category's slot), -1 until then.
    mutable int slot = -1;
};

// One purchase line as read. The numbers and the date are there at once; the texts are decoded only when asked
// for, so a reader that keeps few lines decodes few. Valid only within the sink's call.
class HistoryLine {
public:
    QDate date;
    QTime time;
    qint32 recordNo = 0;
    double count = 0;
    double unitPrice = 0;
    double amount = 0;

    [[nodiscard]] const HistoryTexts& texts() const { return source ? source->textsOf(*this) : decoded; }
    [[nodiscard]] Purchase purchase() const;

    // Where the texts come from: a line read on the plain path asks the reader for them.
    class TextSource {
    public:
        virtual const HistoryTexts& textsOf(const HistoryLine& line) = 0;

    protected:
        ~TextSource() = default;
    };
    std::array<std::string_view, 4> rawTexts; // the fields' bytes, without their quotes
    std::string_view rawTextSpan;             // the four fields as they stand in the line, their commas between
    TextSource* source = nullptr;
    mutable HistoryTexts decoded; // a line read on libcsv's path holds its texts itself
};

// The history's bytes read as purchases a piece at a time, so that a reader keeps only what it needs of a long file.
// Each purchase goes to the sink as soon as its line is read; lines that are no purchase are counted. Take-backs are
// not paired here: the pairs are for the one who keeps the purchases (settleTakeBacks).
class HistoryReader {
public:
    using Sink = std::function<void(Purchase&&)>;
    using LineSink = std::function<void(const HistoryLine&)>;
    // Fast: a plain line (no quote inside a field, no blank libcsv would trim) has its numbers read straight from the
    // bytes; FullRules reads every line through libcsv and the spreadsheet number rules. Both give the same lines.
    enum class Path { Fast, FullRules };
    explicit HistoryReader(Sink sink, Path path = Path::Fast);
    explicit HistoryReader(LineSink sink, Path path = Path::Fast);
    ~HistoryReader();
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    // The file's next bytes, from its first one on.
    void feed(QByteArrayView bytes);
    // The end of the file; the lines passed over.
    [[nodiscard]] qsizetype finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The file's bytes read as purchases on the given path, as parseHistory reads them.
[[nodiscard]] HistoryContents parseHistory(const QByteArray& bytes, HistoryReader::Path path);

// Whether the bytes (a file's beginning) are UTF-16, and which half of a character comes first.
[[nodiscard]] std::optional<QStringDecoder::Encoding> utf16Encoding(QByteArrayView bytes);

// A take-back is a line with the count and amount of an earlier line negated, the same record, date-time and price:
// the two cancel, and neither is a purchase, a day of purchases or a price paid. A negative count without its pair
// stays. The one rule of the pairing, for every reader of the history.
void settleTakeBacks(QList<Purchase>& purchases);

} // namespace core
