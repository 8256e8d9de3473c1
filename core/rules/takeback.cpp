// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/rules/takeback.h"

#include "core/files/writejournal.h"

#include <QFileInfo>

namespace core {

Purchase cancellingPurchase(const Purchase& booked)
{
    Purchase cancelling = booked;
    cancelling.count = -booked.count;
    cancelling.amount = -booked.amount;
    return cancelling;
}

Result<TakeBackOutcome> takeBackWrite(const WriteUndo& undo, const QString& recordBox, Catalogue& catalogue,
                                      const PurchaseHistory& history)
{
    const CatalogueSession session(catalogue);
    if (!session.opened())
        return session.opened();
    // Nothing is touched before the catalogue is known to be what the write left.
    const Result<FileUndo> recordUndo = catalogue.undoOfPutBack(undo.replaced, undo.written);
    if (!recordUndo)
        return recordUndo.status();

    const WriteJournal journal(QFileInfo(catalogue.filePath()).path());
    std::optional<PurchaseHistory::AppendMark> historyMark;
    if (undo.line) {
        const Purchase cancelling = cancellingPurchase(*undo.line);
        const Result<FileUndo> lineUndo = history.undoOfAppend(cancelling);
        if (!lineUndo)
            return lineUndo.status();
        if (const Status begun = journal.begin({*recordUndo, *lineUndo}); !begun)
            return begun;
        // The line first, as a write does: taking back an append needs no room on the disk.
        const Result<PurchaseHistory::AppendMark> appended = history.append(cancelling);
        if (!appended) {
            (void)journal.rollBack();
            return appended.status();
        }
        historyMark = *appended;
    }

    if (const Status putBack = catalogue.putBack(undo.replaced); !putBack) {
        if (historyMark) {
            (void)history.takeBack(*historyMark);
            (void)journal.rollBack();
        }
        return putBack;
    }
    if (historyMark) {
        if (const Status committed = journal.commit(); !committed) {
            // The next start would roll it back: it is rolled back now, and said so.
            (void)journal.rollBack();
            return committed;
        }
    }

    TakeBackOutcome outcome;
    outcome.recordNo = undo.recordNo;
    // The take-back is done even if the read fails: the record is then the bytes put back.
    if (!catalogue.readRecord(undo.recordNo)) {
        QByteArray bytes = undo.replaced.bytes.leftJustified(ProductRecord::kSize, '\0', true);
        catalogue.recordBuffer() = ProductRecord::fromBytes(bytes.constData());
    }
    outcome.shown = recordTexts(catalogue.recordBuffer(), recordBox, ShowVariant::Opened);
    return outcome;
}

} // namespace core
