// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/spendingchartwindow.h"

#include "ui/charts/chartsmodule.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QHeaderView>
#include <QLegend>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <algorithm>

using namespace core;

// Draws twelve months of spending as stacked bars with a total for each month, and repeats the
// numbers in a table. The constructor either shows the loading state or calls fill() at once; a
// window that opened while loading gets its data later through fillChartWindow(). fill() stores
// the data first, because buildChart(), buildTable() and placeTotals() all read m_data. They index
// months, month totals and each category's amounts from 0 to 11, so those lists need twelve
// entries.
SpendingChartWindow::SpendingChartWindow(const SpendingChartData& data, MessageBoxes& boxes, ChartOutput& output)
    : ChartWindow(boxes, output, QStringLiteral("家計グラフ"), QStringLiteral("家計グラフ")), m_data(data)
{
    setObjectName(QStringLiteral("spendingChartWindow"));
    if (data.loading)
        showLoading();
    else
        fill(data);
}

void SpendingChartWindow::fill(const SpendingChartData& data)
{
    m_data = data;
    showChart();
    setSkippedLines(m_data.skippedLines);
    // Read before the check for categories, so the months must be there even when nothing was
    // bought.
    const QString span =
        QStringLiteral("%1から%2まで").arg(monthText(m_data.months.first()), monthText(m_data.months.last()));
    if (m_data.categories.isEmpty()) {
        showNothingToChart(QStringLiteral("%1の購入履歴はまだありません。").arg(span));
        return;
    }
    setHeading(QStringLiteral("%1の12か月の合計：%2").arg(span, yenText(m_data.total)));
    buildChart();
    buildTable();
}

void SpendingChartWindow::buildChart()
{
    QChart* chart = this->chart();
    m_series = new QStackedBarSeries;
    for (qsizetype i = 0; i < m_data.categories.size(); ++i) {
        // Legend labels are drawn as markup: a category is the user's text.
        auto* set = new QBarSet(m_data.categories.at(i).toHtmlEscaped());
        for (const double amount : m_data.amounts.at(i))
            set->append(amount);
        // The entry at index kChartCategories gathers the rest and is grey; the entries before it
        // take the palette colour of their own index.
        const bool rest = i == kChartCategories;
        set->setColor(rest ? kRestGrey : kDark2[int(i)]);
        set->setBorderColor(Qt::white);
        m_series->append(set);
    }
    m_series->setBarWidth(0.7);
    // The chart takes ownership of the series, as it does of the axes below; m_series is kept only
    // for placeTotals().
    chart->addSeries(m_series);

    QStringList months;
    for (const QDate& month : std::as_const(m_data.months))
        months << QStringLiteral("%1月").arg(month.month()); // the heading names the years
    auto* axis = new QBarCategoryAxis;
    // The axis drops a repeated category, which would shift the bars' labels; twelve months in a
    // row never share a number.
    axis->append(months);
    axis->setLabelsFont(font());
    double low = 0;
    double high = 0;
    for (int m = 0; m < 12; ++m) {
        // Negative amounts stack downwards from zero, so they are summed apart from the positive
        // ones: 500, -200 and -100 give below = -300, and the axis has to reach that far.
        double below = 0;
        for (const QList<double>& amounts : std::as_const(m_data.amounts))
            below += std::min(0.0, amounts.at(m));
        low = std::min(low, below);
        high = std::max(high, m_data.monthTotals.at(m));
    }
    // Room above the highest bar for its total.
    QValueAxis* yen = yenAxis(QStringLiteral("円"), low, high, 1.15, font());
    chart->addAxis(axis, Qt::AlignBottom);
    chart->addAxis(yen, Qt::AlignLeft);
    // Attached before placeTotals() runs, since mapToPosition() converts through the axes of the
    // series.
    m_series->attachAxis(axis);
    m_series->attachAxis(yen);
    chart->legend()->setAlignment(Qt::AlignRight);

    for (int m = 0; m < 12; ++m) {
        auto* total = new QGraphicsSimpleTextItem(chart);
        // A month without spending gets an empty text but still an item, so that the index in
        // m_totals stays the index of the month.
        total->setText(m_data.monthTotals.at(m) == 0 ? QString() : yenText(m_data.monthTotals.at(m)));
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.85);
        total->setFont(small);
        m_totals << total;
    }
    // The signal tells only of later changes, so the first placing is done by the direct call
    // below.
    connect(chart, &QChart::plotAreaChanged, this, &SpendingChartWindow::placeTotals);
    placeTotals();
}

// Each month's total sits just above its bar, wherever the plot area has gone.
void SpendingChartWindow::placeTotals()
{
    QChart* chart = m_chartView->chart();
    for (int m = 0; m < m_totals.size(); ++m) {
        // A negative total is placed at the zero line: -300 gives top = 0.
        const double top = std::max(0.0, m_data.monthTotals.at(m));
        // On a category axis the bar of month m is centred at x = m, so the index serves as the
        // coordinate.
        const QPointF at = chart->mapToPosition(QPointF(m, top), m_series);
        const QRectF box = m_totals[m]->boundingRect();
        m_totals[m]->setPos(at.x() - box.width() / 2, at.y() - box.height() - 2);
    }
}

void SpendingChartWindow::buildTable()
{
    // One column for the month and one for the total surround the categories: three categories
    // make five columns, with the total in column 4.
    const int columns = int(m_data.categories.size()) + 2;
    // Rows 0 to 11 are the months; row 12 holds the sums.
    m_table = new QTableWidget(13, columns, this);
    m_table->setObjectName(QStringLiteral("spendingTable"));
    m_table->setAccessibleName(QStringLiteral("月ごとの分類別の支出"));
    QStringList headers{QStringLiteral("月")};
    headers << m_data.categories << QStringLiteral("合計");
    m_table->setHorizontalHeaderLabels(headers);
    for (int m = 0; m < 12; ++m) {
        m_table->setItem(m, 0, tableCell(monthText(m_data.months.at(m)), false));
        for (int c = 0; c < m_data.categories.size(); ++c)
            m_table->setItem(m, c + 1, tableCell(yenText(m_data.amounts.at(c).at(m)), true));
        m_table->setItem(m, columns - 1, tableCell(yenText(m_data.monthTotals.at(m)), true));
    }
    m_table->setItem(12, 0, tableCell(QStringLiteral("12か月の合計"), false));
    for (int c = 0; c < m_data.categories.size(); ++c) {
        double sum = 0;
        for (const double amount : m_data.amounts.at(c))
            sum += amount;
        m_table->setItem(12, c + 1, tableCell(yenText(sum), true));
    }
    m_table->setItem(12, columns - 1, tableCell(yenText(m_data.total), true));
    m_table->verticalHeader()->hide();
    m_table->resizeColumnsToContents();
    addTable(m_table, QStringLiteral("月ごとの表"));
}

QWidget* newChartWindow(const SpendingChartData& data, const ChartContext& context)
{
    return new SpendingChartWindow(data, context.boxes, context.output);
}

// A null window or one of another class fails the cast and is left as it is.
void fillChartWindow(QWidget* window, const SpendingChartData& data)
{
    if (auto* chart = qobject_cast<SpendingChartWindow*>(window))
        chart->fill(data);
}
