// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/rules/phonelist.h"

#include "core/rules/shoppinglist.h"

namespace core {

namespace {

// Prepares the shopping list for QR codes in two independent steps: one gathers the lines, closing
// them with a budget block when they lack one, and the other packs lines into codes. The caller's
// predicate alone decides what fits, so no capacity is assumed here.
QString noData()
{
    return QStringLiteral("データがありません");
}

// A line no code can hold whole, cut into the longest pieces that fit, never inside a character.
QList<QByteArray> cutLine(const QString& line, const std::function<bool(const QByteArray&)>& fits)
{
    QList<QByteArray> pieces;
    QByteArray piece;
    for (qsizetype i = 0; i < line.size();) {
        // A surrogate pair is taken as one step, because half of it has no UTF-8 form.
        const qsizetype width = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray character = line.mid(i, width).toUtf8();
        i += width;
        // The empty check lets a character that fits nowhere still form a piece, so no empty piece
        // is emitted.
        if (!piece.isEmpty() && !fits(piece + character)) {
            pieces << piece;
            piece.clear();
        }
        piece += character;
    }
    piece += '\n';
    // When the line feed no longer fits, it becomes a piece of its own, so the last piece still
    // ends the line.
    if (!fits(piece) && piece.size() > 1) {
        piece.chop(1);
        pieces << piece;
        piece = "\n";
    }
    pieces << piece;
    return pieces;
}

} // namespace

Result<QStringList> phoneListLines(const QString& workDir)
{
    const ShoppingList list(workDir);
    if (!list.file().fileExists())
        return Result<QStringList>::failure(noData());
    Result<QStringList> lines = list.lines();
    if (!lines)
        return lines;
    if (lines->isEmpty())
        return Result<QStringList>::failure(noData());
    if (!ShoppingList::isBudgetLine(lines->last())) {
        // The sum a print would close the list with: that of the file's lines.
        const Result<QString> budget = ShoppingList::budgetOf(*lines);
        if (!budget)
            return Result<QStringList>::failure(budget.message());
        *lines << ShoppingList::budgetBlock(*budget);
    }
    return lines;
}

QList<QByteArray> splitIntoCodes(const QStringList& lines, const std::function<bool(const QByteArray&)>& fitsOneCode)
{
    QList<QByteArray> codes;
    QByteArray code;
    for (const QString& line : lines) {
        const QByteArray bytes = line.toUtf8() + '\n';
        // If 10 bytes fit, "abc" and "defg" share a code (4 + 5 bytes) and "hi" starts the next.
        if (fitsOneCode(code + bytes)) {
            code += bytes;
            continue;
        }
        if (!code.isEmpty())
            codes << code;
        code.clear();
        if (fitsOneCode(bytes)) {
            code = bytes;
            continue;
        }
        QList<QByteArray> pieces = cutLine(line, fitsOneCode);
        // The last piece stays open for following lines; the earlier ones are finished codes.
        code = pieces.takeLast();
        codes << pieces;
    }
    if (!code.isEmpty())
        codes << code;
    return codes;
}

} // namespace core
