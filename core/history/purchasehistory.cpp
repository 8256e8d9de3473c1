// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/purchasehistory.h"

#include "core/files/catalogue.h"
#include "core/files/fileaccess.h"
#include "core/files/productrecord.h"
#include "core/history/historyreader.h"
#include "core/text/conversions.h"
#include "core/text/cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csv.h>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace core {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

QString shownName()
{
    return QString::fromUtf16(kPurchaseHistoryFileName);
}

// The file messages end with the system's reason, on a line of their own.
Status cannotOpen(const QString& reason)
{
    return Status::failure(fileaccess::withReason(QStringLiteral("購入履歴ファイル「%1」を開けません。"
                                                                 "ファイルの場所と書き込みの許可を確かめてください。")
                                                      .arg(shownName()),
                                                  reason));
}

Status cannotRead(const QString& reason)
{
    return Status::failure(
        fileaccess::withReason(QStringLiteral("購入履歴ファイル「%1」を読み込めません。").arg(shownName()), reason));
}

Status cannotWrite(const QString& reason)
{
    return Status::failure(
        fileaccess::withReason(QStringLiteral("購入履歴ファイル「%1」に書き込めません。"
                                              "ディスクの空き容量と書き込みの許可を確かめてください。"
                                              "ファイルは書き込む前のままです。")
                                   .arg(shownName()),
                               reason));
}

Status cannotTakeBack(const QString& reason)
{
    return Status::failure(fileaccess::withReason(
        QStringLiteral("購入履歴ファイル「%1」から、書き込めなかった購入の行を取り消せませんでした。").arg(shownName()),
        reason));
}

// A spreadsheet takes a field that begins with one of these as a formula, quoted or not (OWASP's CSV-injection
// rule). A field that begins with the mark itself gets one too, so that a reader always takes exactly one off.
bool needsTextMark(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' || c == u'\'';
}

QByteArray quoted(const QString& text)
{
    QString trimmed = ProductRecord::unfilled(text);
    if (needsTextMark(trimmed))
        trimmed.prepend(u'\'');
    const QByteArray bytes = trimmed.toUtf8();
    QByteArray field(qsizetype(csv_write(nullptr, 0, bytes.constData(), size_t(bytes.size()))), Qt::Uninitialized);
    csv_write(field.data(), size_t(field.size()), bytes.constData(), size_t(bytes.size()));
    return field;
}

// What a file already there is written in, so that an appended line matches it: a spreadsheet may have saved it
// again in Shift_JIS, UTF-16 or with LF line ends.
enum class FileEncoding { Utf8, Cp932, Utf16LE, Utf16BE };

struct FileForm {
    FileEncoding encoding = FileEncoding::Utf8;
    QString lineEnd = QStringLiteral("\r\n"); // the first line's
    bool endsInLineEnd = true;
    bool endsInCr = false;
    bool halfUnit = false;
};

// Decided from the file's beginning and its last character: the append never reads the whole history.
std::optional<FileForm> formOf(QFile& file, qint64 size)
{
    constexpr qint64 kHead = 64 * 1024;
    if (!file.seek(0))
        return std::nullopt;
    const QByteArray head = file.read(std::min(size, kHead));
    if (head.isEmpty())
        return std::nullopt;
    FileForm form;
    QString headText;
    if (const std::optional<QStringDecoder::Encoding> utf16 = utf16Encoding(head)) {
        form.encoding = *utf16 == QStringDecoder::Utf16LE ? FileEncoding::Utf16LE : FileEncoding::Utf16BE;
        headText = QStringDecoder(*utf16).decode(head);
    } else {
        // Stateful: a character the head cuts in two is no error.
        QStringDecoder utf8(QStringDecoder::Utf8);
        headText = utf8.decode(head);
        if (utf8.hasError()) {
            form.encoding = FileEncoding::Cp932;
            headText = cp932::decode(head);
        }
    }
    const qsizetype lf = headText.indexOf(u'\n');
    if (lf > 0 && headText.at(lf - 1) != u'\r')
        form.lineEnd = QStringLiteral("\n");
    else if (lf < 0 && headText.contains(u'\r'))
        form.lineEnd = QStringLiteral("\r");

    const bool wide = form.encoding == FileEncoding::Utf16LE || form.encoding == FileEncoding::Utf16BE;
    if (wide && size % 2 != 0) {
        // A half character at the end: made whole, so that the new line starts on a character of its own.
        form.halfUnit = true;
        form.endsInLineEnd = false;
        return form;
    }
    const qint64 unit = wide ? 2 : 1;
    if (size < unit || !file.seek(size - unit))
        return std::nullopt;
    const QByteArray tail = file.read(unit);
    if (tail.size() != unit)
        return std::nullopt;
    char16_t last = char16_t(static_cast<unsigned char>(tail.back()));
    if (form.encoding == FileEncoding::Utf16LE)
        last = char16_t(static_cast<unsigned char>(tail[0]) | static_cast<unsigned char>(tail[1]) << 8);
    else if (form.encoding == FileEncoding::Utf16BE)
        last = char16_t(static_cast<unsigned char>(tail[1]) | static_cast<unsigned char>(tail[0]) << 8);
    form.endsInCr = last == u'\r';
    form.endsInLineEnd = last == u'\n' || (form.endsInCr && form.lineEnd == u"\r");
    return form;
}

