// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/navigator.h"
#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/rules/shoppinglist.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/common/clickablelabel.h"
#include "ui/common/look.h"
#include "ui/entry/form1.h"
#include "ui/list/form2.h"
#include "ui/notes/form3.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace core;

namespace {

// Stands for the desktop's web browser: keeps what it is asked to open.
class DesktopBrowser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices finds this by the name given to setUrlHandler(), so it must stay a slot
    // called "open" that takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// The program's screens as main() wires them, on a working directory of their own.
struct Program {
    // Declared first because the members below are built from its path; destruction runs in
    // reverse, so the directory is removed after them.
    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeClock clock; // a Wednesday
    FakePrinter printer;
    Catalogue catalogue{dir.path()};
    Form2 list{catalogue, boxes, clock, printer, dir.path()};
    Navigator navigator{list, catalogue, boxes, clock, dir.path()};

    Program()
    {
        list.show();
        QApplication::setActiveWindow(&list);
    }
    // No event loop runs inside a test, so windows given to deleteLater() would stay. Their
    // deletion is delivered here, while the list and the fakes still exist.
    ~Program() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QStringList todaysNote() const
    {
        QStringList rows;
        const auto* box = list.findChild<QListWidget*>(QStringLiteral("List2"));
        for (int i = 0; i < box->count(); ++i)
            rows << box->item(i)->text();
        return rows;
    }
    void click(QWidget* screen, const char* name)
    {
        QTest::mouseClick(screen->findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
};

// Ten products, so that every row of the first page acts.
void writeTenProducts(const QString& dir)
{
    QList<ProductRecord> records;
    for (int n = 1; n <= 10; ++n) {
        ProductRecord record;
        record.productName = QStringLiteral("商品%1").arg(n);
        record.averagePrice = qint16(100 + n);
        record.stock = 5;
        records << record;
    }
    writeCatalogue(dir, records);
}

// The program with the catalogue read, and the screen the label lives on open.
void openScreenOf(Program& p, const QString& screen)
{
    writeTenProducts(p.dir.path());
    // The list was active before the catalogue was written, and it reads its files on becoming
    // active. Activating the active window again does nothing, so it is first set to none.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&p.list);
    if (screen == u"Form1")
        QVERIFY(p.navigator.openEntryScreen(QStringLiteral("1")));
    if (screen == u"Form3")
        QVERIFY(p.navigator.openNotesEditor());
}

QWidget* screenNamed(Program& p, const QString& screen)
{
    if (screen == u"Form1")
        return p.navigator.entryScreen();
    if (screen == u"Form3")
        return p.navigator.notesEditor();
    return &p.list;
}

// What the user can see of a click: messages, the shopping list file, the budget, the entry screens made.
QStringList effects(Program& p)
{
    // topLevelWidgets() covers the whole process, so only one Program may be alive here. Hidden
    // screens still waiting for deletion are not counted.
    int entryScreens = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        entryScreens += qobject_cast<Form1*>(window) && window->isVisible() ? 1 : 0;
    // The file goes in as hex, so a difference of one byte, even in a line end, shows in the
    // failure report.
    return p.boxes.shown +
           QStringList{QString::fromLatin1(fileBytes(p.file(QString::fromUtf16(kShoppingListFileName))).toHex()),
                       p.list.findChild<QLabel*>(QStringLiteral("Label37"))->text(), QString::number(entryScreens)};
}

// As a desktop delivers a double click of the left button: press, release, double click, release.
void doubleClick(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QTest::mousePress(widget, Qt::LeftButton, {}, at.toPoint());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at.toPoint());
    // The second press arrives as a double click event instead of a press. sendEvent() delivers it
    // at once and takes no ownership, so it can live on the stack.
    QMouseEvent second(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(widget, &second);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at.toPoint());
}

} // namespace

// Each test builds its own Program, so files, messages and windows do not carry over from one to
// the next.
class TestNavigator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void notesEditor_roundTripShowsTodaysNoteAtOnce();
    void onlyOneMainScreenIsShown();
    void homePage_isAnsweredByTheNavigator();
    void doubleClick_actsAsOneClick_data();
    void doubleClick_actsAsOneClick();
};

