// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/files/catalogue.h"
#include "core/files/productrecord.h"
#include "core/rules/shoppinglist.h"
#include "core/text/cp932.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/common/announce.h"
#include "ui/common/clickablelabel.h"
#include "ui/common/filledcircle.h"
#include "ui/common/look.h"
#include "ui/list/form2.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

// Lines of eleven bytes, "特売" and five digits: the first mebibyte ends one byte into the line numbered 95325.
QByteArray largeLines(int count)
{
    QByteArray bytes;
    // Four bytes of text, five digits and the line end make eleven. The numbers must stay below
    // 100000, as a sixth digit would lengthen the line and shift every later one.
    for (int i = 0; i < count; ++i)
        bytes += "\x93\xc1\x94\x84" + QByteArray::number(i).rightJustified(5, '0') + "\r\n";
    return bytes;
}
// 95325 × 11 = 1048575, one byte short of the 1048576 in a mebibyte, so the lines numbered 0 to
// 95324 fit whole.
constexpr int kLinesShown = 95325;

// The defaults describe an ordinary row: an average other than 0 keeps its figures visible, and a
// stock of 5 is too high for the low-stock mark.
ProductRecord product(int n, qint16 averagePrice = 100, qint16 stock = 5)
{
    ProductRecord record;
    record.productName = QStringLiteral("商品%1").arg(n);
    record.averagePrice = averagePrice;
    record.stock = stock;
    return record;
}

// The name as the catalogue gives it back: space-filled to its width.
QString storedName(const ProductRecord& record)
{
    // Passing through the record's own byte form gives the expected text the same padding the
    // screen shows, so no test has to know the field width.
    return ProductRecord::fromBytes(record.toBytes().constData()).productName;
}

QList<ProductRecord> numberedProducts(int count)
{
    QList<ProductRecord> records;
    // Numbering starts at 1, as record numbers do: product n is record n and sits at index n - 1.
    for (int n = 1; n <= count; ++n)
        records << product(n);
    return records;
}

// A list screen on its own working directory, shown and made active as at program start.
struct Screen {
    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the catalogue and the form take its path, and must outlive both. The form is built with the
    // struct but not shown, so tests write their files between the two.
    QTemporaryDir dir;
    Catalogue catalogue{dir.path()};
    FakeMessageBoxes boxes;
    FakeClock clock;
    FakePrinter printer;
    Form2 form{catalogue, boxes, clock, printer, dir.path()};

    template <typename T = QWidget> T* get(const QString& name) const { return controlNamed<T>(form, name); }
    // Row r is spread over Label r (name), Label r+10 (average), Label r+20 (remaining), Text r
    // (number) and Shape r (mark). Row 3, for example, uses Label3, Label13, Label23, Text3 and
    // Shape3.
    QLabel* label(int n) const { return get<QLabel>(QStringLiteral("Label%1").arg(n)); }
    QString box(int row) const { return get<QLineEdit>(QStringLiteral("Text%1").arg(row))->text(); }
    FilledCircle* mark(int row) const { return get<FilledCircle>(QStringLiteral("Shape%1").arg(row)); }
    void click(const QString& name) const { QTest::mouseClick(get(name), Qt::LeftButton); }

    void show()
    {
        form.show();
        activate();
    }
    // Offscreen, a window is not re-activated by itself.
    void activate()
    {
        // Deactivated first: Qt ignores a request to activate the window that is already active,
        // and the form would get no activation to refresh on.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&form);
    }
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Every box so far was opened above this screen, which the compositor then keeps it over.
    bool boxesAboveTheScreen() const
    {
        // The emptiness test matters: with no box opened, an empty list would equal a list of zero
        // parents and the check would pass.
        return !boxes.parents.isEmpty() && boxes.parents == QList<const QWidget*>(boxes.parents.size(), &form);
    }
    QStringList list(const QString& name) const
    {
        QStringList entries;
        const auto* box = get<QListWidget>(name);
        for (int i = 0; i < box->count(); ++i)
            entries << box->item(i)->text();
        return entries;
    }
    // Label37 holds the bare number, without a currency sign, so tests can compare it as text.
    QString budget() const { return label(37)->text(); }
    QString catalogueFile() const { return file(QString::fromUtf16(kCatalogueFileName)); }
};

const QColor kRed(0xFF, 0, 0);
const QColor kGreen(0, 0xFF, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(0xFF, 0xFF, 0xFF);
// The background that marks an added line, and also one of the two colours the column heads blink
// between.
const QColor kPink(0xFF, 0xC0, 0xC0);

} // namespace

// The slots run in the order they are declared. Each test builds its own Screen on a fresh
// directory, so the tests share no files except the trash under m_home.
class TestForm2 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        setUpApplication(*qApp);
        // Erased files go to the trash: this run's own.
        QVERIFY(m_home.isValid());
        // Set before any test erases something. Under the freedesktop layout, trashed files then
        // land in Trash/files below this directory, where eraseAll_cancelKeepsEverything() looks
        // for them.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    }

private:
    // A member of the test object, so the directory lasts for all tests and is removed at the end
    // of the run.
    QTemporaryDir m_home;

private Q_SLOTS:

    void layout_data();
    void layout();
    void look_data();
    void look();
    void window_fixedWithoutCloseBox_closesOnlyThroughExit();

    void emptyCatalogue_showsTenEmptyRows();
    void firstFrame_showsThePage();
    void firstFrame_tooLargeNoteIsToldAfterItShows();
    void rowLabelsThatAct_drawAsPlainLabels();
    void paging_data();
    void paging();
    void pageBackOnFirstPage_readsAgainAndClearsAddedMarks();
    void pageForward_clearsAddedMarks();
    void rowFigures_data();
    void rowFigures();
    void remainingCounts_blackUntilReturnRefresh_data();
    void remainingCounts_blackUntilReturnRefresh();
    void returnRefresh_leavesAveragesAlone();
    void unreadableCatalogue_reportsOnceAndShowsEmptyRows();
    void markupNames_showAsStored_data();
    void markupNames_showAsStored();

    void addRows_appendLinesAndSumBudget();
    void addDayLineTwice_appendsTwoLinesAndKeepsBudget();
    void clearTwice_resetsThenSaysAlreadyErased();
    void printWithoutList_saysNoDataAndCreatesNothing();
    void printAfterTwoProducts_appendsBudgetBlockAndPrintsFiveLines();
    void printCancelledThenAgain_printsOneBudgetBlock();
    void listLeftByAKilledRun_budgetCountsEveryProductLine_data();
    void listLeftByAKilledRun_budgetCountsEveryProductLine();
    void listLeftByAKilledRun_additionSaysTheBudgetShown();
    void printerFailure_isReported();
    void unwritableList_keepsListAndBudget();
    void list1_holdsTheFileLinesAfterEveryAddition_data();
    void list1_holdsTheFileLinesAfterEveryAddition();

    void weekdayNotes_preparedAtLoadAndTodaysShown();
    void yenSign_fromFiles_showsAsYenOnScreenAndPaper();

    void eraseNameList_data();
    void eraseNameList();
    void eraseAll_cancelKeepsEverything();
    void eraseAll_keepsNotesAndShoppingList();

    void title_loadPrefixThenTickPrefix();
    void tickTitle_blinksColumnHeadsTogether();
    void blinkMarks_swapsEachFill();
    void helpLabels_showTheirMessage_data();
    void helpLabels_showTheirMessage();
    void rowNameClick_requestsItsRecord_data();
    void rowNameClick_requestsItsRecord();
    void entryButton_informsThenRequestsRecordOne();
    void exit_deletesShoppingList_data();
    void exit_deletesShoppingList();
    void tooLargeNote_showsItsFirstMebibyteAndSaysSoOnce();
    void tooLargeShoppingList_showsItsFirstMebibyteAndTheAddedLines();
};

