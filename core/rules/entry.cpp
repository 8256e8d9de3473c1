// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/rules/entry.h"

#include "core/files/writejournal.h"
#include "core/text/conversions.h"

#include <QFileInfo>
#include <bit>
#include <cmath>

namespace core {

namespace {

QString recordNoNotNumberMessage()
{
    return QStringLiteral("レコード番号が数値ではありません。レコード番号の欄に1以上の数を入力してください。");
}

QString recordNoBelowOneMessage()
{
    return QStringLiteral("レコード番号は1以上の数で入力してください。");
}

QString recordNoTooLargeMessage()
{
    return QStringLiteral("レコード番号が大きすぎます。");
}

QString recordZeroMessage()
{
    return QStringLiteral("レコード番号0には書き込めません。レコード番号の欄に1以上の数を入力してください。");
}

// A 16-bit field takes the value, or the message names the box and which way the limit was passed.
Result<qint16> fitInt16(double value, const QString& label, const QString& unit)
{
    if (const std::optional<qint16> fitted = toInt16(value))
        return *fitted;
    if (std::isnan(value))
        return Result<qint16>::failure(QStringLiteral("%1を計算できないため書き込めません。").arg(label));
    if (value > 0)
        return Result<qint16>::failure(QStringLiteral("%1が%2%3を超えるため書き込めません。")
                                           .arg(label)
                                           .arg(ProductRecord::kInt16FieldMax)
                                           .arg(unit));
    return Result<qint16>::failure(
        QStringLiteral("%1が%2%3を下回るため書き込めません。").arg(label).arg(ProductRecord::kInt16FieldMin).arg(unit));
}

// "クリア" leaves "0" in both date boxes, and the hidden one cannot be edited: "0" is the zero date, so a cleared
// record can be written.
std::optional<double> entryDate(const QString& text)
{
    if (text == u"0")
        return 0.0;
    return parseDate(text);
}

// The hidden box cannot be seen or edited. While it still holds what was shown for the stored value, that value goes
// back as it was, to the last bit: a foreign file's NaN shows as "" and a time's fraction of a second as whole seconds,
// and neither may be lost by a write.
std::optional<double> hiddenDate(const QString& text, double stored)
{
    // Reading the text is needed anyway; writing the stored value as text only when the two differ.
    const std::optional<double> typed = entryDate(text);
    if (typed && std::bit_cast<quint64>(*typed) == std::bit_cast<quint64>(stored))
        return typed;
    if (text == dateText(stored))
        return stored;
    return typed;
}

// Where one write goes: a new last record, or the record to overwrite.
struct WriteTarget {
    bool append = false;
    qint32 recordNo = 0; // when not appending
    // The purchase, for the history: what the write books, the changes of the record's totals, and the price typed.
    double count = 0;
    double amount = 0;
    double unitPrice = 0;
};

// A total as the record stores it, so that a change is counted in the record's own steps.
double storedTotal(double total)
{
    const std::optional<qint16> stored = toInt16(total);
    return stored ? double(*stored) : total;
}

// The bookkeeping of one purchase: the new numbers go into `record` (a copy of the record buffer, so that nothing is
// touched before every number has converted), and where to store it comes back.
Result<WriteTarget> book(const EntryTexts& texts, qint16 recordCount, ProductRecord& record)
{
    const QString yen = QStringLiteral("円");
    const QString items = QStringLiteral("個");

    const double unitPrice = leadingNumber(texts.todayUnitPrice);
    const double count = leadingNumber(texts.todayCount);
    const double previousLowest = leadingNumber(texts.lowest);
    const double previousTotalCount = leadingNumber(texts.totalCount);
    const double previousTotalAmount = leadingNumber(texts.totalAmount);
    const double previousStock = leadingNumber(texts.stock);
    const double recordNumber = leadingNumber(texts.recordNo);
    const double totalAmount = previousTotalAmount + unitPrice * count;

    // Both comparisons strict: an equal price keeps the old lowest, an empty price never lowers it.
    const bool fromPrice = previousLowest == 0 || (previousLowest > unitPrice && unitPrice > 0);
    const Result<qint16> lowest = fromPrice ? fitInt16(unitPrice, QStringLiteral("本日購入単価"), yen)
                                            : fitInt16(previousLowest, QStringLiteral("最安値"), yen);
    if (!lowest)
        return lowest.status();
    record.lowestPrice = *lowest;

    QString average = texts.average;
    if (previousTotalCount > 0 && previousTotalAmount > 0 && previousStock > 0) {
        if (count + previousTotalCount == 0)
            return Status::failure(QStringLiteral("本日購入数と購入合計数の和が0になるため平均価格を計算できません。"));
        const double quotient = totalAmount / (count + previousTotalCount);
        if (!std::isfinite(quotient))
            return Status::failure(QStringLiteral("平均価格を計算できないため書き込めません。"));
        average = numberText(quotient);
    }
    if (leadingNumber(average) == 0)
        average = numberText(unitPrice);

    const Result<qint16> stock = fitInt16(previousStock + count, QStringLiteral("在庫数"), items);
    if (!stock)
        return stock.status();
    record.stock = *stock;

    const std::optional<double> auxDate = hiddenDate(texts.auxDate, record.auxDate);
    if (!auxDate)
        return Status::failure(
            QStringLiteral("非表示の補助日付が日付ではありません。レコードを開き直してから書き込んでください。"));
    record.auxDate = *auxDate;

    const std::optional<double> startDate = entryDate(texts.startDate);
    if (!startDate)
        return Status::failure(QStringLiteral("記録開始日が日付ではありません。"));
    record.startDate = *startDate;

    const Result<qint16> totalCount = fitInt16(previousTotalCount + count, QStringLiteral("購入合計数"), items);
    if (!totalCount)
        return totalCount.status();
    record.totalCount = *totalCount;

    const Result<qint16> storedTotalAmount = fitInt16(totalAmount, QStringLiteral("累計金額"), yen);
    if (!storedTotalAmount)
        return storedTotalAmount.status();
    record.totalAmount = *storedTotalAmount;

    // Rounded from its text form, as the box shows it.
    const Result<qint16> averagePrice = fitInt16(leadingNumber(average), QStringLiteral("平均価格"), yen);
    if (!averagePrice)
        return averagePrice.status();
    record.averagePrice = *averagePrice;

    // The test is on the number unrounded: 3.2 past a count of 3 appends, 2.5 overwrites record 2.
    WriteTarget target;
    target.count = record.totalCount - storedTotal(previousTotalCount);
    target.amount = record.totalAmount - storedTotal(previousTotalAmount);
    target.unitPrice = unitPrice;
    target.append = recordNumber < 0 || recordNumber > recordCount;
    if (!target.append) {
        const std::optional<qint32> recordNo = toInt32(recordNumber);
        if (!recordNo)
            return Status::failure(recordNoNotNumberMessage());
        if (*recordNo < 1)
            return Status::failure(recordZeroMessage());
        target.recordNo = *recordNo;
    }
    return target;
}

// The byte 5C that the record keeps is the yen sign to the people who bring these files; in UTF-8 a spreadsheet
// would show it as a backslash.
QString historyText(QString text)
{
    return text.replace(u'\\', u'\u00A5');
}

// The history's line of a purchase: the texts as the record holds them after the write.
Purchase purchaseOf(const ProductRecord& buffer, qint32 recordNo, const WriteTarget& b, const QDateTime& at)
{
    const ProductRecord shown = ProductRecord::fromBytes(buffer.toBytes().constData());
    Purchase purchase;
    purchase.date = at.date();
    const QTime time = at.time();
    purchase.time = QTime(time.hour(), time.minute(), time.second());
    purchase.recordNo = recordNo;
    purchase.category = historyText(shown.category);
    purchase.maker = historyText(shown.maker);
    purchase.productName = historyText(shown.productName);
    purchase.store = historyText(shown.cheapestStore);
    purchase.count = b.count;
    purchase.unitPrice = b.unitPrice;
    purchase.amount = b.amount;
    return purchase;
}

// The journal of one purchase: the record's bytes and the history's length as they are now.
Status beginJournal(const WriteJournal& journal, Catalogue& catalogue, qint32 recordNo, const PurchaseHistory& history,
                    const Purchase& purchase)
{
    const Result<FileUndo> record = catalogue.undoOfWrite(recordNo);
    if (!record)
        return record.status();
    const Result<FileUndo> line = history.undoOfAppend(purchase);
    if (!line)
        return line.status();
    return journal.begin({*record, *line});
}

Result<WriteOutcome> bookAndStore(const EntryTexts& texts, Catalogue& catalogue, const PurchaseHistory* history,
                                  const QDateTime& at)
{
    ProductRecord& buffer = catalogue.recordBuffer();
    ProductRecord booked = buffer;
    const Result<WriteTarget> target = book(texts, catalogue.recordCount(), booked);
    if (!target)
        return target.status();

    const ProductRecord before = buffer;
    // todayCount and todayUnitPrice stay as the last read left them.
    buffer = booked;
    catalogue.setFixedText(ProductRecord::Category, texts.category);
    catalogue.setFixedText(ProductRecord::Maker, texts.maker);
    catalogue.setFixedText(ProductRecord::ProductName, texts.productName);
    catalogue.setFixedText(ProductRecord::CheapestStore, texts.store);

    // Before either file is touched, a journal on the disk says how to put both back: a crash between the two writes
    // then leaves nothing split, for the next start rolls back what the journal names.
    const qint32 recordNo = target->append ? catalogue.recordCount() + 1 : target->recordNo;
    const bool booksLine = history && target->count != 0;
    const WriteJournal journal(QFileInfo(catalogue.filePath()).path());
    std::optional<Purchase> purchase;
    if (booksLine) {
        purchase = purchaseOf(buffer, recordNo, *target, at);
        const Status begun = beginJournal(journal, catalogue, recordNo, *history, *purchase);
        if (!begun) {
            buffer = before;
            return begun;
        }
    }

    // The history line goes first: taking back an append is a cut, which needs no room on the disk.
    std::optional<PurchaseHistory::AppendMark> historyMark;
    if (booksLine) {
        const Result<PurchaseHistory::AppendMark> appended = history->append(*purchase);
        if (!appended) {
            buffer = before;
            (void)journal.rollBack();
            return appended.status();
        }
        historyMark = *appended;
    }
    // The journal goes once both files are as they were; where they cannot be put back, it stays for the next start.
    const auto unbook = [&] {
        if (historyMark)
            (void)history->takeBack(*historyMark);
        if (booksLine)
            (void)journal.rollBack();
    };

    WriteOutcome outcome;
    QString recordBox = texts.recordNo;
    if (target->append) {
        const Result<qint32> appended = catalogue.appendRecord(&outcome.undo.replaced);
        if (!appended) {
            unbook();
            buffer = before;
            return appended.status();
        }
        outcome.recordNo = *appended;
        recordBox = intText(*appended);
    } else {
        const Status written = catalogue.writeRecord(target->recordNo, &outcome.undo.replaced);
        if (!written) {
            unbook();
            buffer = before;
            return written;
        }
        outcome.recordNo = target->recordNo;
    }
    if (booksLine) {
        const Status committed = journal.commit();
        if (!committed) {
            // The journal would take the purchase back at the next start: it is taken back now, and said so.
            (void)journal.rollBack();
            (void)catalogue.openCatalogue();
            buffer = before;
            return committed;
        }
    }

    outcome.undo.recordNo = outcome.recordNo;
    outcome.undo.written = buffer.toBytes();
    outcome.undo.line = purchase;

    // The record box now names the record just written, whether it kept its text or got the appended number. The
    // write has happened, so it is reported as done even if the read back fails: the record is then what was written.
    if (!catalogue.readRecord(outcome.recordNo))
        buffer = ProductRecord::fromBytes(buffer.toBytes().constData());
    outcome.stored = catalogue.recordBuffer();
    outcome.shown = recordTexts(outcome.stored, recordBox, ShowVariant::Written);
    return outcome;
}

} // namespace

EntryTexts recordTexts(const ProductRecord& record, const QString& recordNo, ShowVariant variant)
{
    EntryTexts texts;
    texts.recordNo = recordNo;
    texts.category = record.category;
    texts.maker = record.maker;
    texts.productName = record.productName;
    texts.store = record.cheapestStore;
    texts.average = intText(record.averagePrice);
    texts.lowest = intText(record.lowestPrice);
    texts.stock = intText(record.stock);
    texts.auxDate = dateText(record.auxDate);
    texts.startDate = dateText(record.startDate);
    texts.totalCount = intText(record.totalCount);
    texts.todayCount = intText(record.todayCount);
    texts.todayUnitPrice = variant == ShowVariant::Written ? intText(record.todayUnitPrice) : QString();
    texts.totalAmount = intText(record.totalAmount);
    return texts;
}

Result<qint32> recordNumberOf(const QString& recordBoxText)
{
    const double number = leadingNumber(recordBoxText);
    const std::optional<qint32> recordNo = toInt32(number);
    if (!recordNo) {
        if (std::isnan(number))
            return Result<qint32>::failure(recordNoNotNumberMessage());
        return Result<qint32>::failure(number < 0 ? recordNoBelowOneMessage() : recordNoTooLargeMessage());
    }
    if (*recordNo < 1)
        return Result<qint32>::failure(recordNoBelowOneMessage());
    return *recordNo;
}

namespace {

// "<" and ">" alike: the record box's number one lower or higher. No lower bound but 1 itself: a box holding 1.5
// steps back to 0.5, which names no record.
Result<QString> steppedText(const QString& recordBoxText, int by)
{
    const std::optional<double> number = strictNumber(recordBoxText);
    if (!number)
        return Result<QString>::failure(recordNoNotNumberMessage());
    if (by < 0 && *number == 1)
        return QStringLiteral("1");
    return numberText(*number + by);
}

} // namespace

Result<QString> stepBackText(const QString& recordBoxText)
{
    return steppedText(recordBoxText, -1);
}

Result<QString> stepForwardText(const QString& recordBoxText)
{
    if (recordBoxText.isEmpty())
        return QStringLiteral("1");
    return steppedText(recordBoxText, 1);
}

Result<WriteOutcome> writeEntry(const EntryTexts& texts, Catalogue& catalogue)
{
    const CatalogueSession session(catalogue);
    if (!session.opened())
        return session.opened();
    return bookAndStore(texts, catalogue, nullptr, {});
}

Result<WriteOutcome> writeEntry(const EntryTexts& texts, Catalogue& catalogue, const PurchaseHistory& history,
                                const QDateTime& at)
{
    const CatalogueSession session(catalogue);
    if (!session.opened())
        return session.opened();
    return bookAndStore(texts, catalogue, &history, at);
}

Result<QString> consumeOne(const QString& stockText)
{
    const std::optional<double> stock = strictNumber(stockText);
    if (!stock)
        return Result<QString>::failure(QStringLiteral("在庫数が数値ではありません。"));
    if (*stock > 0)
        return numberText(leadingNumber(stockText) - 1);
    return stockText;
}

EntryTexts clearEntry(const EntryTexts& texts)
{
    const QString zero = QStringLiteral("0");
    EntryTexts cleared;
    cleared.recordNo = texts.recordNo;
    cleared.category = QString();
    cleared.maker = QString();
    cleared.productName = QString();
    cleared.store = QString();
    cleared.lowest = zero;
    cleared.stock = zero;
    cleared.auxDate = zero;
    cleared.startDate = zero;
    cleared.totalCount = zero;
    cleared.todayCount = zero;
    cleared.todayUnitPrice = zero;
    cleared.totalAmount = zero;
    cleared.average = zero;
    return cleared;
}

} // namespace core
