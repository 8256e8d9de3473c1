// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue.h"
#include "fakes.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "look.h"
#include "navigator.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The program's screens as main() wires them, on a working directory of their own.
struct Program {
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

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void notesEditor_roundTripShowsTodaysNoteAtOnce();
    void onlyOneMainScreenIsShown();
};

void TestNavigator::notesEditor_roundTripShowsTodaysNoteAtOnce()
{
    Program p;
    writeFileBytes(p.file("sui.rtf"), "A\r\n");
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&p.list);
    QCOMPARE(p.todaysNote(), QStringList{"A"});

    p.click(&p.list, "Command12");
    Form3* notes = p.navigator.notesEditor();
    QVERIFY(notes);
    QVERIFY(notes->isVisible());
    QVERIFY(!p.list.isVisible());
    QCOMPARE(notes->noteBox(3)->toPlainText(), QStringLiteral("A\n"));

    notes->noteBox(3)->setPlainText(QStringLiteral("特売\n\n卵"));
    p.click(notes, "Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!p.navigator.notesEditor());
    QVERIFY(p.list.isVisible());
    QApplication::setActiveWindow(&p.list);
    QCOMPARE(p.todaysNote(), QStringList({QStringLiteral("特売"), "", QStringLiteral("卵")}));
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
    QVERIFY(notes->isVisible());
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
