// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/history/historysummary.h"
#include "ui/charts/chartwindow.h"

class QTableView;
class QTableWidget;

// "価格の推移": the unit price of one product at every purchase, its current average, and per store the lowest and
// last price and how often it was bought there.
class PriceChartWindow final : public ChartWindow {
    Q_OBJECT
public:
    PriceChartWindow(const core::PriceChartData& data, MessageBoxes& boxes, ChartOutput& output);
    // The chart of a window that opened while the history was read.
    void fill(const core::PriceChartData& data);

    QTableWidget* storeTable() const { return m_storeTable; }
    QTableView* purchaseTable() const { return m_purchaseTable; }
    // The tip of the point nearest in time; empty with no points.
    QString tipAt(qint64 msecsSinceEpoch) const;

private:
    void buildChart();
    void buildTables();

    core::PriceChartData m_data;
    QList<qint64> m_times; // of the points, as the chart's axis counts them
    QTableWidget* m_storeTable = nullptr;
    QTableView* m_purchaseTable = nullptr;
};
