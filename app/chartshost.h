// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/moduleloader.h"
#include "app/windowlist.h"
#include "ui/charts/chartsmodule.h"

#include <QList>
#include <QString>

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

    void setModuleDirectory(const QString& directory) { m_loader.setDirectory(directory); }

    // A new window of the data's kind, not yet shown; nullptr when the module cannot be loaded, which the user is
    // told in a box above opener, the screen that asked for the window.
    QWidget* create(QWidget* opener, const ChartData& data);
    // The chart of a window made from data marked loading; nothing when the window is gone.
    void fill(QWidget* window, const ChartData& data);
    // "終了": every chart window ends with it.
    void closeAll() { m_windows.closeAll(); }
    QList<QWidget*> windows() const { return m_windows.open(); }

private:
    ChartsModule* module(QWidget* opener);

    MessageBoxes& m_boxes;
    ModuleLoader<ChartsModule> m_loader;
    WindowList m_windows;
};