// Positions are relative to the parent, so the parent is part of the expectation. Widgets that
// carry no text of their own, such as the shapes and List1, expect an empty caption.
void TestForm2::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");

    QTest::newRow("Text1") << "Text1"
                           << "Form2" << QRect(308, 32, 25, 18) << "1";
    QTest::newRow("Label10") << "Label10"
                             << "Form2" << QRect(340, 248, 233, 17) << "";
    QTest::newRow("Label11") << "Label11"
                             << "Form2" << QRect(580, 32, 41, 17) << "";
    QTest::newRow("Label25") << "Label25"
                             << "Form2" << QRect(628, 128, 25, 17) << "";
    QTest::newRow("Shape2") << "Shape2"
                            << "Form2" << QRect(656, 60, 9, 9) << "";
    QTest::newRow("Command1") << "Command1"
                              << "Form2" << QRect(468, 272, 49, 25) << "<<";
    QTest::newRow("Command2") << "Command2"
                              << "Form2" << QRect(524, 272, 49, 25) << ">>";
    QTest::newRow("Label32") << "Label32"
                             << "Form2" << QRect(340, 12, 228, 16) << u"商品名(\u3000リスト表示）"_qs;
    // The weekday comes from the fake clock, whose day is 2003-11-05, so the caption does not
    // depend on when the tests run.
    QTest::newRow("Label35") << "Label35"
                             << "Form2" << QRect(20, 20, 249, 21) << u"本日　　水曜日  のお買得情報です"_qs;
    QTest::newRow("Label37") << "Label37"
                             << "Form2" << QRect(164, 244, 113, 29) << "0";
    QTest::newRow("List1") << "List1"
                           << "Form2" << QRect(20, 272, 257, 160) << "";
    QTest::newRow("Frame1") << "Frame1"
                            << "Form2" << QRect(400, 328, 245, 49) << u"データ消去（元に戻せません）"_qs;
    // A true child of the frame: (168, 16) inside a frame at (400, 328) is (568, 344) on the form,
    // in line with the two buttons below, which belong to the form itself.
    QTest::newRow("Command11") << "Command11"
                               << "Frame1" << QRect(168, 16, 69, 25) << u"すべて消去"_qs;
    QTest::newRow("Command5") << "Command5"
                              << "Form2" << QRect(416, 344, 65, 25) << u"店名データ"_qs;
    QTest::newRow("Command7") << "Command7"
                              << "Form2" << QRect(492, 344, 65, 25) << u"分類データ"_qs;
    QTest::newRow("Command6") << "Command6"
                              << "Form2" << QRect(528, 448, 137, 37) << u"終了"_qs;
    QTest::newRow("Label36") << "Label36"
                             << "Form2" << QRect(736, 476, 45, 21) << u"水曜日"_qs;
}

void TestForm2::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);

    // The screen is never shown here, so position and caption are those it has straight after
    // construction.
    Screen screen;
    QWidget* widget = screen.get(name);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    QString text;
    // Each widget class keeps its text under another accessor. A widget of none of these four
    // classes leaves the text empty, which is what its row expects.
    if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text();
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        text = button->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(widget))
        text = frame->title();
    else if (auto* box = qobject_cast<QLineEdit*>(widget))
        text = box->text();
    QCOMPARE(text, caption);
}

void TestForm2::look_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("bold");

    QTest::newRow("name label") << "Label4" << kWhite << 9.0 << false;
    QTest::newRow("average label") << "Label14" << QColor(0xC0, 0xFF, 0xC0) << 9.75 << true;
    QTest::newRow("remaining label") << "Label24" << kWhite << 9.75 << true;
    QTest::newRow("day caption") << "Label34" << QColor(0x80, 0xFF, 0xFF) << 9.0 << true;
    // The budget stands out by its dark ground and by the one size above 9.75 points among these
    // rows.
    QTest::newRow("budget") << "Label37" << QColor(0, 0, 0x40) << 14.25 << true;
    QTest::newRow("exit button") << "Command6" << kRed << 9.0 << false;
    QTest::newRow("home page button") << "Command9" << QColor(0xC0, 0xFF, 0xFF) << 9.0 << false;
    QTest::newRow("frame") << "Frame1" << QColor(0x40, 0x40, 0x40) << 9.0 << false;
}

void TestForm2::look()
{
    QFETCH(QString, name);
    QFETCH(QColor, background);
    QFETCH(double, pointSize);
    QFETCH(bool, bold);

    Screen screen;
    QWidget* widget = screen.get(name);
    QCOMPARE(backgroundColour(widget), background);
    // Compared with the family screenFont() yields on this machine rather than with a fixed name,
    // since the installed fonts differ between systems.
    QCOMPARE(widget->font().family(), screenFont(9).family());
    QCOMPARE(widget->font().pointSizeF(), pointSize);
    QCOMPARE(widget->font().bold(), bold);
}

void TestForm2::window_fixedWithoutCloseBox_closesOnlyThroughExit()
{
    Screen screen;
    screen.show();
    QCOMPARE(screen.form.size(), QSize(685, 498));
    QCOMPARE(backgroundColour(&screen.form), QColor(0x40, 0x40, 0x40));
    QVERIFY(!(screen.form.windowFlags() & Qt::WindowCloseButtonHint));
    // isVisibleTo() asks whether the button would show along with the form, so this finds it
    // hidden in its own right. Its tooltip is still set.
    QVERIFY(!screen.get("Command8")->isVisibleTo(&screen.form));
    QCOMPARE(screen.get("Command8")->toolTip(),
             u"リストの削除したい項目をクリックして反転させてから使用してください"_qs);

    // close() returns false when the window refuses. After exitProgram() the same call is
    // accepted.
    QVERIFY(!screen.form.close());
    QVERIFY(screen.form.isVisible());
    screen.form.exitProgram();
    QVERIFY(screen.form.close());
}

void TestForm2::emptyCatalogue_showsTenEmptyRows()
{
    Screen screen;
    screen.show();

    // An empty row keeps its number, while its figures and mark are hidden rather than shown as
    // zeros.
    for (int row = 1; row <= 10; ++row) {
        QCOMPARE(screen.box(row), QString::number(row));
        QCOMPARE(screen.label(row)->text(), QString());
        QVERIFY(screen.label(row + 10)->isHidden());
        QVERIFY(screen.label(row + 20)->isHidden());
        QVERIFY(screen.mark(row)->isHidden());
    }
    // The directory was empty, so the screen itself created the catalogue file, and it did so
    // without a message.
    QVERIFY(QFile::exists(screen.catalogueFile()));
    QCOMPARE(screen.boxes.shown, QStringList());
}

void TestForm2::paging_data()
{
    QTest::addColumn<QStringList>("clicks");
    // The record number expected in row 1. A page holds ten rows, so each step forward adds 10,
    // and stepping back from the first page stays at 1.
    QTest::addColumn<int>("first");

    QTest::newRow("first page") << QStringList() << 1;
    QTest::newRow(">>") << QStringList{"Command2"} << 11;
    QTest::newRow(">> >>") << QStringList{"Command2", "Command2"} << 21;
    QTest::newRow(">> >> <<") << QStringList{"Command2", "Command2", "Command1"} << 11;
    QTest::newRow("<< on the first page") << QStringList{"Command1"} << 1;
}

