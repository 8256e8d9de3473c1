// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class MessageBoxes;
class PrintServer;
class QPrinter;
class QWidget;

// Where a chart window saves its picture and prints it. Tests put a fake in its place, so no dialog opens.
class ChartOutput {
public:
    virtual ~ChartOutput() = default;
    // The PNG file to save to; empty when the user cancels.
    virtual QString pngPath(QWidget* parent, const QString& suggestedName) = 0;
    // Asked before the printer is made, since making one already asks the print server: whether to print at all, and
    // the PDF file to print into instead of a printer (empty: a printer, through confirmPrint).
    struct PrintStart {
        bool go = true;
        QString pdfFile;
    };
    virtual PrintStart startPrint(QWidget* parent, const QString& documentName)
    {
        (void)parent;
        (void)documentName;
        return {};
    }
    // Sets up the printer through the print dialog; false on cancel.
    virtual bool confirmPrint(QPrinter& printer, QWidget* parent) = 0;
};

// The system's file dialog and print dialog. The print server is asked before the printer is made and again before
// the dialog's OK hands over to it, as the shopping list's print does: the dialog and its OK would wait for a server
// that hangs without end. Without an answer the messages go through boxes, when given, and a PDF file is offered
// instead.
class QtChartOutput final : public ChartOutput {
public:
    explicit QtChartOutput(MessageBoxes* boxes = nullptr, std::unique_ptr<PrintServer> server = nullptr);
    ~QtChartOutput() override;
    QtChartOutput(const QtChartOutput&) = delete;
    QtChartOutput& operator=(const QtChartOutput&) = delete;

    QString pngPath(QWidget* parent, const QString& suggestedName) override;
    PrintStart startPrint(QWidget* parent, const QString& documentName) override;
    bool confirmPrint(QPrinter& printer, QWidget* parent) override;

private:
    std::unique_ptr<PrintServer> m_server;
    MessageBoxes* m_boxes = nullptr;
    // Set while a print is being confirmed: a click on print that was held during a wait asks for nothing more.
    bool m_confirming = false;
};
