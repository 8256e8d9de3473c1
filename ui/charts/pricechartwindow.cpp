// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/pricechartwindow.h"

#include "ui/charts/chartsmodule.h"

#include <QAbstractTableModel>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>

using namespace core;

namespace {

// Shows how one product's price moved: a line of its purchases over time, a dashed average, a
// table by store and a table of every purchase. The window is filled by its constructor, or later
// through fillChartWindow when its data was still loading. Filling stores the data, turns the
// purchase times into milliseconds, then builds the chart and the tables from them. The hover tip
// looks up the same points, which must be in order of time.
QString dateTimeText(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

// Every purchase as a row; a model, so that a long history costs nothing until it is shown.
class PurchaseModel final : public QAbstractTableModel {
public:
    PurchaseModel(const QList<PricePoint>& points, QObject* parent) : QAbstractTableModel(parent), m_points(points) {}

    // A cell has no children in a flat table, so a valid parent has no rows.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_points.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Screen readers get the same text as the screen; other roles keep the view's defaults.
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        const PricePoint& p = m_points.at(index.row());
        switch (index.column()) {
        case 0:
            return dateTimeText(p.at);
        case 1:
            return storeText(p.store);
        case 2:
            return countText(p.count);
        // Column 3, the last that columnCount allows.
        default:
            return yenText(p.unitPrice);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Row headers and other roles are left to the base class.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const QStringList headers{QStringLiteral("日時"), QStringLiteral("店舗"), QStringLiteral("購入数"),
                                         QStringLiteral("単価")};
        return headers.value(section);
    }

private:
    const QList<PricePoint> m_points; // shared, not copied
};

} // namespace

// A blank product name gives way to the record number in the title, as in レコード12. The picture name
// stays the same for every product.
PriceChartWindow::PriceChartWindow(const PriceChartData& data, MessageBoxes& boxes, ChartOutput& output)
    : ChartWindow(boxes, output,
                  QStringLiteral("価格の推移 - %1")
                      .arg(data.productName.trimmed().isEmpty() ? QStringLiteral("レコード%1").arg(data.recordNo)
                                                                : data.productName.trimmed()),
                  QStringLiteral("価格の推移")),
      m_data(data)
{
    setObjectName(QStringLiteral("priceChartWindow"));
    if (data.loading)
        showLoading();
    else
        fill(data);
}

// Call it once per window: the times, series and tables are added to what is there, never
// replaced.
void PriceChartWindow::fill(const PriceChartData& data)
{
    m_data = data;
    // Comes before the test for no purchases, because showNothingToChart then hides the chart and
    // tables again.
    showChart();
    setSkippedLines(m_data.skippedLines);
    if (m_data.points.isEmpty()) {
        showNothingToChart(QStringLiteral("この商品の購入履歴はまだありません。"));
        return;
    }
    // A local time is turned into the axis's count once: it costs a look at the time zone each time.
    m_times.reserve(m_data.points.size());
    for (const PricePoint& p : std::as_const(m_data.points))
        m_times.append(p.at.toMSecsSinceEpoch());
    // Relies on stores holding at least one entry whenever there are points, with the cheapest
    // store first.
    const StorePrices& cheapest = m_data.stores.first();
    setHeading(QStringLiteral("いちばん安いのは%1：%2").arg(storeText(cheapest.store), yenText(cheapest.lowestPrice)));
    buildChart();
    buildTables();
}

void PriceChartWindow::buildChart()
{
    QChart* chart = this->chart();
    auto* prices = new QLineSeries;
    prices->setName(QStringLiteral("単価"));
    // Starting both at 0 keeps zero on the axis: prices of 98 and 120 give 0 to 120, and only a
    // negative price moves the lower end.
    double low = 0;
    double high = 0;
    QList<QPointF> points;
    points.reserve(m_data.points.size());
    for (qsizetype i = 0; i < m_data.points.size(); ++i) {
        const double price = m_data.points.at(i).unitPrice;
        points.append(QPointF(double(m_times.at(i)), price));
        low = std::min(low, price);
        high = std::max(high, price);
    }
    // Handing over all points at once makes the chart update once instead of for each purchase.
    prices->replace(points);
    // Past a few hundred purchases the points would only hide the line.
    prices->setPointsVisible(points.size() <= 500);
    prices->setMarkerSize(7);
    prices->setPen(QPen(kDark2[0], 2));
    prices->setColor(kDark2[0]);
    chart->addSeries(prices);

    // A single purchase still gets a span of time to stand in; the ticks fall on whole days.
    const DayAxis& days = m_data.timeAxis;
    const qint64 first = days.from.toMSecsSinceEpoch();
    const qint64 last = days.to.toMSecsSinceEpoch();

    // An average of 0 counts as none: no line here and no row in the store table.
    if (m_data.averagePrice != 0) {
        auto* average = new QLineSeries;
        average->setName(QStringLiteral("平均価格 %1").arg(yenText(m_data.averagePrice)));
        // Two points, at the ends of the time axis, draw a level line across the whole chart.
        average->append(double(first), m_data.averagePrice);
        average->append(double(last), m_data.averagePrice);
        average->setPen(QPen(kDark2[1], 2, Qt::DashLine));
        chart->addSeries(average);
        // The average takes part in the range, so that its line cannot fall outside the chart.
        high = std::max(high, m_data.averagePrice);
        low = std::min(low, m_data.averagePrice);
    }

    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("yyyy/MM/dd"));
    time->setRange(days.from, days.to);
    time->setTickCount(days.tickCount);
    time->setLabelsFont(font());
    // A highest price of 120 asks for 132, before yenAxis rounds the range outward.
    QValueAxis* yen = yenAxis(QStringLiteral("単価（円）"), low, high, 1.1, font());
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(yen, Qt::AlignLeft);
    // Runs after the series and both axes were added to the chart, since a series can only be
    // attached to an axis its chart already has. Sharing both axes puts the average on the same
    // scale as the prices.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(time);
        series->attachAxis(yen);
    }
    chart->legend()->setAlignment(Qt::AlignTop);

    // The point reported lies anywhere on the line, often between two purchases, so tipAt looks
    // for the nearest one. state is false when the pointer leaves the line.
    connect(prices, &QLineSeries::hovered, this, [this](const QPointF& point, bool state) {
        if (!state) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(), tipAt(qint64(point.x())), m_chartView);
    });
}

