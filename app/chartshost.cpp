// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chartshost.h"

#include "ui/charts/chartsmodule.h"
#include "ui/common/messageboxes.h"

#include <QWidget>

using namespace core;

// Creates chart windows through a module loaded when the first one is asked for, and tells the
// user above the opener when that load fails. A window can be made with provisional data by
// create() and given its final data later by fill(), which never starts a load itself.
ChartHost::ChartHost(MessageBoxes& boxes, QString moduleDirectory)
    : m_boxes(boxes), m_loader(kChartsModuleName, kChartsModuleEntry, std::move(moduleDirectory))
{
}

ChartHost::~ChartHost()
{
    // The module stays loaded: Qt Charts registers types that outlive an unload.
    closeAll();
}

QWidget* ChartHost::create(QWidget* opener, const ChartData& data)
{
    ChartsModule* charts = module(opener);
    return charts ? m_windows.keep(charts->createWindow(data, m_boxes)) : nullptr;
}

void ChartHost::fill(QWidget* window, const ChartData& data)
{
    // The window may have been closed while its data was still being read; a null window drops the
    // data.
    if (window && m_loader.loaded())
        m_loader.module()->fillWindow(window, data);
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
