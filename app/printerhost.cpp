// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/printerhost.h"

#include "ui/common/messageboxes.h"
#include "ui/print/printmodule.h"

using namespace core;

namespace {

// Forwards printing to a printer that comes from a library loaded on demand. confirmPrinter() and
// print() both go through printer(), so whichever is called first does the loading. When it yields
// no printer, both build the same text from the library's error, but only confirmPrinter() shows
// it; print() returns it.
QString cannotLoadMessage(const QString& reason)
{
    return QStringLiteral("印刷の部品を読み込めないため、印刷できません。\n%1").arg(reason);
}

} // namespace

PrinterHost::PrinterHost(MessageBoxes& boxes, QString moduleDirectory)
    : m_boxes(boxes), m_loader(kPrintModuleName, kPrintModuleEntry, std::move(moduleDirectory))
{
}

// The module stays loaded: Qt's printing library, which came with it, keeps its print plugin for the rest of the run.
PrinterHost::~PrinterHost() = default;

bool PrinterHost::confirmPrinter(QWidget* window)
{
    if (Printer* real = printer())
        return real->confirmPrinter(window);
    m_boxes.inform(window ? window : m_window, cannotLoadMessage(m_loader.errorString()));
    return false;
}

Status PrinterHost::print(const QStringList& lines)
{
    if (Printer* real = printer())
        return real->print(lines);
    return Status::failure(cannotLoadMessage(m_loader.errorString()));
}

Printer* PrinterHost::printer()
{
    if (m_printer)
        return m_printer.get();
    if (PrintModule* module = m_loader.module())
        m_printer = module->createPrinter(m_boxes);
    return m_printer.get();
}
