// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/navigator.h"
#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "tests/browser/fakewebengine.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/browser/frmbrowser.h"
#include "ui/common/accessibility.h"
#include "ui/common/announce.h"
#include "ui/common/clickablelabel.h"
#include "ui/common/filledcircle.h"
#include "ui/common/look.h"
#include "ui/entry/form1.h"
#include "ui/list/form2.h"
#include "ui/notes/form3.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

using namespace core;

namespace {

// Checks, through Qt's accessibility interfaces, what a screen reader would meet in the list,
// entry, notes and browser screens and in the message boxes: roles, names, descriptions, focus
// order and spoken notifications. A test that needs a screen builds a Screens, which fills a
// temporary folder with two products and joins the real windows to fake message boxes, clock,
// printer and web engine. It then finds controls by object name, drives them by key or press
// action, and compares what their interfaces report. The checking helpers fail the running test
// themselves, but a failure inside one returns only from that helper.
ProductRecord product(const QString& name, qint16 average, qint16 stock)
{
    ProductRecord r;
    r.productName = name;
    r.averagePrice = average;
    r.stock = stock;
    return r;
}

// The role a control of this kind must report; None for widgets that are only containers.
QAccessible::Role expectedRole(QWidget* widget)
{
    // The first match wins, so a clickable label gets its role from acts() here and is not judged
    // by the plain label test further down.
    if (auto* label = qobject_cast<ClickableLabel*>(widget))
        return label->acts() ? QAccessible::Button : QAccessible::StaticText;
    if (qobject_cast<FilledCircle*>(widget))
        return QAccessible::Graphic;
    if (qobject_cast<QLabel*>(widget))
        return QAccessible::StaticText;
    if (qobject_cast<QPushButton*>(widget))
        return QAccessible::Button;
    if (qobject_cast<QComboBox*>(widget))
        return QAccessible::ComboBox;
    // The text field inside an editable drop-down box has the box as its parent. It is left out
    // here, runs through to NoRole and is passed over, because the box answers for it.
    if (qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget->parentWidget()))
        return QAccessible::EditableText;
    if (qobject_cast<QListWidget*>(widget))
        return QAccessible::List;
    if (qobject_cast<QPlainTextEdit*>(widget))
        return QAccessible::EditableText;
    if (qobject_cast<QGroupBox*>(widget))
        return QAccessible::Grouping;
    // checkEveryControl() skips a widget with this answer, so a new kind of control has to get a
    // line above before its role and name are checked.
    return QAccessible::NoRole;
}

// What a screen reader says for the control: its name, or for a box on Linux, where a box's name is its text, the
// label it is labelled by.
QString spokenName(QAccessibleInterface* iface)
{
    // Trimmed, so that a name made of blanks alone counts as no name.
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (iface->role() != QAccessible::ComboBox && iface->role() != QAccessible::EditableText)
        return name;
    // Asks for the objects that label this box and takes the first one with a name. An unnamed
    // label does not end the search.
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
        if (!label->text(QAccessible::Name).isEmpty())
            return label->text(QAccessible::Name);
    }
    // No label with a name was found, so the box's own name is the answer, and it may be empty.
    return name;
}

// Gives the tab stops of the rows that have figures, name then count, the count's label number
// being 20 higher. Two rows give Label1, Label21, Label2, Label22.
QStringList rowsAndCounts(int rows)
{
    QStringList names;
    for (int i = 1; i <= rows; ++i)
        names << QStringLiteral("Label%1").arg(i) << QStringLiteral("Label%1").arg(i + 20);
    return names;
}

// The one list of every screen's Tab stops, in their order once round: a control that a screen gains must be put here
// at its place, or the Tab-order and role tests fail on it.
QStringList tabStops(const QString& screen)
{
    if (screen == u"list") {
        // Row by row, name then remaining count (a row without figures has only its name); the record boxes are no
        // stops.
        QStringList list = rowsAndCounts(2);
        for (int i = 3; i <= 10; ++i)
            list << QStringLiteral("Label%1").arg(i);
        return list << QStringList{"findBox",         "Command1",  "Command2",  "Command13", "suggestionsButton",
                                   "List2",           "Label34",   "List1",     "Command4",  "Command3",
                                   "phoneListButton", "Label32",   "Label33",   "Command5",  "Command7",
                                   "Command11",       "Command12", "Command10", "Command9",  "Command6"};
    }
    // "一覧" (Command7) and "取り消し" (Command12) are disabled until a write, and so off the path.
    if (screen == u"entry")
        return {"Text1",    "Command1",  "Command2", "Text8",    "Command10", "Combo1",   "Command8", "Combo2",
                "Command9", "Command11", "Text3",    "Text2",    "Text9",     "Text11",   "Text6",    "Text5",
                "Text4",    "Combo3",    "Text10",   "Command5", "Command4",  "Command6", "Label8"};
    if (screen == u"notes")
        return {"RichTextBox1", "RichTextBox2", "RichTextBox3", "RichTextBox4",
                "RichTextBox5", "RichTextBox6", "RichTextBox7", "Command1"};
    // The window opens in its address box; the toolbar is on the path.
    return {"cboAddress", "BackButton", "ForwardButton", "StopButton", "RefreshButton", "HomeButton", "SearchButton"};
}

