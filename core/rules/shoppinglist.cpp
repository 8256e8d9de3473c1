// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/rules/shoppinglist.h"

#include "core/text/conversions.h"

#include <cmath>
#include <limits>
#include <optional>

namespace core {

namespace {

QString tooLarge()
{
    return QStringLiteral("お買い物予算の合計が大きすぎて計算できません。買い物リストをクリアしてから続けてください。");
}

// The budget caption is written as a whole number and read back exactly; any other text counts as its leading
// number, rounded half to even as every whole number of the program is.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool exact = false;
    const qint64 value = text.trimmed().toLongLong(&exact);
    if (exact)
        return value;
    const double number = std::nearbyint(leadingNumber(text));
    // 2^63 is the first double beyond the range; every double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || number >= limit || number < -limit)
        return std::nullopt;
    return qint64(number);
}

} // namespace

QString ShoppingList::productLine(const QString& remaining, const QString& average, const QString& name)
{
    return QStringLiteral(" 残り") + remaining + QStringLiteral("  ") + QStringLiteral(" 平均価格") + average +
           QStringLiteral("  ") + name;
}

namespace {

const QString kBudgetLineStart = QStringLiteral(" 今日のお買い物予算の目安 約\u3000");
const QString kBudgetLineEnd = QStringLiteral(" 円です");

// A product line is " 残り", the remaining count, three spaces, "平均価格", the average, two spaces and the name; the
// count and the average are numbers without a blank, so the name may hold anything.
std::optional<QString> averageOf(const QString& line)
{
    static const QString start = QStringLiteral(" 残り");
    static const QString average = QStringLiteral("   平均価格");
    static const QString beforeName = QStringLiteral("  ");
    if (!line.startsWith(start))
        return std::nullopt;
    const qsizetype at = line.indexOf(average, start.size());
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + average.size();
    const qsizetype end = line.indexOf(beforeName, from);
    if (end < 0)
        return std::nullopt;
    return line.mid(from, end - from);
}

} // namespace

bool ShoppingList::isBudgetLine(const QString& line)
{
    return line.size() >= kBudgetLineStart.size() + kBudgetLineEnd.size() && line.startsWith(kBudgetLineStart) &&
           line.endsWith(kBudgetLineEnd);
}

QString ShoppingList::budgetLine(const QString& budgetCaption)
{
    return kBudgetLineStart + budgetCaption + kBudgetLineEnd;
}

QStringList ShoppingList::budgetBlock(const QString& budgetCaption)
{
    return {QStringLiteral(" "), QStringLiteral(" "), budgetLine(budgetCaption)};
}

QString ShoppingList::emptyBudget()
{
    return intText(0);
}

Result<QString> ShoppingList::addToBudget(const QString& budgetCaption, const QString& averageText)
{
    const std::optional<qint64> budget = wholeNumber(budgetCaption);
    const std::optional<qint64> average = wholeNumber(averageText);
    qint64 sum = 0;
    if (!budget || !average || qAddOverflow(*budget, *average, &sum))
        return Result<QString>::failure(tooLarge());
    return intText(sum);
}

Result<QString> ShoppingList::budgetOf(const QStringList& lines)
{
    Result<QString> budget = emptyBudget();
    for (const QString& line : lines) {
        if (const std::optional<QString> average = averageOf(line)) {
            budget = addToBudget(*budget, *average);
            if (!budget)
                break;
        }
    }
    return budget;
}

Result<QString> ShoppingList::addProduct(const QString& budgetCaption, const QString& remaining, const QString& average,
                                         const QString& name, textfile::Appended* appended) const
{
    const Result<QString> budget = addToBudget(budgetCaption, average);
    if (!budget)
        return budget;
    if (const Status written = m_file.appendLine(productLine(remaining, average, name), appended); !written)
        return written;
    return budget;
}

Status ShoppingList::addDayLine(const QString& dayCaption, textfile::Appended* appended) const
{
    return m_file.appendLine(dayCaption, appended);
}

Result<QString> ShoppingList::appendBudgetBlock(textfile::Appended* appended) const
{
    if (!m_file.fileExists())
        return Result<QString>::failure(QStringLiteral("データがありません"));
    const Result<QStringList> current = m_file.readLines();
    if (!current)
        return current.status();
    // The paper's sum is that of the lines it shows, a list left on disk by a killed run included.
    const Result<QString> budget = budgetOf(*current);
    if (!budget)
        return budget;
    // A list that already ends with its budget has nothing new since: a second block would only repeat it on paper.
    if (!current->isEmpty() && isBudgetLine(current->last()))
        return budget;
    if (const Status written = m_file.appendLines(budgetBlock(*budget), appended); !written)
        return written;
    return budget;
}

Result<QString> ShoppingList::clear() const
{
    if (!m_file.fileExists())
        return QStringLiteral("すでにファイルは消去されています！");
    if (const Status removed = m_file.removeFile(); !removed)
        return removed;
    return QStringLiteral("クリアしました！");
}

void discardShoppingListAtExit(const QString& workDir)
{
    (void)shoppingListFile(workDir).removeFile();
}

} // namespace core
