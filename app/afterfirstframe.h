// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

// Runs work once the window's first frame has been painted and handed to the display, not before: at start the user
// waits for that frame, and work nobody sees in it (the window icon) waits for the user instead. A window that paints
// nothing for 2 s (started minimised) gets the work done then.
void afterFirstFrame(QWidget& window, std::function<void()> work);
