// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/rules/weekdaynotes.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/common/clickablelabel.h"
#include "ui/common/look.h"
#include "ui/common/twips.h"
#include "ui/notes/form3.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <utility>

using namespace core;

namespace {

// Opens a real Form3 on a temporary folder, edits its boxes through widgets and simulated input,
// then compares the files' bytes and the recorded messages with what is expected. Bytes go in
// through writeNotes(), open() shows them, clickOk() starts the save, and noteBytes() or
// fileBytes() reads the result. Files must be in place before open(), and an answer to a question
// must be set before the click that raises it. The folder and the fake message boxes are shared by
// the test methods and replaced by init() before each run. File names are listed Monday first, so
// day 4 is at index 3, "moku.rtf".
const QStringList kNoteFiles{"getu.rtf", "kaa.rtf", "sui.rtf", "moku.rtf", "kin.rtf", "do.rtf", "niti.rtf"};

// Code page 932 bytes of 特売 (bargain).
const QByteArray kBargain = QByteArray::fromHex("93c19484");

// Opening words shared by the tests of the question about unsaveable characters. The day names and
// characters found are appended to it.
const QString kLostQuestionStart = u"次のお買得情報には、保存できない文字があります。\n\n"_qs;

// Seven notes of their own, one of them empty, one with a blank middle line and no final line end.
QList<QByteArray> sampleNotes()
{
    // Index 0 is Monday. The entries differ in what a careless load and save would alter: missing
    // or repeated line ends, outer spaces, a lone CR LF and an empty file.
    return {QByteArray::fromHex("9791203938897e0d0a0d0a") + kBargain,
            QByteArray(""),
            QByteArray("a\r\nb\r\n"),
            QByteArray("  spaces  "),
            QByteArray("\r\n"),
            kBargain + "\r\n\r\n\r\nx",
            QByteArray("Sunday")};
}

// Call this after the file is written, because ReadWrite would create a missing one; the same mode
// keeps the existing contents. A failing QVERIFY leaves only this helper, and the calling test
// carries on.
void setOldModificationTime(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
}

} // namespace

// Qt Test runs the private slots as tests, with initTestCase() once at the start and init() before
// each test and each data row. A slot ending in _data supplies the rows for the test of the same
// name. The plain private methods are helpers and are not run by themselves.
class TestForm3 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance())); }
    void init();

    void layout_placesEveryControl_data();
    void layout_placesEveryControl();
    void window_hasNoCloseBoxAndRefusesClose();
    void colours_sundayStandsOut();
    void tabOrder_runsMondayToSundayThenOk();
    void enter_makesNewLine_okIsNoDefault();

    void ok_roundTripsNotesByteForByte();
    void ok_withoutChange_leavesEveryFileUntouched();
    void ok_writesAndQuestionsOnlyChangedNotes();
    void ok_charactersStoredInWindowsForms_areNotQuestioned_data();
    void ok_charactersStoredInWindowsForms_areNotQuestioned();
    void ok_emptyBox_savesZeroBytes();
    void ok_createsMissingNotes();
    void paste_keepsPlainCharactersOnly();
    void yenSign_showsAsYenAndWritesAs5C();

    void lostCharacters_askedOnceThenSavedAsQuestionMarks();
    void lostCharacters_cancel_savesNothing();

    void failingSave_ok_returnsWithoutSavingTheRest();
    void failingSave_cancel_staysWithBoxesAsTyped();
    void unreadableNote_saysSoAndIsNotOverwritten();
    void tooLargeNote_isShownReadOnlyAndNeverWritten();

private:
    // Takes day numbers from 1 for Monday to 7 for Sunday; anything else is outside the list and
    // trips the assertion in at() in debug builds.
    QString notePath(int day) const { return m_dir->filePath(kNoteFiles.at(day - 1)); }
    void writeNotes(const QList<QByteArray>& notes);
    QList<QByteArray> noteBytes() const;
    std::unique_ptr<Form3> open();
    static void clickOk(Form3& editor);

    // Held by pointer so that init() can put a new folder in its place, which deletes the old one
    // with all its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeMessageBoxes m_boxes;
};

void TestForm3::init()
{
    // Without a new folder, notes saved by one test would be loaded by the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Forgets the messages recorded so far, so that checks on the size of "shown" count from zero.
    m_boxes = FakeMessageBoxes();
}

