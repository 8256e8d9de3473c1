// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/navigator.h"
#include "core/files/catalogue.h"
#include "core/files/namelistfile.h"
#include "core/files/productrecord.h"
#include "core/text/conversions.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/common/clickablelabel.h"
#include "ui/common/look.h"
#include "ui/entry/form1.h"
#include "ui/list/form2.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

using namespace core;

namespace {

// These texts are written out in full, not taken from the screen's code, and compared character
// for character with what FakeMessageBoxes recorded. A changed wording in the screen has to be
// changed here too.
const QString kClearQuestion = QStringLiteral("このレコードのデータをすべて消去します。いいですか？");
const QString kHelp =
    QStringLiteral("入力した内容を保存するときに使います。いったん手書きで入力後 {記} ボタンを押します。");
const QString kNotNumber =
    QStringLiteral("レコード番号が数値ではありません。レコード番号の欄に1以上の数を入力してください。");
const QString kBelowOne = QStringLiteral("レコード番号は1以上の数で入力してください。");
// The two backgrounds of the write button, Command6: red while a consumed stock is waiting to be
// written, green otherwise. After a failed write it is green again even in the Consumed state.
const QColor kGreen(0xC0, 0xFF, 0xC0);
const QColor kRed(0xFF, 0x00, 0x00);

// A record of one single purchase, so that its prices agree: lowest price and total amount both
// equal the average, and the count is 1. With (牛乳, 200, 5) the amount 200 divided by the count 1
// gives the average 200. The stock is independent of these, and fields not set here keep the
// defaults of ProductRecord.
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
    r.totalCount = 1;
    r.totalAmount = average;
    return r;
}

// Five records; record 3 is the worked purchase: lowest 95, stock 2, 3 bought for 300 yen, average 100.
QList<ProductRecord> fiveRecords()
{
    // The lowest price is set apart from the average so that the boxes Text4 and Text5 cannot be
    // mistaken for each other. Count and amount still agree with the average: 300 / 3 = 100.
    ProductRecord third = product(QStringLiteral("洗剤"), 100, 2);
    third.lowestPrice = 95;
    third.totalCount = 3;
    third.totalAmount = 300;
    // The place in this list is the record number, counted from 1: 牛乳 is record 1, 卵 2, 洗剤 3, 石けん
    // 4 and 米 5. Many expectations below name a product by that number, so the order must stay.
    return {product(QStringLiteral("牛乳"), 200, 5), product(QStringLiteral("卵"), 250, 1), third,
            product(QStringLiteral("石けん"), 80, 4), product(QStringLiteral("米"), 2000, 1)};
}

// A field as a read gives it back: filled with spaces to its width in bytes (each of these characters takes two).
QString field(const QString& japanese, int widthInBytes)
{
    // For 洗剤 in a field of 50 bytes the two characters take 4, so 46 spaces follow. A text with
    // one-byte characters would get too few spaces here, which is why the yen sign tests count
    // their padding by hand. The text must fit into the width.
    return japanese + QString(widthInBytes - 2 * japanese.size(), u' ');
}

// The working directory, the shared catalogue, the list screen, and the entry screen its signal opens.
class Screens {
public:
    // The catalogue file has to be on disk before start() builds the objects that read it.
    explicit Screens(const QList<ProductRecord>& records = fiveRecords())
    {
        writeCatalogue(dir.path(), records);
        start();
    }
    struct NoCatalogue {};
    // Leaves the directory empty and builds no screens. The test places its files and then calls
    // start() itself; before that, list and navigator are null and open() must not be called.
    explicit Screens(NoCatalogue) {}
    ~Screens()
    {
        // The navigator was given references to the list and the catalogue, so it goes first,
        // while both still exist.
        navigator.reset();
        // A deleteLater() is carried out only by an event loop or by this explicit call. Without
        // it, an entry screen waiting for deletion could outlive the catalogue, the fakes and the
        // directory of its test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Separate from construction, so that a test can put files in place before the screens exist.
    void start()
    {
        // The order is fixed by the references: the list takes the catalogue, and the navigator
        // takes both.
        catalogue = std::make_unique<Catalogue>(dir.path());
        list = std::make_unique<Form2>(*catalogue, boxes, clock, printer, dir.path());
        navigator = std::make_unique<Navigator>(*list, *catalogue, boxes, clock, dir.path());
        // Slots run in the order in which they were connected. This connection is made after the
        // navigator has been built, so that the navigator has already dealt with the signal when
        // the lambda asks it for the entry screen. The list is also the context object, so the
        // connection ends with it.
        QObject::connect(list.get(), &Form2::entryScreenRequested, list.get(),
                         [this] { entry = navigator->entryScreen(); });
        list->show();
        // The list's refresh on activation and the keyboard focus both depend on an active window,
        // and no user is there to activate one.
        QApplication::setActiveWindow(list.get());
    }

    // Opens the entry screen by the signal the list itself sends. The connection is direct, so
    // entry is already set when the emit returns. The result is null if no screen was opened, as
    // with an unreadable catalogue. It is a plain pointer; a test that expects the screen to go
    // away must look at the member entry or hold a QPointer.
    Form1* open(const QString& recordNoText)
    {
        Q_EMIT list->entryScreenRequested(recordNoText);
        return entry;
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Reads the file anew on each call, so that two calls around an action show whether it changed
    // the disk.
    QByteArray catalogueFileBytes() const { return fileBytes(cataloguePath(dir.path())); }

    // Members are destroyed in reverse order. The directory stands first so that it is removed
    // last, and the fakes stand before the objects that were given references to them.
    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeClock clock;
    FakePrinter printer;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<Form2> list;
    std::unique_ptr<Navigator> navigator;
    // Becomes null by itself when the screen is deleted, which is how the tests see that the way
    // back has really closed it.
    QPointer<Form1> entry;
};

// T may be a base class where the exact kind does not matter: click() asks for a plain QWidget and
// so serves buttons and labels alike.
template <typename T> T* control(QWidget* screen, const char* name)
{
    return controlNamed<T>(*screen, QString::fromLatin1(name));
}

QLineEdit* edit(QWidget* screen, const char* name)
{
    return control<QLineEdit>(screen, name);
}

QComboBox* combo(QWidget* screen, const char* name)
{
    return control<QComboBox>(screen, name);
}

QPushButton* button(QWidget* screen, const char* name)
{
    return control<QPushButton>(screen, name);
}

// Sends real mouse events instead of calling a button's click(), so labels can be clicked as well,
// and a disabled button stays without effect as it would for a user.
void click(QWidget* screen, const char* name)
{
    QTest::mouseClick(control<QWidget>(screen, name), Qt::LeftButton);
}

// Replaces the whole text directly, without focus, key events or an input method. It serves tests
// that only need a value in the box; for the path a user's typing takes, use clickInto() with
// commitText() or pressKey(). A combo box is looked for first, and any other name must belong to a
// QLineEdit.
void type(QWidget* screen, const char* name, const QString& text)
{
    if (auto* box = screen->findChild<QComboBox*>(QString::fromLatin1(name)))
        box->setEditText(text);
    else
        edit(screen, name)->setText(text);
}

// Typing as a desktop delivers it, to the widget with the keyboard focus: a click into the box, Ctrl+A, then the
// text an input method commits, or a key with its character.
void clickInto(QWidget* screen, const char* name)
{
    // QApplication::focusWidget() is null while no window is active, and the helpers below send
    // their events to that widget.
    QApplication::setActiveWindow(screen);
    QWidget* box = control<QWidget>(screen, name);
    // In an editable combo box the click has to land in the inner line edit; on the box itself it
    // could hit the arrow and open the list.
    if (auto* comboBox = qobject_cast<QComboBox*>(box))
        QTest::mouseClick(comboBox->lineEdit(), Qt::LeftButton);
    else
        QTest::mouseClick(box, Qt::LeftButton);
    // Selects the old text, including the spaces that fill a field, so that the next input
    // replaces it instead of being inserted in the middle.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
}

// As an input method such as mozc sends it: the text first shown underlined while it is composed, then committed.
void commitText(const QString& text)
{
    // The attribute puts a visible cursor (length 1) behind the last composed character. At this
    // point the text is only a preview and not yet part of the box's text.
    QInputMethodEvent composing(text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(text.size()), 1)});
    QApplication::sendEvent(QApplication::focusWidget(), &composing);
    // The commit event has an empty preview, which ends the composition, and carries the final
    // text. sendEvent() works at once, so the box can be checked as soon as this function returns.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
}

