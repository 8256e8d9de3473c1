// SPDX-License-Identifier: GPL-3.0-or-later
// A bare window of the list screen's size: the floor for the start-up of the list screen.
#include "bench/endatframe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class FirstPaintQuits : public QWidget {
protected:
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint)
            endAtThisFrame();
        return handled;
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaintQuits window;
    window.setFixedSize(685, 498);
    window.show();
    return app.exec();
}
