// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/moduleloader.h"
#include "ui/common/printer.h"

#include <QString>
#include <memory>

class MessageBoxes;
class PrintModule;
class QWidget;

// The run's printer. Qt's printing library and the print server's client are loaded at the first print, so start-up
// does not pay for them; the module's printer then keeps the chosen printer and its settings for the rest of the run.
class PrinterHost final : public Printer {
public:
    // moduleDirectory: where the print module lies; the program's own folder when empty.
    explicit PrinterHost(MessageBoxes& boxes, QString moduleDirectory = {});
    ~PrinterHost() override;
    PrinterHost(const PrinterHost&) = delete;
    PrinterHost& operator=(const PrinterHost&) = delete;

    // The screen that prints, above which a failure to load is told.
    void setWindow(QWidget* window) { m_window = window; }
    // False, after a message, when the module cannot be loaded.
    bool confirmPrinter(QWidget* window) override;
    // A failure that says why when the module cannot be loaded; the caller shows it.
    core::Status print(const QStringList& lines) override;

private:
    Printer* printer();

    MessageBoxes& m_boxes;
    ModuleLoader<PrintModule> m_loader;
    std::unique_ptr<Printer> m_printer;
    QWidget* m_window = nullptr;
};
