// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/moduleloader.h"
#include "app/windowlist.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ChartsModule;
class MessageBoxes;
class QWidget;
struct CatalogueProduct;
struct PriceChartData;
struct SpendingChartData;
struct SuggestionsData;

// The run's chart windows. Qt Charts is loaded with the first window, so start-up does not pay for it.
class ChartHost {
public:
    // moduleDirectory: where the chart module lies; the program's own folder when empty.
    explicit ChartHost(MessageBoxes& boxes, QString moduleDirectory = {});
    ~ChartHost();
    ChartHost(const ChartHost&) = delete;
    ChartHost& operator=(const ChartHost&) = delete;

    void setModuleDirectory(const QString& directory) { m_loader.setDirectory(directory); }

    // A new window, not yet shown; nullptr when the module cannot be loaded, which the user is told in a box above
    // opener, the screen that asked for the window.
    QWidget* createPriceChart(QWidget* opener, const PriceChartData& data);
    QWidget* createSpendingChart(QWidget* opener, const SpendingChartData& data);
    QWidget* createSuggestions(QWidget* opener, const SuggestionsData& data,
                               std::function<bool(const CatalogueProduct&)> addToList);
    QWidget* createPhoneList(QWidget* opener, const QStringList& lines);
    // The chart of a window made from data marked loading; nothing when the window is gone.
    void fillPriceChart(QWidget* window, const PriceChartData& data);
    void fillSpendingChart(QWidget* window, const SpendingChartData& data);
    // "終了": every chart window ends with it.
    void closeAll() { m_windows.closeAll(); }
    QList<QWidget*> windows() const { return m_windows.open(); }

private:
    ChartsModule* module(QWidget* opener);

    MessageBoxes& m_boxes;
    ModuleLoader<ChartsModule> m_loader;
    WindowList m_windows;
};
