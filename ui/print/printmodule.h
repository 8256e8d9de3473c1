// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class MessageBoxes;
class Printer;

// The real printer lives in a module of its own, loaded at the first print, so that a run that never prints does not
// load Qt's printing library and the print server's client with everything they bring. The module exports one
// function, kPrintModuleEntry, returning its PrintModule.
class PrintModule {
public:
    virtual ~PrintModule() = default;
    // The system's print dialog and printer; its messages go through boxes, which must outlive it.
    virtual std::unique_ptr<Printer> createPrinter(MessageBoxes& boxes) = 0;
};

inline constexpr char kPrintModuleName[] = "kaimonocho_print";
inline constexpr char kPrintModuleEntry[] = "kaimonochoPrintModule";
using PrintModuleEntry = PrintModule* (*)();
