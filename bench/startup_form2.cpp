// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the list screen on the folder given (fixture_folder makes one; none: an empty one) and ends once a frame
// has shown the page: the first paint after which the rows hold their record numbers.
#include "app/printerhost.h"
#include "bench/pageframe.h"
#include "core/files/catalogue.h"
#include "ui/common/clock.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/list/form2.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

using namespace core;

int main(int argc, char** argv)
{
    std::jthread fonts = preloadFontConfiguration();
    QApplication app(argc, argv);
    fonts.join();
    setUpApplication(app);
    QTemporaryDir emptyDir;
    const QString workDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : emptyDir.path();
    Catalogue catalogue(workDir);
    QtMessageBoxes boxes;
    SystemClock clock;
    PrinterHost printer(boxes);
    Form2 list(catalogue, boxes, clock, printer, workDir);
    endAtPageFrame(list, [&emptyDir] { emptyDir.remove(); });
    list.show();
    list.activateWindow();
    return app.exec();
}