// Controls a Tab may reach that are off the path when the screen opens.
QStringList offPathStops(const QString& screen)
{
    return screen == u"entry" ? QStringList{"Command12", "Command7"} : QStringList();
}

// Every named control the user can see: its role and a name a screen reader can say. A control that takes the focus
// from Tab must be a known stop of the screen.
void checkEveryControl(QWidget* screen, const QString& which, int* clickableLabels = nullptr)
{
    int controls = 0;
    const QStringList known = tabStops(which) + offPathStops(which);
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || widget->isHidden())
            continue;
        if ((widget->focusPolicy() & Qt::TabFocus) && !known.contains(widget->objectName()) &&
            !qobject_cast<QComboBox*>(widget->parentWidget()))
            QFAIL(qPrintable(QStringLiteral("a Tab stop the tests do not know: ") + widget->objectName()));
        const QAccessible::Role role = expectedRole(widget);
        if (role == QAccessible::NoRole)
            continue;
        ++controls;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        const QByteArray what = widget->objectName().toUtf8();
        QVERIFY2(iface && iface->isValid(), what.constData());
        QCOMPARE(iface->role(), role);
        QVERIFY2(!spokenName(iface).isEmpty(), what.constData());

        auto* label = qobject_cast<ClickableLabel*>(widget);
        if (!label || !label->acts())
            continue;
        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY2(actions, what.constData());
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        if (clickableLabels)
            ++*clickableLabels;
    }
    QVERIFY(controls > 0);
}

// Roles a screen reader stops at or reads as content: each needs something to say.
bool needsName(QAccessible::Role role)
{
    // A role not listed here, a tool bar for instance, may go unnamed, but walkShownTree() still
    // goes down into its children.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::StaticText:
    case QAccessible::Graphic:
    case QAccessible::Grouping:
    case QAccessible::Window:
    case QAccessible::Dialog:
        return true;
    default:
        return false;
    }
}

// What a screen reader meets, walked through the accessibility tree as it walks it: every shown object that needs a
// name has one, and every single-line box reports its text as one run, so that it is read whole. Gives how many
// objects were checked.
int walkShownTree(QAccessibleInterface* iface, const QString& path)
{
    // An invisible object ends the walk for everything below it too, so the children of a hidden
    // panel are neither checked nor counted.
    if (!iface || !iface->isValid() || iface->state().invisible)
        return 0;
    const QAccessible::Role role = iface->role();
    // Builds the trail printed with a failure: one step for each level, the role in hexadecimal
    // and then the object name. A push button, role 0x2B, named Command1 adds "/2b:Command1".
    const QString here = path + QLatin1Char('/') + QString::number(role, 16) + QLatin1Char(':') +
                         (iface->object() ? iface->object()->objectName() : QString());
    int checked = 0;
    if (needsName(role)) {
        ++checked;
        if (spokenName(iface).isEmpty()) {
            // qFail() only records the failure and does not leave the function, so the return
            // after it is needed, and the callers ask currentTestFailed() to stop as well.
            QTest::qFail(qPrintable(QStringLiteral("no name: ") + here), __FILE__, __LINE__);
            return checked;
        }
    }
    // Only single-line fields are held to one run. A multi-line editor has the same role but is
    // not a QLineEdit, and an empty field has no offsets, so it passes.
    if (QAccessibleTextInterface* text = iface->textInterface();
        text && role == QAccessible::EditableText && qobject_cast<QLineEdit*>(iface->object())) {
        const int count = text->characterCount();
        for (int offset = 0; offset < count; ++offset) {
            // Starting at -1 makes an interface that leaves the two values untouched fail. For the
            // text "198", offsets 0, 1 and 2 must each give start 0 and end 3.
            int start = -1;
            int end = -1;
            text->attributes(offset, &start, &end);
            if (start != 0 || end != count) {
                QTest::qFail(qPrintable(QStringLiteral("attribute run cut: ") + here), __FILE__, __LINE__);
                return checked;
            }
        }
    }
    // A list's lines and a drop-down's list are its content, not controls of their own.
    if (role == QAccessible::List || role == QAccessible::ComboBox)
        return checked;
    // The count of each subtree is added up until the first failure, which ends the loop at every
    // level on the way back, so that one fault gives one message.
    for (int i = 0; i < iface->childCount(); ++i) {
        checked += walkShownTree(iface->child(i), here);
        if (QTest::currentTestFailed())
            break;
    }
    return checked;
}

