// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/history/purchasehistory.h"

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>
#include <functional>
#include <memory>
#include <optional>

namespace core {

// The history's bytes read as purchases a piece at a time, so that a reader keeps only what it needs of a long file.
// Each purchase goes to the sink as soon as its line is read; lines that are no purchase are counted. Take-backs are
// not paired here: the pairs are for the one who keeps the purchases (settleTakeBacks).
class HistoryReader {
public:
    using Sink = std::function<void(Purchase&&)>;
    explicit HistoryReader(Sink sink);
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

// Whether the bytes (a file's beginning) are UTF-16, and which half of a character comes first.
[[nodiscard]] std::optional<QStringDecoder::Encoding> utf16Encoding(QByteArrayView bytes);

// A take-back is a line with the count and amount of an earlier line negated, the same record, date-time and price:
// the two cancel, and neither is a purchase, a day of purchases or a price paid. A negative count without its pair
// stays. The one rule of the pairing, for every reader of the history.
void settleTakeBacks(QList<Purchase>& purchases);

} // namespace core
