// SPDX-License-Identifier: GPL-3.0-or-later
// The find box on a full catalogue, as the user meets it: from a key to the count shown beside the box, for the
// first key after the box takes the focus (the user's reach for the keys, 300 ms, or at once) and for the keys after
// it, beside the floor of one read of the whole file and a search that folds every record (the first key when the
// focus did not fold), timed in turn in the same run. Run offscreen.
//
//     find_key [RUNS]
#include "bench/fullcatalogue.h"
#include "core/files/catalogue.h"
#include "core/history/productsearch.h"
#include "tests/support/fakes.h"
#include "ui/common/clock.h"
#include "ui/common/look.h"
#include "ui/list/form2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace core;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print(const char* what, const std::vector<double>& ms, double floor)
{
    std::printf("%-52s %7.2f ms  %6.2fx one read  (max %.2f ms, %zu runs)\n", what, median(ms), median(ms) / floor,
                *std::max_element(ms.begin(), ms.end()), ms.size());
}

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One character as the input method commits it, timed until the count beside the box holds the new count.
double keyToCount(QLabel* count, const QString& character)
{
    QInputMethodEvent commit;
    commit.setCommitString(character);
    const QString before = count->text();
    QElapsedTimer clock;
    clock.start();
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (count->text() == before && before.isEmpty())
        qFatal("no count after %s", qPrintable(character));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    const FullCatalogue& full = FullCatalogue::instance();
    if (!full.ok())
        qFatal("could not build the catalogue");
    // The user's catalogue was written before they search it: past the step in which a file's times may not move.
    QThread::msleep(2100);

    const QString typed = QStringLiteral("しょうゆ");
    std::vector<double> focus, firstAfterReach, firstAtOnce, later, floor, foldingSearch;
    for (int run = 0; run < runs; ++run) {
        for (const bool reach : {true, false}) {
            Catalogue catalogue(full.dir());
            FakeMessageBoxes boxes;
            SystemClock clock;
            FakePrinter printer;
            Form2 list(catalogue, boxes, clock, printer, full.dir());
            list.show();
            QApplication::setActiveWindow(&list);
            QApplication::processEvents();
            auto* box = list.findChild<QLineEdit*>(QStringLiteral("findBox"));
            auto* count = list.findChild<QLabel*>(QStringLiteral("findCount"));

            // What Ctrl+F does.
            QElapsedTimer timer;
            timer.start();
            box->setFocus(Qt::ShortcutFocusReason);
            const double focusMs = timer.nsecsElapsed() / 1e6;
            if (reach) {
                focus.push_back(focusMs);
                spin(300);
            }
            (reach ? firstAfterReach : firstAtOnce).push_back(keyToCount(count, typed.left(1)));
            if (reach) {
                for (qsizetype i = 1; i < typed.size(); ++i)
                    later.push_back(keyToCount(count, typed.mid(i, 1)));
            }
            if (!boxes.shown.isEmpty())
                qFatal("a message came: %s", qPrintable(boxes.shown.first()));
        }
        QElapsedTimer timer;
        {
            // What the first key cost before the focus folded: a search that reads and folds every record.
            const Catalogue catalogue(full.dir());
            ProductSearch search;
            timer.start();
            if (!search.find(catalogue, typed.left(1)))
                qFatal("the search failed");
            foldingSearch.push_back(timer.nsecsElapsed() / 1e6);
        }
        timer.start();
        const Result<QByteArray> bytes = Catalogue(full.dir()).readAllRecords();
        floor.push_back(timer.nsecsElapsed() / 1e6);
        if (!bytes || bytes->size() != qsizetype(Catalogue::kMaxRecords) * ProductRecord::kSize)
            qFatal("the floor's read failed");
    }
    const double one = median(floor);
    std::printf("the floor, one read of the whole catalogue (%d records): %.2f ms\n", Catalogue::kMaxRecords, one);
    print("Ctrl+F: the box takes the focus", focus, one);
    print("first key, 300 ms after the focus", firstAfterReach, one);
    print("first key at once after the focus", firstAtOnce, one);
    print("later keys", later, one);
    print("a search that reads and folds every record", foldingSearch, one);
    return 0;
}