// Key code and character are passed separately because a line edit inserts the character of the
// event, not the code. In this way the yen key can arrive with the yen sign, as from a Japanese
// keyboard.
void pressKey(Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
}

// Keeps the order and the duplicates of the list, since the name list tests check both.
QStringList items(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Every box's text, in the order of the record, so that "nothing changed" is one comparison.
QStringList boxTexts(QWidget* screen)
{
    QStringList texts;
    // The positions in this list matter: emptyRecordTexts() and the written-out lists follow it,
    // and today_putsClockDate() changes index 9, which is Text8. Text7 is included although it is
    // hidden. Findings by name: index 5 is the average, 6 the lowest price, 7 the stock, 10 the
    // count bought and 13 the total amount.
    for (const char* name : {"Text1", "Combo1", "Text3", "Text2", "Combo2", "Text4", "Text5", "Text6", "Text7", "Text8",
                             "Text9", "Combo3", "Text10", "Text11"}) {
        if (auto* box = screen->findChild<QComboBox*>(QString::fromLatin1(name)))
            texts << box->currentText();
        else
            texts << edit(screen, name)->text();
    }
    return texts;
}

// What the screen shows for a number past the last record. The names are really empty here, not
// filled with spaces as after reading a stored blank record, while dates and numbers show the
// value zero.
QStringList emptyRecordTexts(const QString& recordNo)
{
    const QString zero = QStringLiteral("0");
    const QString zeroDate = dateText(0);
    return {recordNo, "", "", "", "", zero, zero, zero, zeroDate, zeroDate, zero, zero, "", zero};
}

} // namespace

// Lets a ButtonState travel through the test tables, which keep their cells as QVariant. The macro
// has to stand outside any namespace and before the first addColumn() or QFETCH with this type.
Q_DECLARE_METATYPE(Form1::ButtonState)

class TestForm1 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the first test. Everything else is set up per test: each one
    // builds its own Screens with its own temporary directory, so no file, message or window
    // passes from one test to the next.
    void initTestCase() { setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    void layout_matchesTable_data();
    void layout_matchesTable();
    void window_hasTitleFixedSizeAndNoCloseBox();
    void closeRequest_isRefused();

    void purchaseRoad_listShowsNewAverageAndCount();
    void rowName_opensItsRecord_data();
    void rowName_opensItsRecord();
    void unreadableCatalogue_opensNoScreen();

    void buttonStates_followTable_data();
    void buttonStates_followTable();
    void stepBackOnRecordOne_staysOnOneAndDisablesReturn();
    void stepForward_data();
    void stepForward();
    void stepFromHalf_roundsToEven_data();
    void stepFromHalf_roundsToEven();
    void stepToNoRecord_showsMessageAndKeepsScreen_data();
    void stepToNoRecord_showsMessageAndKeepsScreen();

    void nameLists_areSortedWithEmptyItemFirst_data();
    void nameLists_areSortedWithEmptyItemFirst();
    void addNameWithEmptyBox_touchesNoFile_data();
    void addNameWithEmptyBox_touchesNoFile();
    void addName_appendsAndEmptiesBox_data();
    void addName_appendsAndEmptiesBox();
    void unreadableNameList_showsMessageAndEmptyList();

    void clearCancelled_changesNothing();
    void clearConfirmed_blanksBoxesThenWriteBlanksRecord();
    void today_putsClockDate();
    void helpLabel_showsHelp();
    void helpLabel_blinks();
    void consumeOnNonNumber_showsMessageAndKeepsState();
    void failedWrite_keepsFileBoxesAndState_data();
    void failedWrite_keepsFileBoxesAndState();

    void fullWidthNumbers_fromInputMethod_bookThePurchase_data();
    void fullWidthNumbers_fromInputMethod_bookThePurchase();
    void fullWidthRecordNumber_fromInputMethod_steps();

    void yenSign_storedAs5C_showsAsYenAndWritesBackSameBytes();
    void yenSign_typed_writes5C_data();
    void yenSign_typed_writes5C();
};

