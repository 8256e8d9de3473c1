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

QWidget* ChartHost::createPriceChart(const PriceChartData& data)
{
    ChartsModule* charts = module();
    return charts ? keep(charts->createPriceChartWindow(data, m_boxes, m_output)) : nullptr;
}

QWidget* ChartHost::createSpendingChart(const SpendingChartData& data)
{
    ChartsModule* charts = module();
    return charts ? keep(charts->createSpendingChartWindow(data, m_boxes, m_output)) : nullptr;
}

void ChartHost::fillPriceChart(QWidget* window, const PriceChartData& data)
{
    if (window && m_module)
        m_module->fillPriceChartWindow(window, data);
}

void ChartHost::fillSpendingChart(QWidget* window, const SpendingChartData& data)
{
    if (window && m_module)
        m_module->fillSpendingChartWindow(window, data);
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

ChartsModule* ChartHost::module()
{
    if (m_module)
        return m_module;
    m_library.setFileName(modulePath(kChartsModuleName, m_moduleDirectory));
    if (auto entry = reinterpret_cast<ChartsModuleEntry>(m_library.resolve(kChartsModuleEntry)))
        m_module = entry();
    if (!m_module)
        m_boxes.inform(
            QStringLiteral("グラフの部品を読み込めないため、グラフを開けません。\n%1").arg(m_library.errorString()));
    return m_module;
}
