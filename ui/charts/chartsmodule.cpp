// SPDX-License-Identifier: GPL-3.0-or-later
// The module's one entry point: the chart windows over Qt Charts.
#include "ui/charts/chartsmodule.h"

#include "ui/charts/chartoutput.h"
#include "ui/charts/pricechartwindow.h"
#include "ui/charts/spendingchartwindow.h"

namespace {

class Module final : public ChartsModule {
public:
    QWidget* createPriceChartWindow(const PriceChartData& data, MessageBoxes& boxes, ChartOutput* output) override
    {
        return ready(new PriceChartWindow(data, boxes, output ? *output : m_output));
    }
    QWidget* createSpendingChartWindow(const SpendingChartData& data, MessageBoxes& boxes, ChartOutput* output) override
    {
        return ready(new SpendingChartWindow(data, boxes, output ? *output : m_output));
    }

    void fillPriceChartWindow(QWidget* window, const PriceChartData& data) override
    {
        if (auto* chart = qobject_cast<PriceChartWindow*>(window))
            chart->fill(data);
    }
    void fillSpendingChartWindow(QWidget* window, const SpendingChartData& data) override
    {
        if (auto* chart = qobject_cast<SpendingChartWindow*>(window))
            chart->fill(data);
    }

private:
    static QWidget* ready(QWidget* window)
    {
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    }

    QtChartOutput m_output;
};

} // namespace

extern "C" Q_DECL_EXPORT ChartsModule* kaimonochoChartsModule()
{
    static Module module;
    return &module;
}