void TestForm2::paging()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, first);

    Screen screen;
    // Thirteen products give a full first page, a second with three filled rows and an empty
    // third, so one data set covers all three cases.
    const QList<ProductRecord> records = numberedProducts(13);
    writeCatalogue(screen.dir.path(), records);
    screen.show();
    for (const QString& button : clicks)
        screen.click(button);

    for (int row = 1; row <= 10; ++row) {
        const int recordNo = first + row - 1;
        // On the second page, row 3 is record 11 + 3 - 1 = 13 and still stored; row 4 is record 14
        // and must be empty.
        const bool stored = recordNo <= records.size();
        QCOMPARE(screen.box(row), QString::number(recordNo));
        QCOMPARE(screen.label(row)->text(), stored ? storedName(records[recordNo - 1]) : QString());
        // An empty row's average label holds "0" even though such rows do not show their figures.
        QCOMPARE(screen.label(row + 10)->text(), stored ? "100" : "0");
        QCOMPARE(screen.label(row + 20)->isHidden(), !stored);
    }
}

void TestForm2::pageBackOnFirstPage_readsAgainAndClearsAddedMarks()
{
    Screen screen;
    writeCatalogue(screen.dir.path(), numberedProducts(2));
    screen.show();
    // The mark is painted by hand, so the test needs no shopping list and looks at the clearing
    // alone.
    setBackgroundColour(screen.label(21), kPink);
    // A third product appears on disk behind the screen's back. Row 3 can show it only if the
    // click reads the file again.
    writeCatalogue(screen.dir.path(), numberedProducts(3));

    screen.click("Command1");

    QCOMPARE(screen.box(1), "1");
    QCOMPARE(screen.label(3)->text(), storedName(product(3)));
    QCOMPARE(backgroundColour(screen.label(21)), kWhite);
}

void TestForm2::pageForward_clearsAddedMarks()
{
    Screen screen;
    writeCatalogue(screen.dir.path(), numberedProducts(13));
    screen.show();
    setBackgroundColour(screen.label(21), kPink);

    // An activation refreshes the page too but must keep the marks, or switching windows would
    // lose sight of what has been added.
    screen.activate();
    QCOMPARE(backgroundColour(screen.label(21)), kPink); // the activation leaves it

    screen.click("Command2");
    QCOMPARE(backgroundColour(screen.label(21)), kWhite);
}

// An average of 0 hides both figures and the mark, whatever the stock. With any other average here
// the figures show, and the mark joins them from a stock of 1 downwards, negative values included.
void TestForm2::rowFigures_data()
{
    QTest::addColumn<int>("averagePrice");
    QTest::addColumn<int>("stock");
    QTest::addColumn<bool>("figuresShown");
    QTest::addColumn<bool>("markShown");

    QTest::newRow("average 0, stock 5") << 0 << 5 << false << false;
    QTest::newRow("average 0, stock 1") << 0 << 1 << false << false;
    QTest::newRow("stock 1") << 120 << 1 << true << true;
    QTest::newRow("stock 0") << 120 << 0 << true << true;
    QTest::newRow("stock -2") << 120 << -2 << true << true;
    QTest::newRow("stock 2") << 120 << 2 << true << false;
}

void TestForm2::rowFigures()
{
    QFETCH(int, averagePrice);
    QFETCH(int, stock);
    QFETCH(bool, figuresShown);
    QFETCH(bool, markShown);

    Screen screen;
    QList<ProductRecord> records = numberedProducts(3);
    // The row under test is the third; its neighbours keep a stock of 5, so the mark checked on
    // row 2 must stay hidden in every case.
    records[2] = product(3, qint16(averagePrice), qint16(stock));
    writeCatalogue(screen.dir.path(), records);
    screen.show();

    QCOMPARE(screen.label(3)->text(), storedName(records[2]));
    // The label texts are set even while the labels are hidden, so the values can be compared in
    // every row of the table.
    QCOMPARE(screen.label(13)->text(), QString::number(averagePrice));
    QCOMPARE(screen.label(23)->text(), QString::number(stock));
    QCOMPARE(screen.label(13)->isVisible(), figuresShown);
    QCOMPARE(screen.label(23)->isVisible(), figuresShown);
    QCOMPARE(screen.mark(3)->isVisible(), markShown);
    QVERIFY(!screen.mark(2)->isVisible());
}

// After the return refresh a remaining count of 1 or less is red and 2 or more is black, the same
// limit at which the row's mark appears.
void TestForm2::remainingCounts_blackUntilReturnRefresh_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<QColor>("afterReturn");

    QTest::newRow("stock 0") << 0 << kRed;
    QTest::newRow("stock -2") << -2 << kRed;
    QTest::newRow("stock 1") << 1 << kRed;
    QTest::newRow("stock 2") << 2 << kBlack;
    QTest::newRow("stock 12") << 12 << kBlack;
}

void TestForm2::remainingCounts_blackUntilReturnRefresh()
{
    QFETCH(int, stock);
    QFETCH(QColor, afterReturn);

    Screen screen;
    writeCatalogue(screen.dir.path(), {product(1, 100, qint16(stock))});
    screen.show();
    // Paging reads the rows again and must not colour them: even a stock of 0 is black until
    // returnRefresh() runs.
    screen.click("Command1");
    const QLabel* remaining = screen.label(21);
    QCOMPARE(remaining->palette().color(remaining->foregroundRole()), kBlack);

    screen.form.returnRefresh();
    QCOMPARE(remaining->palette().color(remaining->foregroundRole()), afterReturn);
}

void TestForm2::returnRefresh_leavesAveragesAlone()
{
    Screen screen;
    writeCatalogue(screen.dir.path(), {product(1, 100, 5)});
    screen.show();
    // Name, average and stock all change on disk, so the checks below tell apart what the refresh
    // takes over and what it leaves.
    ProductRecord edited = product(1, 200, 7);
    edited.productName = QStringLiteral("新しい名前");
    writeCatalogue(screen.dir.path(), {edited});

    screen.form.returnRefresh();

    QCOMPARE(screen.label(1)->text(), storedName(edited));
    QCOMPARE(screen.label(21)->text(), "7");
    // The file now says 200, but returnRefresh() updates the name and the remaining count and
    // leaves the average as the page was read.
    QCOMPARE(screen.label(11)->text(), "100");
}

void TestForm2::unreadableCatalogue_reportsOnceAndShowsEmptyRows()
{
    Screen screen;
    writeCatalogue(screen.dir.path(), numberedProducts(3));
    screen.show();
    // Row 3 has to show its figures first, or finding them hidden after the failure would prove
    // nothing.
    QCOMPARE(screen.label(23)->isHidden(), false);

    QVERIFY(QFile::remove(screen.catalogueFile()));
    // A directory at the file's path cannot be opened as a file, and unlike withdrawn permissions
    // this also holds for a privileged user.
    QVERIFY(QDir(screen.dir.path()).mkdir(QString::fromUtf16(kCatalogueFileName)));
    // A second catalogue on the same directory meets the same error and supplies the expected
    // text, so the wording is not repeated here.
    Catalogue probe(screen.dir.path());
    const QString message = probe.openCatalogue().message();
    QVERIFY(!message.isEmpty());

    screen.activate();
    QCOMPARE(screen.boxes.shown, QStringList{message});
    QVERIFY(screen.boxesAboveTheScreen());
    for (int row = 1; row <= 10; ++row) {
        QCOMPARE(screen.box(row), QString::number(row));
        QCOMPARE(screen.label(row)->text(), QString());
        QVERIFY(screen.label(row + 10)->isHidden());
        QVERIFY(screen.label(row + 20)->isHidden());
        QVERIFY(screen.mark(row)->isHidden());
    }

    // Activating and paging both try the catalogue again and fail in the same way; neither may
    // repeat the message already told.
    screen.activate();
    screen.click("Command2");
    QCOMPARE(screen.boxes.shown, QStringList{message});

    // Once the catalogue reads again, the next failure is news again.
    QVERIFY(QDir(screen.dir.path()).rmdir(QString::fromUtf16(kCatalogueFileName)));
    // With the directory gone, this activation succeeds and creates a new catalogue file, the one
    // the next line removes.
    screen.activate();
    QVERIFY(QDir(screen.dir.path()).remove(QString::fromUtf16(kCatalogueFileName)));
    QVERIFY(QDir(screen.dir.path()).mkdir(QString::fromUtf16(kCatalogueFileName)));
    screen.activate();
    QCOMPARE(screen.boxes.shown, (QStringList{message, message}));
}

