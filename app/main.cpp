#include "catalogue.h"
#include "clock.h"
#include "form2.h"
#include "look.h"
#include "messageboxes.h"
#include "navigator.h"
#include "printer.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    std::jthread fonts = preloadFontConfiguration();
    QApplication app(argc, argv);
    fonts.join();
    setUpApplication(app);

    // Every file the program keeps lives in the working directory.
    const QString workDir = QDir::currentPath();
    Catalogue catalogue(workDir);
    QtMessageBoxes boxes;
    SystemClock clock;

    QtPrinter printer;
    Form2 list(catalogue, boxes, clock, printer, workDir);
    Navigator navigator(list, catalogue, boxes, clock, workDir);
    list.show();
    // Without a window manager the first window is not made active by itself.
    list.activateWindow();
    return app.exec();
}
