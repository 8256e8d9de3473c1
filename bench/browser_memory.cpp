// SPDX-License-Identifier: GPL-3.0-or-later
// Memory of browser windows, the web engine's helper processes included (the sum of the proportional set sizes of
// this process and all it started). "bare": one bare QWebEngineView window on a local page. "windows": browser
// windows opened through the program's browser host: one, one more, then twenty opened and closed in turn.
#include "app/browserhost.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

using namespace core;

namespace {

const QString kTitle = QStringLiteral("特売チラシ");

// Takes the number from the "Pss:" line, in KiB; the colon keeps longer names such as "Pss_Anon:"
// from matching. Shared pages are divided among the processes using them, so the values of several
// processes can be added without counting a page twice. A process whose file cannot be opened
// counts as 0.
qint64 pssKiB(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// For "950 (a b) S 900 ..." the text after the last bracket is "S 900 ...", whose second field is
// 900. A stat that cannot be opened gives an empty text, which matches nothing in the tree.
QString parentOf(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // The name in brackets may hold spaces; the parent is the second field after it.
    return QString::fromLatin1(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1));
}

// Sizes in KiB; helpers is the sum over every descendant process, not only direct children.
struct Footprint {
    qint64 self = 0;
    qint64 helpers = 0;
    int helperCount = 0;
};

// Grows the tree from this process until a pass adds nothing. One pass is not enough, as the names
// are sorted as text: with 900 the parent of 950 and 950 the parent of 1000, "1000" is tried
// before "950" has joined and is only added in the second pass.
Footprint footprint()
{
    const QString self = QString::number(getpid());
    QStringList tree{self};
    bool grew = true;
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    while (grew) {
        grew = false;
        for (const QString& pid : all) {
            if (!tree.contains(pid) && tree.contains(parentOf(pid))) {
                tree << pid;
                grew = true;
            }
        }
    }
    Footprint f;
    for (const QString& pid : tree) {
        if (pid == self)
            f.self = pssKiB(pid);
        else {
            f.helpers += pssKiB(pid);
            ++f.helperCount;
        }
    }
    return f;
}

// Waits with the event loop running, so that page signals and deferred deletions are still handled
// before memory is read.
void settle()
{
    QTest::qWait(1500);
}

double mib(qint64 kib)
{
    return kib / 1024.0;
}

// Returns the very measurement it printed, so differences worked out by the caller agree with the
// lines shown.
Footprint report(const char* what)
{
    const Footprint f = footprint();
    std::printf("%-44s %7.1f MiB  (program %6.1f, %d helper processes %6.1f)\n", what, mib(f.self + f.helpers),
                mib(f.self), f.helperCount, mib(f.helpers));
    std::fflush(stdout);
    return f;
}

// The page's title reaching the window is the sign that the page has loaded; gives up after 60
// seconds.
bool waitForTitle(QWidget* window)
{
    QElapsedTimer clock;
    clock.start();
    while (window->windowTitle() != kTitle) {
        if (clock.elapsed() > 60000)
            return false;
        QTest::qWait(10);
    }
    return true;
}

int bare(const QString& page)
{
    QWidget window;
    window.setGeometry(204, 230, 436, 335);
    auto* profile = new QWebEngineProfile(&window);
    auto* view = new QWebEngineView(profile, &window);
    view->setGeometry(3, 81, 430, 248);
    // Connected before the load starts, so the title change that waitForTitle looks for cannot be
    // missed.
    QObject::connect(view, &QWebEngineView::titleChanged, &window, &QWidget::setWindowTitle);
    window.show();
    view->load(QUrl(page));
    if (!waitForTitle(&window))
        return 1;
    settle();
    report("a bare QWebEngineView window");
    // The view must go before its profile. Left to the window, the children would be deleted in
    // the order they were made, profile first, while the view's page still used it.
    delete view;
    return 0;
}

int windows(const QString& page)
{
    FakeMessageBoxes boxes;
    BrowserHost host(boxes, QStringLiteral(KAIMONOCHO_BROWSER_MODULE_DIR));
    report("no window (the engine not loaded)");
    QWidget* first = host.openBrowserWindow(nullptr, page);
    if (!first || !waitForTitle(first))
        return 1;
    settle();
    const Footprint one = report("one browser window");
    QWidget* second = host.openBrowserWindow(nullptr, page);
    if (!second || !waitForTitle(second))
        return 1;
    settle();
    const Footprint two = report("two browser windows");
    // Program and helpers together: 300 MiB with one window and 360 MiB with two would print 60.
    std::printf("%-44s %7.1f MiB\n", "  one more window costs", mib(two.self + two.helpers - one.self - one.helpers));
    host.closeAll();
    settle();
    // The baseline is taken with the engine already loaded, so its one-time cost is not charged to
    // the twenty windows.
    const Footprint before = report("both closed");
    for (int i = 0; i < 20; ++i) {
        QWidget* window = host.openBrowserWindow(nullptr, page);
        if (!window || !waitForTitle(window))
            return 1;
        window->close();
        // Gives the closed window's cleanup time to run before the next one opens.
        QTest::qWait(50);
    }
    settle();
    const Footprint after = report("twenty more opened and closed");
    std::printf("%-44s %7.1f MiB\n", "  kept of the twenty",
                mib(after.self + after.helpers - before.self - before.helpers));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, since Qt WebEngine needs its setup in place before the
    // application object exists.
    prepareBrowserEngine();
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.html")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                              "<h1>本日の特売</h1><p>牛乳 198円、卵 1パック 228円、食パン 158円</p></body></html>")
                   .arg(kTitle)
                   .toUtf8());
    // Closing flushes the page to disk before the engine reads it by its URL.
    file.close();
    const QString page = QUrl::fromLocalFile(file.fileName()).toString();
    if (mode == u"bare")
        return bare(page);
    if (mode == u"windows")
        return windows(page);
    // Reached with no argument as well, since value(1) is then empty; exit code 2 tells wrong
    // usage from a failed run, which gives 1.
    std::fprintf(stderr, "usage: browser_memory bare|windows\n");
    return 2;
}