// The names of the controls that Tab visits from the focused one, once round, as a desktop delivers the key.
QStringList tabPath(int most = 80)
{
    QStringList path;
    // The walk ends when the focus comes back to this widget. If nothing has the focus, the path
    // stays empty; if the focus never comes back, the limit on key presses ends it.
    QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < most && start; ++i) {
        QWidget* focused = QApplication::focusWidget();
        // An editable drop-down box has the focus through its text field.
        QWidget* control = focused;
        if (control->objectName().isEmpty() && qobject_cast<QComboBox*>(control->parentWidget()))
            control = control->parentWidget();
        path << control->objectName();
        // The key goes to the widget that really has the focus, which for an editable drop-down
        // box is the field inside it, while the path holds the name of the box.
        QTest::keyClick(focused, Qt::Key_Tab);
        // Leaves before the starting control is added a second time, so a full round names it
        // once, at the front.
        if (QApplication::focusWidget() == start)
            break;
    }
    return path;
}

// Tells what the program gave the screen reader to speak: each notification shown, by its name. Offscreen there is
// no accessibility bridge to listen to, so the widget's show, which raises the bridge's show event, stands for it.
class Notifications final : public QObject {
public:
    // A filter on the application sees the events of all its widgets, but only while this object
    // lives. A test makes it after the screen is open, so that earlier notifications do not count.
    Notifications() { qApp->installEventFilter(this); }
    ~Notifications() override { qApp->removeEventFilter(this); }
    QStringList spoken() const { return m_spoken; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            // The filter runs before the widget gets its show event, so the text recorded is the
            // one the notification had when it was shown, and a name set later would be missed.
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
            if (iface && iface->role() == QAccessible::Notification)
                m_spoken << iface->text(QAccessible::Name);
        }
        // Only listens: false lets the event go on to its receiver, without which the widgets
        // would not get their show events.
        return false;
    }

private:
    QStringList m_spoken;
};

// Sends the key to whatever has the focus, as a keyboard does, so a control that refused the focus
// is not pressed by mistake for one that took it. With no focus at all the test fails here.
void pressFocused(Qt::Key key = Qt::Key_Space)
{
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, key);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first test, so both settings are in place before a screen is built,
        // and they stay for the whole run. Without the second one the tests of spoken text could
        // not count on a notification, as no screen reader is listening.
        setUpApplication(*qApp);
        // What is said is made as for a listening screen reader.
        announceWithoutListener() = true;
    }

    void listScreen_everyControlHasRoleAndName();
    void entryScreen_everyControlHasRoleAndName();
    void notesEditor_everyControlHasRoleAndName();
    void everyScreen_everyShownObjectIsNamedAndReadWhole_data();
    void everyScreen_everyShownObjectIsNamedAndReadWhole();
    void everyScreen_tabOrder_data();
    void everyScreen_tabOrder();
    void listScreen_startsAtTheFirstRow();
    void everyScreen_isAFrameOrADialog_data();
    void everyScreen_isAFrameOrADialog();
    void controls_sayWhatTheyAre_data();
    void controls_sayWhatTheyAre();
    void actions_sayWhatHappened_data();
    void actions_sayWhatHappened();
    void browserKeys_runAndSayTheirCommand_data();
    void browserKeys_runAndSayTheirCommand();
    void backToList_focusReturnsToTheOpener_data();
    void backToList_focusReturnsToTheOpener();
    void messageBoxes_areDialogsThatSayWhatTheyAre_data();
    void messageBoxes_areDialogsThatSayWhatTheyAre();
    void lineEdit_reportsOneAttributeRun_data();
    void lineEdit_reportsOneAttributeRun();
    void shoppingList_readsItsLineAndBudget();
    void announce_reachesTheWindowThatActed_data();
    void announce_reachesTheWindowThatActed();
    void entryScreen_saysTheProductOnArrival_data();
    void entryScreen_saysTheProductOnArrival();
    void write_leavesTheScreenReadersFocusOnTheButton();
    void pressAction_runsTheClickHandler();
    void lowStockMark_saysWhatItMeans();
    void boxes_areNamedAfterTheirLabels_data();
    void boxes_areNamedAfterTheirLabels();