void TestForm3::writeNotes(const QList<QByteArray>& notes)
{
    // The list needs an entry for all seven days, since it is read by day and not by its own
    // length.
    for (int day = kMonday; day <= kSunday; ++day)
        writeFileBytes(notePath(day), notes.at(day - 1));
}

QList<QByteArray> TestForm3::noteBytes() const
{
    // A path without a regular file gives the text "<missing>" and not a gap, so the result keeps
    // seven entries and index day - 1 stays right.
    QList<QByteArray> bytes;
    for (int day = kMonday; day <= kSunday; ++day)
        bytes << fileBytes(notePath(day));
    return bytes;
}

std::unique_ptr<Form3> TestForm3::open()
{
    // The notes are already in the boxes when this returns, so files written later are not seen.
    // The caller owns the editor and may destroy it even while close() is still refused.
    auto editor = std::make_unique<Form3>(m_boxes, m_dir->path());
    editor->show();
    // Keys are often sent to QApplication::focusWidget(), which needs this window to be the active
    // one.
    QApplication::setActiveWindow(editor.get());
    return editor;
}

void TestForm3::clickOk(Form3& editor)
{
    // The click is handled before mouseClick() returns, and the fake boxes answer at once, so
    // callers can check files and signals on the next line.
    auto* ok = editor.findChild<QPushButton*>("Command1");
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

void TestForm3::layout_placesEveryControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    // Places are left, top, width and height in twips. Each day label reaches a little into the
    // box below it: Label3 ends at 60 + 375 = 435, while RichTextBox3 starts at 360.
    QTest::newRow("Label1") << "Label1" << u"月曜日"_qs << twipsRect(120, 60, 1635, 315);
    QTest::newRow("Label2") << "Label2" << u"火曜日"_qs << twipsRect(4260, 60, 1695, 315);
    QTest::newRow("Label3") << "Label3" << u"水曜日"_qs << twipsRect(8400, 60, 1575, 375);
    QTest::newRow("Label4") << "Label4" << u"木曜日"_qs << twipsRect(180, 2400, 1515, 375);
    QTest::newRow("Label5") << "Label5" << u"金曜日"_qs << twipsRect(4260, 2400, 1575, 315);
    QTest::newRow("Label6") << "Label6" << u"土曜日"_qs << twipsRect(8400, 2400, 1515, 315);
    QTest::newRow("Label7") << "Label7" << u"日曜日"_qs << twipsRect(120, 4680, 1515, 315);
    // The boxes are expected to be empty because no notes are written for this test. Columns are
    // 4140 twips apart and boxes 3975 wide, leaving a gap of 165.
    QTest::newRow("RichTextBox1") << "RichTextBox1" << QString() << twipsRect(120, 360, 3975, 1875);
    QTest::newRow("RichTextBox2") << "RichTextBox2" << QString() << twipsRect(4260, 360, 3975, 1875);
    QTest::newRow("RichTextBox3") << "RichTextBox3" << QString() << twipsRect(8400, 360, 3975, 1875);
    QTest::newRow("RichTextBox4") << "RichTextBox4" << QString() << twipsRect(120, 2700, 3975, 1875);
    QTest::newRow("RichTextBox5") << "RichTextBox5" << QString() << twipsRect(4260, 2700, 3975, 1875);
    QTest::newRow("RichTextBox6") << "RichTextBox6" << QString() << twipsRect(8400, 2700, 3975, 1875);
    QTest::newRow("RichTextBox7") << "RichTextBox7" << QString() << twipsRect(120, 4980, 3975, 1875);
    QTest::newRow("Label8") << "Label8" << u"曜日ごとにお買得情報を記入してください"_qs
                            << twipsRect(4380, 4860, 5055, 675);
    QTest::newRow("Command1") << "Command1"
                              << "OK" << twipsRect(10140, 6180, 2055, 615);
}

