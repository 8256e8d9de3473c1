// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/common/look.h"

#include <QColor>
#include <QWidget>
#include <span>

class QCloseEvent;

// How one control of a screen looks, found by its object name. A point size of 0 keeps the screen's font; an invalid
// colour keeps the inherited one.
struct ControlLook {
    const char* name;
    double pointSize;
    bool bold;
    const QColor& background;
    const QColor& text;
};
inline const QColor kInheritedColour;

// What the program's three screens share: a title bar without close box, the size their form gives them, fixed, their
// background, and a close that is refused until the screen's own way out (its "一覧", "OK" or "終了") was taken, so
// Alt+F4 cannot bypass it.
class ScreenWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScreenWindow(QWidget* parent = nullptr);

protected:
    // After setupUi.
    void setUpWindow(TitleBar bar, const QColor& background);
    // Each control of the table in turn.
    void applyLooks(std::span<const ControlLook> looks);
    // The way out was taken: from now on the window accepts being closed.
    void allowClose() { m_closeAllowed = true; }

    void closeEvent(QCloseEvent* event) override;

private:
    bool m_closeAllowed = false;
};

// On Wayland, where the compositor gets no window-manager hints and Qt's own title bar offers every button: a state
// in refused that the window is asked to take is undone, and the window keeps its size. Elsewhere nothing changes.
void refuseWindowStates(QWidget* window, Qt::WindowStates refused);

// One control's font and colours.
void applyLook(QWidget* widget, double pointSize, bool bold, const QColor& background, const QColor& text);