void TestForm2::title_loadPrefixThenTickPrefix()
{
    Screen screen;
    // 2003 is year 15 of the Heisei era (2003 - 1988). The hour is written without a leading zero,
    // the minutes with two digits, as 9:07 here and 0:01 below show.
    QCOMPARE(screen.form.windowTitle(), u"商品名をクリックして入力してください     平成 15年11月5日 9:07 水曜日"_qs);
    QCOMPARE(screen.label(34)->text(), u"今日は水曜日です"_qs);

    // The clock passes midnight into a Thursday. The title follows it at the next tick, while the
    // day caption keeps the weekday from when the screen was built.
    screen.clock.time = QDateTime(QDate(2003, 11, 6), QTime(0, 1));
    // The tick is called directly, so the test does not have to wait for a timer.
    screen.form.tickTitle();
    QCOMPARE(screen.form.windowTitle(),
             u"商品一覧\u3000\u3000商品名をクリックして入力してください     平成 15年11月6日 0:01 木曜日"_qs);
    QCOMPARE(screen.label(34)->text(), u"今日は水曜日です"_qs);
}

void TestForm2::tickTitle_blinksColumnHeadsTogether()
{
    Screen screen;
    const QColor yellow(0xFF, 0xFF, 0xC0);
    // The first pass checks the colours before any tick, and each later pass those after one more.
    // Two full cycles show that the colours alternate and that both heads change together.
    for (const QColor& expected : {kPink, yellow, kPink, yellow}) {
        QCOMPARE(backgroundColour(screen.label(32)), expected);
        QCOMPARE(backgroundColour(screen.label(33)), expected);
        screen.form.tickTitle();
    }
}

void TestForm2::blinkMarks_swapsEachFill()
{
    Screen screen;
    for (int blinks = 0; blinks < 3; ++blinks) {
        for (int row = 1; row <= 10; ++row) {
            // At first the odd rows are green and the even ones red, and each blink swaps them:
            // row 1 gives (1 + 0) % 2 = 1, green, and after one blink (1 + 1) % 2 = 0, red.
            const bool green = (row + blinks) % 2 == 1;
            QCOMPARE(screen.mark(row)->fillColor(), green ? kGreen : kRed);
            // Blinking changes the fill and must not bring a hidden mark into view.
            QVERIFY(screen.mark(row)->isHidden());
        }
        screen.form.blinkMarks();
    }
}

void TestForm2::helpLabels_showTheirMessage_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("message");

    QTest::newRow("Label32") << "Label32" << u"商品名をクリックすればダイレクトでその商品のデータに移動できます"_qs;
    QTest::newRow("Label33") << "Label33" << u"商品の残り数をクリックすると買い物リスト項目に追加されます"_qs;
}

void TestForm2::helpLabels_showTheirMessage()
{
    QFETCH(QString, label);
    QFETCH(QString, message);

    Screen screen;
    screen.show();
    QCOMPARE(screen.get(label)->cursor().shape(), Qt::WhatsThisCursor);
    // Kept to show that the click on the help label opens the message and leaves the title alone.
    const QString title = screen.form.windowTitle();
    screen.click(label);
    QCOMPARE(screen.boxes.shown, QStringList{message});
    QVERIFY(screen.boxesAboveTheScreen());
    QCOMPARE(screen.form.windowTitle(), title);
}

void TestForm2::rowNameClick_requestsItsRecord_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("recordNo");

    // The clicks are made on the second page, so the record is the row plus 10. Row 10 asks for
    // record 20, which none of the 13 products fills: an empty row opens a new entry.
    QTest::newRow("row 1") << 1 << "11";
    QTest::newRow("row 3") << 3 << "13";
    QTest::newRow("row 10") << 10 << "20";
}

void TestForm2::rowNameClick_requestsItsRecord()
{
    QFETCH(int, row);
    QFETCH(QString, recordNo);

    Screen screen;
    writeCatalogue(screen.dir.path(), numberedProducts(13));
    screen.show();
    screen.click("Command2");
    // Attached after paging, so the one signal counted below can come only from the click on the
    // name.
    QSignalSpy requested(&screen.form, &Form2::entryScreenRequested);

    QTest::mouseClick(screen.label(row), Qt::LeftButton);

    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toString(), recordNo);
    QCOMPARE(screen.boxes.shown, QStringList());
}

void TestForm2::entryButton_informsThenRequestsRecordOne()
{
    Screen screen;
    screen.show();
    // Paged forward first, so row 1 shows record 11: the button must ask for record 1 and not for
    // the top of the page.
    screen.click("Command2");
    // Stays at -1 if no request comes. It is filled in at the moment of the signal, so a value of
    // 1 proves that the message was shown before the entry screen was requested.
    qsizetype messagesAtRequest = -1;
    QString requested;
    connect(&screen.form, &Form2::entryScreenRequested, this, [&](const QString& recordNo) {
        messagesAtRequest = screen.boxes.shown.size();
        requested = recordNo;
    });

    screen.click("Command10");

    QCOMPARE(screen.boxes.shown,
             QStringList{u"データ入力画面では何も入力しなくても書込みボタンをクリックしないと一覧に戻れません。"
                         u"またリスト表示の商品名をクリックすればダイレクトでその商品のデータに移動できます"_qs});
    QCOMPARE(messagesAtRequest, 1);
    QCOMPARE(requested, "1");
}

void TestForm2::exit_deletesShoppingList_data()
{
    QTest::addColumn<bool>("listExists");

    QTest::newRow("with a shopping list") << true;
    QTest::newRow("without one") << false;
}

void TestForm2::exit_deletesShoppingList()
{
    QFETCH(bool, listExists);

    Screen screen;
    const QString list = screen.file(u"買い物"_qs);
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, the 1 would become part of \xe8.
    if (listExists)
        writeFileBytes(list, " \x8e\x63\x82\xe8"
                             "1\r\n");
    screen.show();

    screen.click("Command6");

    // Holds in both cases: the list is deleted if there is one, and its absence is no error and
    // brings no message.
    QVERIFY(!QFile::exists(list));
    QCOMPARE(screen.boxes.shown, QStringList());
    QVERIFY(screen.form.close());
}

void TestForm2::markupNames_showAsStored_data()
{
    QTest::addColumn<QString>("name");
    // Read as markup, the first would read the device until memory runs out.
    QTest::newRow("image of a device") << QStringLiteral("<img src=/dev/zero>");
    QTest::newRow("bold") << QStringLiteral("<b>太字</b>名");
    QTest::newRow("entity") << QStringLiteral("&amp;");
}

void TestForm2::markupNames_showAsStored()
{
    QFETCH(QString, name);
    Screen s;
    ProductRecord record = product(1);
    record.productName = name;
    writeCatalogue(s.dir.path(), {record});
    s.show();

    QLabel* label = s.label(1);
    QCOMPARE(label->text(), storedName(record));
    // Plain text is set explicitly, since a QLabel otherwise guesses from the content whether to
    // read it as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Drawn as it stands: no image is loaded and no tag is taken away.
    QVERIFY(!label->grab().isNull());
    QVERIFY(label->sizeHint().width() < 1000);
}

