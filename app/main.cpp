// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/afterfirstframe.h"
#include "app/browserhost.h"
#include "app/commandline.h"
#include "app/navigator.h"
#include "app/printerhost.h"
#include "core/files/catalogue.h"
#include "core/files/datafolder.h"
#include "core/files/fileaccess.h"
#include "core/files/writejournal.h"
#include "ui/common/clock.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/list/form2.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#ifdef KAIMONOCHO_END_AT_PAGE_FRAME
#include "bench/pageframe.h"
#endif

using namespace core;

namespace {

// The desktop's icon theme first, as for the menu entry; the program's own pictures where the theme has none.
QIcon programIcon()
{
    QIcon own;
    for (const int size : {16, 32, 48, 64, 128, 256})
        own.addFile(QStringLiteral(":/icons/%1/io.github.kaimonocho.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("io.github.kaimonocho"), own);
}

} // namespace

int main(int argc, char** argv)
{
    // A write past a file-size limit then fails and is rolled back, instead of ending the program half-way through.
    fileaccess::ignoreFileSizeSignal();
    // --help and --version need no display.
    const CommandLine command = parseCommandLine(commandLineArguments(argc, argv));
    if (!command.start)
        return finishWithoutStarting(command);

    prepareBrowserEngine();
    std::jthread fonts = preloadFontConfiguration();
    QApplication app(argc, argv);
    fonts.join();
    setUpApplication(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kaimonocho"));

    // Every file the program keeps lives in one folder: the working directory unless the command line names another.
    QtMessageBoxes boxes;
    const Result<QString> folder = dataFolder(command.folder, QDir::currentPath(), userDataLocation());
    if (!folder) {
        boxes.inform(nullptr, folder.message());
        return 1;
    }
    const QString workDir = *folder;
    // Before any file is touched: a second copy on the same folder would overwrite this one's writes.
    Result<std::unique_ptr<DataFolderLock>> lock = lockDataFolder(workDir);
    if (!lock) {
        boxes.inform(nullptr, lock.message());
        return 1;
    }
    // Still before anything reads the files: a write that a crash stopped part way is taken back, and said once.
    bool rolledBack = false;
    const Status journal = WriteJournal(workDir).rollBack(&rolledBack);
    if (!journal)
        boxes.inform(nullptr, journal.message());
    else if (rolledBack)
        boxes.inform(nullptr, WriteJournal::rolledBackMessage());
    Catalogue catalogue(workDir);
    SystemClock clock;
    PrinterHost printer(boxes);

    Form2 list(catalogue, boxes, clock, printer, workDir);
    printer.setWindow(&list);
    Navigator navigator(list, catalogue, boxes, clock, workDir);
    list.show();
    // Without a window manager the first window is not made active by itself.
    list.activateWindow();
    // The icon reads the icon theme's index and six pictures, about 7 ms, and no frame shows it.
    afterFirstFrame(list, [] { QGuiApplication::setWindowIcon(programIcon()); });
#ifdef KAIMONOCHO_END_AT_PAGE_FRAME
    // The bench's build of the program ends at the frame that shows the page.
    endAtPageFrame(list, [&lock] { (*lock).reset(); });
#endif
    const int exitCode = app.exec();
    // "終了" ends the run at once, the browser windows with it.
    navigator.closeWindows();
    return exitCode;
}
