// SPDX-License-Identifier: GPL-3.0-or-later
// The real message boxes: above the window that opened them, which a compositor needs to keep them there.
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

class TestMessageBoxes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void box_isTransientForTheOpenersWindow_data();
    void box_isTransientForTheOpenersWindow();
    void box_thatLosesTheKeyboardToItsWindow_comesBackAndStillAsks();
};

void TestMessageBoxes::box_isTransientForTheOpenersWindow_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("fromControl"); // opened by a control inside the window, else by the window

    QTest::newRow("inform, window") << false << false;
    QTest::newRow("inform, control") << false << true;
    QTest::newRow("confirm, window") << true << false;
    QTest::newRow("confirm, control") << true << true;
}

void TestMessageBoxes::box_isTransientForTheOpenersWindow()
{
    QFETCH(bool, question);
    QFETCH(bool, fromControl);
    QWidget screen;
    auto* control = new QLineEdit(&screen);
    screen.show();
    // Another window is the active one: the box must not follow it.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);

    QPointer<QWidget> parent;
    QPointer<QWindow> transientParent;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        parent = box->parentWidget();
        transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    QWidget* opener = fromControl ? static_cast<QWidget*>(control) : &screen;
    QtMessageBoxes boxes;
    if (question)
        QVERIFY(boxes.confirm(opener, QStringLiteral("消去します。いいですか？")));
    else
        boxes.inform(opener, QStringLiteral("保存しました。"));
    QCOMPARE(parent.data(), &screen);
    QCOMPARE(transientParent.data(), screen.windowHandle());
}

// A compositor that raises the window clicked below a box (sway) leaves the box behind a window it blocks: the box is
// shown afresh, in front, and its question is still the one answered.
void TestMessageBoxes::box_thatLosesTheKeyboardToItsWindow_comesBackAndStillAsks()
{
    QWidget screen;
    screen.show();
    QApplication::setActiveWindow(&screen);
    int shows = 0;
    bool shownAgain = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        struct ShowCounter : QObject {
            int* count;
            explicit ShowCounter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Show)
                    ++*count;
                return false;
            }
        };
        auto* counter = new ShowCounter(&shows);
        counter->setParent(box);
        box->installEventFilter(counter);
        // As the compositor gives the keyboard to the window clicked.
        screen.windowHandle()->requestActivate();
        for (int i = 0; i < 20 && shows == 0; ++i)
            QTest::qWait(10);
        shownAgain = shows == 1 && box->isVisible() && QApplication::activeModalWidget() == box;
        box->button(QMessageBox::Cancel)->click();
    });
    QtMessageBoxes boxes;
    QVERIFY(!boxes.confirm(&screen, QStringLiteral("消去します。いいですか？")));
    QVERIFY(shownAgain);
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
