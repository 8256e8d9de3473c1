// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/printerhost.h"

#include "app/modulepath.h"
#include "ui/common/messageboxes.h"
#include "ui/print/printmodule.h"

namespace {

QString cannotLoadMessage(const QString& reason)
{
    return QStringLiteral("印刷の部品を読み込めないため、印刷できません。\n%1").arg(reason);
}

} // namespace

PrinterHost::PrinterHost(MessageBoxes& boxes, QString moduleDirectory)
    : m_boxes(boxes), m_moduleDirectory(std::move(moduleDirectory))
{
}

// The module stays loaded: Qt's printing library, which came with it, keeps its print plugin for the rest of the run.
PrinterHost::~PrinterHost() = default;

bool PrinterHost::confirmPrinter(QWidget* window)
{
    if (Printer* real = printer())
        return real->confirmPrinter(window);
    m_boxes.inform(window ? window : m_window, cannotLoadMessage(m_library.errorString()));
    return false;
}

Status PrinterHost::print(const QStringList& lines)
{
    if (Printer* real = printer())
        return real->print(lines);
    return Status::failure(cannotLoadMessage(m_library.errorString()));
}

Printer* PrinterHost::printer()
{
    if (m_printer)
        return m_printer.get();
    m_library.setFileName(modulePath(kPrintModuleName, m_moduleDirectory));
    if (auto entry = reinterpret_cast<PrintModuleEntry>(m_library.resolve(kPrintModuleEntry))) {
        if (PrintModule* module = entry())
            m_printer = module->createPrinter(m_boxes);
    }
    return m_printer.get();
}