private:
    // The order of the members matters. The windows are given references to the catalogue, the
    // fakes and the list screen, and members are destroyed from last to first, so what is referred
    // to has to stand above what refers to it. The temporary folder comes first and so goes last.
    struct Screens {
        QTemporaryDir dir;
        FakeMessageBoxes boxes;
        FakeClock clock;
        FakePrinter printer;
        std::unique_ptr<Catalogue> catalogue;
        std::unique_ptr<Form2> list;
        std::unique_ptr<Navigator> navigator;
        std::unique_ptr<frmBrowser> browser;
        // Not owned: the browser window holds the engine. The pointer is null until openBrowser()
        // has run and is good only as long as that window lives.
        FakeWebEngine* engine = nullptr;

        // The file is written before the catalogue is made on the same folder, so the records are
        // there whenever it reads them. The two stocks are chosen apart: 1 brings out the low
        // stock mark and 5 does not. Rows 3 to 10 stay empty.
        Screens()
        {
            writeCatalogue(dir.path(),
                           {product(QStringLiteral("牛乳"), 198, 1), product(QStringLiteral("卵"), 230, 5)});
            catalogue = std::make_unique<Catalogue>(dir.path());
            list = std::make_unique<Form2>(*catalogue, boxes, clock, printer, dir.path());
            navigator = std::make_unique<Navigator>(*list, *catalogue, boxes, clock, dir.path());
            // Shown and then made active by hand, without waiting for a window system, because the
            // focus and key tests work on the active window's focus widget.
            list->show();
            QApplication::setActiveWindow(list.get());
        }
        // Takes the navigator down before the members go, thus ahead of the browser window and
        // while the list screen and catalogue it was given still exist.
        ~Screens() { navigator.reset(); }

        // The screen by its name, shown and active.
        QWidget* open(const QString& which)
        {
            // The list screen, already open, is the answer for "list" and for a name not handled
            // below. The others are opened on demand, the entry screen at record 1.
            QWidget* screen = list.get();
            if (which == u"entry")
                screen = navigator->openEntryScreen(QStringLiteral("1"));
            else if (which == u"notes")
                screen = navigator->openNotesEditor();
            else if (which == u"browser")
                screen = openBrowser();
            // The navigator's answer is passed on even when it is null, so only a real screen is
            // made active.
            if (screen)
                QApplication::setActiveWindow(screen);
            return screen;
        }

        QWidget* openBrowser()
        {
            auto owned = std::make_unique<FakeWebEngine>();
            // The plain pointer has to be taken before the move below, which leaves the owning one
            // empty.
            engine = owned.get();
            browser = std::make_unique<frmBrowser>(std::move(owned));
            browser->setStartingAddress(QStringLiteral("https://start.example.jp/"));
            browser->show();
            return browser.get();
        }

        // Made active as a desktop does when the screen it opened goes.
        void backAtList()
        {
            // Widgets given to deleteLater() are normally deleted by the event loop, which does
            // not run between the steps of a test. They are deleted here first, so that a closed
            // screen is gone before the list becomes active.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::setActiveWindow(list.get());
        }
    };
};

void TestAccessibility::listScreen_everyControlHasRoleAndName()
{
    Screens s;
    int clickable = 0;
    checkEveryControl(s.list.get(), QStringLiteral("list"), &clickable);
    // Ten names, the two shown counts, the two column heads and the day caption.
    QCOMPARE(clickable, 15);
}

void TestAccessibility::entryScreen_everyControlHasRoleAndName()
{
    Screens s;
    Form1* entry = s.navigator->openEntryScreen(QStringLiteral("1"));
    QVERIFY(entry);
    int clickable = 0;
    checkEveryControl(entry, QStringLiteral("entry"), &clickable);
    QCOMPARE(clickable, 1); // the help label
}

void TestAccessibility::notesEditor_everyControlHasRoleAndName()
{
    Screens s;
    Form3* notes = s.navigator->openNotesEditor();
    checkEveryControl(notes, QStringLiteral("notes"));
    QCOMPARE(spokenName(QAccessible::queryAccessibleInterface(notes->noteBox(7))), QStringLiteral("日曜日"));
}

void TestAccessibility::pressAction_runsTheClickHandler()
{
    Screens s;
    // The remaining count of row 1: a press adds the product to the shopping list, as a click does.
    auto* remaining = s.list->findChild<ClickableLabel*>(QStringLiteral("Label21"));
    // The spy counts from here to the end of the test, so the press action and the Space key
    // further down add up to 2.
    QSignalSpy clicked(remaining, &ClickableLabel::clicked);
    QAccessible::queryAccessibleInterface(remaining)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(s.list->findChild<QListWidget*>(QStringLiteral("List1"))->count(), 1);
    QCOMPARE(s.list->findChild<QLabel*>(QStringLiteral("Label37"))->text(), QStringLiteral("198"));
    // From the keyboard: Tab reaches it, Space presses it.
    QCOMPARE(remaining->focusPolicy(), Qt::TabFocus);
    remaining->setFocus();
    QTest::keyClick(remaining, Qt::Key_Space);
    // The same product goes in a second time, so the budget grows by its average price again: 198
    // + 198 = 396.
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(s.list->findChild<QLabel*>(QStringLiteral("Label37"))->text(), QStringLiteral("396"));
    // A label that does nothing stays out of the way.
    QCOMPARE(s.list->findChild<QLabel*>(QStringLiteral("Label38"))->focusPolicy(), Qt::NoFocus);

    // A help label: its message, as a click shows it.
    QAccessible::queryAccessibleInterface(s.list->findChild<ClickableLabel*>(QStringLiteral("Label33")))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // The fake records the text instead of opening a dialog that would block the test. As the
    // whole list is compared, this also shows that the two presses before it raised no message.
    QCOMPARE(s.boxes.shown, QStringList{QStringLiteral("商品の残り数をクリックすると買い物リスト項目に追加されます")});

    // A row name opens its record.
    QAccessible::queryAccessibleInterface(s.list->findChild<ClickableLabel*>(QStringLiteral("Label2")))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // Opening a record puts the entry screen in place of the list, so both halves are checked: the
    // new screen exists and the list is no longer visible.
    QVERIFY(s.navigator->entryScreen());
    QVERIFY(!s.list->isVisible());
}

