// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "result.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

// The shopping list's way to paper. Tests put a fake in its place, so no dialog opens.
class Printer {
public:
    virtual ~Printer() = default;
    // Shows the print dialog with one copy; true when the user confirms, false on cancel or any failure, silently.
    virtual bool confirmPrinter() = 0;
    // One document: one line per entry, in order, down from the top left, on as many pages as it needs.
    virtual Status print(const QStringList& lines) = 0;
};

// The system's print dialog and a QPrinter that keeps the chosen printer and its settings for the whole run.
class QtPrinter final : public Printer {
public:
    QtPrinter();
    // Prints into a PDF file and confirms without a dialog.
    explicit QtPrinter(const QString& pdfFileName);
    ~QtPrinter() override;

    bool confirmPrinter() override;
    Status print(const QStringList& lines) override;

    // The font the lines are printed in: the screens' Japanese font at a size that reads well on paper.
    static QFont printFont();

private:
    // Made at the first print: asking the system for its printers is not paid for at start.
    QPrinter& printer();

    std::unique_ptr<QPrinter> m_printer;
    QString m_pdfFileName;
};