// Places and sizes are in twips, 15 to a pixel. A width and height of 0 mean that the size is not
// checked, and an empty background that the colour is not checked.
void TestForm1::layout_matchesTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twipsRect"); // labels: only the place, they size to their caption
    QTest::addColumn<QString>("background");

    // The control's name is also the name of the row, so a failure tells at once which control is
    // out of place.
    auto row = [](const char* name, const char* caption, QRect rect, const char* background = "") {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << rect
                            << QString::fromLatin1(background);
    };
    row("Label1", "レコード", {0, 120, 0, 0}, "#000000");
    row("Command1", "＜", {720, 120, 375, 255}, "#c0ffc0");
    row("Text1", "", {1080, 120, 495, 270});
    row("Command2", "＞", {1560, 120, 375, 255}, "#c0ffc0");
    row("Label10", "記録開始日", {2040, 120, 0, 0}, "#404040");
    row("Command10", "日", {3000, 120, 375, 255}, "#00c000");
    row("Text8", "", {3360, 120, 1455, 270});
    row("Text7", "", {5040, 360, 255, 270});
    row("Label2", "分類", {960, 600, 0, 0}, "#404040");
    row("Command8", "記", {1320, 600, 375, 255}, "#00c000");
    row("Combo1", "", {1680, 600, 1575, 300});
    // This label has a size of its own, unlike the others, so both its width and its height are
    // checked: 1605 by 240 twips are 107 by 16 pixels. The colour is the first of the two between
    // which it blinks.
    row("Label8", "\"記”ボタンの使い方", {3570, 600, 1605, 240}, "#ffc0c0");
    row("Label9", "最安値店舗", {360, 960, 0, 0}, "#404040");
    row("Command9", "記", {1320, 960, 375, 255}, "#00c000");
    row("Combo2", "", {1680, 960, 2175, 300});
    row("Label4", "メーカー", {1080, 1320, 0, 0}, "#404040");
    row("Text3", "", {1680, 1320, 1695, 270});
    row("Label3", "品名", {1320, 1680, 0, 0}, "#404040");
    row("Text2", "", {1680, 1680, 3495, 270});
    row("Label11", "購入合計数", {720, 2040, 0, 0}, "#404040");
    row("Text9", "", {1680, 2040, 495, 270}, "#ffe0c0");
    row("Label14", "累計金額 ¥", {2280, 2040, 0, 0}, "#404040");
    row("Text11", "", {3240, 2040, 975, 270}, "#ffe0c0");
    row("Label7", "在庫数", {480, 2400, 0, 0}, "#404040");
    row("Text6", "", {1080, 2400, 375, 270}, "#ffe0c0");
    row("Label6", "最安値 ¥", {1680, 2400, 0, 0}, "#404040");
    row("Text5", "", {2400, 2400, 855, 270}, "#ffe0c0");
    row("Label5", "平均価格 ¥", {3360, 2400, 0, 0}, "#404040");
    row("Text4", "", {4320, 2400, 855, 270}, "#ffe0c0");
    row("Label12", "本日購入数", {240, 2760, 0, 0}, "#404040");
    row("Combo3", "", {1200, 2760, 735, 300});
    row("Label13", "本日購入単価 ¥", {2760, 2760, 0, 0}, "#404040");
    row("Text10", "", {4080, 2760, 1095, 270});
    row("Frame1", "レコード", {240, 3120, 1095, 615}, "#404040");
    row("Command5", "クリア", {480, 3300, 615, 375}, "#ffc0c0");
    row("Command4", "消費", {3120, 3300, 615, 375}, "#c0ffc0");
    row("Command6", "書込", {3840, 3300, 615, 375}, "#c0ffc0");
    row("Command7", "一覧", {4560, 3300, 615, 375}, "#c0ffc0");
    row("Command12", "取り消し", {1455, 3300, 1455, 375}, "#c0ffc0");
    row("Command11", "価格の推移", {3930, 930, 1245, 375}, "#c0ffc0");
}

// Runs once per control, each time on a freshly opened screen.
void TestForm1::layout_matchesTable()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twipsRect);
    QFETCH(QString, background);

    Screens s;
    Form1* entry = s.open("1");
    QVERIFY(entry);
    QWidget* widget = entry->findChild<QWidget*>(name);
    QVERIFY(widget);
    // Combo1, for example, with 1680, 600, 1575, 300 twips is expected at 112, 40 with a size of
    // 105 by 20 pixels.
    const QRect expected(twipsRect.x() / 15, twipsRect.y() / 15, twipsRect.width() / 15, twipsRect.height() / 15);
    // pos() is relative to the parent widget, so a control moved into another container would fail
    // here even if it looked the same on the screen.
    QCOMPARE(widget->pos(), expected.topLeft());
    // A QRect with width 0 counts as empty, which skips the size for the labels that follow their
    // caption.
    if (!expected.isEmpty())
        QCOMPARE(widget->size(), expected.size());
    // Line edits and combo boxes match none of these branches; their caption in the table is empty
    // and is not compared.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), caption);
        QVERIFY(label->width() >= label->sizeHint().width()); // the whole caption shows
    } else if (auto* pushButton = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(pushButton->text(), caption);
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        QCOMPARE(frame->title(), caption);
    }
    if (!background.isEmpty())
        QCOMPARE(backgroundColour(widget).name(), background);
}

