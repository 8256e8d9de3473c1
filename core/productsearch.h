// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class Catalogue;

// A text as a Japanese user compares it: full and half width, upper and lower case, hiragana and katakana, and the
// yen sign and the byte 5C all alike.
[[nodiscard]] QString foldForSearch(const QString& text);

// Finds products by a typed text in their name, maker or category. The folded fields are kept between searches,
// each beside the 140 bytes it came from, so only a record that changed is folded again.
class ProductSearch {
public:
    // Reads the whole catalogue and gives the numbers, in order, of the records that match. A record with a blank
    // name never matches; an empty text matches nothing.
    [[nodiscard]] Result<std::vector<qint32>> find(const Catalogue& catalogue, const QString& text);

private:
    void refold(const QByteArray& bytes);

    QByteArray m_bytes; // the records the folded fields came from
    // Per record: name, maker and category folded and joined by a separator no folded text holds; empty for a record
    // whose name is blank.
    std::vector<QString> m_folded;
};

// Which of the matches (record numbers in ascending order) Enter goes to, as an index: forward, the first at or
// after `from` (or after it when `from` is not included); backward, the last at or before it (or before it); round
// to the other end when there is none. Nothing for no matches.
[[nodiscard]] std::optional<qsizetype> stepMatch(const std::vector<qint32>& matches, qint32 from, bool fromIncluded,
                                                 bool backward);

// The first record number of the page that shows the record: 1, 11, 21, ...
[[nodiscard]] qint32 pageFirstFor(qint32 recordNo);

// "3件" while typing; "3件中1件目" once Enter has found the first of three.
[[nodiscard]] QString matchCountText(qsizetype count);
[[nodiscard]] QString matchPositionText(qsizetype count, qsizetype index);
