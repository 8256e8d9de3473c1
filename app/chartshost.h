// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/charts/chartsmodule.h"

#include <QLibrary>
#include <QList>
#include <QPointer>
#include <QString>

class ChartOutput;
class MessageBoxes;
class QWidget;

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

    // A new window of the data's kind, not yet shown; nullptr when the module cannot be loaded, which the user is
    // told in a box above opener, the screen that asked for the window.
    QWidget* create(QWidget* opener, const ChartData& data);
    // The chart of a window made from data marked loading; nothing when the window is gone.
    void fill(QWidget* window, const ChartData& data);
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
