// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chartshost.h"

#include "ui/charts/chartsmodule.h"
#include "ui/common/messageboxes.h"
#include "app/modulepath.h"

#include <QWidget>

ChartHost::ChartHost(MessageBoxes& boxes, QString moduleDirectory)
    : m_boxes(boxes), m_moduleDirectory(std::move(moduleDirectory))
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
    return charts ? keep(charts->createPriceChartWindow(data, m_boxes, m_output)) : nullptr;
}

QWidget* ChartHost::createSpendingChart(QWidget* opener, const SpendingChartData& data)
{
    ChartsModule* charts = module(opener);
    return charts ? keep(charts->createSpendingChartWindow(data, m_boxes, m_output)) : nullptr;
}

QWidget* ChartHost::createSuggestions(QWidget* opener, const SuggestionsData& data,
                                      std::function<bool(const CatalogueProduct&)> addToList)
{
    ChartsModule* charts = module(opener);
    return charts ? keep(charts->createSuggestionsWindow(data, std::move(addToList))) : nullptr;
}

QWidget* ChartHost::createPhoneList(QWidget* opener, const QStringList& lines)
{
    ChartsModule* charts = module(opener);
    return charts ? keep(charts->createPhoneListWindow(lines, m_boxes, m_output)) : nullptr;
}

QWidget* ChartHost::keep(QWidget* window)
{
    m_windows.removeAll(nullptr);
    m_windows << window;
    return window;
}

void ChartHost::closeAll()
{
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
}

QList<QWidget*> ChartHost::windows() const
{
    QList<QWidget*> open;
    for (const QPointer<QWidget>& window : m_windows) {
        if (window)
            open << window.data();
    }
    return open;
}

ChartsModule* ChartHost::module(QWidget* opener)
{
    if (m_module)
        return m_module;
    m_library.setFileName(modulePath(kChartsModuleName, m_moduleDirectory));
    if (auto entry = reinterpret_cast<ChartsModuleEntry>(m_library.resolve(kChartsModuleEntry)))
        m_module = entry();
    if (!m_module)
        m_boxes.inform(
            opener,
            QStringLiteral("グラフの部品を読み込めないため、グラフを開けません。\n%1").arg(m_library.errorString()));
    return m_module;
}