void TestForm3::layout_placesEveryControl()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    // Runs once per row, so the window checks below are repeated on a new editor for each control.
    const auto editor = open();
    QCOMPARE(editor->windowTitle(), u"お買得情報入力"_qs);
    QCOMPARE(editor->size(), QSize(twips(12525), twips(7005)));
    // Equal minimum and maximum sizes mean the user cannot resize the window, which keeps the
    // fixed places valid.
    QCOMPARE(editor->minimumSize(), editor->maximumSize());
    auto* widget = editor->findChild<QWidget*>(name);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QCOMPARE(widget->geometry(), place);
    // The kind of widget decides which checks apply. Whatever is neither a label nor a button has
    // to be a text box, or the last branch fails.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->frameShape(), QFrame::Box);
        // Label8 holds the instructions and starts at the top left; the day labels are centred.
        QCOMPARE(label->alignment(), name == "Label8" ? Qt::AlignLeft | Qt::AlignTop : Qt::Alignment(Qt::AlignCenter));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), text);
    } else {
        auto* box = qobject_cast<QPlainTextEdit*>(widget);
        QVERIFY(box);
        QCOMPARE(box->toPlainText(), text);
    }
    // Fifteen controls and nothing else.
    QCOMPARE(editor->findChildren<QLabel*>().size(), 8);
    // findChildren() also searches nested widgets, so an extra control fails here even though no
    // row names it.
    QCOMPARE(editor->findChildren<QPlainTextEdit*>().size(), 7);
    QCOMPARE(editor->findChildren<QPushButton*>().size(), 1);
}

void TestForm3::window_hasNoCloseBoxAndRefusesClose()
{
    const auto editor = open();
    // Leaving out the button is not enough, since a window manager can still ask a window to
    // close. The refusal itself is checked through close(), which returns false when the request
    // is turned down.
    QVERIFY(!(editor->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(editor->windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!editor->close());
    QVERIFY(editor->isVisible());
    // The spy counts only signals sent after it is made, so it has to exist before the click.
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    clickOk(*editor);
    QCOMPARE(back.count(), 1);
    // Once it has asked to return, whoever opened it may close it.
    QVERIFY(editor->close());
}

void TestForm3::colours_sundayStandsOut()
{
    const auto editor = open();
    QCOMPARE(backgroundColour(editor.get()), QColor(0x40, 0x40, 0x40));
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label8"})
        QCOMPARE(backgroundColour(editor->findChild<QWidget*>(name)), QColor(0xFF, 0xFF, 0xFF));
    // Sunday alone has the reddish background; the label with the instructions is white like the
    // weekdays.
    QCOMPARE(backgroundColour(editor->findChild<QWidget*>("Label7")), QColor(0xFF, 0x80, 0x80));
}

void TestForm3::tabOrder_runsMondayToSundayThenOk()
{
    const auto editor = open();
    // Focus arrives only once the window is active. Without this wait focusWidget() could be null,
    // and the loop below dereferences it.
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    QCOMPARE(QApplication::focusWidget(), editor->noteBox(kMonday));
    QStringList order;
    // The name is noted before Tab is pressed, so eight rounds record eight stops and the last Tab
    // has to wrap round to Monday.
    for (int i = 0; i < 8; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"RichTextBox1", "RichTextBox2", "RichTextBox3", "RichTextBox4", "RichTextBox5",
                                 "RichTextBox6", "RichTextBox7", "Command1"}));
    QCOMPARE(QApplication::focusWidget()->objectName(), "RichTextBox1");
    // Tab moves on and types nothing.
    QCOMPARE(editor->noteBox(kMonday)->toPlainText(), QString());
}

void TestForm3::enter_makesNewLine_okIsNoDefault()
{
    const auto editor = open();
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    QTest::keyClicks(editor->noteBox(kMonday), "a");
    QTest::keyClick(editor->noteBox(kMonday), Qt::Key_Return);
    QTest::keyClicks(editor->noteBox(kMonday), "b");
    QCOMPARE(editor->noteBox(kMonday)->toPlainText(), "a\nb");
    QCOMPARE(back.count(), 0);
    auto* ok = editor->findChild<QPushButton*>("Command1");
    // Qt lets Enter press a default or auto-default button in a dialog, and switches autoDefault
    // on by itself for buttons inside a QDialog. Either would let Enter leave the editor while a
    // note is being typed.
    QVERIFY(!ok->isDefault());
    QVERIFY(!ok->autoDefault());
}

