// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <future>
#include <optional>
#include <vector>

namespace core {

class Catalogue;

// A text as a Japanese user compares it: full and half width, upper and lower case, hiragana and katakana, and the
// yen sign and the byte 5C all alike.
[[nodiscard]] QString foldForSearch(const QString& text);

// Finds products by a typed text in their name, maker or category. The folded fields are kept between searches,
// each beside the 140 bytes it came from, so only a record that changed is folded again; a file unchanged since the
// read that was folded is not read again.
class ProductSearch {
public:
    ProductSearch();
    ~ProductSearch(); // waits for a fold under way
    ProductSearch(const ProductSearch&) = delete;
    ProductSearch& operator=(const ProductSearch&) = delete;

    // Reads the catalogue now, when it changed since it was folded, and folds it on another thread, so that the
    // first search finds the work done. A file that cannot be read is left for find() to report.
    void prepare(const Catalogue& catalogue);

    // Gives the numbers, in order, of the records that match. A record with a blank name never matches; an empty
    // text matches nothing.
    [[nodiscard]] Result<std::vector<qint32>> find(const Catalogue& catalogue, const QString& text);

    // How many records this process has folded so far, on any thread: what a start or a key cost in folding.
    [[nodiscard]] static qint64 recordsFoldedInProcess();

private:
    // What tells a file from the same file changed: a write changes the change time, a replacement the inode.
    struct FileState {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // ns since the epoch
        qint64 changed = 0;  // ns since the epoch
        bool operator==(const FileState&) const = default;
    };

    struct Folded {
        QByteArray bytes; // the records the folded fields came from
        // Per record: name, maker and category folded and joined by a separator no folded text holds; empty for a
        // record whose name is blank.
        std::vector<QString> fields;
    };

    // The file's records and, when it stood still during the read long enough ago to trust its times, its state.
    struct Read {
        Result<QByteArray> bytes;
        std::optional<FileState> state;
    };
    static std::optional<FileState> stateOf(const Catalogue& catalogue);
    static Read readWithState(const Catalogue& catalogue);
    static void refold(Folded& folded, const QByteArray& bytes);
    bool foldedIsCurrent(const Catalogue& catalogue) const;
    void collectFold();

    Folded m_folded;
    std::future<Folded> m_folding;        // a fold under way on another thread, to be taken before a search
    std::optional<FileState> m_foldState; // the file m_folded (or the fold under way) was read from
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

} // namespace core
