// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/history/historysummary.h"
#include "core/history/suggestions.h"

#include <QStringList>
#include <functional>
#include <variant>

class ChartOutput;
class MessageBoxes;
class QWidget;

// "そろそろ買う物": addToList puts a product on the day's list as the list screen does, false when it could not.
struct SuggestionsRequest {
    core::SuggestionsData data;
    std::function<bool(const core::CatalogueProduct&)> addToList;
};

// "スマホに送る": the lines as a print would put them on paper. libqrencode comes with the module only.
struct PhoneListRequest {
    QStringList lines;
};

// Every kind of window the module makes, named by the data it shows. A new kind is one more alternative here and
// its declarations below, defined in its window's source file: newChartWindow, and fillChartWindow when its data
// has a loading flag (it can open while the history is read). Neither the module nor the navigator's host changes.
using ChartData = std::variant<core::PriceChartData, core::SpendingChartData, SuggestionsRequest, PhoneListRequest>;

// What a window saves, prints and reports through; both outlive it.
struct ChartContext {
    MessageBoxes& boxes;
    ChartOutput& output;
};

// Inside the module only.
QWidget* newChartWindow(const core::PriceChartData& data, const ChartContext& context);
QWidget* newChartWindow(const core::SpendingChartData& data, const ChartContext& context);
QWidget* newChartWindow(const SuggestionsRequest& request, const ChartContext& context);
QWidget* newChartWindow(const PhoneListRequest& request, const ChartContext& context);
// The chart of a window made from data marked loading, once the history is read.
void fillChartWindow(QWidget* window, const core::PriceChartData& data);
void fillChartWindow(QWidget* window, const core::SpendingChartData& data);

// The chart windows live in a module of their own, loaded when the first one opens, so that a run that never opens
// one does not load Qt Charts. The module exports one function, kChartsModuleEntry, returning its ChartsModule.
class ChartsModule {
public:
    virtual ~ChartsModule() = default;
    // A new window, not yet shown, that deletes itself when closed. Saving and printing go through output, or the
    // system's file and print dialogs when none is given; failures are reported through boxes. Both must outlive the
    // window.
    virtual QWidget* createWindow(const ChartData& data, MessageBoxes& boxes, ChartOutput* output = nullptr) = 0;
    // A window made from data marked loading gets its chart once the history is read; one of another kind, or of a
    // kind that never loads, is left as it is.
    virtual void fillWindow(QWidget* window, const ChartData& data) = 0;
};

inline constexpr char kChartsModuleName[] = "kaimonocho_charts";
inline constexpr char kChartsModuleEntry[] = "kaimonochoChartsModule";
using ChartsModuleEntry = ChartsModule* (*)();
