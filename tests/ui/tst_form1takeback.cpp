// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/navigator.h"
#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/history/purchasehistory.h"
#include "core/text/conversions.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/common/announce.h"
#include "ui/common/look.h"
#include "ui/entry/form1.h"
#include "ui/list/form2.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

// Every record starts with three earlier purchases at one price, so the total is three times the
// average: 230 gives 690. The total is a qint16, so an average above 10922 would overflow it.
ProductRecord product(const QString& name, qint16 average, qint16 stock)
{
    ProductRecord r;
    r.category = QStringLiteral("食品");
    r.maker = QStringLiteral("山田");
    r.productName = name;
    r.cheapestStore = QStringLiteral("駅前店");
    r.averagePrice = average;
    r.lowestPrice = average;
    r.stock = stock;
    r.startDate = dateValue(QDate(2003, 10, 1));
    r.totalCount = 3;
    r.totalAmount = qint16(average * 3);
    return r;
}

// What a screen reader is told: every notification shown.
class Notifications final : public QObject {
public:
    // Installed on the application object, the filter sees the events of all widgets, including
    // notifications created later that no test could reach by pointer.
    Notifications() { qApp->installEventFilter(this); }
    ~Notifications() override { qApp->removeEventFilter(this); }
    QStringList spoken;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            // Not every widget has an accessible interface, so the pointer is tested before its
            // role is asked for.
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
            if (iface && iface->role() == QAccessible::Notification)
                spoken << iface->text(QAccessible::Name);
        }
        // False lets the event go on to its widget; true would swallow the Show events this class
        // is meant to observe.
        return false;
    }
};

// Three records, the list screen and the entry screen the navigator opens.
class Screens {
public:
    // The three records are on disk before the list screen is shown, so the tests can rely on
    // records 1 to 3 existing and on record 4 being the first free one.
    Screens()
    {
        writeCatalogue(dir.path(), {product(QStringLiteral("牛乳"), 198, 5), product(QStringLiteral("卵"), 230, 2),
                                    product(QStringLiteral("食パン"), 100, 1)});
        catalogue = std::make_unique<Catalogue>(dir.path());
        list = std::make_unique<Form2>(*catalogue, boxes, clock, printer, dir.path());
        navigator = std::make_unique<Navigator>(*list, *catalogue, boxes, clock, dir.path());
        list->show();
        // Qt gives keyboard focus within the active window. Without an active one,
        // QApplication::focusWidget() is null and the key helpers below have no target.
        QApplication::setActiveWindow(list.get());
    }
    ~Screens()
    {
        // The navigator goes first. Deletions it or the screens have posted are then delivered by
        // hand, since no event loop runs here, while the list, the catalogue and the fakes still
        // exist.
        navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns null when the navigator opens no screen, so callers check the result with QVERIFY
    // before using it. The new screen is made active so that typing reaches its boxes.
    Form1* open(const QString& recordNo)
    {
        entry = navigator->openEntryScreen(recordNo);
        if (entry)
            QApplication::setActiveWindow(entry);
        return entry;
    }

    QString historyPath() const { return QDir(dir.path()).filePath(QString::fromUtf16(kPurchaseHistoryFileName)); }
    QByteArray catalogueFileBytes() const { return fileBytes(cataloguePath(dir.path())); }

    // Declared first and therefore destroyed last: the directory is removed after the list and the
    // catalogue that were given its path.
    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeClock clock;
    FakePrinter printer;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<Form2> list;
    std::unique_ptr<Navigator> navigator;
    // A QPointer turns null when the screen is deleted, which is how the "一覧" action proves that
    // the old screen is really gone.
    QPointer<Form1> entry;
};

// Finds a descendant by object name and type at any depth. A missing control aborts the whole run
// through qFatal, so callers use the result without a null check.
template <typename T> T* control(QWidget* screen, const QString& name)
{
    T* widget = screen->findChild<T*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

QPushButton* button(QWidget* screen, const char* name)
{
    return control<QPushButton>(screen, QString::fromLatin1(name));
}

void click(QWidget* screen, const char* name)
{
    QTest::mouseClick(button(screen, name), Qt::LeftButton);
}

// Typed as a desktop delivers it: a click into the box, Ctrl+A, then the text an input method commits.
void typeInto(QWidget* screen, const char* name, const QString& text)
{
    QWidget* box = control<QWidget>(screen, QString::fromLatin1(name));
    // A combo box takes its typing in an inner line edit, so the click has to go there. This works
    // for editable combo boxes; others have no line edit.
    if (auto* comboBox = qobject_cast<QComboBox*>(box))
        box = comboBox->lineEdit();
    QTest::mouseClick(box, Qt::LeftButton);
    // Selecting everything first makes the committed text replace the old content instead of being
    // inserted into it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
}

// One purchase typed and written.
void writePurchase(QWidget* screen, const QString& count, const QString& price)
{
    // Nothing here checks that the write succeeded. The refused writes below go through this
    // helper too, so each test verifies the outcome itself.
    typeInto(screen, "Combo3", count);
    typeInto(screen, "Text10", price);
    click(screen, "Command6");
}

QStringList boxTexts(QWidget* screen)
{
    QStringList texts;
    // The order is fixed, so two snapshots can be compared box by box. Any name here that is not a
    // combo box must be a QLineEdit, because the cast below is unchecked.
    for (const char* name : {"Text1", "Combo1", "Text3", "Text2", "Combo2", "Text4", "Text5", "Text6", "Text7", "Text8",
                             "Text9", "Combo3", "Text10", "Text11"}) {
        QWidget* box = control<QWidget>(screen, QString::fromLatin1(name));
        if (auto* comboBox = qobject_cast<QComboBox*>(box))
            texts << comboBox->currentText();
        else
            texts << static_cast<QLineEdit*>(box)->text();
    }
    return texts;
}

// The starting widget counts as the first stop, so three stops press Tab twice. Tab passes over
// disabled widgets, which makes the path depend on the state of the buttons.
QStringList tabPath(QWidget* from, int stops)
{
    from->setFocus(Qt::TabFocusReason);
    QStringList names{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < stops; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        names << QApplication::focusWidget()->objectName();
    }
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each test from the slot
// of the same name ending in _data. initTestCase() runs once, before them all.
class TestForm1TakeBack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setUpApplication(*qApp);
        // What is said is made as for a listening screen reader.
        announceWithoutListener() = true;
    }

    void takeBackButton_enabledOnlyForTheLastWrite_data();
    void takeBackButton_enabledOnlyForTheLastWrite();
    void takeBack_byKeyboard_showsTheRecordAsBeforeAndSaysSo_data();
    void takeBack_byKeyboard_showsTheRecordAsBeforeAndSaysSo();
    void takeBack_failure_saysSoAndChangesNothing();
    void ctrlZ_staysTheBoxesOwn();
    void tabPath_takeBackBetweenWriteAndReturn();
};

// Each row is a script of actions and the state of the two buttons after the last one. Moving to
// another record or consuming disables both, while taking back or clearing leaves the way back to
// the list open.
void TestForm1TakeBack::takeBackButton_enabledOnlyForTheLastWrite_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("takeBackEnabled");
    QTest::addColumn<bool>("returnEnabled");

