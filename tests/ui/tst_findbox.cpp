// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/history/productsearch.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/common/announce.h"
#include "ui/common/look.h"
#include "ui/list/form2.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

// 25 products; the breads, in every way of writing パン, at records 3, 12 and 25.
QList<ProductRecord> shelf()
{
    // A record's number is its place in the list plus one, so index 2 is record 3. With ten rows
    // to a page the matches lie on page 1 row 3, page 2 row 2 and page 3 row 5, the rows the tests
    // expect.
    QList<ProductRecord> records;
    for (int n = 1; n <= 25; ++n) {
        ProductRecord r;
        r.productName = QStringLiteral("商品%1").arg(n);
        r.averagePrice = 100;
        r.stock = 5;
        records << r;
    }
    records[2].productName = QStringLiteral("食パン");
    records[11].productName = QStringLiteral("ﾛｰﾙﾊﾟﾝ");
    // Only the maker matches here; the name stays "商品25". This record is found only if the search
    // looks at the maker as well.
    records[24].maker = QStringLiteral("ぱん工房");
    return records;
}

// The order of the members matters: the folder comes first because the catalogue and the form take
// its path, and the form comes last so that it is destroyed before the fakes it was given.
struct Screen {
    QTemporaryDir dir;
    Catalogue catalogue{dir.path()};
    FakeMessageBoxes boxes;
    FakeClock clock;
    FakePrinter printer;
    Form2 form{catalogue, boxes, clock, printer, dir.path()};

    Screen()
    {
        // The catalogue is written after the form is constructed but before it is shown, so the
        // form finds the 25 records when it first appears.
        writeCatalogue(dir.path(), shelf());
        form.show();
        // Without an active window there is no focused widget, and key() and type() would have
        // nowhere to send their events.
        QApplication::setActiveWindow(&form);
    }
    template <typename T = QWidget> T* get(const QString& name) const { return controlNamed<T>(form, name); }
    QLineEdit* box() const { return get<QLineEdit>(QStringLiteral("findBox")); }
    // The label may break its text into two lines to fit its narrow space. The break is taken out
    // so that tests compare the wording alone; longCount_fitsItsSpace reads the raw text instead.
    QString count() const { return get<QLabel>(QStringLiteral("findCount"))->text().remove(u'\n'); }
    // The record number in the first row tells which page is shown: 1, 11 or 21 for the first
    // three pages.
    QString first() const { return get<QLineEdit>(QStringLiteral("Text1"))->text(); }
    QLabel* label(int n) const { return get<QLabel>(QStringLiteral("Label%1").arg(n)); }

    // Keys go where a desktop sends them: to the focused widget.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Japanese text arrives from the input method as a committed string.
    void type(const QString& text) const
    {
        // A commit replaces what is selected in the line edit, as typing does. The test that
        // presses Ctrl+F twice relies on this.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
    }
    void find(const QString& text) const
    {
        // Ctrl+F moves the focus to the box first, as the text goes to whatever widget has it. No
        // Enter is sent, so after this call matches are counted but no page has turned.
        key(Qt::Key_F, Qt::ControlModifier);
        type(text);
    }
    // The row whose name carries the found frame, 1..10; 0 for none.
    int framedRow() const
    {
        // QLabel is itself a QFrame, so this list holds labels too. Frames that are hidden or have
        // no style sheet are passed over, and of the rest the one that encloses a row's name gives
        // the row.
        const auto frames = form.findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
        for (QFrame* frame : frames) {
            if (frame->isHidden() || frame->styleSheet().isEmpty())
                continue;
            for (int row = 1; row <= 10; ++row) {
                if (frame->geometry().contains(label(row)->geometry()))
                    return row;
            }
        }
        return 0;
    }
};

// What the screen gave the screen reader to speak: each notification shown, by its name.
class Spoken final : public QObject {
public:
    // Listening starts with the construction. A test creates the object just before the key it
    // asks about, so earlier messages are not in the list.
    Spoken() { qApp->installEventFilter(this); }
    ~Spoken() override { qApp->removeEventFilter(this); }
    QStringList said;

protected:
    // One show event gives one entry, so a message shown twice would be listed twice. False lets
    // the event go on to its widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == u"announcement")
            said << static_cast<QWidget*>(watched)->accessibleName();
        return false;
    }
};

} // namespace

class TestFindBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        setUpApplication(*qApp);
        // What is said is made as for a listening screen reader.
        announceWithoutListener() = true;
        QVERIFY(m_home.isValid());
        // Data that programs keep under XDG_DATA_HOME goes to a folder of the test, away from the
        // user's own. It must be set before the first Screen is built, and the check above comes
        // first so that the path is that of a real folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    }

    void box_liesInTheFreeSpanAndIsNamed()
    {
        Screen screen;
        // The box ends at 284 + 116 = 400 and the count starts at 404, which leaves four pixels
        // between them. The checks below keep the box clear of the shopping list and of the "<<"
        // button.
        QCOMPARE(screen.box()->geometry(), QRect(284, 272, 116, 25));
        QCOMPARE(screen.get(QStringLiteral("findCount"))->geometry(), QRect(404, 272, 60, 25));
        QCOMPARE(screen.box()->placeholderText(), u"商品名で検索"_qs);
        QCOMPARE(screen.box()->accessibleName(), u"商品検索"_qs);
        QVERIFY(!screen.box()->toolTip().isEmpty());
        QVERIFY(!screen.box()->geometry().intersects(screen.get(QStringLiteral("List1"))->geometry()));
        QVERIFY(!screen.box()->geometry().intersects(screen.get(QStringLiteral("Command1"))->geometry()));
    }

    void tab_leavesTheBoxForPageBack()
    {
        Screen screen;
        screen.box()->setFocus(Qt::TabFocusReason);
        screen.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen.get(QStringLiteral("Command1")));
    }

    // The start folds nothing; the box's focus folds the catalogue before a key, and the first key then folds nothing.
    void firstFrame_foldsNothing_focusFoldsBeforeTheFirstKey()
    {
        // The counter belongs to the process and holds what earlier tests folded, so only the
        // difference from this starting value means anything.
        const qint64 folded = ProductSearch::recordsFoldedInProcess();
        Screen screen;
        QVERIFY(QTest::qWaitForWindowExposed(&screen.form));
        // Gives work that was put off until after the first frame the time to run; folding started
        // by a timer would show up in the next check.
        QTest::qWait(50);
        QCOMPARE(ProductSearch::recordsFoldedInProcess(), folded);

        screen.key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), screen.box());
        // The folding need not be done when the key press returns, so the check is repeated until
        // it holds or times out. It adds exactly 25, once for each record.
        QTRY_COMPARE(ProductSearch::recordsFoldedInProcess(), folded + 25);
        screen.type(u"ぱん"_qs);
        QCOMPARE(screen.count(), u"3件"_qs);
        QCOMPARE(ProductSearch::recordsFoldedInProcess(), folded + 25);
    }

    void typing_countsAndKeepsThePage()
    {
        Screen screen;
        screen.find(u"ぱん"_qs);
        QCOMPARE(screen.count(), u"3件"_qs);
        // Typing alone turns no page and frames no row, though record 3 on this very page matches;
        // only Enter goes to a match.
        QCOMPARE(screen.first(), u"1"_qs);
        QCOMPARE(screen.framedRow(), 0);
        QCOMPARE(screen.get(QStringLiteral("findCount"))->accessibleName(), u"3件"_qs);
        QVERIFY(screen.boxes.shown.isEmpty());
    }

    void enter_data()
    {
        QTest::addColumn<int>("pagesForward"); // ">>" clicks before the search
        QTest::addColumn<QString>("keys");     // n: Enter, p: Shift+Enter
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("count");
        QTest::newRow("first Enter from the first page") << 0 << "n"
                                                         << "1" << 3 << u"3件中1件目"_qs;
        QTest::newRow("next") << 0 << "nn"
                              << "11" << 2 << u"3件中2件目"_qs;
        QTest::newRow("next on the maker") << 0 << "nnn"
                                           << "21" << 5 << u"3件中3件目"_qs;
        // After the third match the search starts over at record 3, so the page goes back from 21
        // to 1.
        QTest::newRow("next round the end") << 0 << "nnnn"
                                            << "1" << 3 << u"3件中1件目"_qs;
        QTest::newRow("previous round the start") << 0 << "np"
                                                  << "21" << 5 << u"3件中3件目"_qs;
        QTest::newRow("previous") << 0 << "npp"
                                  << "11" << 2 << u"3件中2件目"_qs;
        // One click shows records 11 to 20. The search starts from there and not from the first
        // record, so the first Enter gives match 2 of 3.
        QTest::newRow("first Enter from the page shown, first record included") << 1 << "n"
                                                                                << "11" << 2 << u"3件中2件目"_qs;
        // Three clicks go past the page of record 25, the last match, so the first Enter has to go
        // round to record 3.
        QTest::newRow("first Enter beyond the last match goes round") << 3 << "n"
                                                                      << "1" << 3 << u"3件中1件目"_qs;
        // Two clicks show records 21 to 30. Going back starts at the top of the page, so the
        // result is record 12 and not record 25, which lies on the page shown.
        QTest::newRow("first Shift+Enter from the page shown") << 2 << "p"
                                                               << "11" << 2 << u"3件中2件目"_qs;
    }
    void enter()
    {
        QFETCH(int, pagesForward);
        QFETCH(QString, keys);
        QFETCH(QString, first);
        QFETCH(int, row);
        QFETCH(QString, count);
        Screen screen;
        for (int i = 0; i < pagesForward; ++i)
            QTest::mouseClick(screen.get(QStringLiteral("Command2")), Qt::LeftButton);
        // Typed in half-width katakana, yet it must find the full-width, half-width and hiragana
        // spellings alike.
        screen.find(u"ﾊﾟﾝ"_qs);
        for (QChar k : keys)
            screen.key(Qt::Key_Return, k == u'p' ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(screen.first(), first);
        // The last row is always nine above the first, even on the page from 21, which numbers its
        // rows up to 30 with only 25 records in the catalogue.
        QCOMPARE(screen.get<QLineEdit>(QStringLiteral("Text10"))->text(), QString::number(first.toInt() + 9));
        QCOMPARE(screen.framedRow(), row);
        QCOMPARE(screen.count(), count);
        QVERIFY(screen.label(row)->accessibleDescription().startsWith(u"検索で見つかった商品"_qs));
        QVERIFY(screen.boxes.shown.isEmpty());
    }

    void textChanged_nextEnterStartsAgainFromThePage()
    {
        Screen screen;
        screen.find(u"パン"_qs);
        screen.key(Qt::Key_Return);
        screen.key(Qt::Key_Return);
        QCOMPARE(screen.first(), u"11"_qs);
        // The last character is deleted and typed again, so the text ends as it was, but the place
        // in the search is forgotten. The next Enter starts from the page shown and finds record
        // 12 once more; had it gone on, it would have reached record 25.
        screen.key(Qt::Key_Backspace);
        screen.type(u"ン"_qs);
        screen.key(Qt::Key_Return);
        QCOMPARE(screen.first(), u"11"_qs);
        QCOMPARE(screen.framedRow(), 2);
        QCOMPARE(screen.count(), u"3件中2件目"_qs);
    }

    void noMatch_turnsTheBoxRedAndKeepsThePage()
    {
        Screen screen;
        QTest::mouseClick(screen.get(QStringLiteral("Command2")), Qt::LeftButton);
        screen.find(u"醤油"_qs);
        QCOMPARE(screen.count(), u"0件"_qs);
        QCOMPARE(backgroundColour(screen.box()), QColor(0xFF, 0xC0, 0xC0));
        screen.key(Qt::Key_Return);
        // Enter without a match leaves the page that was shown, the second one here, and does not
        // fall back to the first.
        QCOMPARE(screen.first(), u"11"_qs);
        QCOMPARE(screen.count(), u"0件"_qs);
        QCOMPARE(screen.framedRow(), 0);
        // One Backspace for each of the two characters, which empties the box before the new text
        // is typed.
        screen.key(Qt::Key_Backspace);
        screen.key(Qt::Key_Backspace);
        screen.type(u"ぱん"_qs);
        QCOMPARE(backgroundColour(screen.box()), QColor(0xFF, 0xFF, 0xFF));
        QVERIFY(screen.boxes.shown.isEmpty());
    }

    void foundPage_isTheCurrentPage()
    {
        Screen screen;
        // An added mark on the first page clears when the found page is shown, as on any page change.
        QTest::mouseClick(screen.label(21), Qt::LeftButton);
        QCOMPARE(backgroundColour(screen.label(21)), QColor(0xFF, 0xC0, 0xC0));
        // Matches only record 12, so a single Enter turns to the second page.
        screen.find(u"ろーる"_qs);
        screen.key(Qt::Key_Return);
        QCOMPARE(screen.first(), u"11"_qs);
        QCOMPARE(backgroundColour(screen.label(21)), QColor(0xFF, 0xFF, 0xFF));

        // The click on row 2 must ask for record 12: the rows have to stand for the records of the
        // found page, not for those of the page that was left.
        QSignalSpy requested(&screen.form, &Form2::entryScreenRequested);
        QTest::mouseClick(screen.label(2), Qt::LeftButton);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.front().front().toString(), u"12"_qs);

        // Activated again, as on the return from the entry screen: the same page, still framed.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&screen.form);
        QCOMPARE(screen.first(), u"11"_qs);
        QCOMPARE(screen.framedRow(), 2);

        // Paging goes on from the found page, from 11 to 21, and the frame and the spoken
        // description of the found row go away with it.
        QTest::mouseClick(screen.get(QStringLiteral("Command2")), Qt::LeftButton);
        QCOMPARE(screen.first(), u"21"_qs);
        QCOMPARE(screen.label(5)->text().trimmed(), u"商品25"_qs);
        QCOMPARE(screen.framedRow(), 0);
        QVERIFY(!screen.label(2)->accessibleDescription().startsWith(u"検索で見つかった商品"_qs));
    }

    void unreadableCatalogue_reportsOncePerEnterNeverWhileTyping()
    {
        Screen screen;
        QVERIFY(QFile::remove(cataloguePath(screen.dir.path())));
        // A folder under the catalogue's name makes the opening fail in earnest, whatever rights
        // the user running the test has.
        QVERIFY(QDir(screen.dir.path()).mkdir(QString::fromUtf16(kCatalogueFileName)));
        // A second catalogue on the same folder supplies the message to expect, so the test does
        // not depend on its wording.
        Catalogue probe(screen.dir.path());
        const QString message = probe.openCatalogue().message();
        QVERIFY(!message.isEmpty());

        screen.find(u"パン"_qs);
        QVERIFY(screen.boxes.shown.isEmpty());
        // The count stays empty: "0件" would claim that the products were searched and none
        // matched.
        QCOMPARE(screen.count(), QString());
        screen.key(Qt::Key_Return);
        QCOMPARE(screen.boxes.shown, QStringList{message});
        screen.key(Qt::Key_Return, Qt::ShiftModifier);
        // Each Enter reports again, in either direction, while typing has brought up no box at
        // all.
        QCOMPARE(screen.boxes.shown, (QStringList{message, message}));
        QCOMPARE(screen.first(), u"1"_qs);
        QCOMPARE(screen.count(), QString());
    }

    void focusKeys_ctrlFEntersEscapeEmptiesAndGivesBack_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("a button") << "Command2";
        QTest::newRow("a record-number box") << "Text5";
        QTest::newRow("a row's name") << "Label3";
        QTest::newRow("the shopping list") << "List1";
        QTest::newRow("today's note") << "List2";
    }
    void focusKeys_ctrlFEntersEscapeEmptiesAndGivesBack()
    {
        QFETCH(QString, from);
        Screen screen;
        QWidget* forward = screen.get(from);
        // This is where Escape has to bring the focus back to, as long as no match has been gone
        // to.
        forward->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), forward);

        screen.key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), screen.box());
        screen.type(u"ぱん"_qs);
        // Only counted, nothing shown: Escape goes back.
        screen.key(Qt::Key_Escape);
        QCOMPARE(screen.box()->text(), QString());
        QCOMPARE(screen.count(), QString());
        QCOMPARE(QApplication::focusWidget(), forward);

        // After a find the user is at the found row, whatever row the focus came from.
        screen.find(u"ぱん"_qs);
        screen.key(Qt::Key_Return);
        screen.key(Qt::Key_Return);
        QCOMPARE(screen.framedRow(), 2);
        screen.key(Qt::Key_Escape);
        QCOMPARE(screen.box()->text(), QString());
        QCOMPARE(screen.count(), QString());
        QCOMPARE(screen.framedRow(), 0);
        // The second Enter led to record 12, in row 2 of its page. Escape empties the box and
        // takes the frame away but keeps that page and puts the focus on the row.
        QCOMPARE(QApplication::focusWidget(), screen.label(2));
        QCOMPARE(screen.first(), u"11"_qs);

        // Ctrl+F again selects what the box holds, so typing replaces it.
        screen.find(u"食"_qs);
        screen.key(Qt::Key_F, Qt::ControlModifier);
        screen.type(u"ぱん"_qs);
        // Had the second Ctrl+F not selected "食", the new text would have been added to it and the
        // box would hold "食ぱん".
        QCOMPARE(screen.box()->text(), u"ぱん"_qs);
    }

    // Each new count is said as the screens say what happened: by the window's notification.
    void countChange_isAnnounced()
    {
        Screen screen;
        const auto announced = [&screen] {
            // Looked up anew on each call, as the notice may not exist before the first message;
            // then the result is empty.
            auto* notice = screen.form.findChild<QWidget*>(QStringLiteral("announcement"));
            return notice ? notice->accessibleName() : QString();
        };
        screen.find(u"ぱん"_qs);
        QCOMPARE(announced(), u"3件"_qs);
        screen.key(Qt::Key_Return);
        // The message names the product and its number besides the position, while the count
        // label's own accessible name below keeps to the position.
        QCOMPARE(announced(), u"3件中1件目 食パン、3番"_qs);
        QCOMPARE(screen.get(QStringLiteral("findCount"))->accessibleName(), u"3件中1件目"_qs);
        screen.key(Qt::Key_Escape);
        // The visible count is empty after Escape, but the label must still have a name for a
        // screen reader.
        QVERIFY(!screen.get(QStringLiteral("findCount"))->accessibleName().isEmpty());
    }

    // One message for each Enter: the position, the product and its number, and the page when it turned.
    void enter_saysOneMessageNamingTheProduct_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("enters");
        QTest::addColumn<QString>("spoken"); // by the last Enter
        QTest::newRow("on the page shown") << u"ﾊﾟﾝ"_qs << 1 << u"3件中1件目 食パン、3番"_qs;
        // The range of rows is added only when the page turned. Record 3 is on the page already
        // shown, so the row above expects none.
        QTest::newRow("on the next page") << u"ﾊﾟﾝ"_qs << 2 << u"3件中2件目 ﾛｰﾙﾊﾟﾝ、12番、11～20件目"_qs;
        QTest::newRow("by its maker") << u"ﾊﾟﾝ"_qs << 3 << u"3件中3件目 商品25、25番、21～30件目"_qs;
        QTest::newRow("round to the first page") << u"ﾊﾟﾝ"_qs << 4 << u"3件中1件目 食パン、3番、1～10件目"_qs;
        // The second Enter comes back to the same record and changes neither page nor count, yet
        // it must be answered, or the key would seem to have done nothing.
        QTest::newRow("the one match again, the count unchanged") << u"ろーる"_qs << 2 << u"1件中1件目 ﾛｰﾙﾊﾟﾝ、12番"_qs;
        QTest::newRow("no match") << u"醤油"_qs << 1 << u"見つかりません"_qs;
    }
    void enter_saysOneMessageNamingTheProduct()
    {
        QFETCH(QString, text);
        QFETCH(int, enters);
        QFETCH(QString, spoken);
        Screen screen;
        screen.find(text);
        // All presses but the last are made before Spoken starts to listen, so with 3 enters two
        // go unrecorded here. The comparison below then demands exactly one message for the final
        // one.
        for (int i = 1; i < enters; ++i)
            screen.key(Qt::Key_Return);
        const Spoken last;
        screen.key(Qt::Key_Return);
        QCOMPARE(last.said, QStringList{spoken});
    }

    // Orca takes a caret move that comes before the focus as the focus already known, and says nothing.
    void firstVisit_noCaretMoveBeforeTheFocus_data()
    {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("Ctrl+F") << false;
        QTest::newRow("Tab") << true;
    }
    void firstVisit_noCaretMoveBeforeTheFocus()
    {
        QFETCH(bool, byTab);
        Screen screen;
        // Qt tells the screen reader of a new focus after the box has handled its focus-in: a caret move made there
        // reaches it first.
        QSignalSpy caret(screen.box(), &QLineEdit::cursorPositionChanged);
        if (byTab) {
            // The name in row 30 is the stop just before the box, so one Tab enters it.
            screen.label(30)->setFocus(Qt::TabFocusReason);
            screen.key(Qt::Key_Tab);
        } else {
            screen.key(Qt::Key_F, Qt::ControlModifier);
        }
        QCOMPARE(QApplication::focusWidget(), screen.box());
        QCOMPARE(caret.size(), 0);
    }

    void down_goesToTheFoundRowOnlyWhileAFindIsShown()
    {
        Screen screen;
        screen.find(u"ぱん"_qs);
        // Matches are only counted so far and no row is framed, so Down has nowhere to go and the
        // focus stays in the box.
        screen.key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), screen.box());
        screen.key(Qt::Key_Return);
        screen.key(Qt::Key_Return);
        screen.key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), screen.label(2));
        QCOMPARE(screen.framedRow(), 2);
        QCOMPARE(screen.box()->text(), u"ぱん"_qs);
        // Tab from the box still goes on to "<<".
        screen.key(Qt::Key_F, Qt::ControlModifier);
        screen.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen.get(QStringLiteral("Command1")));
    }

    void longCount_fitsItsSpace()
    {
        Screen screen;
        QList<ProductRecord> records;
        ProductRecord bread;
        bread.productName = QStringLiteral("パン");
        for (int n = 0; n < 12345; ++n)
            records << bread;
        // The file is replaced while the form is already open, so the search must read it again;
        // the count of 12345 proves that it does.
        writeCatalogue(screen.dir.path(), records);
        screen.find(u"ぱん"_qs);
        // Going back from the first page, its first record is included, and it matches. The second
        // Shift+Enter goes round the start to the last record.
        screen.key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(screen.count(), u"12345件中1件目"_qs);
        screen.key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(screen.count(), u"12345件中12345件目"_qs);
        QLabel* count = screen.get<QLabel>(QStringLiteral("findCount"));
        const QStringList lines = count->text().split(u'\n');
        for (const QString& line : lines)
            QVERIFY(count->fontMetrics().horizontalAdvance(line) <= count->contentsRect().width());
        // The height may be exceeded by two pixels, while the width of each line above has no such
        // allowance.
        QVERIFY(count->fontMetrics().lineSpacing() * lines.size() <= count->height() + 2);
        // Pages start at 1, 11, 21 and so on, so record 12345 is on the page from 12341, in row 5.
        QCOMPARE(screen.first(), u"12341"_qs);
        QCOMPARE(screen.framedRow(), 5);
    }

private:
    // Lives as long as the test object, so the folder is there for every test and is deleted after
    // the last.
    QTemporaryDir m_home;
};

QTEST_MAIN(TestFindBox)
#include "tst_findbox.moc"