void TestAccessibility::lowStockMark_saysWhatItMeans()
{
    Screens s;
    auto* mark = s.list->findChild<FilledCircle*>(QStringLiteral("Shape1"));
    QVERIFY(!mark->isHidden()); // one left of the first product
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(mark);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("残りわずか"));
    // The second product has five left, so the mark of its row stays hidden and has nothing to
    // say.
    QVERIFY(s.list->findChild<FilledCircle*>(QStringLiteral("Shape2"))->isHidden());
}

void TestAccessibility::boxes_areNamedAfterTheirLabels_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::newRow("record") << "Text1" << u"レコード"_qs;
    QTest::newRow("category") << "Combo1" << u"分類"_qs;
    QTest::newRow("store") << "Combo2" << u"最安値店舗"_qs;
    QTest::newRow("name") << "Text2" << u"品名"_qs;
    QTest::newRow("today's count") << "Combo3" << u"本日購入数"_qs;
    QTest::newRow("today's price") << "Text10" << u"本日購入単価 ¥"_qs;
}

void TestAccessibility::boxes_areNamedAfterTheirLabels()
{
    QFETCH(QString, box);
    QFETCH(QString, name);
    Screens s;
    Form1* entry = s.navigator->openEntryScreen(QStringLiteral("1"));
    QVERIFY(entry);
    // Looked up as a plain widget, since the table holds both drop-down boxes and text fields.
    QWidget* widget = entry->findChild<QWidget*>(box);
    QCOMPARE(spokenName(QAccessible::queryAccessibleInterface(widget)), name);
}

void TestAccessibility::everyScreen_everyShownObjectIsNamedAndReadWhole_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("list") << "list";
    QTest::newRow("entry") << "entry";
    QTest::newRow("notes") << "notes";
    QTest::newRow("browser") << "browser";
}

void TestAccessibility::everyScreen_everyShownObjectIsNamedAndReadWhole()
{
    QFETCH(QString, screen);
    Screens s;
    QWidget* window = s.open(screen);
    QVERIFY(window);
    const int checked = walkShownTree(QAccessible::queryAccessibleInterface(window), QString());
    // A failure inside the walk does not end this function. Leaving here keeps the count check
    // from adding a second message to the real one.
    if (QTest::currentTestFailed())
        return;
    // The walk reached the controls, not just the window.
    QVERIFY2(checked > 5, qPrintable(QString::number(checked)));
}

