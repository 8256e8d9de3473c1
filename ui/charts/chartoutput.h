// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPrinter;
class QWidget;

// Where a chart window saves its picture and prints it. Tests put a fake in its place, so no dialog opens.
class ChartOutput {
public:
    virtual ~ChartOutput() = default;
    // The PNG file to save to; empty when the user cancels.
    virtual QString pngPath(QWidget* parent, const QString& suggestedName) = 0;
    // Sets up the printer through the print dialog; false on cancel.
    virtual bool confirmPrint(QPrinter& printer, QWidget* parent) = 0;
};

// The system's file dialog and print dialog.
class QtChartOutput final : public ChartOutput {
public:
    QString pngPath(QWidget* parent, const QString& suggestedName) override;
    bool confirmPrint(QPrinter& printer, QWidget* parent) override;
};