namespace {

// Two products with averages 120 and 98, and one with a negative average.
QList<ProductRecord> budgetProducts()
{
    // The averages are chosen so that each sum differs: 120, then 218 with the second, 338 with
    // the first again and 288 with the negative one.
    return {product(1, 120, 3), product(2, 98, 0), product(3, -50, -2)};
}

QString productLineOf(const ProductRecord& record)
{
    // The name is filled in last: each arg() replaces the lowest marker still in the string, so a
    // percent sign with a digit in a name cannot be taken for a later marker.
    return QStringLiteral(" 残り%1   平均価格%2  %3")
        .arg(record.stock)
        .arg(record.averagePrice)
        .arg(storedName(record));
}

QByteArray fileOfLines(const QStringList& lines)
{
    QByteArray bytes;
    // Every line, the last included, ends in CR LF and is encoded as CP932, the form in which the
    // shopping list is expected on disk.
    for (const QString& line : lines)
        bytes += cp932::encode(line) + "\r\n";
    return bytes;
}

// Follows the fake clock's Wednesday, and is both the text of Label34 and the line a click on it
// adds.
const QString kDayLine = QStringLiteral("今日は水曜日です");
const QString kNoData = QStringLiteral("データがありません");

QString budgetLine(const QString& sum)
{
    return QStringLiteral(" 今日のお買い物予算の目安 約\u3000%1 円です").arg(sum);
}

// What the screen gives a screen reader to speak while it lives: each notification shown, by its name.
class Spoken final : public QObject {
public:
    Spoken()
    {
        // Turned on for the lifetime of this object and off again in the destructor, so the other
        // tests run without made announcements even if a check fails in between.
        announceWithoutListener() = true;
        qApp->installEventFilter(this);
    }
    ~Spoken() override
    {
        qApp->removeEventFilter(this);
        announceWithoutListener() = false;
    }
    QStringList said;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Recognised by object name, which is why the cast to QWidget needs no check as long as
        // the name is kept for widgets.
        if (event->type() == QEvent::Show && watched->objectName() == u"announcement")
            said << static_cast<QWidget*>(watched)->accessibleName();
        return false;
    }
};

} // namespace

void TestForm2::addRows_appendLinesAndSumBudget()
{
    Screen s;
    const QList<ProductRecord> records = budgetProducts();
    writeCatalogue(s.dir.path(), records);
    s.show();

    // A second click on the same row is a second purchase: it adds another line and counts the
    // price again. The sums run 120, 218, 338, 288, and the negative average is subtracted.
    s.click("Label21");
    QCOMPARE(s.budget(), QStringLiteral("120"));
    s.click("Label22");
    QCOMPARE(s.budget(), QStringLiteral("218"));
    s.click("Label21");
    QCOMPARE(s.budget(), QStringLiteral("338"));
    s.click("Label23");
    QCOMPARE(s.budget(), QStringLiteral("288"));

    const QStringList lines{productLineOf(records[0]), productLineOf(records[1]), productLineOf(records[0]),
                            productLineOf(records[2])};
    QCOMPARE(s.list("List1"), lines);
    // The file must hold the same lines as the list on screen, in the order of the clicks.
    QCOMPARE(fileBytes(s.file(u"買い物"_qs)), fileOfLines(lines));
    // The name field is 50 bytes wide in CP932. 商品1 takes 2 + 2 + 1 = 5 of them, which leaves 45
    // spaces.
    QVERIFY(lines[0].endsWith(QStringLiteral("商品1") + QString(45, u' ')));
    QCOMPARE(lines[1].left(9), QStringLiteral(" 残り0   平均"));
    QCOMPARE(lines[3].left(10), QStringLiteral(" 残り-2   平均"));
    for (int n : {21, 22, 23})
        QCOMPARE(backgroundColour(s.label(n)), kPink);
    // Row 4 was not clicked, so its count must keep the normal background.
    QCOMPARE(backgroundColour(s.label(24)), kWhite);
    QCOMPARE(s.boxes.shown, QStringList());
}

void TestForm2::addDayLineTwice_appendsTwoLinesAndKeepsBudget()
{
    Screen s;
    s.show();
    s.click("Label34");
    s.click("Label34");
    // The day line is not held to one per list, and having no price it leaves the budget at 0.
    QCOMPARE(s.list("List1"), QStringList({kDayLine, kDayLine}));
    QCOMPARE(s.budget(), QStringLiteral("0"));
    QCOMPARE(backgroundColour(s.label(34)), kPink);
}

void TestForm2::clearTwice_resetsThenSaysAlreadyErased()
{
    Screen s;
    writeCatalogue(s.dir.path(), budgetProducts());
    s.show();
    s.click("Label21");
    s.click("Label34");

    s.click("Command4");
    QCOMPARE(s.boxes.shown, QStringList{QStringLiteral("クリアしました！")});
    // Clearing deletes the file itself rather than emptying it, which is what lets the second
    // click find that nothing is left to erase.
    QVERIFY(!QFile::exists(s.file(u"買い物"_qs)));
    QCOMPARE(s.list("List1"), QStringList());
    QCOMPARE(s.budget(), QStringLiteral("0"));
    QCOMPARE(backgroundColour(s.label(21)), kWhite);
    // Clearing takes the marks off the product rows but leaves the day caption marked.
    QCOMPARE(backgroundColour(s.label(34)), kPink);

    s.click("Command4");
    QCOMPARE(s.boxes.shown.last(), QStringLiteral("すでにファイルは消去されています！"));
    QCOMPARE(s.list("List1"), QStringList());

    // The next addition starts a new file.
    s.click("Label22");
    QCOMPARE(s.list("List1").size(), 1);
    // 98 and not 218: the sum from before the clearing must not come back with the new file.
    QCOMPARE(s.budget(), QStringLiteral("98"));
}

void TestForm2::printWithoutList_saysNoDataAndCreatesNothing()
{
    Screen s;
    s.show();
    s.click("Command3");
    QCOMPARE(s.boxes.shown, QStringList{kNoData});
    QVERIFY(!QFile::exists(s.file(u"買い物"_qs)));
    QCOMPARE(s.list("List1"), QStringList());
    // The missing list is noticed before the print dialog, so the user is never asked to confirm
    // an empty page.
    QCOMPARE(s.printer.confirmations, 0);
}

void TestForm2::printAfterTwoProducts_appendsBudgetBlockAndPrintsFiveLines()
{
    Screen s;
    const QList<ProductRecord> records = budgetProducts();
    writeCatalogue(s.dir.path(), records);
    s.show();
    s.click("Label21");
    s.click("Label22");
    s.click("Label34");

    s.click("Command3");
    // Printing closes the list with three more lines, two holding a single space and the budget.
    // They go to the screen and the file as well as to the printer, so all three stay alike.
    const QStringList lines{productLineOf(records[0]), productLineOf(records[1]), kDayLine, " ", " ",
                            budgetLine("218")};
    QCOMPARE(s.list("List1"), lines);
    QCOMPARE(fileBytes(s.file(u"買い物"_qs)), fileOfLines(lines));
    QCOMPARE(s.printer.printed, QList<QStringList>{lines});
    // The print dialog belongs to the list screen, whichever window is active.
    QCOMPARE(s.printer.window, &s.form);
    QCOMPARE(backgroundColour(s.label(21)), kWhite);
    QCOMPARE(backgroundColour(s.label(22)), kWhite);
    QCOMPARE(backgroundColour(s.label(34)), kPink);
    // Printing clears the product marks but not the sum, so later additions go on from 218.
    QCOMPARE(s.budget(), QStringLiteral("218"));
    QCOMPARE(s.boxes.shown, QStringList());
}