void TestForm1::window_hasTitleFixedSizeAndNoCloseBox()
{
    Screens s;
    Form1* entry = s.open("1");
    QVERIFY(entry);
    QCOMPARE(entry->windowTitle(), QStringLiteral("データ入力"));
    QCOMPARE(entry->size(), QSize(361, 256));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(entry->minimumSize(), entry->maximumSize());
    QVERIFY(!(entry->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(backgroundColour(entry), QColor(0x40, 0x40, 0x40));
    // Text7 has a place in the layout but is hidden. The visible Text2 in the next check shows
    // that this result does not simply come from a screen that is not shown at all.
    QVERIFY(!edit(entry, "Text7")->isVisible());
    QVERIFY(edit(entry, "Text2")->isVisible());
    QCOMPARE(edit(entry, "Text1")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(button(entry, "Command1")->font().pointSizeF(), 8.25);
    QCOMPARE(items(combo(entry, "Combo3")),
             QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    // A hint only: an input method may still deliver full-width digits, which the tests
    // fullWidthNumbers and fullWidthRecordNumber cover.
    QVERIFY(edit(entry, "Text10")->inputMethodHints() & Qt::ImhPreferLatin);
    QVERIFY(combo(entry, "Combo3")->lineEdit()->inputMethodHints() & Qt::ImhPreferLatin);
}

// The only way out of the screen is the button Command7, which depends on the state of the record.
// A close request, for example from the window manager, must therefore be ignored.
void TestForm1::closeRequest_isRefused()
{
    Screens s;
    QPointer<Form1> entry = s.open("1");
    QVERIFY(entry);
    QVERIFY(!entry->close());
    // If close() had posted a deletion, it would be carried out here and the QPointer would turn
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(entry);
    QVERIFY(entry->isVisible());
}

// The whole way through both screens: from the list into record 3, a purchase, the write, and back
// to a list that shows the new numbers.
void TestForm1::purchaseRoad_listShowsNewAverageAndCount()
{
    Screens s;
    QCOMPARE(control<QLabel>(s.list.get(), "Label13")->text(), QStringLiteral("100"));

    click(s.list.get(), "Label3");
    QPointer<Form1> entry = s.entry;
    QVERIFY(entry);
    QVERIFY(entry->isVisible());
    QVERIFY(!s.list->isVisible());
    // Combo3 and Text10 hold today's purchase and not stored data, so after opening they show 0
    // and nothing.
    QCOMPARE(boxTexts(entry),
             QStringList({"3", field("食品", 10), field("山田", 30), field("洗剤", 50), field("駅前店", 20), "100",
                          "95", "2", "0:00:00", "2003/10/01", "3", "0", "", "300"}));

    // Two more at 120 yen: the total becomes 300 + 240 = 540 for 3 + 2 = 5 pieces, the average 540
    // / 5 = 108 and the stock 2 + 2 = 4.
    type(entry, "Combo3", "2");
    type(entry, "Text10", "120");
    click(entry, "Command6");
    QCOMPARE(s.boxes.shown, QStringList());
    QCOMPARE(edit(entry, "Text4")->text(), QStringLiteral("108"));
    QCOMPARE(edit(entry, "Text6")->text(), QStringLiteral("4"));

    click(entry, "Command7");
    // The entry screen is deleted later, not within the click, so the posted deletion has to be
    // carried out before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!entry);
    QVERIFY(s.list->isVisible());
    // The list's own activation refresh brings the new average; returnRefresh the remaining count.
    QTRY_COMPARE(control<QLabel>(s.list.get(), "Label13")->text(), QStringLiteral("108"));
    QCOMPARE(control<QLabel>(s.list.get(), "Label23")->text(), QStringLiteral("4"));

    // "商品データ入力" opens record 1, whatever was shown before.
    click(s.list.get(), "Command10");
    // This is a new screen. The local pointer entry stays null, so the checks go through s.entry.
    QVERIFY(s.entry);
    QCOMPARE(edit(s.entry, "Text1")->text(), QStringLiteral("1"));
    QCOMPARE(edit(s.entry, "Text2")->text(), field("牛乳", 50));
}

void TestForm1::rowName_opensItsRecord_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("recordNo");
    QTest::addColumn<QString>("name");
    QTest::newRow("first row") << "Label1"
                               << "1" << field("牛乳", 50);
    QTest::newRow("last record") << "Label5"
                                 << "5" << field("米", 50);
    // Record 9 lies past the five stored ones. It opens as an empty record for a new product and
    // is not treated as an error.
    QTest::newRow("beyond the end: empty record") << "Label9"
                                                  << "9"
                                                  << "";
}

// Clicks the label in the list itself instead of using open(), so the link from a row to its
// record number is tested as well.
void TestForm1::rowName_opensItsRecord()
{
    QFETCH(QString, label);
    QFETCH(QString, recordNo);
    QFETCH(QString, name);

    Screens s;
    QTest::mouseClick(control<QLabel>(s.list.get(), label.toLatin1().constData()), Qt::LeftButton);
    QVERIFY(s.entry);
    QCOMPARE(edit(s.entry, "Text1")->text(), recordNo);
    QCOMPARE(edit(s.entry, "Text2")->text(), name);
    QCOMPARE(edit(s.entry, "Text10")->text(), QString());
    QCOMPARE(s.entry->buttonState(), Form1::ButtonState::Unwritten);
}

void TestForm1::unreadableCatalogue_opensNoScreen()
{
    Screens s{Screens::NoCatalogue{}};
    // A directory under the name of the file cannot be opened as a file. Unlike missing
    // permissions, this also holds when the tests run as root.
    QVERIFY(QDir(s.dir.path()).mkdir(QString::fromUtf16(kCatalogueFileName)));
    s.start();
    // Building the list already touches the catalogue and may report the failure itself. Only the
    // messages caused by open() are to be compared.
    s.boxes.shown.clear();

    QVERIFY(!s.open("1"));
    QCOMPARE(s.boxes.shown, QStringList({QStringLiteral("商品データファイル「tovel.dt」を開けません。"
                                                        "ファイルの場所と書き込みの許可を確かめてください。") +
                                         kNotRegular}));
    QVERIFY(s.list->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A null entry alone would not show a screen that was created and then left behind, so all
    // windows of the application are searched, hidden ones included.
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Form1*>(window));
}

// The rules behind the rows: stepping is blocked only while a consumption is unwritten, so that it
// cannot be lost by moving to another record; the way back opens only after a write; and the write
// button is red only in the Consumed state.
void TestForm1::buttonStates_followTable_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<Form1::ButtonState>("state");
    QTest::addColumn<bool>("stepsEnabled");
    QTest::addColumn<bool>("returnEnabled");
    QTest::addColumn<QColor>("writeColour");

    using S = Form1::ButtonState;
    QTest::newRow("opened") << QStringList() << S::Unwritten << true << false << kGreen;
    QTest::newRow("stepped forward") << QStringList({"Command2"}) << S::Unwritten << true << false << kGreen;
    QTest::newRow("consumed") << QStringList({"Command4"}) << S::Consumed << false << false << kRed;
    QTest::newRow("written") << QStringList({"Command6"}) << S::Written << true << true << kGreen;
    QTest::newRow("consumed, written") << QStringList({"Command4", "Command6"}) << S::Written << true << true << kGreen;
    // A step reads a record anew, so the state falls back to Unwritten and the way back closes
    // again.
    QTest::newRow("written, stepped back")
        << QStringList({"Command6", "Command1"}) << S::Unwritten << true << false << kGreen;
    QTest::newRow("written, consumed") << QStringList({"Command6", "Command4"}) << S::Consumed << false << false
                                       << kRed;
    // Putting the date, reading the help and clearing do not touch the state, neither Consumed
    // here nor Written in the next row.
    QTest::newRow("consumed, today, help, cleared")
        << QStringList({"Command4", "Command10", "Label8", "Command5"}) << S::Consumed << false << false << kRed;
    QTest::newRow("written, today, cleared")
        << QStringList({"Command6", "Command10", "Command5"}) << S::Written << true << true << kGreen;
}

void TestForm1::buttonStates_followTable()
{
    QFETCH(QStringList, actions);
    QFETCH(Form1::ButtonState, state);
    QFETCH(bool, stepsEnabled);
    QFETCH(bool, returnEnabled);
    QFETCH(QColor, writeColour);

    Screens s;
    Form1* entry = s.open("2");
    QVERIFY(entry);
    // The actions build on each other, so their order within a row counts.
    for (const QString& name : actions)
        click(entry, name.toLatin1().constData());

    QCOMPARE(entry->buttonState(), state);
    QCOMPARE(button(entry, "Command1")->isEnabled(), stepsEnabled);
    QCOMPARE(button(entry, "Command2")->isEnabled(), stepsEnabled);
    QCOMPARE(button(entry, "Command7")->isEnabled(), returnEnabled);
    QCOMPARE(backgroundColour(button(entry, "Command6")), writeColour);
    // These buttons stay usable in every state of the table. QVERIFY2 prints the name of the one
    // that fails.
    for (const char* always : {"Command4", "Command5", "Command6", "Command8", "Command9", "Command10"})
        QVERIFY2(button(entry, always)->isEnabled(), always);
}

// One step back from record 1 would be 0. That is no error: the screen stays on 1 without a
// message, but the record is read again.
void TestForm1::stepBackOnRecordOne_staysOnOneAndDisablesReturn()
{
    Screens s;
    Form1* entry = s.open("1");
    QVERIFY(entry);
    type(entry, "Text2", "書き換え");
    click(entry, "Command6");
    QVERIFY(button(entry, "Command7")->isEnabled());

    click(entry, "Command1");
    QCOMPARE(edit(entry, "Text1")->text(), QStringLiteral("1"));
    // The spaces up to 50 bytes prove that the name comes from the file and is not just the text
    // left in the box.
    QCOMPARE(edit(entry, "Text2")->text(), field("書き換え", 50));
    QVERIFY(!button(entry, "Command7")->isEnabled());
    QCOMPARE(s.boxes.shown, QStringList());
}

// An empty record box counts as 0 when stepping forward, so the first press gives record 1.
// Stepping back from an empty box shows a message instead, see stepToNoRecord.
void TestForm1::stepForward_data()
{
    QTest::addColumn<QString>("recordBox");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("empty box shows record 1")
        << "" << 1
        << QStringList({"1", field("食品", 10), field("山田", 30), field("牛乳", 50), field("駅前店", 20), "200", "200",
                        "5", "0:00:00", "2003/10/01", "1", "0", "", "200"});
    QTest::newRow("past the last record: empty record") << "5" << 1 << emptyRecordTexts("6");
    // Going past the end has no stop at the first empty record: from 5, two presses give 7.
    QTest::newRow("and on") << "5" << 2 << emptyRecordTexts("7");
}

void TestForm1::stepForward()
{
    QFETCH(QString, recordBox);
    QFETCH(int, presses);
    QFETCH(QStringList, shown);

    Screens s;
    // Starts from record 3, so that the expected records differ from what was on the screen
    // before.
    Form1* entry = s.open("3");
    QVERIFY(entry);
    type(entry, "Text1", recordBox);
    for (int i = 0; i < presses; ++i)
        click(entry, "Command2");
    QCOMPARE(boxTexts(entry), shown);
    QCOMPARE(s.boxes.shown, QStringList());
}

// The box keeps the fraction while the record is chosen by rounding it: 2.5 + 1 = 3.5 reads record
// 4, and 2.5 - 1 = 1.5 reads record 2. Cutting the fraction off would read 3 and 1.
void TestForm1::stepFromHalf_roundsToEven_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("recordBox");
    QTest::addColumn<QString>("name");
    QTest::newRow("forward: 3.5 names record 4") << "Command2"
                                                 << "3.5" << field("石けん", 50);
    QTest::newRow("back: 1.5 names record 2") << "Command1"
                                              << "1.5" << field("卵", 50);
}

void TestForm1::stepFromHalf_roundsToEven()
{
    QFETCH(QString, command);
    QFETCH(QString, recordBox);
    QFETCH(QString, name);

    Screens s;
    Form1* entry = s.open("1");
    QVERIFY(entry);
    type(entry, "Text1", "2.5");
    click(entry, command.toLatin1().constData());
    QCOMPARE(edit(entry, "Text1")->text(), recordBox);
    QCOMPARE(edit(entry, "Text2")->text(), name);
}

void TestForm1::stepToNoRecord_showsMessageAndKeepsScreen_data()
{
    QTest::addColumn<QString>("recordBox");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number, back") << "abc"
                                        << "Command1" << kNotNumber;
    QTest::newRow("not a number, forward") << "abc"
                                           << "Command2" << kNotNumber;
    QTest::newRow("empty, back") << ""
                                 << "Command1" << kNotNumber;
    // 1.5 - 1 = 0.5 is refused, whereas 1 - 1 = 0 stays on record 1, as stepBackOnRecordOne shows.
    QTest::newRow("1.5 back to 0.5") << "1.5"
                                     << "Command1" << kBelowOne;
    QTest::newRow("-3 forward to -2") << "-3"
                                      << "Command2" << kBelowOne;
}

void TestForm1::stepToNoRecord_showsMessageAndKeepsScreen()
{
    QFETCH(QString, recordBox);
    QFETCH(QString, command);
    QFETCH(QString, message);

    Screens s;
    Form1* entry = s.open("4");
    QVERIFY(entry);
    // The write puts the screen into the state Written. A step that succeeded would lead to
    // Unwritten, so the last check can tell a refused step from a performed one.
    click(entry, "Command6");
    type(entry, "Text1", recordBox);
    // An unsaved entry: it would be lost if the refused step read a record after all.
    type(entry, "Text10", "99");
    const QStringList before = boxTexts(entry);

    click(entry, command.toLatin1().constData());
    QCOMPARE(s.boxes.shown, QStringList({message}));
    QCOMPARE(boxTexts(entry), before);
    QCOMPARE(entry->buttonState(), Form1::ButtonState::Written);
}

// Also the table of the two tests on adding a name. Combo1 belongs to the category file and Combo2
// to the store file.
void TestForm1::nameLists_areSortedWithEmptyItemFirst_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("box");
    QTest::newRow("categories") << QString::fromUtf16(kCategoryListFileName) << "Combo1";
    QTest::newRow("stores") << QString::fromUtf16(kStoreListFileName) << "Combo2";
}

