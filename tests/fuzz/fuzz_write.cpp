// SPDX-License-Identifier: GPL-3.0-or-later
// "書込" on a fuzzed catalogue: the screen shows a record, some of its boxes get fuzzed texts, and the write either
// refuses and leaves the file byte for byte, or stores exactly one 140-byte record that reads back as the file holds
// it. The history gets one line for a count that is not 0, and none when the write is refused. "取り消し" of each
// write, the last first, puts the file back byte for byte as it was, and the history's lines cancel.
//
// Input: one byte choosing the record shown, two bytes (little-endian) saying which boxes take a text of the input,
// two bytes giving the catalogue's length, the catalogue's bytes, then the box texts in UTF-8, one a line, in the order
// of EntryTexts. A box without a text of the input keeps what the shown record put into it.
#include "core/files/catalogue.h"
#include "core/history/purchasehistory.h"
#include "core/rules/entry.h"
#include "core/rules/takeback.h"
#include "core/text/conversions.h"
#include "core/text/cp932.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QScopeGuard>
#include <QtEndian>
#include <array>
#include <optional>

using namespace core;

namespace {

constexpr qsizetype kMaxCatalogue = 30 * ProductRecord::kSize + ProductRecord::kSize - 1;

std::array<QString*, 14> boxes(EntryTexts& texts)
{
    return {&texts.recordNo,   &texts.category,   &texts.maker,          &texts.productName, &texts.store,
            &texts.average,    &texts.lowest,     &texts.stock,          &texts.auxDate,     &texts.startDate,
            &texts.totalCount, &texts.todayCount, &texts.todayUnitPrice, &texts.totalAmount};
}

QString cataloguePath()
{
    return fuzzsupport::pathOf(QString::fromUtf16(kCatalogueFileName));
}

QString historyPath()
{
    return fuzzsupport::pathOf(QString::fromUtf16(kPurchaseHistoryFileName));
}

QByteArray recordBytes(const QByteArray& file, qint32 recordNo)
{
    return file.mid(qint64(recordNo - 1) * ProductRecord::kSize, ProductRecord::kSize);
}

QString withoutTrailingSpaces(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// A text the record can hold whole is stored as its beginning, cut only at the field's end.
void checkStoredText(const QString& stored, const QString& typed, int width)
{
    QString text = typed;
    text.remove(QChar(u'\0'));
    if (cp932::decode(cp932::encode(text)) != text)
        return;
    const QString kept = withoutTrailingSpaces(stored);
    FUZZ_CHECK(text.left(kept.size()) == kept);
    FUZZ_CHECK(cp932::encode(stored).size() == width);
}

// One "書込" and every promise it makes about the file; gives what was stored, or nothing when it was refused.
std::optional<WriteOutcome> checkedWrite(const EntryTexts& texts, Catalogue& catalogue)
{
    const QByteArray before = fuzzsupport::readBytes(cataloguePath());
    const ProductRecord lastRead = catalogue.recordBuffer();
    const qint32 count = qint32(before.size() / ProductRecord::kSize);

    const QByteArray historyBefore = fuzzsupport::readBytes(historyPath());
    const Result<WriteOutcome> outcome = writeEntry(texts, catalogue, PurchaseHistory(fuzzsupport::workDir()),
                                                    QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)));
    const QByteArray after = fuzzsupport::readBytes(cataloguePath());
    const QByteArray historyAfter = fuzzsupport::readBytes(historyPath());
    FUZZ_CHECK(!catalogue.isOpen());
    if (!outcome) {
        FUZZ_CHECK(!outcome.message().isEmpty());
        FUZZ_CHECK(after == before);
        FUZZ_CHECK(historyAfter == historyBefore);
        // The user can neither see nor edit the hidden date, so what the record holds there never stops a write.
        FUZZ_CHECK(texts.auxDate != dateText(lastRead.auxDate) || !outcome.message().contains(u"補助日付"));
        // The next write stores the slots the last read left; a refused one must not have changed them.
        FUZZ_CHECK(fuzzsupport::sameRecord(catalogue.recordBuffer(), lastRead));
        return std::nullopt;
    }