void TestAccessibility::everyScreen_tabOrder_data()
{
    QTest::addColumn<QString>("screen");
    for (const char* screen : {"list", "entry", "notes", "browser"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void TestAccessibility::everyScreen_tabOrder()
{
    QFETCH(QString, screen);
    const QStringList path = tabStops(screen);
    Screens s;
    QWidget* window = s.open(screen);
    QVERIFY(window);
    if (screen != u"browser")
        window->findChild<QWidget*>(path.first())->setFocus(Qt::TabFocusReason);
    // Exactly these, once round: a stop the list does not know fails here.
    QCOMPARE(tabPath(), path);
}

void TestAccessibility::listScreen_startsAtTheFirstRow()
{
    Screens s;
    // No focus is set by the test, so this is the one the list screen took by itself when it was
    // shown and made active.
    QCOMPARE(QApplication::focusWidget(), s.list->findChild<QWidget*>(QStringLiteral("Label1")));
}

void TestAccessibility::everyScreen_isAFrameOrADialog_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("description");
    // An empty description is a demand too: the window must say nothing beyond its title.
    QTest::newRow("list") << "list" << int(QAccessible::Window) << QString();
    QTest::newRow("entry") << "entry" << int(QAccessible::Window) << QString();
    QTest::newRow("notes") << "notes" << int(QAccessible::Dialog) << u"曜日ごとにお買得情報を記入してください"_qs;
    QTest::newRow("browser") << "browser" << int(QAccessible::Window) << QString();
}

void TestAccessibility::everyScreen_isAFrameOrADialog()
{
    QFETCH(QString, screen);
    QFETCH(int, role);
    QFETCH(QString, description);
    Screens s;
    QWidget* window = s.open(screen);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    QCOMPARE(int(iface->role()), role);
    // Its title is its name (the list screen's is the clock); a browser window before its first page has the
    // program's name, as its title bar does.
    const QString title = window->windowTitle();
    QCOMPARE(iface->text(QAccessible::Name), title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
    QCOMPARE(iface->text(QAccessible::Description), description);
}

void TestAccessibility::controls_sayWhatTheyAre_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    const QString opens = QStringLiteral("押すとこの商品のデータ入力画面を開きます");
    const QString adds = QStringLiteral("押すと買い物リストに追加します");
    QTest::newRow("row with a low stock") << "list"
                                          << "Label1" << u"1番 牛乳。平均198円、残り1、残りわずか"_qs << opens;
    QTest::newRow("row") << "list"
                         << "Label2" << u"2番 卵。平均230円、残り5"_qs << opens;
    QTest::newRow("empty row") << "list"
                               << "Label3" << u"3番 空欄"_qs << opens;
    QTest::newRow("remaining count") << "list"
                                     << "Label21" << u"牛乳の残り1"_qs << adds;
    QTest::newRow("<<") << "list"
                        << "Command1" << u"前のページ"_qs << QString();
    QTest::newRow(">>") << "list"
                        << "Command2" << u"次のページ"_qs << QString();
    QTest::newRow("name head") << "list"
                               << "Label32" << u"商品名(　リスト表示）"_qs
                               << u"列見出し。押すと商品名の使い方を表示します"_qs;
    QTest::newRow("remaining head") << "list"
                                    << "Label33" << u"残り"_qs << u"列見出し。押すと残り数の使い方を表示します"_qs;
    QTest::newRow("shopping list") << "list"
                                   << "List1" << u"本日の買い物リスト、予算0円"_qs << QString();
    QTest::newRow("＜") << "entry"
                        << "Command1" << u"前のレコード"_qs << QString();
    QTest::newRow("＞") << "entry"
                        << "Command2" << u"次のレコード"_qs << QString();
    QTest::newRow("日") << "entry"
                        << "Command10" << u"今日の日付を入れる"_qs << QString();
    QTest::newRow("記 category") << "entry"
                                 << "Command8" << u"分類を記録"_qs << QString();
    QTest::newRow("記 store") << "entry"
                              << "Command9" << u"店名を記録"_qs << QString();
    QTest::newRow("category") << "entry"
                              << "Combo1" << u"分類"_qs << QString();
    QTest::newRow("store") << "entry"
                           << "Combo2" << u"最安値店舗"_qs << QString();
    QTest::newRow("today's count") << "entry"
                                   << "Combo3" << u"本日購入数"_qs << QString();
    QTest::newRow("back") << "browser"
                          << "BackButton" << u"戻る"_qs << u"Alt+左矢印"_qs;
    QTest::newRow("home") << "browser"
                          << "HomeButton" << u"ﾎｰﾑ"_qs << u"Alt+Home"_qs;
}

void TestAccessibility::controls_sayWhatTheyAre()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    Screens s;
    QWidget* window = s.open(screen);
    QWidget* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // On Linux Qt gives a drop-down box its text as its name, and its caption through the label relation; its text
    // field, which has the focus, is named by the caption itself.
    QCOMPARE(spokenName(iface), name);
    QCOMPARE(iface->text(QAccessible::Description), description);
    // lineEdit() is null for a drop-down box that cannot be edited, so each drop-down box in the
    // table has to be an editable one.
    if (auto* box = qobject_cast<QComboBox*>(widget))
        QCOMPARE(QAccessible::queryAccessibleInterface(box->lineEdit())->text(QAccessible::Name), name);
}

void TestAccessibility::actions_sayWhatHappened_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("product added") << "list"
                                   << "Label21" << u"牛乳を追加しました。予算198円"_qs;
    QTest::newRow("day added") << "list"
                               << "Label34" << u"「今日は水曜日です」を追加しました。予算0円"_qs;
    QTest::newRow("next page") << "list"
                               << "Command2" << u"11～20件目"_qs;
    QTest::newRow("first page again") << "list"
                                      << "Command1" << u"1～10件目"_qs;
    QTest::newRow("written") << "entry"
                             << "Command6"
                             << u"レコード1に書き込みました。平均198円、在庫1。「一覧」で一覧に戻れます"_qs;
}

void TestAccessibility::actions_sayWhatHappened()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QString, spoken);
    Screens s;
    QWidget* window = s.open(screen);
    // The focus is set before the listener is made, so only what the press itself brings about is
    // recorded.
    window->findChild<QWidget*>(control)->setFocus(Qt::TabFocusReason);
    const Notifications notifications;
    pressFocused();
    QCOMPARE(notifications.spoken(), QStringList{spoken});
    // Said once: shown again, the window does not say it a second time.
    window->hide();
    window->show();
    // Showing a window also shows its children that are not hidden, so a notification left behind
    // in it would be recorded again here.
    QCOMPARE(notifications.spoken(), QStringList{spoken});
}