void TestForm1::nameLists_areSortedWithEmptyItemFirst()
{
    QFETCH(QString, fileName);
    QFETCH(QString, box);

    Screens s;
    // The file is written after the screens are built but before the entry screen opens, so the
    // lists must be read no earlier than on opening. The lines b, a, a and an empty one become "",
    // a, a, b: sorted, with duplicates kept and the empty line as an item of its own.
    writeFileBytes(s.path(fileName), "b\r\na\r\na\r\n\r\n");
    Form1* entry = s.open("1");
    QVERIFY(entry);
    QCOMPARE(items(combo(entry, box.toLatin1().constData())), QStringList({"", "a", "a", "b"}));
}

void TestForm1::addNameWithEmptyBox_touchesNoFile_data()
{
    nameLists_areSortedWithEmptyItemFirst_data();
}

void TestForm1::addNameWithEmptyBox_touchesNoFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, box);
    // Each name box has its own button: Command8 adds to the categories of Combo1, Command9 to the
    // stores of Combo2.
    const char* command = box == "Combo1" ? "Command8" : "Command9";

    Screens s;
    writeFileBytes(s.path(fileName), "b\r\n");
    Form1* entry = s.open("1");
    QVERIFY(entry);
    type(entry, box.toLatin1().constData(), "");
    click(entry, command);
    // Neither an empty line nor a message results from the click: an empty box simply means that
    // there is nothing to add.
    QCOMPARE(fileBytes(s.path(fileName)), QByteArray("b\r\n"));
    QCOMPARE(items(combo(entry, box.toLatin1().constData())), QStringList({"b"}));
    QCOMPARE(s.boxes.shown, QStringList());
}

