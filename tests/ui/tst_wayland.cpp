// SPDX-License-Identifier: GPL-3.0-or-later
// The screens on a Wayland compositor of their own (weston, headless), drawn natively: the window states Qt's title
// bar offers, and which window each box is above. Run through on-weston.sh; skipped on any other platform.
#include "app/navigator.h"
#include "core/files/catalogue.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/entry/form1.h"
#include "ui/list/form2.h"
#include "ui/notes/form3.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace core;

namespace {

// The list screen on a folder of three products, shown as at program start, with the real message boxes.
struct Program {
    QTemporaryDir dir;
    QtMessageBoxes boxes;
    FakeClock clock;
    FakePrinter printer;
    Catalogue catalogue{dir.path()};
    std::unique_ptr<Form2> list;
    std::unique_ptr<Navigator> navigator;

    Program()
    {
        QList<ProductRecord> records;
        for (int n = 1; n <= 3; ++n) {
            ProductRecord product;
            product.productName = QStringLiteral("商品%1").arg(n);
            records << product;
        }
        writeCatalogue(dir.path(), records);
        list = std::make_unique<Form2>(catalogue, boxes, clock, printer, dir.path());
        navigator = std::make_unique<Navigator>(*list, catalogue, boxes, clock, dir.path());
        list->show();
    }
    ~Program()
    {
        navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The screen the name says, opened as its button opens it.
    QWidget* open(const QString& screen)
    {
        if (screen == u"Form1")
            return navigator->openEntryScreen(QStringLiteral("2"));
        if (screen == u"Form3")
            return navigator->openNotesEditor();
        return list.get();
    }
};

// Long enough for the compositor to answer and the window to draw and commit what it answered.
void roundTrips(QWidget* window)
{
    for (int i = 0; i < 5; ++i) {
        window->update();
        QTest::qWait(60);
    }
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void screens_keepTheirSizeInAnyStateAsked_data();
    void screens_keepTheirSizeInAnyStateAsked();
    void boxes_areTransientForTheScreenThatOpensThem_data();
    void boxes_areTransientForTheScreenThatOpensThem();
    void newTitle_hasTheTitleBarDrawnAgainAfterItsFirstFrame();
};

void TestWayland::initTestCase()
{
    if (!QGuiApplication::platformName().startsWith(u"wayland"))
        QSKIP("needs a Wayland compositor: run through on-weston.sh");
    setUpApplication(*qApp);
}

void TestWayland::screens_keepTheirSizeInAnyStateAsked_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<Qt::WindowState>("state");
    QTest::addColumn<bool>("minimisable"); // the title bar under X11 offers minimise

    for (const char* screen : {"Form2", "Form1", "Form3"}) {
        const bool minimisable = QByteArray(screen) != "Form2";
        QTest::addRow("%s maximised", screen) << screen << Qt::WindowMaximized << minimisable;
        QTest::addRow("%s full screen", screen) << screen << Qt::WindowFullScreen << minimisable;
        QTest::addRow("%s minimised", screen) << screen << Qt::WindowMinimized << minimisable;
    }
}

// A fixed-size window asked to fill the screen would commit its own size where weston wants the screen's, and the
// compositor ends the connection: the process would end here with status 1.
void TestWayland::screens_keepTheirSizeInAnyStateAsked()
{
    QFETCH(QString, screen);
    QFETCH(Qt::WindowState, state);
    QFETCH(bool, minimisable);
    Program program;
    QWidget* window = program.open(screen);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    roundTrips(window);
    const QSize size = window->size();

    window->windowHandle()->setWindowState(state);
    roundTrips(window);

    QCOMPARE(window->size(), size);
    QVERIFY(window->isVisible());
    const Qt::WindowStates states = window->windowHandle()->windowStates();
    QVERIFY(!(states & (Qt::WindowMaximized | Qt::WindowFullScreen)));
    if (!minimisable) {
        QVERIFY(!(states & Qt::WindowMinimized));
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Still the screen it was: it goes on drawing and answering.
    window->windowHandle()->setWindowState(Qt::WindowNoState);
    roundTrips(window);
    QCOMPARE(window->size(), size);
}

void TestWayland::boxes_areTransientForTheScreenThatOpensThem_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("question"); // answered Cancel, so nothing is erased

    QTest::newRow("list, product name help") << "Form2"
                                             << "Label32" << false;
    QTest::newRow("list, remaining count help") << "Form2"
                                                << "Label33" << false;
    QTest::newRow("list, entry screen help") << "Form2"
                                             << "Command10" << false;
    QTest::newRow("list, erase everything") << "Form2"
                                            << "Command11" << true;
    QTest::newRow("entry, help") << "Form1"
                                 << "Label8" << false;
    QTest::newRow("entry, clear") << "Form1"
                                  << "Command5" << true;
}

// The compositor keeps a box above its transient parent and centres it there; a box without one goes where it likes,
// under sway behind the list screen, which then takes no input.
void TestWayland::boxes_areTransientForTheScreenThatOpensThem()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(bool, question);
    Program program;
    QWidget* window = program.open(screen);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // After a click on the other window, the active one is not the screen that opens the box.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    QPointer<QWindow> transientParent;
    bool shown = false;
    QSize boxSize;
    QSize boxSizeBefore;
    Qt::WindowStates boxStates;
    bool boxModal = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        shown = true;
        answer.stop();
        transientParent = box->windowHandle()->transientParent();
        // Qt's title bar offers the box every button too.
        const QSize size = box->size();
        for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
            box->windowHandle()->setWindowState(state);
            roundTrips(box);
        }
        boxModal = QGuiApplication::modalWindow() == box->windowHandle();
        boxSize = box->size();
        boxSizeBefore = size;
        boxStates = box->windowHandle()->windowStates();
        box->button(question ? QMessageBox::Cancel : QMessageBox::Ok)->click();
    });
    answer.start(50);
    QWidget* clicked = window->findChild<QWidget*>(control);
    QVERIFY(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QTRY_VERIFY(shown);
    QCOMPARE(transientParent.data(), window->windowHandle());
    QCOMPARE(boxSize, boxSizeBefore);
    QCOMPARE(boxStates, Qt::WindowStates());
    QVERIFY(boxModal);
    // Answered once, the box is gone.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// Qt's title bar centres a new title by a layout in another font than it draws in, and cuts the list screen's title
// at its buttons until it is drawn again; giving the window its icon again is what has it drawn.
void TestWayland::newTitle_hasTheTitleBarDrawnAgainAfterItsFirstFrame()
{
    Program program;
    QWidget* window = program.list.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    roundTrips(window);
    struct IconChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::WindowIconChange ? 1 : 0;
            return false;
        }
    } iconChanges;
    window->windowHandle()->installEventFilter(&iconChanges);
    const QIcon icon = window->windowHandle()->icon();

    window->setWindowTitle(window->windowTitle() + QStringLiteral(" 金曜日"));
    roundTrips(window);
    QCOMPARE(iconChanges.count, 1);
    QCOMPARE(window->windowHandle()->icon().cacheKey(), icon.cacheKey());
    // Once for each new title, not at every frame.
    roundTrips(window);
    QCOMPARE(iconChanges.count, 1);
}

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
