// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chartshost.h"

#include "ui/charts/chartsmodule.h"
#include "ui/common/messageboxes.h"

#include <QWidget>

ChartHost::ChartHost(MessageBoxes& boxes, QString moduleDirectory)
    : m_boxes(boxes), m_loader(kChartsModuleName, kChartsModuleEntry, std::move(moduleDirectory))
{
}

ChartHost::~ChartHost()
{
    // The module stays loaded: Qt Charts registers types that outlive an unload.
    closeAll();
}

QWidget* ChartHost::createPriceChart(QWidget* opener, const PriceChartData& data)
{
    ChartsModule* charts = module(opener);
    return charts ? m_windows.keep(charts->createPriceChartWindow(data, m_boxes)) : nullptr;
}

QWidget* ChartHost::createSpendingChart(QWidget* opener, const SpendingChartData& data)
{
    ChartsModule* charts = module(opener);
    return charts ? m_windows.keep(charts->createSpendingChartWindow(data, m_boxes)) : nullptr;
}

QWidget* ChartHost::createSuggestions(QWidget* opener, const SuggestionsData& data,
                                      std::function<bool(const CatalogueProduct&)> addToList)
{
    ChartsModule* charts = module(opener);
    return charts ? m_windows.keep(charts->createSuggestionsWindow(data, std::move(addToList))) : nullptr;
}

QWidget* ChartHost::createPhoneList(QWidget* opener, const QStringList& lines)
{
    ChartsModule* charts = module(opener);
    return charts ? m_windows.keep(charts->createPhoneListWindow(lines, m_boxes)) : nullptr;
}

void ChartHost::fillPriceChart(QWidget* window, const PriceChartData& data)
{
    if (window && m_loader.loaded())
        m_loader.module()->fillPriceChartWindow(window, data);
}

void ChartHost::fillSpendingChart(QWidget* window, const SpendingChartData& data)
{
    if (window && m_loader.loaded())
        m_loader.module()->fillSpendingChartWindow(window, data);
}

ChartsModule* ChartHost::module(QWidget* opener)
{
    ChartsModule* charts = m_loader.module();
    if (!charts)
        m_boxes.inform(
            opener,
            QStringLiteral("グラフの部品を読み込めないため、グラフを開けません。\n%1").arg(m_loader.errorString()));
    return charts;
}
