// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/linefile.h"
#include "core/result.h"

#include <QString>
#include <QStringList>

namespace core {

// The day's shopping list file "買い物": lines are only appended; the whole file is deleted by the clear command and
// at exit.
inline constexpr char16_t kShoppingListFileName[] = u"買い物";

[[nodiscard]] inline LineFile shoppingListFile(const QString& workDir)
{
    return {workDir, QString::fromUtf16(kShoppingListFileName)};
}

// The rules of the day's shopping list: the lines it is made of and the budget estimate, whose only store is the
// caption of the budget label (Label37). The operations take that caption and give the new one, so a screen only
// copies texts.
class ShoppingList {
public:
    explicit ShoppingList(const QString& workDir) : m_file(shoppingListFile(workDir)) {}

    // " 残り" remaining "  " " 平均価格" average "  " name, every piece as it stands (the name's trailing blanks too).
    [[nodiscard]] static QString productLine(const QString& remaining, const QString& average, const QString& name);
    // " 今日のお買い物予算の目安 約　" caption " 円です" (an ideographic space after 約).
    [[nodiscard]] static QString budgetLine(const QString& budgetCaption);
    // Two lines of one space, then the budget line.
    [[nodiscard]] static QStringList budgetBlock(const QString& budgetCaption);
    // Whether the line is a budget line, whatever its sum.
    [[nodiscard]] static bool isBudgetLine(const QString& line);
    // The caption of an empty budget: "0".
    [[nodiscard]] static QString emptyBudget();
    // The caption after adding the average: both read as whole numbers (a text without a leading number counts 0),
    // summed in 64 bits. Fails, with a message, when the sum or either number lies outside 64 bits.
    [[nodiscard]] static Result<QString> addToBudget(const QString& budgetCaption, const QString& averageText);
    // The budget of a list read from its file: the sum of the averages of its product lines, those a run that was
    // killed left in the file included; other lines count nothing. Fails, with a message, as addToBudget.
    [[nodiscard]] static Result<QString> budgetOf(const QStringList& lines);

    // Appends the product line and gives the new budget caption. A sum that cannot be kept is refused before the
    // file is touched, so the list and the budget never disagree.
    // Each append tells appended, when given, what it wrote (LineFile::appendLine).
    [[nodiscard]] Result<QString> addProduct(const QString& budgetCaption, const QString& remaining,
                                             const QString& average, const QString& name,
                                             textfile::Appended* appended = nullptr) const;
    // Appends the day caption as it stands.
    [[nodiscard]] Status addDayLine(const QString& dayCaption, textfile::Appended* appended = nullptr) const;
    // Reads the list and appends its budget block in one opening, unless the list ends with a budget line already
    // (nothing was added since the last block); appended then stays empty. Gives the budget, budgetOf the file's
    // lines, that the block shows. Fails with "データがありません" when there is no list file, which is then not
    // created.
    [[nodiscard]] Result<QString> appendBudgetBlock(textfile::Appended* appended = nullptr) const;
    // The file's lines, for the list box.
    [[nodiscard]] Result<QStringList> lines() const { return m_file.readLines(); }
    // As far as the list box shows them.
    [[nodiscard]] Result<textfile::ShownLines> shownLines() const { return m_file.readShownLines(); }
    // Deletes the file. Gives the message to show: "クリアしました！", or "すでにファイルは消去されています！" when
    // there was none; fails, with a message, when the file stays.
    [[nodiscard]] Result<QString> clear() const;

    const LineFile& file() const { return m_file; }

private:
    LineFile m_file;
};

// "終了": the day's list goes with the run. A missing file, or one that cannot be deleted, must not keep the user from
// leaving, so nothing is reported.
void discardShoppingListAtExit(const QString& workDir);

} // namespace core
