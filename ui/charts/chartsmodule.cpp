// SPDX-License-Identifier: GPL-3.0-or-later
// The module's one entry point: the chart windows over Qt Charts.
#include "ui/charts/chartsmodule.h"

#include "ui/charts/chartoutput.h"
#include "ui/print/printguard.h"

#include <QWidget>
#include <memory>

using namespace core;

namespace {

class Module final : public ChartsModule {
public:
    QWidget* createWindow(const ChartData& data, MessageBoxes& boxes, ChartOutput* output) override
    {
        // The program's boxes, the same for every window of the run.
        if (!m_output)
            m_output = std::make_unique<QtChartOutput>(&boxes);
        const ChartContext context{.boxes = boxes, .output = output ? *output : *m_output};
        QWidget* window = std::visit([&context](const auto& kind) { return newChartWindow(kind, context); }, data);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    }

    void fillWindow(QWidget* window, const ChartData& data) override
    {
        // A kind that can open while the history is read must have its fillChartWindow, or its window would say
        // 「読み込み中…」 for ever: without one this does not compile.
        std::visit(
            [window](const auto& kind) {
                if constexpr (requires { kind.loading; })
                    fillChartWindow(window, kind);
            },
            data);
    }

private:
    std::unique_ptr<QtChartOutput> m_output;
};

} // namespace

extern "C" Q_DECL_EXPORT ChartsModule* kaimonochoChartsModule()
{
    // Built at the first call and shared by later ones; the caller must not delete it.
    static Module module;
    return &module;
}
