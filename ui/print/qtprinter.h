// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/common/printer.h"
#include "ui/print/printguard.h"

#include <QFont>
#include <QString>
#include <memory>
#include <optional>

class MessageBoxes;
class QPrinter;
class QWidget;

// The system's print dialog and a QPrinter that keeps the chosen printer and its settings for the whole run.
class QtPrinter final : public Printer {
public:
    // The messages go through boxes, when given: a print server that does not answer is offered a PDF file instead.
    explicit QtPrinter(MessageBoxes* boxes = nullptr, std::unique_ptr<PrintServer> server = nullptr);
    // The same, the dialog setting up the given device instead of one of the system's printers.
    QtPrinter(MessageBoxes* boxes, std::unique_ptr<PrintServer> server, std::unique_ptr<QPrinter> device);
    // Prints into a PDF file and confirms without a dialog.
    explicit QtPrinter(const QString& pdfFileName);
    // Prints on the given device as it is set up, confirms without a dialog, and asks the given server.
    QtPrinter(std::unique_ptr<QPrinter> device, std::unique_ptr<PrintServer> server);
    ~QtPrinter() override;

    // The print server is asked before the dialog opens and again before its OK hands over to the printer, each
    // time at most kServerTimeout: the dialog and its OK would wait for a server that hangs without end. Each print
    // starts from the whole list.
    bool confirmPrinter(QWidget* window) override;
    core::Status print(const QStringList& lines) override;

    // The font the lines are printed in: the screens' Japanese font at a size that reads well on paper.
    static QFont printFont();
    // How long the print server may take to answer.
    static constexpr std::chrono::milliseconds kServerTimeout = kPrintServerTimeout;

private:
    // Made at the first print: asking the system for its printers is not paid for at start.
    QPrinter& printer();
    // Says why the printer cannot be used, asks whether to print into a PDF file instead and where to save it, and
    // sets up the PDF printer the next print uses.
    bool offerPdfFile(QWidget* window, ServerAnswer answer);

    std::unique_ptr<QPrinter> m_printer;
    // For one print, when the print server does not answer.
    std::unique_ptr<QPrinter> m_pdfFallback;
    std::unique_ptr<PrintServer> m_server;
    MessageBoxes* m_boxes = nullptr;
    QString m_pdfFileName;
    bool m_withDialog = true;
    // Set while a print is being confirmed: a click on print that was held during a wait asks for nothing more.
    bool m_confirming = false;
};
