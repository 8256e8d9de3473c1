// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/history/suggestions.h"
#include "ui/charts/chartwindow.h"

#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class SuggestionsModel;

// "そろそろ買う物": the due products, most overdue first, each of which can be put on the day's shopping list as a
// click on its remaining count on the list screen puts it.
class SuggestionsWindow final : public SideWindow {
    Q_OBJECT
public:
    // Adds the product to the day's list as the list screen does; false when it could not (the user has been told).
    using AddToList = std::function<bool(const core::CatalogueProduct&)>;

    SuggestionsWindow(const core::SuggestionsData& data, AddToList addToList);

    QTableView* table() const { return m_table; }
    QString headline() const;

    // The line's product onto the list, unless it is there already.
    void addLine(int line);
    void addAll();

    enum Column { Name, LastPurchase, Interval, Remaining, Due, CheapestStore, CheapestPrice, OnList, ColumnCount };

private:
    void showOnList(int line);

    core::SuggestionsData m_data;
    AddToList m_addToList;
    QLabel* m_heading = nullptr;
    QLabel* m_skipped = nullptr;
    SuggestionsModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_addAll = nullptr;
};

// "今日", "3日過ぎ", or "残り少ない" for a product due only by its stock.
[[nodiscard]] QString dueText(const core::Suggestion& suggestion);
// 7, 7.5
[[nodiscard]] QString intervalText(const std::optional<double>& interval);