QByteArray encoded(const QString& text, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Cp932:
        return cp932::encode(text);
    case FileEncoding::Utf16LE:
        return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case FileEncoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case FileEncoding::Utf8:
        break;
    }
    return text.toUtf8();
}

} // namespace

QByteArray historyHeader()
{
    return QByteArray(kByteOrderMark) + "日時,レコード番号,分類,メーカー,品名,店舗,購入数,単価,金額\r\n";
}

QByteArray historyLine(const Purchase& p)
{
    QByteArray line =
        p.date.toString(Qt::ISODate).toLatin1() + 'T' + p.time.toString(QStringLiteral("HH:mm:ss")).toLatin1();
    line += ',' + QByteArray::number(p.recordNo);
    for (const QString* text : {&p.category, &p.maker, &p.productName, &p.store})
        line += ',' + quoted(*text);
    for (const double number : {p.count, p.unitPrice, p.amount})
        line += ',' + numberText(number).toLatin1();
    line += "\r\n";
    return line;
}

PurchaseHistory::PurchaseHistory(const QString& workDir)
    : m_path(QDir(workDir).filePath(QString::fromUtf16(kPurchaseHistoryFileName)))
{
}

namespace {

// What an append writes after the file's old bytes: the header into an empty file, a line end that a last line lacks.
Result<QByteArray> appendedBytes(QFile* file, qint64 oldSize, const Purchase& purchase)
{
    QByteArray bytes;
    if (oldSize == 0) {
        bytes = historyHeader() + historyLine(purchase);
    } else {
        const std::optional<FileForm> form = formOf(*file, oldSize);
        if (!form)
            return cannotRead(file->errorString());
        // A last line without its line end would run into the new one.
        QString text = form->endsInLineEnd ? QString() : form->lineEnd;
        if (form->endsInCr && form->lineEnd == u"\r\n")
            text = QStringLiteral("\n");
        QByteArray line = historyLine(purchase);
        line.chop(2);
        text += QString::fromUtf8(line) + form->lineEnd;
        bytes = encoded(text, form->encoding);
        if (form->halfUnit)
            bytes.prepend('\0');
    }
    return bytes;
}

// The line that takes a purchase back: its count and amount negated.
QByteArray cancellingLine(const Purchase& purchase)
{
    Purchase cancelled = purchase;
    cancelled.count = -purchase.count;
    cancelled.amount = -purchase.amount;
    return historyLine(cancelled);
}

} // namespace

Result<PurchaseHistory::AppendMark> PurchaseHistory::append(const Purchase& purchase) const
{
    // A dangling link in the file's place counts as missing: the append makes the file it leads to.
    const bool existed = QFileInfo::exists(m_path);
    QString reason;
    const std::unique_ptr<QFile> file =
        fileaccess::openRegularFile(m_path, QIODevice::ReadOnly | QIODevice::Append | QIODevice::Unbuffered, &reason);
    if (!file)
        return cannotOpen(reason);

    const qint64 oldSize = file->size();
    const Result<QByteArray> bytes = appendedBytes(file.get(), oldSize, purchase);
    if (!bytes)
        return bytes.status();
    const AppendMark mark{oldSize, !existed, fileaccess::identityOf(*file)};

    // On the disk before the write is reported, as the catalogue's record is.
    if (fileaccess::writeAll(*file, *bytes, &reason)) {
        if (fileaccess::syncData(*file))
            return mark;
        reason = fileaccess::systemReason();
    }
    file->close();
    (void)takeBack(mark);
    return cannotWrite(reason);
}

