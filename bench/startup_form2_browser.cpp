// SPDX-License-Identifier: GPL-3.0-or-later
// The list screen's start-up as the program has it with its browser host: the engine prepared before the
// application, the host ready, no browser window opened. Built twice: with the engine as the module loaded on first
// use, and (KAIMONOCHO_LINK_WEBENGINE) with the engine linked into the program, to show what the module saves.
#include "app/browserhost.h"
#include "ui/common/messageboxes.h"

#ifdef KAIMONOCHO_LINK_WEBENGINE
#include <QWebEngineProfile>
#endif

// The list screen's own start-up bench, its main() renamed, so the two stay alike.
#define main startListScreen
#include "startup_form2.cpp"
#undef main

using namespace core;

int main(int argc, char** argv)
{
    prepareBrowserEngine();
#ifdef KAIMONOCHO_LINK_WEBENGINE
    // A use the linker cannot drop; never taken.
    if (argc < 0)
        QWebEngineProfile::defaultProfile();
#endif
    QtMessageBoxes boxes;
    BrowserHost browsers(boxes);
    return startListScreen(argc, argv);
}