    // Exactly one record: in place for a record number within the file, else appended over any partial record.
    const qint32 n = outcome->recordNo;
    const double r = leadingNumber(texts.recordNo);
    const bool appended = r < 0 || r > count;
    if (appended) {
        FUZZ_CHECK(n == count + 1);
        FUZZ_CHECK(after.size() == qint64(n) * ProductRecord::kSize);
        FUZZ_CHECK(after.left(qint64(count) * ProductRecord::kSize) ==
                   before.left(qint64(count) * ProductRecord::kSize));
    } else {
        FUZZ_CHECK(toInt32(r) == n);
        FUZZ_CHECK(n >= 1 && n <= count);
        FUZZ_CHECK(after.size() == before.size());
        const qint64 at = qint64(n - 1) * ProductRecord::kSize;
        FUZZ_CHECK(after.left(at) == before.left(at));
        FUZZ_CHECK(after.mid(at + ProductRecord::kSize) == before.mid(at + ProductRecord::kSize));
    }

    // What the screen shows is what the file now holds, read afresh.
    const QByteArray bytes = recordBytes(after, n);
    const ProductRecord stored = ProductRecord::fromBytes(bytes.constData());
    FUZZ_CHECK(fuzzsupport::sameRecord(outcome->stored, stored));
    FUZZ_CHECK(fuzzsupport::sameRecord(catalogue.recordBuffer(), stored));
    FUZZ_CHECK(outcome->shown == recordTexts(stored, appended ? intText(n) : texts.recordNo, ShowVariant::Written));
    Catalogue fresh(fuzzsupport::workDir());
    FUZZ_CHECK(fresh.openCatalogue().ok());
    FUZZ_CHECK(fresh.readRecord(n).ok());
    FUZZ_CHECK(fuzzsupport::sameRecord(fresh.recordBuffer(), stored));
    fresh.closeCatalogue();

    // The purchase's bookkeeping.
    const double p = leadingNumber(texts.todayUnitPrice);
    const double c = leadingNumber(texts.todayCount);
    // A write that moves the record's total count is one more purchase in the history, of as many items as the total
    // moved by, read back as the record holds it; one that leaves the total as it was books nothing.
    const double t = leadingNumber(texts.totalCount);
    const double movedBy = stored.totalCount - (toInt16(t) ? double(*toInt16(t)) : t);
    if (movedBy == 0) {
        FUZZ_CHECK(historyAfter == historyBefore);
    } else {
        FUZZ_CHECK(historyAfter.startsWith(historyBefore == "<missing>" ? QByteArray() : historyBefore));
        const HistoryContents history = parseHistory(historyAfter);
        FUZZ_CHECK(!history.purchases.isEmpty());
        const Purchase& booked = history.purchases.last();
        FUZZ_CHECK(booked.recordNo == n && booked.count == movedBy && booked.unitPrice == p);
        FUZZ_CHECK(withoutTrailingSpaces(stored.productName).replace(u'\\', u'\u00A5') == booked.productName);
    }
    const double l = leadingNumber(texts.lowest);
    FUZZ_CHECK(toInt16(leadingNumber(texts.stock) + c) == stored.stock);
    FUZZ_CHECK(toInt16(leadingNumber(texts.totalCount) + c) == stored.totalCount);
    FUZZ_CHECK(toInt16(leadingNumber(texts.totalAmount) + p * c) == stored.totalAmount);
    FUZZ_CHECK(toInt16(l == 0 || (l > p && p > 0) ? p : l) == stored.lowestPrice);
    // The purchase slots are never assigned: they keep what the last read left.
    FUZZ_CHECK(stored.todayCount == lastRead.todayCount);
    FUZZ_CHECK(stored.todayUnitPrice == lastRead.todayUnitPrice);

