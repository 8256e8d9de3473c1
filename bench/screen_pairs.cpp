// SPDX-License-Identifier: GPL-3.0-or-later
// A screen's handler beside its floor, timed in one process pair by pair, the order alternating within the pairs, as
// the median of the per-pair ratios: the shopping-list click beside the bare append of the same line (the list
// starting empty and at 120 lines), the page turn beside a full repaint of the same window, and notes OK with all
// seven notes changed beside seven QSaveFile writes of the same texts. Run offscreen on a folder fixture_folder made.
#include "core/files/catalogue.h"
#include "core/files/linefile.h"
#include "core/files/textfile.h"
#include "core/rules/shoppinglist.h"
#include "core/text/cp932.h"
#include "tests/support/fakes.h"
#include "ui/common/clickablelabel.h"
#include "ui/common/clock.h"
#include "ui/common/look.h"
#include "ui/list/form2.h"
#include "ui/notes/form3.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace core;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

qint64 timed(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed();
}

// prepare runs before each pair, untimed; a and b take turns going first.
void report(const char* what, int pairs, const std::function<void()>& prepare, const std::function<void()>& a,
            const std::function<void()>& b)
{
    std::vector<double> ratios, as, bs;
    for (int i = 0; i < pairs; ++i) {
        prepare();
        qint64 ta = 0;
        qint64 tb = 0;
        if (i % 2 == 0) {
            ta = timed(a);
            tb = timed(b);
        } else {
            tb = timed(b);
            ta = timed(a);
        }
        ratios.push_back(double(ta) / double(tb));
        as.push_back(ta / 1000.0);
        bs.push_back(tb / 1000.0);
    }
    std::printf("%-44s %5.2fx   (median %8.1f us against %8.1f us, %d pairs)\n", what, median(ratios), median(as),
                median(bs), pairs);
    std::fflush(stdout);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    if (argc < 2)
        qFatal("usage: screen_pairs FIXTURE_FOLDER [PAIRS]");
    const QString fixture = QString::fromLocal8Bit(argv[1]);
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 40;

    QTemporaryDir dir;
    for (const QString& name : QDir(fixture).entryList(QDir::Files))
        QFile::copy(QDir(fixture).filePath(name), dir.filePath(name));
    QTemporaryDir floorDir;

    Catalogue catalogue(dir.path());
    FakeMessageBoxes boxes;
    SystemClock clock;
    FakePrinter printer;
    Form2 list(catalogue, boxes, clock, printer, dir.path());
    list.show();
    QApplication::setActiveWindow(&list);
    QApplication::processEvents();

    // The shopping-list click: ten clicks on row 1's remaining count beside ten appends of its line.
    auto* remaining = list.findChild<ClickableLabel*>(QStringLiteral("Label21"));
    const QString line =
        ShoppingList::productLine(remaining->text(), list.findChild<QLabel*>(QStringLiteral("Label11"))->text(),
                                  list.findChild<QLabel*>(QStringLiteral("Label1"))->text());
    const QString listPath = dir.filePath(QString::fromUtf16(kShoppingListFileName));
    const QString floorPath = floorDir.filePath(QStringLiteral("append"));
    constexpr int kClicks = 10;
    for (int lines : {0, 120}) {
        QByteArray start;
        for (int i = 0; i < lines; ++i)
            start += cp932::encode(line) + "\r\n";
        const auto prepare = [&] {
            writeBytes(listPath, start);
            writeBytes(floorPath, start);
            // The run's first addition, or one after another writer: the whole file is read. Not what is timed.
            remaining->click();
            (void)LineFile::atPath(floorPath).appendLine(line);
        };
        const QByteArray what = QStringLiteral("list click at %1 lines / bare append").arg(lines).toUtf8();
        report(
            what.constData(), pairs, prepare,
            [&] {
                for (int i = 0; i < kClicks; ++i)
                    remaining->click();
            },
            [&] {
                for (int i = 0; i < kClicks; ++i)
                    (void)LineFile::atPath(floorPath).appendLine(line);
            });
    }
    if (!boxes.shown.isEmpty())
        qFatal("a message came: %s", qPrintable(boxes.shown.first()));

    // The page turn as the user sees it, forward and back in turn: the handler and the repaint that follows, beside a
    // full repaint of every control of the window (a repaint of the window alone leaves its unchanged labels be).
    bool forward = true;
    const QList<QWidget*> controls = list.findChildren<QWidget*>();
    report(
        "page turn + its repaint / full repaint", pairs, [] {},
        [&] {
            forward ? list.pageForward() : list.pageBack();
            forward = !forward;
            QApplication::processEvents();
        },
        [&] {
            for (QWidget* control : controls)
                control->update();
            QApplication::processEvents();
        });
    list.hide();

    // Notes OK with every note changed beside seven QSaveFile writes of the same texts.
    std::unique_ptr<Form3> notes;
    int round = 0;
    QList<QByteArray> noteBytes;
    const auto prepareNotes = [&] {
        notes = std::make_unique<Form3>(boxes, dir.path());
        noteBytes.clear();
        ++round;
        for (int day = 1; day <= 7; ++day) {
            const QString text =
                QStringLiteral("特売 卵 %1円\n牛乳 2本で 300円\nポイント %2倍デー").arg(90 + round).arg(day);
            notes->noteBox(day)->setPlainText(text);
            noteBytes << cp932::encode(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
        }
    };
    report(
        "notes OK, seven changed / 7 QSaveFile writes", pairs, prepareNotes, [&] { notes->saveWeekdayNotes(); },
        [&] {
            for (int day = 0; day < 7; ++day) {
                QSaveFile file(floorDir.filePath(QStringLiteral("note%1").arg(day)));
                if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
                    file.write(noteBytes[day]) != noteBytes[day].size() || !file.commit())
                    qFatal("cannot write a note");
            }
        });
    if (!boxes.shown.isEmpty())
        qFatal("a message came: %s", qPrintable(boxes.shown.first()));
    return 0;
}