void TestAccessibility::browserKeys_runAndSayTheirCommand_data()
{
    // Plain keys are wrapped as QKeyCombination, so that one column holds them together with the
    // keys that have a modifier.
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("Alt+Left") << (Qt::ALT | Qt::Key_Left) << "GoBack" << u"戻る"_qs;
    QTest::newRow("Alt+Right") << (Qt::ALT | Qt::Key_Right) << "GoForward" << u"進む"_qs;
    QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape) << "Stop" << u"中止"_qs;
    QTest::newRow("F5") << QKeyCombination(Qt::Key_F5) << "Refresh" << u"再表示"_qs;
    QTest::newRow("Alt+Home") << (Qt::ALT | Qt::Key_Home) << "GoHome" << u"ﾎｰﾑ"_qs;
}

void TestAccessibility::browserKeys_runAndSayTheirCommand()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, call);
    QFETCH(QString, spoken);
    Screens s;
    s.open(QStringLiteral("browser"));
    // Drops whatever the opening of the window asked of the engine, so that the list compared
    // below holds the key's command alone.
    s.engine->calls.clear();
    const Notifications notifications;
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    QCOMPARE(s.engine->calls, QStringList{call});
    QCOMPARE(notifications.spoken(), QStringList{spoken});
}

void TestAccessibility::backToList_focusReturnsToTheOpener_data()
{
    QTest::addColumn<QString>("opener");
    QTest::newRow("row name") << "Label2";
    QTest::newRow("商品データ入力") << "Command10";
    QTest::newRow("お買得情報入力") << "Command12";
}

void TestAccessibility::backToList_focusReturnsToTheOpener()
{
    QFETCH(QString, opener);
    Screens s;
    QWidget* button = s.list->findChild<QWidget*>(opener);
    button->setFocus(Qt::TabFocusReason);
    pressFocused();
    // Label2 and Command10 lead to the entry screen and Command12 to the notes editor, so a null
    // entry screen means the other one. The casts give both branches one type.
    QWidget* screen = s.navigator->entryScreen() ? static_cast<QWidget*>(s.navigator->entryScreen())
                                                 : static_cast<QWidget*>(s.navigator->notesEditor());
    QVERIFY(screen);
    QApplication::setActiveWindow(screen);
    // The button back to the list is disabled until a record has been written and could not take
    // the focus before that, so the write is pressed first. The notes editor needs one press only.
    if (s.navigator->entryScreen()) {
        screen->findChild<QWidget*>(QStringLiteral("Command6"))->setFocus(Qt::TabFocusReason); // 書込
        pressFocused();
        screen->findChild<QWidget*>(QStringLiteral("Command7"))->setFocus(Qt::TabFocusReason); // 一覧
    } else {
        screen->findChild<QWidget*>(QStringLiteral("Command1"))->setFocus(Qt::TabFocusReason); // OK
    }
    pressFocused();
    // Comes after the press that closes the screen: the closed screen is removed and the list made
    // active, and only then can the focus be compared with the opener.
    s.backAtList();
    QVERIFY(s.list->isVisible());
    QCOMPARE(QApplication::focusWidget(), button);
}

void TestAccessibility::messageBoxes_areDialogsThatSayWhatTheyAre_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("help") << false << u"商品の残り数をクリックすると買い物リスト項目に追加されます"_qs
                          << u"かいもの帳のお知らせ"_qs
                          << u"商品の残り数をクリックすると買い物リスト項目に追加されます"_qs;
    QTest::newRow("question") << true << u"店名データを消去します。いいですか？"_qs << u"かいもの帳の確認"_qs
                              << u"店名データを消去します。いいですか？"_qs;
    // A text of three words is read from the box's label already.
    QTest::newRow("words") << false << u"入力後 {記} ボタンを押します。"_qs << u"かいもの帳のお知らせ"_qs << QString();
}

void TestAccessibility::messageBoxes_areDialogsThatSayWhatTheyAre()
{
    QFETCH(bool, question);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QAccessible::Role role = QAccessible::NoRole;
    QString spokenName;
    QString spokenDescription;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        role = iface->role();
        spokenName = iface->text(QAccessible::Name);
        spokenDescription = iface->text(QAccessible::Description);
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageBoxes boxes;
    if (question)
        QVERIFY(boxes.confirm(nullptr, text));
    else
        boxes.inform(nullptr, text);
    QCOMPARE(role, QAccessible::Dialog);
    QCOMPARE(spokenName, name);
    QCOMPARE(spokenDescription, description);
}

