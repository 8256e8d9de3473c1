// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class MessageBoxes;
class QWidget;
class SaveFileDialog;

// The browser windows live in a module of their own, loaded when the first one opens, so that a run that never
// opens one does not load the web engine. The module exports one function, kBrowserModuleEntry, returning its
// BrowserModule.
class BrowserModule {
public:
    virtual ~BrowserModule() = default;
    // A new browser window with its StartingAddress set, not yet shown; it deletes itself when closed. Downloads ask
    // where to save through the given dialog, or through the file dialog when none is given, and a failed one is
    // reported through boxes; both must outlive the window.
    virtual QWidget* createBrowserWindow(const QString& startingAddress, MessageBoxes& boxes,
                                         SaveFileDialog* dialog = nullptr) = 0;
};

inline constexpr char kBrowserModuleName[] = "kaimonocho_browser";
inline constexpr char kBrowserModuleEntry[] = "kaimonochoBrowserModule";
using BrowserModuleEntry = BrowserModule* (*)();