    QTest::newRow("opened") << QStringList{} << false << false;
    QTest::newRow("written") << QStringList{"write"} << true << true;
    QTest::newRow("written twice") << QStringList{"write", "write"} << true << true;
    QTest::newRow("taken back") << QStringList{"write", "take back"} << false << true;
    QTest::newRow("taken back, written again") << QStringList{"write", "take back", "write"} << true << true;
    QTest::newRow("stepped back") << QStringList{"write", "＜"} << false << false;
    QTest::newRow("stepped forward") << QStringList{"write", "＞"} << false << false;
    QTest::newRow("consumed") << QStringList{"write", "消費"} << false << false;
    QTest::newRow("consumed, written") << QStringList{"write", "消費", "write"} << true << true;
    QTest::newRow("cleared") << QStringList{"write", "クリア OK"} << false << true;
    QTest::newRow("clear cancelled") << QStringList{"write", "クリア Cancel"} << true << true;
    QTest::newRow("today, a name, the help") << QStringList{"write", "日", "記", "help"} << true << true;
    // A refused write writes nothing: there is nothing of it to take back, and the write before it stays the last.
    QTest::newRow("refused write") << QStringList{"refused write"} << false << true;
    QTest::newRow("written, then a refused write") << QStringList{"write", "refused write"} << true << true;
    // "一覧" discards the screen; the next opening starts afresh.
    QTest::newRow("back to the list, opened again") << QStringList{"write", "一覧"} << false << false;
}

