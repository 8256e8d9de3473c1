// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue.h"
#include "clickablelabel.h"
#include "fakes.h"
#include "filledcircle.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "look.h"
#include "navigator.h"
#include "productrecord.h"
#include "testfiles.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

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
    if (qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget->parentWidget()))
        return QAccessible::EditableText;
    if (qobject_cast<QListWidget*>(widget))
        return QAccessible::List;
    if (qobject_cast<QPlainTextEdit*>(widget))
        return QAccessible::EditableText;
    if (qobject_cast<QGroupBox*>(widget))
        return QAccessible::Grouping;
    return QAccessible::NoRole;
}

// What a screen reader says for the control: its name, or for a box on Linux, where a box's name is its text, the
// label it is labelled by.
QString spokenName(QAccessibleInterface* iface)
{
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (iface->role() != QAccessible::ComboBox && iface->role() != QAccessible::EditableText)
        return name;
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
        if (!label->text(QAccessible::Name).isEmpty())
            return label->text(QAccessible::Name);
    }
    return name;
}

// Every named control the user can see: its role and a name a screen reader can say.
void checkEveryControl(QWidget* screen, int* clickableLabels = nullptr)
{
    int controls = 0;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || widget->isHidden())
            continue;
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

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void listScreen_everyControlHasRoleAndName();
    void entryScreen_everyControlHasRoleAndName();
    void notesEditor_everyControlHasRoleAndName();
    void pressAction_runsTheClickHandler();
    void lowStockMark_saysWhatItMeans();
    void boxes_areNamedAfterTheirLabels_data();
    void boxes_areNamedAfterTheirLabels();

private:
    struct Screens {
        QTemporaryDir dir;
        FakeMessageBoxes boxes;
        FakeClock clock;
        FakePrinter printer;
        std::unique_ptr<Catalogue> catalogue;
        std::unique_ptr<Form2> list;
        std::unique_ptr<Navigator> navigator;

        Screens()
        {
            writeCatalogue(dir.path(),
                           {product(QStringLiteral("牛乳"), 198, 1), product(QStringLiteral("卵"), 230, 5)});
            catalogue = std::make_unique<Catalogue>(dir.path());
            list = std::make_unique<Form2>(*catalogue, boxes, clock, printer, dir.path());
            navigator = std::make_unique<Navigator>(*list, *catalogue, boxes, clock, dir.path());
            list->show();
            QApplication::setActiveWindow(list.get());
        }
        ~Screens() { navigator.reset(); }
    };
};

void TestAccessibility::listScreen_everyControlHasRoleAndName()
{
    Screens s;
    int clickable = 0;
    checkEveryControl(s.list.get(), &clickable);
    // Ten names, the two shown counts, the two column heads and the day caption.
    QCOMPARE(clickable, 15);
}

void TestAccessibility::entryScreen_everyControlHasRoleAndName()
{
    Screens s;
    Form1* entry = s.navigator->openEntryScreen(QStringLiteral("1"));
    QVERIFY(entry);
    int clickable = 0;
    checkEveryControl(entry, &clickable);
    QCOMPARE(clickable, 1); // the help label
}

void TestAccessibility::notesEditor_everyControlHasRoleAndName()
{
    Screens s;
    Form3* notes = s.navigator->openNotesEditor();
    checkEveryControl(notes);
    QCOMPARE(spokenName(QAccessible::queryAccessibleInterface(notes->noteBox(7))), QStringLiteral("日曜日"));
}

void TestAccessibility::pressAction_runsTheClickHandler()
{
    Screens s;
    // The remaining count of row 1: a press adds the product to the shopping list, as a click does.
    auto* remaining = s.list->findChild<ClickableLabel*>(QStringLiteral("Label21"));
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
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(s.list->findChild<QLabel*>(QStringLiteral("Label37"))->text(), QStringLiteral("396"));
    // A label that does nothing stays out of the way.
    QCOMPARE(s.list->findChild<QLabel*>(QStringLiteral("Label38"))->focusPolicy(), Qt::NoFocus);

    // A help label: its message, as a click shows it.
    QAccessible::queryAccessibleInterface(s.list->findChild<ClickableLabel*>(QStringLiteral("Label33")))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(s.boxes.shown, QStringList{QStringLiteral("商品の残り数をクリックすると買い物リスト項目に追加されます")});

    // A row name opens its record.
    QAccessible::queryAccessibleInterface(s.list->findChild<ClickableLabel*>(QStringLiteral("Label2")))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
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
    QWidget* widget = entry->findChild<QWidget*>(box);
    QCOMPARE(spokenName(QAccessible::queryAccessibleInterface(widget)), name);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