void TestForm2::printCancelledThenAgain_printsOneBudgetBlock()
{
    Screen s;
    s.show();
    s.click("Label34");
    s.printer.confirmAnswer = false;
    s.click("Command3");
    QCOMPARE(s.printer.printed, QList<QStringList>());
    // The closing block is written before the dialog asks, so it stays in the list although the
    // printing was cancelled.
    QCOMPARE(s.list("List1"), QStringList({kDayLine, " ", " ", budgetLine("0")}));

    // Nothing was added since: the list prints as it stands, and once more without a new block.
    s.printer.confirmAnswer = true;
    s.click("Command3");
    s.click("Command3");
    const QStringList lines{kDayLine, " ", " ", budgetLine("0")};
    QCOMPARE(s.printer.printed, (QList<QStringList>{lines, lines}));
    QCOMPARE(s.list("List1"), lines);
    // The cancelled attempt counts too: one confirmation for it and one for each of the two
    // prints.
    QCOMPARE(s.printer.confirmations, 3);
    QCOMPARE(s.boxes.shown, QStringList());

    // A line added since closes the list again.
    s.click("Label34");
    s.click("Command3");
    // The earlier block stays where it is and the new line gets a block of its own, so the second
    // list has 4 + 4 = 8 lines.
    QCOMPARE(s.printer.printed.last(), (lines + QStringList{kDayLine, " ", " ", budgetLine("0")}));
}

// A killed run leaves its list on disk. The start does not read it; once the list is read from its file, the budget is
// what every product line in it adds up to, so the sum on paper is that of the lines above it.
void TestForm2::listLeftByAKilledRun_budgetCountsEveryProductLine_data()
{
    QTest::addColumn<QString>("first");  // the first control clicked in this run
    QTest::addColumn<QString>("budget"); // then

    // The leftover lines are worth 120 + 98 = 218. Adding row 1 brings 120 more, while the day
    // line and printing add nothing.
    QTest::newRow("a product added") << u"Label21"_qs << u"338"_qs;
    QTest::newRow("the day added") << u"Label34"_qs << u"218"_qs;
    QTest::newRow("printed") << u"Command3"_qs << u"218"_qs;
}

void TestForm2::listLeftByAKilledRun_budgetCountsEveryProductLine()
{
    QFETCH(QString, first);
    QFETCH(QString, budget);
    Screen s;
    const QList<ProductRecord> records = budgetProducts();
    writeCatalogue(s.dir.path(), records);
    const QStringList leftOver{productLineOf(records[0]), kDayLine, productLineOf(records[1])};
    writeFileBytes(s.file(u"買い物"_qs), fileOfLines(leftOver));
    s.show();
    // At the start the leftover file is not read: the list is empty and the budget 0 until the
    // first action that needs the list.
    QCOMPARE(s.list("List1"), QStringList());
    QCOMPARE(s.budget(), QStringLiteral("0"));

    s.click(first);
    QCOMPARE(s.list("List1").mid(0, 3), leftOver);
    QCOMPARE(s.budget(), budget);
    s.click("Command3");
    QCOMPARE(s.printer.printed.last().mid(0, 3), leftOver);
    // In the "printed" case this is the second print in a row. The block must still give the same
    // sum and not count itself.
    QCOMPARE(s.printer.printed.last().last(), budgetLine(budget));
    QCOMPARE(s.budget(), budget);
    // Later additions go on from there.
    s.click("Label22");
    // Row 2 costs 98, so 338 becomes 436 and 218 becomes 316.
    QCOMPARE(s.budget(), QString::number(budget.toInt() + 98));
    QCOMPARE(s.boxes.shown, QStringList());
}

// The budget said after the run's first addition is the one the caption then shows, that of the whole file, not the
// sum of this run's additions.
void TestForm2::listLeftByAKilledRun_additionSaysTheBudgetShown()
{
    Screen s;
    const QList<ProductRecord> records = budgetProducts();
    writeCatalogue(s.dir.path(), records);
    writeFileBytes(s.file(u"買い物"_qs), fileOfLines({productLineOf(records[0]), kDayLine, productLineOf(records[1])}));
    s.show();

    // Created after the screen is shown, so it collects what the click says and nothing from the
    // start.
    const Spoken spoken;
    s.click("Label21");
    QCOMPARE(s.budget(), u"338"_qs);
    // The name is trimmed because the label holds it padded to its full width, which would
    // otherwise be spoken as part of the sentence.
    QCOMPARE(spoken.said, QStringList{u"%1を追加しました。予算338円"_qs.arg(s.label(1)->text().trimmed())});
}

void TestForm2::printerFailure_isReported()
{
    Screen s;
    s.show();
    s.click("Label34");
    s.printer.failWith(QStringLiteral("印刷できませんでした。"));
    s.click("Command3");
    QCOMPARE(s.boxes.shown, QStringList{QStringLiteral("印刷できませんでした。")});
    QVERIFY(s.boxesAboveTheScreen());
    // The day line and the three closing lines remain: a failing printer does not undo what was
    // already added to the list.
    QCOMPARE(s.list("List1").size(), 4);
}

void TestForm2::list1_holdsTheFileLinesAfterEveryAddition_data()
{
    QTest::addColumn<QByteArray>("leftOver"); // the file before the screen starts; empty: none
    QTest::addColumn<QByteArray>("between");  // what another writer appends between the additions
    QTest::addColumn<bool>("removedBetween"); // the file deleted between the additions
    QTest::addColumn<QString>("name");        // row 1's product name

    const QString plain = QStringLiteral("商品1");
    QTest::newRow("no file before") << QByteArray() << QByteArray() << false << plain;
    // Covers a blank line in the middle and a last line without a line end, which an append has to
    // cope with.
    QTest::newRow("left from an earlier run") << QByteArray("\x91\x4f\r\n\r\nold") << QByteArray() << false << plain;
    QTest::newRow("another writer appends") << QByteArray() << QByteArray("other\r\n") << false << plain;
    QTest::newRow("another writer, no line end") << QByteArray() << QByteArray("half") << false << plain;
    QTest::newRow("deleted between") << QByteArray("old\r\n") << QByteArray() << true << plain;
    // Line ends inside a name would split one addition into several lines of the file. The list
    // must then show whatever the file reads back as.
    QTest::newRow("name with line ends") << QByteArray() << QByteArray() << false << QStringLiteral("a\rb\nc\r\nd");
}

void TestForm2::list1_holdsTheFileLinesAfterEveryAddition()
{
    QFETCH(QByteArray, leftOver);
    QFETCH(QByteArray, between);
    QFETCH(bool, removedBetween);
    QFETCH(QString, name);

    Screen s;
    ProductRecord record = product(1, 120, 3);
    record.productName = name;
    writeCatalogue(s.dir.path(), {record});
    const QString path = s.file(u"買い物"_qs);
    if (!leftOver.isEmpty())
        writeFileBytes(path, leftOver);
    s.show();

    // The expectation is read from the disk anew each time with the program's own reader, so the
    // test compares screen and file and fixes no particular line splitting.
    const auto fileLines = [&] { return *shoppingListFile(s.dir.path()).readLines(); };
    s.click("Label21");
    QCOMPARE(s.list("List1"), fileLines());
    // The file changes while the screen still holds its older lines, so the next addition has to
    // take in the foreign text as well. The QFile closes at the end of this block, which puts its
    // bytes on disk before that click.
    if (!between.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(between);
    }
    if (removedBetween)
        QVERIFY(QFile::remove(path));
    // The day line is the first addition after the change; it must leave the list equal to the
    // file, whether text was appended or the file deleted.
    s.click("Label34");
    QCOMPARE(s.list("List1"), fileLines());
    s.click("Label21");
    s.click("Command3");
    QCOMPARE(s.list("List1"), fileLines());
    QCOMPARE(s.printer.printed.last(), fileLines());
    // Clearing and adding again repeats the check on a file made from nothing.
    s.click("Command4");
    s.click("Label21");
    QCOMPARE(s.list("List1"), fileLines());
}