void TestAccessibility::lineEdit_reportsOneAttributeRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("count") << "1308";
    QTest::newRow("record number") << "10";
    QTest::newRow("one digit") << "6";
    QTest::newRow("date") << "2003/11/05";
    QTest::newRow("name with its blanks") << u"おいしい牛乳      "_qs;
    // With no text the one offset tried is 0, which must give a run from 0 to 0.
    QTest::newRow("empty") << "";
}

void TestAccessibility::lineEdit_reportsOneAttributeRun()
{
    QFETCH(QString, text);
    QLineEdit edit;
    edit.setText(text);
    QAccessibleTextInterface* iface = QAccessible::queryAccessibleInterface(&edit)->textInterface();
    QVERIFY(iface);
    const int count = int(text.size());
    QCOMPARE(iface->characterCount(), count);
    QCOMPARE(iface->text(0, count), text);
    // Every offset, the end included, lies in the one run that covers the whole text.
    for (int offset = 0; offset <= count; ++offset) {
        // Unlike walkShownTree(), this includes the offset behind the last character. "1308" is
        // asked at 0 to 4, and each answer must be start 0 and end 4.
        int start = -1;
        int end = -1;
        iface->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, count);
    }
}

void TestAccessibility::shoppingList_readsItsLineAndBudget()
{
    Screens s;
    s.list->findChild<QWidget*>(QStringLiteral("Label21"))->setFocus(Qt::TabFocusReason);
    pressFocused();
    auto* list = s.list->findChild<QListWidget*>(QStringLiteral("List1"));
    // In its name, which is said at every visit, with lines or without.
    QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name), u"本日の買い物リスト、予算198円"_qs);
    list->setFocus(Qt::TabFocusReason);
    // Its first line becomes current, for the screen reader to read, and is not selected by it.
    QTRY_COMPARE(list->currentRow(), 0);
    QVERIFY(list->selectedItems().isEmpty());
    // Reached again, the line already current is made current anew: the screen reader hears of a line only when the
    // current one changes.
    QSignalSpy changed(list->selectionModel(), &QItemSelectionModel::currentChanged);
    s.list->findChild<QWidget*>(QStringLiteral("Command4"))->setFocus(Qt::TabFocusReason);
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(list->selectedItems().isEmpty());
}

void TestAccessibility::announce_reachesTheWindowThatActed_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("list") << "list"
                          << "Command2" << u"11～20件目"_qs;
    QTest::newRow("entry") << "entry"
                           << "Command6" << u"レコード1に書き込みました。平均198円、在庫1。「一覧」で一覧に戻れます"_qs;
}

// On Wayland the program is never told which of its windows is active: what is said goes to the window that acted.
void TestAccessibility::announce_reachesTheWindowThatActed()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QString, spoken);
    Screens s;
    QWidget* window = s.open(screen);
    QApplication::setActiveWindow(nullptr);
    QVERIFY(!QApplication::activeWindow());
    const Notifications notifications;
    QTest::mouseClick(window->findChild<QWidget*>(control), Qt::LeftButton);
    QCOMPARE(notifications.spoken(), QStringList{spoken});
    auto* notice = window->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
    QVERIFY(notice);
    QCOMPARE(notice->accessibleName(), spoken);
}

void TestAccessibility::entryScreen_saysTheProductOnArrival_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("a product") << "2" << u"2番 卵"_qs;
    QTest::newRow("a new record") << "3" << u"3番 空欄"_qs;
}

void TestAccessibility::entryScreen_saysTheProductOnArrival()
{
    QFETCH(QString, record);
    QFETCH(QString, spoken);
    Screens s;
    const Notifications notifications;
    QVERIFY(s.navigator->openEntryScreen(record));
    QTRY_COMPARE(notifications.spoken(), QStringList{spoken});
    // Once: a later show of the same screen says nothing.
    s.navigator->entryScreen()->hide();
    s.navigator->entryScreen()->show();
    QTest::qWait(20);
    QCOMPARE(notifications.spoken(), QStringList{spoken});
}

// Filled by the write, the boxes move their carets; Orca follows a drop-down's text field there as if it still had the
// focus. After them the screen reader is told the focus is on "書込".
void TestAccessibility::write_leavesTheScreenReadersFocusOnTheButton()
{
    Screens s;
    QWidget* entry = s.open(QStringLiteral("entry"));
    QWidget* write = entry->findChild<QWidget*>(QStringLiteral("Command6"));
    write->setFocus(Qt::TabFocusReason);
    QList<QObject*> focused;
    accessibilityEventRecorder() = [&focused](QAccessibleEvent* event) {
        if (event->type() == QAccessible::Focus)
            focused << event->object();
    };
    pressFocused();
    accessibilityEventRecorder() = nullptr;
    QCOMPARE(QApplication::focusWidget(), write);
    QCOMPARE(focused, QList<QObject*>{write});
}

// Makes the application object and runs the class. The moc file is included because the class with
// Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
