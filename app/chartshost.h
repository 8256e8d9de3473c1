// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibrary>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class ChartOutput;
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

    void setModuleDirectory(const QString& directory) { m_moduleDirectory = directory; }
    void setOutput(ChartOutput* output) { m_output = output; }

    // A new window, not yet shown; nullptr when the module cannot be loaded, which the user is told in a box above
    // opener, the screen that asked for the window.
    QWidget* createPriceChart(QWidget* opener, const PriceChartData& data);
    QWidget* createSpendingChart(QWidget* opener, const SpendingChartData& data);
    QWidget* createSuggestions(QWidget* opener, const SuggestionsData& data,
                               std::function<bool(const CatalogueProduct&)> addToList);
    QWidget* createPhoneList(QWidget* opener, const QStringList& lines);
    // "終了": every chart window ends with it.
    void closeAll();
    QList<QWidget*> windows() const;

private:
    ChartsModule* module(QWidget* opener);
    QWidget* keep(QWidget* window);

    MessageBoxes& m_boxes;
    QString m_moduleDirectory;
    ChartOutput* m_output = nullptr;
    QLibrary m_library;
    ChartsModule* m_module = nullptr;
    QList<QPointer<QWidget>> m_windows;
};
