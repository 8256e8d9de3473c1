#include "catalogue.h"
#include "clock.h"
#include "form1.h"
#include "form2.h"
#include "look.h"
#include "messageboxes.h"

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

    Form2 list(catalogue, boxes, clock, workDir);
    QObject::connect(&list, &Form2::entryScreenRequested, &list, [&](const QString& recordNoText) {
        openEntryScreen(list, catalogue, boxes, clock, workDir, recordNoText);
    });
    list.show();
    // Without a window manager the first window is not made active by itself.
    list.activateWindow();
    return app.exec();
}
