// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the list screen on an empty working directory and quits once it has been painted. exit(), not quit():
// quit() asks every window to close, and the list screen refuses.
#include "catalogue.h"
#include "clock.h"
#include "form2.h"
#include "look.h"
#include "messageboxes.h"
#include "printer.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

namespace {
class FirstPaintQuits : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

int main(int argc, char** argv)
{
    std::jthread fonts = preloadFontConfiguration();
    QApplication app(argc, argv);
    fonts.join();
    setUpApplication(app);
    QTemporaryDir workDir;
    Catalogue catalogue(workDir.path());
    QtMessageBoxes boxes;
    SystemClock clock;
    QtPrinter printer;
    Form2 list(catalogue, boxes, clock, printer, workDir.path());
    FirstPaintQuits quitter;
    list.installEventFilter(&quitter);
    list.show();
    list.activateWindow();
    return app.exec();
}