void TestForm1::addName_appendsAndEmptiesBox_data()
{
    nameLists_areSortedWithEmptyItemFirst_data();
}

void TestForm1::addName_appendsAndEmptiesBox()
{
    QFETCH(QString, fileName);
    QFETCH(QString, box);
    const char* command = box == "Combo1" ? "Command8" : "Command9";
    const QByteArray boxName = box.toLatin1();

    Screens s;
    writeFileBytes(s.path(fileName), "b\r\na\r\n\r\n");
    Form1* entry = s.open("1");
    QVERIFY(entry);
    QComboBox* names = combo(entry, boxName.constData());

    // The name is already in the file. It is added all the same, so the list then shows it twice.
    type(entry, boxName.constData(), "a");
    click(entry, command);
    QCOMPARE(names->currentText(), QString());
    QCOMPARE(items(names), QStringList({"", "a", "a", "b"}));

    // Spaces are part of a name.
    type(entry, boxName.constData(), "c ");
    click(entry, command);
    // New names go to the end of the file in the order in which they were added, and the existing
    // lines keep their order. Only the list in the box is sorted.
    QCOMPARE(fileBytes(s.path(fileName)), QByteArray("b\r\na\r\n\r\na\r\nc \r\n"));
    QCOMPARE(names->currentText(), QString());
    QCOMPARE(items(names), QStringList({"", "a", "a", "b", "c "}));
    QCOMPARE(s.boxes.shown, QStringList());
}

void TestForm1::unreadableNameList_showsMessageAndEmptyList()
{
    Screens s;
    // As with the catalogue, a directory in place of the file makes the opening fail. The store
    // list is readable, to show that one broken list does not affect the other.
    QVERIFY(QDir(s.dir.path()).mkdir(QString::fromUtf16(kCategoryListFileName)));
    writeFileBytes(s.path(QString::fromUtf16(kStoreListFileName)), "x\r\n");
    Form1* entry = s.open("1");
    // The screen opens in spite of the failure, as the names can still be typed by hand.
    QVERIFY(entry);
    QCOMPARE(s.boxes.shown, QStringList({QStringLiteral("ファイル「分類」を開けませんでした。") + kNotRegular}));
    QCOMPARE(combo(entry, "Combo1")->count(), 0);
    QCOMPARE(items(combo(entry, "Combo2")), QStringList({"x"}));

    // "記" cannot add to it either, and the box keeps what was typed.
    s.boxes.shown.clear();
    type(entry, "Combo1", "日用品");
    click(entry, "Command8");
    QCOMPARE(s.boxes.shown, QStringList({QStringLiteral("ファイル「分類」を開けませんでした。") + kNotRegular}));
    QCOMPARE(combo(entry, "Combo1")->currentText(), QStringLiteral("日用品"));
}

void TestForm1::clearCancelled_changesNothing()
{
    Screens s;
    Form1* entry = s.open("3");
    QVERIFY(entry);
    const QStringList before = boxTexts(entry);
    const QByteArray file = s.catalogueFileBytes();

    // The answer has to be set before the click, because the question is asked and answered within
    // it.
    s.boxes.setNextAnswer(false);
    click(entry, "Command5");
    QCOMPARE(s.boxes.shown, QStringList({kClearQuestion}));
    // The question must belong to the entry screen, so that it appears over it and not over the
    // list.
    QCOMPARE(s.boxes.parents, QList<const QWidget*>{entry});
    QCOMPARE(boxTexts(entry), before);
    QCOMPARE(s.catalogueFileBytes(), file);
}

