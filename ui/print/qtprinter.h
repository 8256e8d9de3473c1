// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/common/printer.h"

#include <QFont>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class MessageBoxes;
class QPrinter;

// What the print server says about itself and the jobs handed to it. The real one asks CUPS; tests put a fake in its
// place.
class PrintServer {
public:
    virtual ~PrintServer() = default;
    // Whether the server answers within the time. Asked from another thread, so a server that hangs costs the screen
    // no more than the time; while it does not answer, nothing of this thread waits for it.
    virtual bool answers(std::chrono::milliseconds timeout) = 0;
    // After the device ended a document: why the job did not reach the printer, or nothing when it did (or when the
    // device writes a file).
    virtual std::optional<QString> jobRefusal(const QPrinter& device) = 0;
    // Whether the device's printer holds its jobs (paused).
    virtual bool holdsJobs(const QPrinter& device) = 0;
};

// The system's print dialog and a QPrinter that keeps the chosen printer and its settings for the whole run.
class QtPrinter final : public Printer {
public:
    // The messages go through boxes, when given: a print server that does not answer is offered a PDF file instead.
    explicit QtPrinter(MessageBoxes* boxes = nullptr, std::unique_ptr<PrintServer> server = nullptr);
    // Prints into a PDF file and confirms without a dialog.
    explicit QtPrinter(const QString& pdfFileName);
    // Prints on the given device as it is set up, confirms without a dialog, and asks the given server.
    QtPrinter(std::unique_ptr<QPrinter> device, std::unique_ptr<PrintServer> server);
    ~QtPrinter() override;

    bool confirmPrinter() override;
    Status print(const QStringList& lines) override;

    // The font the lines are printed in: the screens' Japanese font at a size that reads well on paper.
    static QFont printFont();
    // How long the print server may take to answer before the dialog opens.
    static constexpr std::chrono::milliseconds kServerTimeout{2000};

private:
    // Made at the first print: asking the system for its printers is not paid for at start.
    QPrinter& printer();
    // Asks where to save, and sets up the PDF printer the next print uses instead.
    bool offerPdfFile();

    std::unique_ptr<QPrinter> m_printer;
    // For one print, when the print server does not answer.
    std::unique_ptr<QPrinter> m_pdfFallback;
    std::unique_ptr<PrintServer> m_server;
    MessageBoxes* m_boxes = nullptr;
    QString m_pdfFileName;
    bool m_withDialog = true;
};