void TestForm1TakeBack::takeBackButton_enabledOnlyForTheLastWrite()
{
    QFETCH(QStringList, actions);
    QFETCH(bool, takeBackEnabled);
    QFETCH(bool, returnEnabled);

    Screens s;
    // Record 2 has a total of 690. After one accepted write of 1 × 198 it is 888, and the refused
    // write's 32600 still takes it to 33488, past the qint16 limit of 32767.
    Form1* entry = s.open(QStringLiteral("2"));
    QVERIFY(entry);
    QVERIFY(!button(entry, "Command12")->isEnabled());
    // The strings must match those in the _data slot exactly: an action that fits no branch is
    // passed over without a failure.
    for (const QString& action : actions) {
        if (action == u"write") {
            writePurchase(entry, QStringLiteral("1"), QStringLiteral("198"));
        } else if (action == u"refused write") {
            // 3 × 230 + 2 × 16300 is more than the total amount holds.
            writePurchase(entry, QStringLiteral("2"), QStringLiteral("16300"));
        } else if (action == u"take back") {
            click(entry, "Command12");
        } else if (action == u"＜") {
            click(entry, "Command1");
        } else if (action == u"＞") {
            click(entry, "Command2");
        } else if (action == u"消費") {
            click(entry, "Command4");
        } else if (action.startsWith(u"クリア")) {
            // The answer is set before the click, because the question is asked and answered while
            // the click is being handled. "クリア OK" answers yes, "クリア Cancel" no.
            s.boxes.setNextAnswer(action.endsWith(u"OK"));
            click(entry, "Command5");
        } else if (action == u"日") {
            click(entry, "Command10");
        } else if (action == u"記") {
            typeInto(entry, "Combo1", QStringLiteral("飲料"));
            click(entry, "Command8");
        } else if (action == u"help") {
            QTest::mouseClick(control<QWidget>(entry, QStringLiteral("Label8")), Qt::LeftButton);
        } else if (action == u"一覧") {
            click(entry, "Command7");
            // The screen is deleted through a posted event, which has to be delivered by hand.
            // From then on the old pointer is dangling, so it is replaced by that of a newly
            // opened screen.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!s.entry);
            entry = s.open(QStringLiteral("2"));
            QVERIFY(entry);
        }
    }
    QCOMPARE(button(entry, "Command12")->isEnabled(), takeBackEnabled);
    // The button and canTakeBack() must agree; a difference would mean that the button was not
    // refreshed after the state changed.
    QCOMPARE(entry->canTakeBack(), takeBackEnabled);
    QCOMPARE(button(entry, "Command7")->isEnabled(), returnEnabled);
}

void TestForm1TakeBack::takeBack_byKeyboard_showsTheRecordAsBeforeAndSaysSo_data()
{
    QTest::addColumn<QString>("recordNo");
    QTest::addColumn<QString>("spoken");
    // Record 3 is the existing 食パン, so typing that name again changes nothing in it. Record 4 lies
    // past the last product and gets its name from the typing.
    QTest::newRow("a product's purchase") << "3" << u"レコード3の書き込みを取り消しました"_qs;
    QTest::newRow("a new product") << "4" << u"レコード4の書き込みを取り消しました"_qs;
}