void TestForm3::ok_roundTripsNotesByteForByte()
{
    writeNotes(sampleNotes());
    const auto editor = open();
    // CR LF in the file is a single \n in the box, and the note ends without a line end just as
    // the file does.
    QCOMPARE(editor->noteBox(kMonday)->toPlainText(), u"卵 98円\n\n特売"_qs);
    QCOMPARE(editor->noteBox(2)->toPlainText(), QString());
    QCOMPARE(editor->noteBox(3)->toPlainText(), "a\nb\n");
    QCOMPARE(editor->noteBox(kSunday)->toPlainText(), "Sunday");

    // Only Tuesday is edited, so the other six files must come back with exactly the bytes they
    // had.
    editor->noteBox(2)->setPlainText(u"火曜は\n卵の特売"_qs);
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    clickOk(*editor);
    QCOMPARE(back.count(), 1);
    QCOMPARE(m_boxes.shown, QStringList());
    QList<QByteArray> expected = sampleNotes();
    expected[1] = QByteArray::fromHex("89ce976a82cd0d0a979182cc") + kBargain; // 火曜は CR LF 卵の特売
    QCOMPARE(noteBytes(), expected);

    // A fresh editor shows what was saved.
    const auto again = open();
    QCOMPARE(again->noteBox(2)->toPlainText(), u"火曜は\n卵の特売"_qs);
}

void TestForm3::ok_withoutChange_leavesEveryFileUntouched()
{
    QList<QByteArray> notes = sampleNotes();
    // U+FFFD cannot be turned back into the byte 80, so encoding the box text again would damage
    // this note. It survives only because an unedited note is not written.
    notes[2] = QByteArray::fromHex("6180620d0a");       // a byte code page 932 leaves undefined, shown as U+FFFD
    notes[4] = QByteArray::fromHex("3130817e8e9e8160"); // 10×時～
    writeNotes(notes);
    // Comparing bytes would miss a rewrite with identical contents; a year other than 2001 gives
    // it away.
    for (int day = kMonday; day <= kSunday; ++day)
        setOldModificationTime(notePath(day));
    const auto editor = open();
    QCOMPARE(editor->noteBox(3)->toPlainText(), u"a\uFFFDb\n"_qs);
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    clickOk(*editor);
    QCOMPARE(back.count(), 1);
    QCOMPARE(m_boxes.shown, QStringList());
    QCOMPARE(noteBytes(), notes);
    for (int day = kMonday; day <= kSunday; ++day)
        QCOMPARE(QFileInfo(notePath(day)).lastModified().date().year(), 2001);
}

void TestForm3::ok_writesAndQuestionsOnlyChangedNotes()
{
    QList<QByteArray> notes = sampleNotes();
    // Monday holds a byte that cannot be saved again from its text, but it is not edited, so the
    // question must not mention it.
    notes[0] = QByteArray("\x80 old");
    writeNotes(notes);
    for (int day = kMonday; day <= kSunday; ++day)
        setOldModificationTime(notePath(day));
    const auto editor = open();
    // Typed and taken back again: the text is what was loaded, so the note is untouched.
    QPlainTextEdit* sunday = editor->noteBox(kSunday);
    sunday->setFocus();
    // The caret goes to the end so that Backspace removes the typed x and leaves "Sunday" as it
    // was loaded.
    sunday->moveCursor(QTextCursor::End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    editor->noteBox(2)->setPlainText(u"café"_qs);
    // Has to come before the click, because the question is asked and answered while the click is
    // being handled.
    m_boxes.setNextAnswer(true);
    clickOk(*editor);
    QCOMPARE(m_boxes.shown.size(), 1);
    QVERIFY(m_boxes.shown.first().startsWith(kLostQuestionStart + u"火曜日：é\n\n"_qs));
    notes[1] = QByteArray("caf?");
    QCOMPARE(noteBytes(), notes);
    // Both sides are booleans: the old year must remain for all days but Tuesday, and must be gone
    // for Tuesday.
    for (int day = kMonday; day <= kSunday; ++day)
        QCOMPARE(QFileInfo(notePath(day)).lastModified().date().year() == 2001, day != 2);
}

void TestForm3::ok_charactersStoredInWindowsForms_areNotQuestioned_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");
    // 〜 is what Linux input methods type; it is stored as Windows stores ～.
    QTest::newRow("sale hours") << u"10時〜12時 タイムセール"_qs
                                << QByteArray::fromHex("31308e9e816031328e9e20835e83438380835a815b838b");
    // Three characters become three pairs of bytes, 81 7C, 81 61 and 81 91, and none of them a
    // question mark.
    QTest::newRow("minus, double bar, cent") << u"−‖¢"_qs << QByteArray::fromHex("817c81618191");
}

