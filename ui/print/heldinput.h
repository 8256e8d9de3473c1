// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <memory>
#include <vector>

class QEvent;

// While it lives, what the user clicks, types or scrolls in the program's windows is kept back, as the window system
// delivers it; deliver() hands it on in its order. A wait that keeps the windows drawn but must not be interrupted
// (the user's own print going on halfway through another click) holds the input instead of losing it: a click left
// to the window system until a modal dialog opens is thrown away, as the dialog blocks the window it was meant for.
class HeldInput final : public QObject {
public:
    HeldInput();
    ~HeldInput() override;
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    // Ends the holding: input from now on goes where it goes; what was held waits for deliver().
    void stop();
    // Ends the holding and delivers what was held, in order, to the windows that are still shown: input for a window
    // closed meanwhile goes nowhere, as it would have gone nowhere had it come then.
    void deliver();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> m_held;
    bool m_holding = true;
};
