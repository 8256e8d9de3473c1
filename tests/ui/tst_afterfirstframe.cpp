// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/afterfirstframe.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Notes, at each of its paints, how often the work has run by then.
class Window : public QWidget {
public:
    Window()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("一覧"), this));
    }
    int runs = 0;
    QList<int> runsAtPaint;

protected:
    void paintEvent(QPaintEvent*) override { runsAtPaint << runs; }
};

} // namespace

class TestAfterFirstFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void work_runsOnceAfterTheFirstFrame_notBefore()
    {
        Window window;
        afterFirstFrame(window, [&window] { ++window.runs; });
        QCoreApplication::processEvents();
        QCOMPARE(window.runs, 0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.runs, 1);
        QVERIFY(!window.runsAtPaint.isEmpty());
        QCOMPARE(window.runsAtPaint.first(), 0);

        window.repaint();
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);
        QCOMPARE(window.runs, 1);
    }

    // A window that is never painted (started minimised) still gets the work done, a little later.
    void noFrameComing_workRunsAnyway()
    {
        Window window;
        afterFirstFrame(window, [&window] { ++window.runs; });
        QTest::qWait(200);
        QCOMPARE(window.runs, 0);
        QTRY_COMPARE_WITH_TIMEOUT(window.runs, 1, 5000);
        QTest::qWait(50);
        QCOMPARE(window.runs, 1);
    }

    // A window closed before it was ever painted takes the work with it.
    void windowGoneUnpainted_workNeverRuns()
    {
        int runs = 0;
        {
            Window window;
            afterFirstFrame(window, [&runs] { ++runs; });
        }
        // Past the longest wait for a frame.
        QTest::qWait(2500);
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestAfterFirstFrame)
#include "tst_afterfirstframe.moc"
