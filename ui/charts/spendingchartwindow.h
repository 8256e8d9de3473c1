// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/history/historysummary.h"
#include "ui/charts/chartwindow.h"

class QGraphicsSimpleTextItem;
class QStackedBarSeries;
class QTableWidget;

// "家計グラフ": the spending of the last twelve months, stacked by category, each month's total on its bar.
class SpendingChartWindow final : public ChartWindow {
    Q_OBJECT
public:
    SpendingChartWindow(const core::SpendingChartData& data, MessageBoxes& boxes, ChartOutput& output);
    // The chart of a window that opened while the history was read.
    void fill(const core::SpendingChartData& data);

    QTableWidget* table() const { return m_table; }

private:
    void buildChart();
    void buildTable();
    void placeTotals();

    core::SpendingChartData m_data;
    QStackedBarSeries* m_series = nullptr;
    QList<QGraphicsSimpleTextItem*> m_totals;
    QTableWidget* m_table = nullptr;
};