void TestForm3::ok_charactersStoredInWindowsForms_areNotQuestioned()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);
    const auto editor = open();
    editor->noteBox(kMonday)->setPlainText(typed);
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    clickOk(*editor);
    QCOMPARE(m_boxes.shown, QStringList());
    QCOMPARE(back.count(), 1);
    // No file existed before the click, so these bytes come from the typed text alone.
    QCOMPARE(fileBytes(notePath(kMonday)), saved);
}

void TestForm3::ok_emptyBox_savesZeroBytes()
{
    writeNotes(sampleNotes());
    const auto editor = open();
    editor->noteBox(kMonday)->clear();
    clickOk(*editor);
    // An emptied note stays as a file of zero bytes. A deleted one would read as "<missing>" and
    // fail here.
    QCOMPARE(fileBytes(notePath(kMonday)), QByteArray(""));
}

void TestForm3::ok_createsMissingNotes()
{
    const auto editor = open();
    QCOMPARE(m_boxes.shown, QStringList());
    editor->noteBox(kSunday)->setPlainText("x\ny");
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    clickOk(*editor);
    QCOMPARE(back.count(), 1);
    QCOMPARE(fileBytes(notePath(kSunday)), QByteArray("x\r\ny"));
    // Boxes left blank still get their files when these were missing, so an unchanged text alone
    // does not prevent a write.
    for (int day = kMonday; day < kSunday; ++day)
        QCOMPARE(fileBytes(notePath(day)), QByteArray(""));
}

void TestForm3::paste_keepsPlainCharactersOnly()
{
    const auto editor = open();
    // The clipboard takes ownership of this object, so it must not be deleted here.
    auto* formatted = new QMimeData;
    // Both forms are offered, as a browser would do; the saved bytes must come from the plain one,
    // without tags or colour.
    formatted->setHtml(u"<b>卵</b> <span style='color:red'>98円</span>"_qs);
    formatted->setText(u"卵 98円"_qs);
    QApplication::clipboard()->setMimeData(formatted);
    editor->noteBox(kMonday)->paste();
    clickOk(*editor);
    QCOMPARE(fileBytes(notePath(kMonday)), QByteArray::fromHex("9791203938897e"));
}

