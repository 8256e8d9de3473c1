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

QWidget* ChartHost::createPriceChart(const PriceChartData& data)
{
    ChartsModule* charts = module();
    return charts ? m_windows.keep(charts->createPriceChartWindow(data, m_boxes)) : nullptr;
}

QWidget* ChartHost::createSpendingChart(const SpendingChartData& data)
{
    ChartsModule* charts = module();
    return charts ? m_windows.keep(charts->createSpendingChartWindow(data, m_boxes)) : nullptr;
}

QWidget* ChartHost::createSuggestions(const SuggestionsData& data,
                                      std::function<bool(const CatalogueProduct&)> addToList)
{
    ChartsModule* charts = module();
    return charts ? m_windows.keep(charts->createSuggestionsWindow(data, std::move(addToList))) : nullptr;
}

QWidget* ChartHost::createPhoneList(const QStringList& lines)
{
    ChartsModule* charts = module();
    return charts ? m_windows.keep(charts->createPhoneListWindow(lines, m_boxes)) : nullptr;
}

ChartsModule* ChartHost::module()
{
    ChartsModule* charts = m_loader.module();
    if (!charts)
        m_boxes.inform(
            QStringLiteral("グラフの部品を読み込めないため、グラフを開けません。\n%1").arg(m_loader.errorString()));
    return charts;
}