Status PurchaseHistory::takeBack(const AppendMark& mark) const
{
    QString reason;
    if (mark.created)
        return fileaccess::removeMadeFile(m_path, mark.made, &reason) ? Status() : cannotTakeBack(reason);
    const std::unique_ptr<QFile> file = fileaccess::openRegularFile(
        m_path, QIODevice::ReadOnly | QIODevice::Append | QIODevice::Unbuffered | QIODevice::ExistingOnly, &reason);
    if (!file)
        return cannotTakeBack(reason);
    const qint64 size = file->size();
    if (size == mark.oldSize)
        return {};
    if (!fileaccess::truncate(*file, mark.oldSize, &reason)) {
        if (errno != EPERM)
            return cannotTakeBack(reason);
        // An append-only file: what the append left stays, and a line after it cancels each purchase it reads as. A
        // line cut short by a full disk may read as another purchase, or as none.
        if (!file->seek(mark.oldSize))
            return cannotTakeBack(file->errorString());
        const QByteArray added = file->read(size - mark.oldSize);
        QByteArray cancelling;
        if (!added.endsWith('\n'))
            cancelling = added.endsWith('\r') ? "\n" : "\r\n";
        for (const Purchase& purchase : parseHistory(historyHeader() + added + "\r\n").purchases)
            cancelling += cancellingLine(purchase);
        if (!fileaccess::writeAll(*file, cancelling, &reason))
            return cannotTakeBack(reason);
    }
    if (!fileaccess::syncData(*file))
        return cannotTakeBack(fileaccess::systemReason());
    return {};
}

Result<FileUndo> PurchaseHistory::undoOfAppend(const Purchase& purchase) const
{
    FileUndo undo;
    undo.fileName = QFileInfo(m_path).fileName();
    undo.existed = QFileInfo::exists(m_path);
    undo.cancelling = cancellingLine(purchase);
    QByteArray bytes;
    if (undo.existed) {
        QString reason;
        const std::unique_ptr<QFile> file = fileaccess::openRegularFile(m_path, QIODevice::ReadOnly, &reason);
        if (!file)
            return cannotOpen(reason);
        undo.oldLength = file->size();
        const Result<QByteArray> appended = appendedBytes(file.get(), undo.oldLength, purchase);
        if (!appended)
            return appended.status();
        bytes = *appended;
    } else {
        bytes = historyHeader() + historyLine(purchase);
    }
    undo.at = undo.oldLength;
    undo.newLength = undo.oldLength + bytes.size();
    return undo;
}

Result<qsizetype> PurchaseHistory::readEach(const std::function<void(Purchase&&)>& sink) const
{
    return readLines([&sink](const HistoryLine& line) { sink(line.purchase()); });
}

Result<qsizetype> PurchaseHistory::readLines(const std::function<void(const HistoryLine&)>& sink) const
{
    if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink())
        return qsizetype(0);
    QString reason;
    const std::unique_ptr<QFile> file = fileaccess::openRegularFile(m_path, QIODevice::ReadOnly, &reason);
    if (!file)
        return cannotRead(reason);
    // The history as it was when the read began: lines appended meanwhile are the next read's.
    qint64 left = file->size();
    constexpr qint64 kChunk = 1024 * 1024;
    QByteArray chunk(qsizetype(std::min(left, kChunk)), Qt::Uninitialized);
    HistoryReader reader(sink);
    while (left > 0) {
        const qint64 read = file->read(chunk.data(), std::min(left, kChunk));
        if (read < 0 || file->error() != QFileDevice::NoError)
            return cannotRead(file->errorString());
        if (read == 0)
            break; // cut short meanwhile
        reader.feed(QByteArrayView(chunk.constData(), qsizetype(read)));
        left -= read;
    }
    return reader.finish();
}

Result<HistoryContents> PurchaseHistory::readWhere(const std::function<bool(const Purchase&)>& keep) const
{
    HistoryContents contents;
    const Result<qsizetype> skipped = readEach([&](Purchase&& p) {
        if (keep(p))
            contents.purchases.append(std::move(p));
    });
    if (!skipped)
        return skipped.status();
    contents.skippedLines = *skipped;
    settleTakeBacks(contents.purchases);
    return contents;
}

Result<HistoryContents> PurchaseHistory::read() const
{
    return readWhere([](const Purchase&) { return true; });
}

} // namespace core