    checkStoredText(stored.category, texts.category, ProductRecord::kCategoryWidth);
    checkStoredText(stored.maker, texts.maker, ProductRecord::kMakerWidth);
    checkStoredText(stored.productName, texts.productName, ProductRecord::kProductNameWidth);
    checkStoredText(stored.cheapestStore, texts.store, ProductRecord::kCheapestStoreWidth);

    // The hidden date cannot be edited: while its box holds what was shown for it, its eight bytes stay as they were.
    if (texts.auxDate == dateText(lastRead.auxDate))
        FUZZ_CHECK(bytes.mid(116, 8) == lastRead.toBytes().mid(116, 8));
    if (const std::optional<double> start = parseDate(texts.startDate))
        FUZZ_CHECK(dateText(stored.startDate) == dateText(*start));
    return *outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const quint8 shownChoice = data[0];
    const quint16 fuzzedBoxes = qFromLittleEndian<quint16>(data + 1);
    const qsizetype length = qMin<qsizetype>(qFromLittleEndian<quint16>(data + 3) % (kMaxCatalogue + 1), size - 5);
    const QByteArray file = fuzzsupport::bytesOf(data + 5, size_t(length));
    const QList<QByteArray> lines = fuzzsupport::bytesOf(data + 5 + length, size - 5 - size_t(length)).split('\n');
    fuzzsupport::writeBytes(cataloguePath(), file);
    fuzzsupport::removeIfPresent(historyPath());

    // The entry screen shows a record first: the one clicked on the list page, or the empty one after the last.
    Catalogue catalogue(fuzzsupport::workDir());
    FUZZ_CHECK(catalogue.openCatalogue().ok());
    const qint32 shown = 1 + shownChoice % (catalogue.recordCount() + 1);
    FUZZ_CHECK(catalogue.readRecord(shown).ok());
    catalogue.closeCatalogue();

    EntryTexts texts = recordTexts(catalogue.recordBuffer(), intText(shown), ShowVariant::Opened);
    const auto boxTexts = boxes(texts);
    for (qsizetype i = 0; i < qsizetype(boxTexts.size()) && i < lines.size(); ++i) {
        if (fuzzedBoxes & (1u << i))
            *boxTexts[size_t(i)] = QString::fromUtf8(lines[i]);
    }

    const std::optional<WriteOutcome> first = checkedWrite(texts, catalogue);
    if (!first)
        return 0;

    // "書込" again at once: with no purchase in the slots it must be taken, and it changes at most the average.
    const QByteArray written = fuzzsupport::readBytes(cataloguePath());
    const std::optional<WriteOutcome> second = checkedWrite(first->shown, catalogue);
    const auto takenBackInTurn = qScopeGuard([&] {
        const PurchaseHistory history(fuzzsupport::workDir());
        if (second) {
            FUZZ_CHECK(takeBackWrite(second->undo, second->shown.recordNo, catalogue, history).ok());
            FUZZ_CHECK(fuzzsupport::readBytes(cataloguePath()) == written);
        }
        FUZZ_CHECK(takeBackWrite(first->undo, first->shown.recordNo, catalogue, history).ok());
        FUZZ_CHECK(fuzzsupport::readBytes(cataloguePath()) == file);
        FUZZ_CHECK(!catalogue.isOpen());
        FUZZ_CHECK(parseHistory(fuzzsupport::readBytes(historyPath())).purchases.isEmpty());
    });
    if (first->stored.todayCount != 0 || first->stored.todayUnitPrice != 0)
        return 0;
    FUZZ_CHECK(second.has_value());
    FUZZ_CHECK(second->recordNo == first->recordNo);
    QByteArray expected = written;
    const qint64 averageAt = qint64(first->recordNo - 1) * ProductRecord::kSize + 110;
    const QByteArray now = fuzzsupport::readBytes(cataloguePath());
    expected.replace(averageAt, 2, now.mid(averageAt, 2));
    FUZZ_CHECK(now == expected);
    return 0;
}