// 10 typed for 1 and 1980 for 198, written, then taken back from the keyboard: Tab from "書込", Space.
void TestForm1TakeBack::takeBack_byKeyboard_showsTheRecordAsBeforeAndSaysSo()
{
    QFETCH(QString, recordNo);
    QFETCH(QString, spoken);

    Screens s;
    Form1* entry = s.open(recordNo);
    QVERIFY(entry);
    // Boxes and file are captured before the first key is typed, since taking back must also undo
    // the name typed into Text2.
    const QStringList opened = boxTexts(entry);
    const QByteArray catalogueBefore = s.catalogueFileBytes();
    typeInto(entry, "Text2", QStringLiteral("食パン"));
    // The wrong amounts still fit the total, or the write would be refused: for record 3, 300 + 10
    // × 1980 = 20100.
    writePurchase(entry, QStringLiteral("10"), QStringLiteral("1980"));
    // Shows that the write reached the disk; without it the later comparison with the old bytes
    // could pass although nothing had been written.
    QVERIFY(s.catalogueFileBytes() != catalogueBefore);
    QVERIFY(s.boxes.shown.isEmpty());

    // Created after the write, so the list holds nothing but what is said while taking back.
    const Notifications notifications;
    button(entry, "Command6")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button(entry, "Command12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

    QCOMPARE(boxTexts(entry), opened);
    // Compared byte for byte: for the new product the file has to shrink back to three records,
    // not keep an emptied fourth.
    QCOMPARE(s.catalogueFileBytes(), catalogueBefore);
    QCOMPARE(notifications.spoken, QStringList{spoken});
    QVERIFY(s.boxes.shown.isEmpty());
    QVERIFY(!button(entry, "Command12")->isEnabled());
    QVERIFY(button(entry, "Command7")->isEnabled());
    // The purchase has to leave the history file as well, not just the catalogue.
    QCOMPARE(parseHistory(fileBytes(s.historyPath())).purchases, QList<Purchase>{});

    // Back on the list the product is as it was.
    click(entry, "Command7");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(s.list->isVisible());
    QCOMPARE(s.catalogueFileBytes(), catalogueBefore);
}

// A take-back that cannot be done says why; the boxes, the files and the button stay, so that it can be tried again.
void TestForm1TakeBack::takeBack_failure_saysSoAndChangesNothing()
{
    Screens s;
    Form1* entry = s.open(QStringLiteral("1"));
    QVERIFY(entry);
    const QStringList opened = boxTexts(entry);
    // 3 × 198 + 2 × 1980 = 4554 fits the total, so this write succeeds and there is something to
    // take back.
    writePurchase(entry, QStringLiteral("2"), QStringLiteral("1980"));
    const QStringList written = boxTexts(entry);
    const QByteArray catalogueWritten = s.catalogueFileBytes();
    const QString moved = s.historyPath() + QStringLiteral(".moved");
    // A directory at the history file's path makes opening it as a file fail, while the real file
    // waits under another name.
    QVERIFY(QFile::rename(s.historyPath(), moved) && QDir().mkdir(s.historyPath()));

    click(entry, "Command12");
    QCOMPARE(s.boxes.shown, QStringList{QStringLiteral("購入履歴ファイル「購入履歴.csv」を開けません。"
                                                       "ファイルの場所と書き込みの許可を確かめてください。") +
                                        kNotRegular + QStringLiteral("\n何も取り消していません。")});
    QCOMPARE(boxTexts(entry), written);
    QCOMPARE(s.catalogueFileBytes(), catalogueWritten);
    QVERIFY(QFileInfo(s.historyPath()).isDir());
    QVERIFY(button(entry, "Command12")->isEnabled());
    QVERIFY(button(entry, "Command7")->isEnabled());

    // rmdir() removes only empty directories, so this also shows that the failed attempt left
    // nothing inside.
    QVERIFY(QDir().rmdir(s.historyPath()) && QFile::rename(moved, s.historyPath()));
    click(entry, "Command12");
    // The count is still the one message from the failure, so the second attempt ran without a new
    // one.
    QCOMPARE(s.boxes.shown.size(), 1);
    QCOMPARE(boxTexts(entry), opened);
    QVERIFY(!button(entry, "Command12")->isEnabled());
}

// Ctrl+Z in a box undoes the typing there and takes back no write.
void TestForm1TakeBack::ctrlZ_staysTheBoxesOwn()
{
    Screens s;
    Form1* entry = s.open(QStringLiteral("1"));
    QVERIFY(entry);
    writePurchase(entry, QStringLiteral("1"), QStringLiteral("198"));
    const QByteArray catalogueWritten = s.catalogueFileBytes();
    auto* name = control<QLineEdit>(entry, QStringLiteral("Text2"));
    // Read after the write, because undo has to bring back the text that stood there just before
    // the typing.
    const QString writtenName = name->text();
    typeInto(entry, "Text2", QStringLiteral("豆乳"));
    QCOMPARE(name->text(), QStringLiteral("豆乳"));

    // The key goes to whatever has the focus, which is still Text2 after typeInto().
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(name->text(), writtenName);
    QCOMPARE(s.catalogueFileBytes(), catalogueWritten);
    QVERIFY(button(entry, "Command12")->isEnabled());
}

// "取り消し" takes the place "価格の推移" had at the bottom, between "書込" and "一覧"; "価格の推移" moves to the upper
// right, after the store's "記".
void TestForm1TakeBack::tabPath_takeBackBetweenWriteAndReturn()
{
    Screens s;
    Form1* entry = s.open(QStringLiteral("1"));
    QVERIFY(entry);
    // Before a write "取り消し" and "一覧" are disabled and Tab would skip them, so the path needs one
    // written purchase.
    writePurchase(entry, QStringLiteral("1"), QStringLiteral("198"));
    QCOMPARE(tabPath(button(entry, "Command6"), 3), (QStringList{"Command6", "Command12", "Command7"}));
    QCOMPARE(tabPath(button(entry, "Command9"), 3), (QStringList{"Command9", "Command11", "Text3"}));
}

QTEST_MAIN(TestForm1TakeBack)
#include "tst_form1takeback.moc"