namespace {

// What the window shows when it is first painted or activated, whichever comes first: offscreen, a window is
// activated as it is shown, before it is painted.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(Screen& s) : m_s(s) { s.form.installEventFilter(this); }
    QStringList seen;
    // -1 means that neither event has come yet, so a count of 0 messages can be told from no paint
    // at all.
    int messagesBefore = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter runs before the window's own handling of the event. What is recorded is
        // therefore the state before the activation could refresh anything, so the page must
        // already be filled by then.
        const bool painted = event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate;
        // Filled once: later paints and activations leave the first snapshot untouched.
        if (painted && seen.isEmpty())
            seen << m_s.box(2) << m_s.label(1)->text() << m_s.label(21)->text() << m_s.list("List2");
        if (painted && messagesBefore < 0)
            messagesBefore = int(m_s.boxes.shown.size());
        return QObject::eventFilter(watched, event);
    }

private:
    Screen& m_s;
};

} // namespace

void TestForm2::firstFrame_showsThePage()
{
    Screen s;
    writeCatalogue(s.dir.path(), {product(1, 120, 3)});
    writeFileBytes(s.file("sui.rtf"), "note\r\n");
    const FirstPaint first(s);
    // The form is shown directly and not through Screen::show(), whose forced activation would
    // refresh the page and could hide an empty first frame.
    s.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.form));
    QTRY_VERIFY(!first.seen.isEmpty());
    const QStringList page{QStringLiteral("2"), storedName(product(1)), QStringLiteral("3"), QStringLiteral("note")};
    QCOMPARE(first.seen, page);

    // The activation that follows finds the page as it is.
    s.activate();
    // Read again after an activation of its own, to show that the refresh neither changes the page
    // nor doubles the lines of the note.
    QCOMPARE(QStringList() << s.box(2) << s.label(1)->text() << s.label(21)->text() << s.list("List2"), page);
    QCOMPARE(s.boxes.shown, QStringList());
}

void TestForm2::firstFrame_tooLargeNoteIsToldAfterItShows()
{
    Screen s;
    // Twice the mebibyte that is displayed, so the note is certain to be cut and reported.
    writeFileBytes(s.file("sui.rtf"), QByteArray(2 * 1024 * 1024, 'a'));
    const FirstPaint first(s);
    s.show();
    QTRY_VERIFY(first.messagesBefore >= 0);
    // No message may be open before the first paint, or the user would see a box over a window
    // without content. The one message follows afterwards.
    QCOMPARE(first.messagesBefore, 0);
    QCOMPARE(s.boxes.shown.size(), 1);
}

void TestForm2::rowLabelsThatAct_drawAsPlainLabels()
{
    Screen s;
    writeCatalogue(s.dir.path(), numberedProducts(20));
    s.show();
    s.click("Command2");
    for (int n : {1, 21}) {
        QLabel* shown = s.label(n);
        QCOMPARE(shown->focusPolicy(), Qt::TabFocus);
        // With the focus the label would draw a focus frame and differ from the plain one.
        shown->clearFocus();
        // The same label that does not act: no focus, so QLabel draws it plainly.
        ClickableLabel plain(shown->text());
        // Everything that affects the drawing is copied, so a difference in the images can come
        // only from the label's being able to act.
        plain.setFont(shown->font());
        plain.setPalette(shown->palette());
        plain.setAutoFillBackground(shown->autoFillBackground());
        plain.setFrameStyle(shown->frameStyle());
        plain.setAlignment(shown->alignment());
        plain.resize(shown->size());
        QCOMPARE(plain.grab().toImage(), shown->grab().toImage());
    }
}

void TestForm2::unwritableList_keepsListAndBudget()
{
    Screen s;
    writeCatalogue(s.dir.path(), budgetProducts());
    s.show();
    s.click("Label21");
    // The content after one good addition: both the limit for the full disk and the state the file
    // must keep.
    const QByteArray before = fileBytes(s.file(u"買い物"_qs));

    {
        // A full disk: nothing more fits in the file.
        const FileSizeLimit full(before.size());
        // A product, the day line and the print block each try to append. Each attempt fails and
        // reports once, which makes the three messages below.
        s.click("Label22");
        s.click("Label34");
        s.click("Command3");
    }
    QCOMPARE(s.boxes.shown.size(), 3);
    QCOMPARE(fileBytes(s.file(u"買い物"_qs)), before);
    QCOMPARE(s.list("List1").size(), 1);
    QCOMPARE(s.budget(), QStringLiteral("120"));
    // Marks follow a successful write, so row 2 stays white and the day caption keeps its own
    // cyan.
    QCOMPARE(backgroundColour(s.label(22)), kWhite);
    QCOMPARE(backgroundColour(s.label(34)), QColor(0x80, 0xFF, 0xFF));
    // The closing block could not be appended, so printing stops before the dialog.
    QCOMPARE(s.printer.confirmations, 0);
}

void TestForm2::weekdayNotes_preparedAtLoadAndTodaysShown()
{
    Screen s;
    // 2003-11-05, the fake clock's day, is a Wednesday.
    writeFileBytes(s.file("sui.rtf"), "\x93\xc1\x94\x84\r\n\r\nA");
    s.show();

    QCOMPARE(s.label(35)->text(), QStringLiteral("本日\u3000\u3000水曜日  のお買得情報です"));
    QCOMPARE(s.label(36)->text(), QStringLiteral("水曜日"));
    // Showing the screen creates a note for each weekday that has none; the Wednesday note written
    // above is kept as it was.
    for (const char* name : {"getu.rtf", "kaa.rtf", "sui.rtf", "moku.rtf", "kin.rtf", "do.rtf", "niti.rtf"})
        QVERIFY2(QFileInfo(s.file(name)).isFile(), name);
    QCOMPARE(fileBytes(s.file("getu.rtf")), QByteArray());
    // The blank line keeps its place in the list, and the last line shows although it has no line
    // end.
    QCOMPARE(s.list("List2"), QStringList({QStringLiteral("特売"), "", "A"}));

    // Refilled at every activation, from the file as it is then.
    writeFileBytes(s.file("sui.rtf"), "B\r\n");
    s.activate();
    QCOMPARE(s.list("List2"), QStringList{"B"});
    // Taken away, the note is an empty one.
    QVERIFY(QFile::remove(s.file("sui.rtf")));
    s.activate();
    QCOMPARE(s.list("List2"), QStringList());
    QCOMPARE(s.boxes.shown, QStringList());
}

void TestForm2::yenSign_fromFiles_showsAsYenOnScreenAndPaper()
{
    Screen s;
    // 5C, the yen sign as Windows keeps it, in a name, today's note and the shopping list.
    ProductRecord record = product(1, 98, 3);
    record.productName = QStringLiteral("特売\\98");
    writeCatalogue(s.dir.path(), {record});
    writeFileBytes(s.file("sui.rtf"), "\x97\x91\\98\r\n");
    writeFileBytes(s.file(u"買い物"_qs), "\x8b\x8d\x93\xfb\\150\r\n");
    s.show();
    // The name takes 4 + 1 + 2 = 7 bytes of the 50, so 43 spaces follow. On screen the byte 5C has
    // become a yen sign.
    QCOMPARE(s.label(1)->text(), u"特売¥98"_qs + QString(43, u' '));
    QCOMPARE(s.list("List2"), QStringList{u"卵¥98"_qs});

    s.click("Label21");
    const QString line = u" 残り3   平均価格98  特売¥98"_qs + QString(43, u' ');
    QCOMPARE(s.list("List1"), QStringList({u"牛乳¥150"_qs, line}));
    // In the file the sign must still be the byte 5C: the change to ¥ is for display and print,
    // and the round trip loses nothing.
    QVERIFY(fileBytes(s.file(u"買い物"_qs)).contains("\x93\xc1\x94\x84\\98 "));
    s.click("Command3");
    QCOMPARE(s.printer.printed.size(), 1);
    QCOMPARE(s.printer.printed.first().mid(0, 2), QStringList({u"牛乳¥150"_qs, line}));
    QCOMPARE(s.boxes.shown, QStringList());
}