void TestForm1::clearConfirmed_blanksBoxesThenWriteBlanksRecord()
{
    Screens s;
    Form1* entry = s.open("3");
    QVERIFY(entry);
    // Consuming first gives a state other than that of a freshly opened screen, so the check below
    // shows that clearing keeps the state.
    click(entry, "Command4");
    s.boxes.setNextAnswer(true);
    click(entry, "Command5");
    QCOMPARE(s.boxes.shown, QStringList({kClearQuestion}));
    // Clearing keeps the record number and puts a plain 0 into the date boxes as well. Nothing is
    // read from the file, so the names are empty and not filled with spaces.
    QCOMPARE(boxTexts(entry), QStringList({"3", "", "", "", "", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(entry->buttonState(), Form1::ButtonState::Consumed);

    click(entry, "Command6");
    // Still the one question from the clearing: the write itself asks nothing more.
    QCOMPARE(s.boxes.shown, QStringList({kClearQuestion}));
    ProductRecord blank;
    // The texts are stored at their full widths of 10, 30, 50 and 20 bytes, so an empty text comes
    // back as that many spaces.
    blank.category = QString(10, u' ');
    blank.maker = QString(30, u' ');
    blank.productName = QString(50, u' ');
    blank.cheapestStore = QString(20, u' ');
    const QByteArray file = s.catalogueFileBytes();
    // The size of five records shows that the blank record replaced the old one in place and was
    // neither appended nor removed.
    QCOMPARE(file.size(), 5 * ProductRecord::kSize);
    // Record n starts at (n - 1) * kSize, so record 3 starts after two records.
    QCOMPARE(ProductRecord::fromBytes(file.constData() + 2 * ProductRecord::kSize), blank);
    // After the write the boxes show the record as read back: names as spaces and dates as 0:00:00
    // instead of the plain 0.
    QCOMPARE(boxTexts(entry), QStringList({"3", blank.category, blank.maker, blank.productName, blank.cheapestStore,
                                           "0", "0", "0", "0:00:00", "0:00:00", "0", "0", "0", "0"}));
}

void TestForm1::today_putsClockDate()
{
    Screens s;
    Form1* entry = s.open("3");
    QVERIFY(entry);
    QStringList expected = boxTexts(entry);
    // Index 9 in boxTexts() is Text8, the start date. The value is the day that FakeClock gives,
    // so the test does not depend on the real date. Comparing the whole list shows that no other
    // box changes.
    expected[9] = QStringLiteral("2003/11/05");
    click(entry, "Command10");
    QCOMPARE(boxTexts(entry), expected);
    QCOMPARE(entry->buttonState(), Form1::ButtonState::Unwritten);
}

void TestForm1::helpLabel_showsHelp()
{
    Screens s;
    Form1* entry = s.open("1");
    QVERIFY(entry);
    // A plain QLabel has no click signal, so the label has to be of the clickable kind.
    QVERIFY(qobject_cast<ClickableLabel*>(control<QLabel>(entry, "Label8")));
    click(entry, "Label8");
    QCOMPARE(s.boxes.shown, QStringList({kHelp}));
    QCOMPARE(s.boxes.parents, QList<const QWidget*>{entry});
}

void TestForm1::helpLabel_blinks()
{
    Screens s;
    Form1* entry = s.open("1");
    QVERIFY(entry);
    auto* label = control<QLabel>(entry, "Label8");
    auto* timer = entry->findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1500);

    const QColor pink(0xFF, 0xC0, 0xC0);
    const QColor yellow(0xFF, 0xFF, 0xC0);
    QCOMPARE(backgroundColour(label), pink);
    // 3000 ms are two intervals of the timer, enough for the first tick to arrive even if it comes
    // late.
    QTRY_COMPARE_WITH_TIMEOUT(backgroundColour(label), yellow, 3000);
    // The further changes are made by direct calls, so the test need not wait for more ticks. Each
    // call switches to the other colour.
    entry->blinkHelp();
    QCOMPARE(backgroundColour(label), pink);
    entry->blinkHelp();
    QCOMPARE(backgroundColour(label), yellow);
}

void TestForm1::consumeOnNonNumber_showsMessageAndKeepsState()
{
    Screens s;
    Form1* entry = s.open("3");
    QVERIFY(entry);
    // A stock that is not a number cannot be reduced. The message names the field, the wrong text
    // stays for correction, and the state must not turn to Consumed.
    type(entry, "Text6", "x");
    const QStringList before = boxTexts(entry);
    click(entry, "Command4");
    QCOMPARE(s.boxes.shown, QStringList({QStringLiteral("在庫数が数値ではありません。")}));
    QCOMPARE(boxTexts(entry), before);
    QCOMPARE(entry->buttonState(), Form1::ButtonState::Unwritten);
}

void TestForm1::failedWrite_keepsFileBoxesAndState_data()
{
    QTest::addColumn<bool>("consumeFirst");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<Form1::ButtonState>("state");
    QTest::addColumn<QString>("reason");
    // The amount is stored as a 16-bit number, which ends at 32767. With 32700 in Text11, one more
    // piece at 100 yen would give 32800.
    const QString limit = QStringLiteral("累計金額が32767円を超えるため書き込めません。");
    QTest::newRow("limit, opened") << false << false << Form1::ButtonState::Unwritten << limit;
    QTest::newRow("limit, consumed") << true << false << Form1::ButtonState::Consumed << limit;
    // The reason for a full disk comes with a text that is not fixed here, so the empty string
    // means that only the end of the message is compared.
    QTest::newRow("full disk, opened") << false << true << Form1::ButtonState::Unwritten << QString();
    QTest::newRow("full disk, consumed") << true << true << Form1::ButtonState::Consumed << QString();
}

void TestForm1::failedWrite_keepsFileBoxesAndState()
{
    QFETCH(bool, consumeFirst);
    QFETCH(bool, fullDisk);
    QFETCH(Form1::ButtonState, state);
    QFETCH(QString, reason);

    Screens s;
    Form1* entry = s.open("3");
    QVERIFY(entry);
    if (consumeFirst)
        click(entry, "Command4");
    if (fullDisk) {
        // A new product past the end: the append meets the full disk.
        type(entry, "Text1", "9");
    } else {
        type(entry, "Text11", "32700");
    }
    type(entry, "Combo3", "1");
    type(entry, "Text10", "100");
    const QStringList before = boxTexts(entry);
    const QByteArray file = s.catalogueFileBytes();

    {
        // The optional sets the limit only in the full disk rows, and the block lifts it right
        // after the click, before the test goes on to use files again.
        std::optional<FileSizeLimit> full;
        if (fullDisk)
            full.emplace(file.size());
        click(entry, "Command6");
    }
    QCOMPARE(s.boxes.shown.size(), 1);
    const QString nothingWritten = QStringLiteral("\n何も書き込んでいません。「一覧」で一覧に戻れます。");
    // The end of the message tells the user that nothing was written and how to get back to the
    // list.
    QVERIFY2(s.boxes.shown.first().endsWith(nothingWritten), qPrintable(s.boxes.shown.first()));
    if (!reason.isEmpty())
        QCOMPARE(s.boxes.shown.first(), reason + nothingWritten);
    QCOMPARE(s.catalogueFileBytes(), file);
    QCOMPARE(boxTexts(entry), before);
    QCOMPARE(entry->buttonState(), state);
    // The steps stay as the state has them; the way back opens, so a catalogue that cannot be written never keeps
    // the user here.
    QCOMPARE(button(entry, "Command1")->isEnabled(), !consumeFirst);
    // Differs from buttonStates_followTable: after a failed write the button is green and the way
    // back is open, although the state may still be Consumed or Unwritten.
    QCOMPARE(backgroundColour(button(entry, "Command6")), kGreen);
    QVERIFY(button(entry, "Command7")->isEnabled());

    // Enabled is not enough: the button must really lead back, and leaving must not write
    // anything.
    click(entry, "Command7");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!s.entry);
    QVERIFY(s.list->isVisible());
    QCOMPARE(s.catalogueFileBytes(), file);
}

void TestForm1::fullWidthNumbers_fromInputMethod_bookThePurchase_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("countShown");
    QTest::addColumn<QString>("priceShown");
    // All rows book the same purchase, two pieces at 120 yen, in different spellings. Full-width
    // characters are shown as their ASCII counterparts, and an ideographic space becomes a plain
    // one.
    QTest::newRow("digits") << u"２"_qs << u"１２０"_qs << "2"
                            << "120";
    QTest::newRow("sign, decimal point, ideographic spaces") << u"＋２"_qs << u"\u3000１２０．０\u3000"_qs << "+2"
                                                             << " 120.0 ";
    // 1.2E2 is 120, so the exponent form must be accepted as a number too.
    QTest::newRow("exponent") << u"２"_qs << u"１．２Ｅ２"_qs << "2"
                              << "1.2E2";
}

