// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of the purchase history "購入履歴.csv", as a person may have left them after editing it in a spreadsheet
// or a text editor. Whatever they are, the read passes over what is no purchase and counts it, and a purchase
// appended afterwards keeps every byte that was there and reads back as the last purchase, the others unchanged.
#include "core/history/historyreader.h"
#include "core/history/purchasehistory.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

using namespace core;

namespace {

QString historyPath()
{
    return fuzzsupport::pathOf(QString::fromUtf16(kPurchaseHistoryFileName));
}

qsizetype lineCount(const QByteArray& bytes)
{
    return bytes.count('\n') + bytes.count('\r') + 1;
}

void checkPurchase(const Purchase& p)
{
    FUZZ_CHECK(p.date.isValid() && p.time.isValid());
    FUZZ_CHECK(p.recordNo >= 1 && p.recordNo <= 32767);
    FUZZ_CHECK(std::isfinite(p.count) && std::isfinite(p.unitPrice) && std::isfinite(p.amount));
}

Purchase appended()
{
    Purchase p;
    p.date = QDate(2026, 12, 22);
    p.time = QTime(23, 59, 59);
    p.recordNo = 32767;
    p.category = QStringLiteral("食品,\"特\"");
    p.maker = QStringLiteral("\r\n");
    p.productName = QStringLiteral("牛乳¥");
    p.count = -2;
    p.unitPrice = 98.5;
    p.amount = -197;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const HistoryContents contents = parseHistory(bytes);
    FUZZ_CHECK(contents.skippedLines >= 0);
    FUZZ_CHECK(contents.purchases.size() + contents.skippedLines <= lineCount(bytes));
    for (const Purchase& p : contents.purchases)
        checkPurchase(p);
    // Plain lines read from the bytes read as libcsv and the spreadsheet rules read them.
    const HistoryContents full = parseHistory(bytes, HistoryReader::Path::FullRules);
    FUZZ_CHECK(full.purchases == contents.purchases && full.skippedLines == contents.skippedLines);

    fuzzsupport::writeBytes(historyPath(), bytes);
    const PurchaseHistory history(fuzzsupport::workDir());
    const Result<HistoryContents> before = history.read();
    FUZZ_CHECK(before.ok());
    FUZZ_CHECK(before->purchases == contents.purchases && before->skippedLines == contents.skippedLines);

    FUZZ_CHECK(history.append(appended()).ok());
    const QByteArray after = fuzzsupport::readBytes(historyPath());
    FUZZ_CHECK(after.startsWith(bytes));
    const Result<HistoryContents> read = history.read();
    FUZZ_CHECK(read.ok());
    // A line the bytes hold for the same record and time may be the purchase this one takes back.
    for (const Purchase& p : contents.purchases) {
        if (p.recordNo == appended().recordNo && p.date == appended().date && p.time == appended().time)
            return 0;
    }
    FUZZ_CHECK(!read->purchases.isEmpty() && read->purchases.last() == appended());
    FUZZ_CHECK(read->purchases.sliced(0, read->purchases.size() - 1) == contents.purchases);
    FUZZ_CHECK(read->skippedLines == contents.skippedLines);
    return 0;
}
