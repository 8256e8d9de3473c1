// SPDX-License-Identifier: GPL-3.0-or-later
// The module's one entry point: the system's print dialog and printer over Qt's printing library and CUPS.
#include "ui/print/printmodule.h"

#include "ui/print/qtprinter.h"

using namespace core;

namespace {

class Module final : public PrintModule {
public:
    std::unique_ptr<Printer> createPrinter(MessageBoxes& boxes) override { return std::make_unique<QtPrinter>(&boxes); }
};

} // namespace

extern "C" Q_DECL_EXPORT PrintModule* kaimonochoPrintModule()
{
    static Module module;
    return &module;
}
