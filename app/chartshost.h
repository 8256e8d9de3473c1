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

    // A new window, not yet shown; nullptr when the module cannot be loaded, which the user is told.
    QWidget* createPriceChart(const PriceChartData& data);
    QWidget* createSpendingChart(const SpendingChartData& data);
    QWidget* createSuggestions(const SuggestionsData& data, std::function<bool(const CatalogueProduct&)> addToList);
    QWidget* createPhoneList(const QStringList& lines);
    // "終了": every chart window ends with it.
    void closeAll() { m_windows.closeAll(); }
    QList<QWidget*> windows() const { return m_windows.open(); }

private:
    ChartsModule* module();

    MessageBoxes& m_boxes;
    ModuleLoader<ChartsModule> m_loader;
    WindowList m_windows;
};