void TestForm3::yenSign_showsAsYenAndWritesAs5C()
{
    // In the file the yen sign is the single byte 5C, which C++ writes as a backslash.
    writeFileBytes(notePath(kMonday), kBargain + "\\98");
    const auto editor = open();
    QPlainTextEdit* monday = editor->noteBox(kMonday);
    QCOMPARE(monday->toPlainText(), u"特売¥98"_qs);
    QCOMPARE(QApplication::focusWidget(), monday);
    monday->moveCursor(QTextCursor::End);
    for (const auto& [key, text] :
         {std::pair{Qt::Key_Space, u" "_qs}, std::pair{Qt::Key_yen, u"¥"_qs}, std::pair{Qt::Key_Backslash, u"\\"_qs}}) {
        // The event is built by hand so that it carries exactly the given text, including the yen
        // sign, which is not ASCII.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    clickOk(*editor);
    QCOMPARE(m_boxes.shown, QStringList());
    // After the space come two 5C bytes, one from the typed yen sign and one from the typed
    // backslash. Both are saved alike and neither counts as lost.
    QCOMPARE(fileBytes(notePath(kMonday)), kBargain + "\\98 \\\\");
}

void TestForm3::lostCharacters_askedOnceThenSavedAsQuestionMarks()
{
    const auto editor = open();
    // The emoji takes two UTF-16 units but is one character: it is listed once in the question and
    // becomes one question mark, giving "caf? ?".
    editor->noteBox(kMonday)->setPlainText(u"café \U0001F600"_qs);
    editor->noteBox(kSunday)->setPlainText(u"\U0001F600 again é"_qs);
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    m_boxes.setNextAnswer(true);
    clickOk(*editor);
    // Two notes have lost characters, yet there is a single question with a line for each day, its
    // characters in the order they appear in the text.
    QCOMPARE(m_boxes.shown.size(), 1);
    QCOMPARE(m_boxes.shown.first(), kLostQuestionStart +
                                        u"月曜日：é\U0001F600\n日曜日：\U0001F600é\n\n"
                                        u"これらの文字は「?」などに置き換えて保存されます。このまま保存しますか？\n"
                                        u"（キャンセルを押すと入力画面に戻ります。）"_qs);
    QCOMPARE(back.count(), 1);
    QCOMPARE(fileBytes(notePath(kMonday)), QByteArray("caf? ?"));
    QCOMPARE(fileBytes(notePath(kSunday)), QByteArray("? again ?"));
}

void TestForm3::lostCharacters_cancel_savesNothing()
{
    writeNotes(sampleNotes());
    const auto editor = open();
    editor->noteBox(3)->setPlainText(u"\U0001F95A"_qs);
    // Monday could be saved without loss and comes before Wednesday. That it stays unwritten shows
    // the question is asked before the first write.
    editor->noteBox(kMonday)->setPlainText("changed");
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    m_boxes.setNextAnswer(false);
    clickOk(*editor);
    QCOMPARE(back.count(), 0);
    QCOMPARE(noteBytes(), sampleNotes());
    QCOMPARE(editor->noteBox(3)->toPlainText(), u"\U0001F95A"_qs);
    QVERIFY(editor->isVisible());
    // Cancelling sends no returnRequested, so the window goes on refusing to close.
    QVERIFY(!editor->close());
}

void TestForm3::failingSave_ok_returnsWithoutSavingTheRest()
{
    writeNotes(sampleNotes());
    const auto editor = open();
    for (int day = kMonday; day <= kSunday; ++day)
        editor->noteBox(day)->setPlainText(QString("new %1").arg(day));
    // Thursday's file is replaced by a folder while the editor is open.
    QVERIFY(QFile::remove(notePath(4)));
    // A folder of that name cannot be opened as a file, which makes the save fail at Thursday
    // exactly.
    QVERIFY(QDir(m_dir->path()).mkdir("moku.rtf"));
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    m_boxes.setNextAnswer(true);
    clickOk(*editor);
    QCOMPARE(m_boxes.shown,
             QStringList{u"ファイル「moku.rtf」を開けませんでした。\n通常のファイルではありません\n\n"
                         u"木曜日のお買得情報（moku.rtf）を保存できませんでした。"
                         u"残りを保存せずに一覧に戻りますか？\n"
                         u"（キャンセルを押すと入力画面に戻ります。入力した内容はそのまま残ります。）"_qs});
    QCOMPARE(back.count(), 1);
    const QList<QByteArray> old = sampleNotes();
    // Notes are saved in day order and saving stops at the first failure: days 1 to 3 are new, day
    // 4 is a folder and reads as "<missing>", days 5 to 7 keep their old bytes.
    QCOMPARE(noteBytes(), (QList<QByteArray>{"new 1", "new 2", "new 3", "<missing>", old[4], old[5], old[6]}));
}

void TestForm3::failingSave_cancel_staysWithBoxesAsTyped()
{
    writeNotes(sampleNotes());
    const auto editor = open();
    // These characters can all be encoded, so no question about lost ones comes first and the only
    // message is the failed write.
    editor->noteBox(2)->setPlainText(u"火曜の特売"_qs);
    const QByteArray before = fileBytes(notePath(2));
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    {
        // A disk that takes nothing more.
        const FileSizeLimit limit(0);
        m_boxes.setNextAnswer(false);
        clickOk(*editor);
    }
    QCOMPARE(m_boxes.shown.size(), 1);
    QCOMPARE(m_boxes.parents, QList<const QWidget*>{editor.get()});
    // Monday is untouched and not written; Tuesday's is the first write.
    QVERIFY(m_boxes.shown.first().startsWith(u"ファイル「kaa.rtf」に書き込めませんでした。"_qs));
    QCOMPARE(back.count(), 0);
    // A failed write must leave the earlier contents in place.
    QCOMPARE(noteBytes(), sampleNotes());
    QCOMPARE(editor->noteBox(2)->toPlainText(), u"火曜の特売"_qs);
    QVERIFY(!editor->close());

    // With room again, the next "OK" saves everything.
    clickOk(*editor);
    // No answer is prepared for this second click, because a save that succeeds asks nothing. The
    // typed text was still in the box, so it counts as changed and is written.
    QCOMPARE(back.count(), 1);
    QCOMPARE(fileBytes(notePath(2)), QByteArray::fromHex("89ce976a82cc") + kBargain);
    QVERIFY(fileBytes(notePath(2)) != before);
}

void TestForm3::unreadableNote_saysSoAndIsNotOverwritten()
{
    writeNotes(sampleNotes());
    QVERIFY(QFile::remove(notePath(6)));
    QVERIFY(QDir(m_dir->path()).mkdir("do.rtf"));
    // With a file inside, the folder can be neither removed by a plain rmdir nor replaced by
    // renaming a file over it, so the check that it is still a folder has real force.
    writeFileBytes(QDir(notePath(6)).filePath("inner"), "x");
    QVERIFY(QFile::remove(notePath(kSunday)));
    const auto editor = open();
    // Saturday cannot be read; Sunday is just missing and counts as no note.
    QCOMPARE(m_boxes.shown,
             QStringList{u"次のお買得情報を読み込めませんでした。空欄で表示します。\n\n"
                         u"土曜日：ファイル「do.rtf」を読み込めませんでした。\n通常のファイルではありません\n\n"
                         u"空欄のままOKを押しても、このファイルは書き換えません。"_qs});
    QCOMPARE(m_boxes.parents, QList<const QWidget*>{editor.get()});
    QCOMPARE(editor->noteBox(6)->toPlainText(), QString());
    QCOMPARE(editor->noteBox(kSunday)->toPlainText(), QString());
    QSignalSpy back(editor.get(), &Form3::returnRequested);
    clickOk(*editor);
    QCOMPARE(back.count(), 1);
    // The message from opening is still the only one: skipping Saturday on OK is silent and does
    // not count as a failed save.
    QCOMPARE(m_boxes.shown.size(), 1);
    QVERIFY(QFileInfo(notePath(6)).isDir());
    // The missing note is created with zero bytes, unlike the unreadable one, which is left alone.
    QCOMPARE(fileBytes(notePath(kSunday)), QByteArray(""));
}

void TestForm3::tooLargeNote_isShownReadOnlyAndNeverWritten()
{
    QList<QByteArray> notes = sampleNotes();
    // Lines of eleven bytes, "特売" and five digits: the first mebibyte ends one byte into the line numbered 95325.
    QByteArray large;
    // 96000 lines of 11 bytes make 1056000, which is over the limit of 1048576. Five digits are
    // enough for the highest number, so the lines all have the same length.
    for (int i = 0; i < 96000; ++i)
        large += kBargain + QByteArray::number(i).rightJustified(5, '0') + "\r\n";
    notes[1] = large;
    writeNotes(notes);
    const auto editor = open();
    QCOMPARE(m_boxes.shown, QStringList{u"火曜日：ファイル「kaa.rtf」は大きすぎるため、先頭の1MBだけを表示します。\n\n"
                                        u"この欄は読み取り専用です。ファイルはそのまま残ります。"_qs});
    QVERIFY(editor->noteBox(2)->isReadOnly());
    const QString shown = editor->noteBox(2)->toPlainText();
    QVERIFY(shown.startsWith(u"特売00000\n特売00001\n"_qs));
    QVERIFY2(shown.endsWith(u"\n特売95324\n"_qs), qPrintable(shown.right(20)));
    for (int day : {1, 3, 4, 5, 6, 7})
        QVERIFY(!editor->noteBox(day)->isReadOnly());

    // A real change to Monday makes OK save something, so Tuesday's file is tested during an
    // actual write.
    editor->noteBox(1)->setPlainText(QStringLiteral("月曜は特売"));
    clickOk(*editor);
    // Saving the box would have cut the file down to the part shown; all 1056000 bytes must still
    // be there.
    QCOMPARE(fileBytes(notePath(2)), large);
    QCOMPARE(fileBytes(notePath(1)), QByteArray("\x8c\x8e\x97\x6a\x82\xcd") + kBargain);
}

// Supplies main() with the QApplication that initTestCase() casts to. The .moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestForm3)
#include "tst_form3.moc"
