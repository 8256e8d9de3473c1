// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ChartOutput;
class MessageBoxes;
class QWidget;
struct PriceChartData;
struct SpendingChartData;

// The chart windows live in a module of their own, loaded when the first one opens, so that a run that never opens
// one does not load Qt Charts. The module exports one function, kChartsModuleEntry, returning its ChartsModule.
class ChartsModule {
public:
    virtual ~ChartsModule() = default;
    // A new window, not yet shown, that deletes itself when closed. Saving and printing go through output, or the
    // system's file and print dialogs when none is given; failures are reported through boxes. Both must outlive the
    // window.
    virtual QWidget* createPriceChartWindow(const PriceChartData& data, MessageBoxes& boxes,
                                            ChartOutput* output = nullptr) = 0;
    virtual QWidget* createSpendingChartWindow(const SpendingChartData& data, MessageBoxes& boxes,
                                               ChartOutput* output = nullptr) = 0;
    // A window made from data marked loading gets its chart once the history is read.
    virtual void fillPriceChartWindow(QWidget* window, const PriceChartData& data) = 0;
    virtual void fillSpendingChartWindow(QWidget* window, const SpendingChartData& data) = 0;
};

inline constexpr char kChartsModuleName[] = "kaimonocho_charts";
inline constexpr char kChartsModuleEntry[] = "kaimonochoChartsModule";
using ChartsModuleEntry = ChartsModule* (*)();