// Record 3: lowest 95, stock 2, 3 bought for 300; two more at 120 make the average 108 and the stock 4.
void TestForm1::fullWidthNumbers_fromInputMethod_bookThePurchase()
{
    QFETCH(QString, count);
    QFETCH(QString, price);
    QFETCH(QString, countShown);
    QFETCH(QString, priceShown);
    Screens s;
    Form1* entry = s.open("3");
    QVERIFY(entry);
    clickInto(entry, "Combo3");
    commitText(count);
    clickInto(entry, "Text10");
    commitText(price);
    // Each box shows the number as it is read.
    QCOMPARE(combo(entry, "Combo3")->currentText(), countShown);
    QCOMPARE(edit(entry, "Text10")->text(), priceShown);

    click(entry, "Command6");
    QCOMPARE(s.boxes.shown, QStringList());
    // Reads record 3 from the disk and not from the boxes. The temporary byte array lives until
    // the end of this statement, long enough for fromBytes().
    const ProductRecord written =
        ProductRecord::fromBytes(s.catalogueFileBytes().constData() + 2 * ProductRecord::kSize);
    QCOMPARE(written.totalCount, qint16(5));
    QCOMPARE(written.stock, qint16(4));
    QCOMPARE(written.averagePrice, qint16(108));
    // 300 + 2 * 120 = 540, and 540 / 5 = 108.
    QCOMPARE(written.totalAmount, qint16(540));
}

void TestForm1::fullWidthRecordNumber_fromInputMethod_steps()
{
    Screens s;
    Form1* entry = s.open("1");
    QVERIFY(entry);
    clickInto(entry, "Text1");
    commitText(u"\u3000３"_qs);
    // The converted space stays in the box and does not disturb the reading: " 3" counts as 3, and
    // the step leads to 4.
    QCOMPARE(edit(entry, "Text1")->text(), " 3");
    click(entry, "Command2"); // ＞
    QCOMPARE(s.boxes.shown, QStringList());
    QCOMPARE(edit(entry, "Text1")->text(), "4");
    QCOMPARE(edit(entry, "Text2")->text(), field("石けん", 50));
    clickInto(entry, "Text1");
    // This character is not the ASCII hyphen. It must be converted as well, or the number could
    // not be read.
    commitText(u"−２"_qs); // the minus sign
    QCOMPARE(edit(entry, "Text1")->text(), "-2");
}

void TestForm1::yenSign_storedAs5C_showsAsYenAndWritesBackSameBytes()
{
    // As Windows keeps them: 5C, the yen sign, in every text field and in the name lists.
    ProductRecord record = product(QStringLiteral("特売\\98"), 98, 3);
    record.category = QStringLiteral("\\");
    record.maker = QStringLiteral("\\印");
    record.cheapestStore = QStringLiteral("\\100ショップ");
    Screens s({record});
    writeFileBytes(s.path(QString::fromUtf16(kCategoryListFileName)), "\\\r\n");
    // The hexadecimal bytes are the two-byte characters of ショップ as the file stores them. They are
    // written as bytes because the source text itself has another encoding.
    writeFileBytes(s.path(QString::fromUtf16(kStoreListFileName)), "\\100\x83\x56\x83\x87\x83\x62\x83\x76\r\n");
    // The four text fields come first in a record: 10 + 30 + 50 + 20 = 110 bytes. The numbers
    // behind them change with the purchase below and are left out of the comparison.
    const QByteArray texts = s.catalogueFileBytes().left(110);
    QVERIFY(texts.contains("\\98"));

    Form1* entry = s.open("1");
    QVERIFY(entry);
    // The yen sign and the digits take one byte each, so the name has 2 * 2 + 3 = 7 bytes and 43
    // spaces follow. The field() helper would count two bytes for every character.
    QCOMPARE(edit(entry, "Text2")->text(), u"特売¥98"_qs + QString(43, u' '));
    QCOMPARE(edit(entry, "Text3")->text(), u"¥印"_qs + QString(27, u' '));
    QCOMPARE(combo(entry, "Combo1")->currentText(), u"¥"_qs + QString(9, u' '));
    QCOMPARE(combo(entry, "Combo2")->currentText(), u"¥100ショップ"_qs + QString(8, u' '));
    QCOMPARE(items(combo(entry, "Combo1")), QStringList{u"¥"_qs});
    QCOMPARE(items(combo(entry, "Combo2")), QStringList{u"¥100ショップ"_qs});

    type(entry, "Combo3", "1");
    type(entry, "Text10", "98");
    click(entry, "Command6");
    QCOMPARE(s.boxes.shown, QStringList());
    // The yen sign on the screen must go back to 5C. Any other code would change the names in the
    // file merely by writing a purchase.
    QCOMPARE(s.catalogueFileBytes().left(110), texts);
    QCOMPARE(edit(entry, "Text2")->text(), u"特売¥98"_qs + QString(43, u' '));
}

// On the screen the two keys give different characters, but both must end up as the same byte 5C.
void TestForm1::yenSign_typed_writes5C_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("character");
    QTest::newRow("yen key") << int(Qt::Key_yen) << u"¥"_qs;
    QTest::newRow("backslash key") << int(Qt::Key_Backslash) << u"\\"_qs;
}

void TestForm1::yenSign_typed_writes5C()
{
    QFETCH(int, key);
    QFETCH(QString, character);
    Screens s;
    Form1* entry = s.open("1");
    QVERIFY(entry);
    clickInto(entry, "Text2");
    commitText(u"特売"_qs);
    pressKey(Qt::Key(key), character);
    QTest::keyClicks(QApplication::focusWidget(), "98");
    // Until the write the box shows the character as it was typed, so a backslash is still a
    // backslash here.
    QCOMPARE(edit(entry, "Text2")->text(), u"特売"_qs + character + u"98"_qs);
    // The store box takes the key first and the committed text after it, the other way round than
    // the name box, so the character is tested at the start of a text too.
    clickInto(entry, "Combo2");
    pressKey(Qt::Key(key), character);
    commitText(u"店"_qs);
    type(entry, "Combo3", "1");
    type(entry, "Text10", "98");
    click(entry, "Command6");
    QCOMPARE(s.boxes.shown, QStringList());

    const QByteArray record = s.catalogueFileBytes().left(ProductRecord::kSize);
    // The name starts after category and maker, at 10 + 30 = 40. Its 7 bytes are filled up with 43
    // spaces to 50.
    QCOMPARE(record.mid(40, 50), QByteArray::fromHex("93c194845c3938") + QByteArray(43, ' '));
    // The store starts at 40 + 50 = 90; 3 bytes and 17 spaces make up its 20.
    QCOMPARE(record.mid(90, 20), QByteArray::fromHex("5c9358") + QByteArray(17, ' '));
    // Read back, 5C is the yen sign.
    QCOMPARE(edit(entry, "Text2")->text(), u"特売¥98"_qs + QString(43, u' '));
    QCOMPARE(combo(entry, "Combo2")->currentText(), u"¥店"_qs + QString(17, u' '));
}

// Provides main() with the QApplication that initTestCase() casts to. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