QString PriceChartWindow::tipAt(qint64 msecsSinceEpoch) const
{
    if (m_data.points.isEmpty())
        return {};
    // A binary search for the first purchase at or after the given time; it is right only while
    // the points are sorted by time.
    const auto after = std::lower_bound(m_data.points.cbegin(), m_data.points.cend(), msecsSinceEpoch,
                                        [](const PricePoint& p, qint64 at) { return p.at.toMSecsSinceEpoch() < at; });
    // Past the last purchase there is nothing after, so the last one is taken. The early return
    // for an empty list makes that step back valid.
    auto nearest = after == m_data.points.cend() ? after - 1 : after;
    // Between purchases at 1000 and 2000, a time of 1400 is 400 from the first and 600 from the
    // second, so the first wins. At 1500 the distances are equal and the later one stays.
    if (after != m_data.points.cbegin() && after != m_data.points.cend() &&
        msecsSinceEpoch - (after - 1)->at.toMSecsSinceEpoch() < after->at.toMSecsSinceEpoch() - msecsSinceEpoch)
        nearest = after - 1;
    // As markup, so that a store's name is never read as markup itself.
    const QStringList lines{dateTimeText(nearest->at), storeText(nearest->store),
                            QStringLiteral("%1 × %2").arg(countText(nearest->count), yenText(nearest->unitPrice))};
    QStringList escaped;
    // Each line is escaped before the breaks are put in, so those stay markup while a "<" in a
    // store's name is shown as typed.
    for (const QString& line : lines)
        escaped << line.toHtmlEscaped();
    return QStringLiteral("<html>") + escaped.join(QStringLiteral("<br>")) + QStringLiteral("</html>");
}

void PriceChartWindow::buildTables()
{
    m_storeTable = new QTableWidget(int(m_data.stores.size()), 4, this);
    m_storeTable->setObjectName(QStringLiteral("storeTable"));
    m_storeTable->setAccessibleName(QStringLiteral("店舗ごとの価格"));
    m_storeTable->setHorizontalHeaderLabels(
        {QStringLiteral("店舗"), QStringLiteral("最安値"), QStringLiteral("最後の価格"), QStringLiteral("購入回数")});
    for (int row = 0; row < m_data.stores.size(); ++row) {
        const StorePrices& store = m_data.stores.at(row);
        m_storeTable->setItem(row, 0, tableCell(storeText(store.store), false));
        m_storeTable->setItem(row, 1, tableCell(yenText(store.lowestPrice), true));
        m_storeTable->setItem(row, 2, tableCell(yenText(store.lastPrice), true));
        m_storeTable->setItem(row, 3, tableCell(QStringLiteral("%1回").arg(store.purchases), true));
    }
    // The chart's average line, where a table reader finds it too: one cell across the row, since no store's column
    // holds it.
    if (m_data.averagePrice != 0) {
        // The row count before the insertion is the index of the new last row.
        const int row = m_storeTable->rowCount();
        m_storeTable->insertRow(row);
        m_storeTable->setItem(row, 0,
                              tableCell(QStringLiteral("平均価格 %1").arg(yenText(m_data.averagePrice)), false));
        m_storeTable->setSpan(row, 0, 1, m_storeTable->columnCount());
    }
    m_storeTable->verticalHeader()->hide();
    m_storeTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Added only once its rows are filled, as addTable puts the current cell on the first one.
    addTable(m_storeTable, QStringLiteral("店舗ごと"));

    m_purchaseTable = new QTableView(this);
    m_purchaseTable->setObjectName(QStringLiteral("purchaseTable"));
    m_purchaseTable->setAccessibleName(QStringLiteral("購入の一覧"));
    // The view is the model's parent and frees it. The model is set before addTable, which looks
    // for its first row.
    m_purchaseTable->setModel(new PurchaseModel(m_data.points, m_purchaseTable));
    m_purchaseTable->verticalHeader()->hide();
    m_purchaseTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    addTable(m_purchaseTable, QStringLiteral("購入の一覧"));
}

QWidget* newChartWindow(const PriceChartData& data, const ChartContext& context)
{
    return new PriceChartWindow(data, context.boxes, context.output);
}

void fillChartWindow(QWidget* window, const PriceChartData& data)
{
    // The cast gives null for a window of another class, which is then left untouched.
    if (auto* chart = qobject_cast<PriceChartWindow*>(window))
        chart->fill(data);
}