void TestForm2::eraseNameList_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("question");
    QTest::newRow("stores") << "Command5" << u"店名"_qs << u"店名のデータを消去します。いいですか？"_qs;
    QTest::newRow("categories") << "Command7" << u"分類"_qs << u"分類のデータを消去します。いいですか？"_qs;
}

void TestForm2::eraseNameList()
{
    QFETCH(QString, button);
    QFETCH(QString, fileName);
    QFETCH(QString, question);
    Screen s;
    s.show();
    const QString path = s.file(fileName);
    writeFileBytes(path, "A\r\n");

    // The answer holds for the next question alone. The clicks further down set none and get the
    // fake's default, which is yes.
    s.boxes.setNextAnswer(false);
    s.click(button);
    QCOMPARE(s.boxes.shown, QStringList{question});
    QCOMPARE(fileBytes(path), QByteArray("A\r\n"));

    s.boxes.shown.clear();
    s.click(button);
    QCOMPARE(s.boxes.shown, QStringList({question, QStringLiteral("ファイルを消去しました！")}));
    QVERIFY(!QFile::exists(path));

    // The question comes even when the file is already gone; that is noticed after the answer and
    // told in place of the success message.
    s.boxes.shown.clear();
    s.click(button);
    QCOMPARE(s.boxes.shown, QStringList({question, QStringLiteral("すでにファイルは消去されています！")}));
}

void TestForm2::eraseAll_cancelKeepsEverything()
{
    Screen s;
    writeCatalogue(s.dir.path(), budgetProducts());
    writeFileBytes(s.file(u"分類"_qs), "A\r\n");
    writeFileBytes(s.file(u"店名"_qs), "B\r\n");
    s.show();
    // Listed after the screen is shown, because showing it creates files of its own, such as the
    // weekday notes.
    const QStringList before = QDir(s.dir.path()).entryList(QDir::Files);
    const QDir trash(m_home.filePath("Trash/files"));
    // The trash is shared by all tests of the run and may already hold files, so it is compared
    // with its earlier content and not with an empty list.
    const QStringList trashedBefore = trash.entryList(QDir::Files);
    s.boxes.setNextAnswer(false);
    s.click("Command11");
    QCOMPARE(s.boxes.shown, QStringList{QStringLiteral("お買得情報以外のデータをすべて消去します。いいですか？")});
    QVERIFY(s.boxesAboveTheScreen());
    QCOMPARE(QDir(s.dir.path()).entryList(QDir::Files), before);
    QCOMPARE(fileBytes(s.file(u"分類"_qs)), QByteArray("A\r\n"));
    QCOMPARE(fileBytes(s.file(u"店名"_qs)), QByteArray("B\r\n"));
    QCOMPARE(fileBytes(s.catalogueFile()), catalogueBytes(budgetProducts()));
    QCOMPARE(trash.entryList(QDir::Files), trashedBefore);
}

void TestForm2::eraseAll_keepsNotesAndShoppingList()
{
    Screen s;
    writeCatalogue(s.dir.path(), budgetProducts());
    writeFileBytes(s.file(u"分類"_qs), "A\r\n");
    writeFileBytes(s.file(u"店名"_qs), "B\r\n");
    writeFileBytes(s.file("sui.rtf"), "C\r\n");
    s.show();
    s.click("Label21");
    // File and list are kept as they are after one addition, to show below that erasing leaves
    // both alone.
    const QByteArray shopping = fileBytes(s.file(u"買い物"_qs));
    const QStringList list1 = s.list("List1");

    s.click("Command11");
    // Activates the screen once more, so the checks see the state after a refresh and not just
    // that after the erasing.
    s.activate();
    // One question is all that is shown: unlike erasing a single name list, a successful full
    // erase adds no message of its own.
    QCOMPARE(s.boxes.shown, QStringList{QStringLiteral("お買得情報以外のデータをすべて消去します。いいですか？")});
    QVERIFY(!QFile::exists(s.file(u"分類"_qs)));
    QVERIFY(!QFile::exists(s.file(u"店名"_qs)));
    // Made again, empty, by the refresh that rebuilt the page.
    QCOMPARE(fileBytes(s.catalogueFile()), QByteArray());
    QCOMPARE(s.label(1)->text(), QString());
    QVERIFY(s.form.isVisible());

    QCOMPARE(fileBytes(s.file("sui.rtf")), QByteArray("C\r\n"));
    QCOMPARE(s.list("List2"), QStringList{"C"});
    QCOMPARE(fileBytes(s.file(u"買い物"_qs)), shopping);
    QCOMPARE(s.list("List1"), list1);
    QCOMPARE(s.budget(), QStringLiteral("120"));
}

void TestForm2::tooLargeNote_showsItsFirstMebibyteAndSaysSoOnce()
{
    Screen s;
    // 96025 lines of eleven bytes are 1056275 bytes, 7699 more than a mebibyte.
    const QByteArray bytes = largeLines(kLinesShown + 700);
    writeFileBytes(s.file("sui.rtf"), bytes);
    s.show();
    const QStringList shown = s.list("List2");
    // The limit cuts into the line numbered 95325 after its first byte. That fragment is left out,
    // so the last entry is a whole line.
    QCOMPARE(shown.size(), kLinesShown);
    QCOMPARE(shown.last(), u"特売95324"_qs);
    const QStringList told{u"ファイル「sui.rtf」は大きすぎるため、先頭の1MBだけを表示します。"_qs};
    QCOMPARE(s.boxes.shown, told);
    // The activation reads the note again and finds it too large again, but must not tell the user
    // twice.
    s.activate();
    QCOMPARE(s.boxes.shown, told);
    // Cutting applies to the display; the note on disk keeps its full length.
    QCOMPARE(fileBytes(s.file("sui.rtf")), bytes);
}

void TestForm2::tooLargeShoppingList_showsItsFirstMebibyteAndTheAddedLines()
{
    Screen s;
    writeCatalogue(s.dir.path(), {product(1, 98, 3)});
    writeFileBytes(s.file(u"買い物"_qs), largeLines(kLinesShown + 700));
    s.show();
    // The first addition reads the leftover file and the second appends to it. Both new lines must
    // show below the first mebibyte, although in the file they stand after lines that are not
    // displayed.
    s.click("Label21");
    s.click("Label21");
    const QStringList shown = s.list("List1");
    QCOMPARE(shown.size(), kLinesShown + 2);
    QCOMPARE(shown.at(kLinesShown - 1), u"特売95324"_qs);
    QVERIFY2(shown.last().startsWith(u" 残り3   平均価格98  商品1"_qs), qPrintable(shown.last()));
    QCOMPARE(s.boxes.shown, QStringList{u"ファイル「買い物」は大きすぎるため、先頭の1MBだけを表示します。"_qs});
    // 98 + 98 = 196: the leftover lines are not product lines, so they add nothing to the budget.
    QCOMPARE(s.budget(), QStringLiteral("196"));
}

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