void TestNavigator::notesEditor_roundTripShowsTodaysNoteAtOnce()
{
    Program p;
    // Written after the list was shown, hence the change of active window below. sui.rtf is the
    // note for the fake clock's Wednesday.
    writeFileBytes(p.file("sui.rtf"), "A\r\n");
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&p.list);
    QCOMPARE(p.todaysNote(), QStringList{"A"});

    p.click(&p.list, "Command12");
    Form3* notes = p.navigator.notesEditor();
    QVERIFY(notes);
    QVERIFY(notes->isVisible());
    QVERIFY(!p.list.isVisible());
    // The editor keeps the closing line end, with CR LF turned into \n; the list above makes one
    // row of the same file, not two.
    QCOMPARE(notes->noteBox(3)->toPlainText(), QStringLiteral("A\n"));

    notes->noteBox(3)->setPlainText(QStringLiteral("特売\n\n卵"));
    p.click(notes, "Command1");
    // Delivers any pending deletion of the editor before the next check; the notes pointer must
    // not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!p.navigator.notesEditor());
    QVERIFY(p.list.isVisible());
    QApplication::setActiveWindow(&p.list);
    QCOMPARE(p.todaysNote(), QStringList({QStringLiteral("特売"), "", QStringLiteral("卵")}));
    // The two words in Shift_JIS. Each \n is written as CR LF, the empty line is kept, and no line
    // end is added after the last line.
    QCOMPARE(fileBytes(p.file("sui.rtf")), QByteArray("\x93\xc1\x94\x84\r\n\r\n\x97\x91"));
    QCOMPARE(p.boxes.shown, QStringList());
}

void TestNavigator::onlyOneMainScreenIsShown()
{
    Program p;
    Form1* entry = p.navigator.openEntryScreen(QStringLiteral("1"));
    QVERIFY(entry && entry->isVisible());
    QVERIFY(!p.list.isVisible());
    p.navigator.returnFromEntryScreen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!p.navigator.entryScreen());
    QVERIFY(p.list.isVisible());

    Form3* notes = p.navigator.openNotesEditor();
    QVERIFY(notes->isVisible());
    QVERIFY(!p.list.isVisible());
    // Refused until "OK".
    QVERIFY(!notes->close());
    // The list is hidden at this point, so an editor that vanished on a refused close would leave
    // the user without a window.
    QVERIFY(notes->isVisible());
}

// "ホームページ" is answered where the list's other requests are: here, with no browser module beside the program, by
// the desktop's web browser.
void TestNavigator::homePage_isAnsweredByTheNavigator()
{
    Program p;
    DesktopBrowser desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");
    p.click(&p.list, "Command9");
    // The handler is registered for the whole process and points to a local object. It is removed
    // before the checks, because a failing QCOMPARE returns at once.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(desktop.opened.size(), 1);
    QCOMPARE(p.boxes.shown, QStringList());
    QVERIFY(p.list.isVisible());
}

// Every label that acts on a click, on every screen that has one.
void TestNavigator::doubleClick_actsAsOneClick_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("label");
    for (const QString& screen : {QStringLiteral("Form2"), QStringLiteral("Form1"), QStringLiteral("Form3")}) {
        Program p;
        openScreenOf(p, screen);
        // Rows come from the live screens, so a label that starts to act is tested without a
        // change here.
        for (ClickableLabel* label : screenNamed(p, screen)->findChildren<ClickableLabel*>()) {
            if (label->acts())
                QTest::addRow("%s %s", qPrintable(screen), qPrintable(label->objectName()))
                    << screen << label->objectName();
        }
    }
}

void TestNavigator::doubleClick_actsAsOneClick()
{
    QFETCH(QString, screen);
    QFETCH(QString, label);
    QStringList oneClick;
    {
        // This Program lives in a block of its own: its windows must be gone before the next one
        // opens, or effects() could count the entry screens of both.
        Program once;
        openScreenOf(once, screen);
        const QStringList before = effects(once);
        QTest::mouseClick(screenNamed(once, screen)->findChild<QWidget*>(label), Qt::LeftButton);
        oneClick = effects(once);
        // Without this check a label whose click does nothing would pass, since both runs would
        // end the same.
        QVERIFY(oneClick != before);
    }

    Program twice;
    openScreenOf(twice, screen);
    doubleClick(screenNamed(twice, screen)->findChild<QWidget*>(label));
    // A click acted on twice could show as a further message, other bytes in the file, another
    // budget or a second entry screen.
    QCOMPARE(effects(twice), oneClick);
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
