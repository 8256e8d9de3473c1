// SPDX-License-Identifier: GPL-3.0-or-later
// The day's list as QR codes, read back with a real decoder (zbarimg).
#include "core/rules/shoppinglist.h"
#include "tests/support/fakes.h"
#include "tests/support/testfiles.h"
#include "ui/charts/chartoutput.h"
#include "ui/charts/phonelistwindow.h"
#include "ui/charts/qrcodeimage.h"
#include "ui/common/look.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

// Takes the place of the file and print dialogs, so no test waits for a user. Each name the window
// proposes is kept in the order asked.
class FakeOutput final : public ChartOutput {
public:
    QString pngPath(QWidget*, const QString& suggestedName) override
    {
        suggested << suggestedName;
        return path;
    }
    bool confirmPrint(QPrinter&, QWidget*) override { return false; }
    // The file the user would have picked; empty stands for a cancelled dialog.
    QString path;
    QStringList suggested;
};

// What zbarimg reads off the picture; it ends each code's text with a line end of its own.
QByteArray decoded(const QImage& image, const QString& dir)
{
    // Every call overwrites the same picture, so a code has to be read before the next is saved.
    // Failures come back as text in parentheses, which then shows up in the caller's comparison.
    const QString path = QDir(dir).filePath(QStringLiteral("code.png"));
    if (!image.save(path, "PNG"))
        return "(not saved)";
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
    // waitForFinished() is also false when the program could not be started, not only after the 30
    // seconds.
    if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0)
        return "(not read) " + zbar.readAllStandardError();
    QByteArray text = zbar.readAllStandardOutput();
    // Only one line end is removed, because the code's own text ends with one too: "牛乳\n" is
    // printed as "牛乳\n\n" and must come back as "牛乳\n".
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

QStringList budgetEnd(const QString& sum)
{
    return ShoppingList::budgetBlock(sum);
}

} // namespace

// Each test gives a window its lines directly, with fakes for messages and output. Only
// codes_readBackAsTheList() needs the external decoder; the others compare the window's texts,
// images and buttons.
class TestPhoneListWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void codes_readBackAsTheList_data();
    void codes_readBackAsTheList();
    void codes_noLargerThanVersion25();
    void pages_turnWithNextAndPrevious();
    void savePng_writesTheShownCode();
    void savePng_failureSaysSoAndKeepsTheFile();
    void escape_closes();
    void tab_goesRoundTheButtonsInReadingOrder();
};

void TestPhoneListWindow::codes_readBackAsTheList_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("codes");

    QStringList shortList{QStringLiteral("今日は水曜日です"),
                          ShoppingList::productLine(QStringLiteral("1"), QStringLiteral("98"), QStringLiteral("牛乳"))};
    shortList << budgetEnd(QStringLiteral("98"));
    QTest::newRow("short list") << shortList << 1;

    QStringList long120;
    // 117 product lines, with three left for the budget block, make the 120 of the row's name. The
    // first field cycles through 0, 1 and 2.
    for (int i = 0; i < 120 - 3; ++i)
        long120 << ShoppingList::productLine(QString::number(i % 3), QString::number(100 + i),
                                             QStringLiteral("商品その%1").arg(i));
    long120 << budgetEnd(QStringLiteral("12345"));
    QTest::newRow("120 lines") << long120 << 6;

    // Characters that Japanese encodings are known to mix up: the yen sign with the backslash, and
    // the wave dash with the full-width tilde. Each must come back as itself, not as its twin.
    QStringList signs{
        ShoppingList::productLine(QStringLiteral("0"), QStringLiteral("198"), QStringLiteral("ﾎﾟﾃﾄﾁｯﾌﾟｽ ｳｽｼｵ")),
        ShoppingList::productLine(QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("特売¥50〜¥80")),
        QStringLiteral("〜 ¥ ｶﾅ \\ ～")};
    signs << budgetEnd(QStringLiteral("248"));
    QTest::newRow("yen, half-width katakana, wave dash") << signs << 1;
}

void TestPhoneListWindow::codes_readBackAsTheList()
{
    QFETCH(QStringList, lines);
    QFETCH(int, codes);
    // A machine without the decoder skips the row instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeOutput output;
    PhoneListWindow window(lines, boxes, output);
    QCOMPARE(window.codeCount(), qsizetype(codes));

    QByteArray read;
    for (int i = 0; i < window.codeCount(); ++i) {
        // codeImage() gives the picture of the code on show, so the page has to be turned first.
        // The parts are joined with nothing between them, as each ends with its own line end.
        window.showCode(i);
        read += decoded(window.codeImage(), dir.path());
    }
    // UTF-8 with LF line ends, the budget line at the end.
    QCOMPARE(QString::fromUtf8(read), lines.join(u'\n') + u'\n');
}

void TestPhoneListWindow::codes_noLargerThanVersion25()
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("行%1 ").arg(i).repeated(1 + i % 7);
    FakeMessageBoxes boxes;
    FakeOutput output;
    PhoneListWindow window(lines, boxes, output);
    QByteArray all;
    for (int i = 0; i < window.codeCount(); ++i) {
        QVERIFY(fitsOneQrCode(window.codeText(i)));
        // Cut at line ends only.
        QVERIFY(window.codeText(i).endsWith('\n'));
        // Each code is as full as the next line lets it be.
        if (i + 1 < window.codeCount()) {
            // The first line of the next code, with its line end. If it still fitted into this
            // code, the cut came too early.
            const QByteArray next = window.codeText(i + 1);
            QVERIFY(!fitsOneQrCode(window.codeText(i) + next.left(next.indexOf('\n') + 1)));
        }
        all += window.codeText(i);
    }
    // Joined in order, the codes give the whole list again, so no line is lost, repeated or moved.
    QCOMPARE(all, (lines.join(u'\n') + u'\n').toUtf8());
    // A version 25 code at the saved size: (117 modules + 8 of margin) × 8 pixels at most.
    QVERIFY(window.codeImage().width() <= 125 * 8);
}

void TestPhoneListWindow::pages_turnWithNextAndPrevious()
{
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << ShoppingList::productLine(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("商品%1").arg(i));
    FakeMessageBoxes boxes;
    FakeOutput output;
    PhoneListWindow window(lines, boxes, output);
    window.show();
    // With at least three codes, the second has a neighbour on both sides, so one click on next
    // does not reach the end.
    QVERIFY(window.codeCount() > 2);
    const QString count = QString::number(window.codeCount());
    auto* page = window.findChild<QLabel*>(QStringLiteral("page"));
    auto* next = window.findChild<QPushButton*>(QStringLiteral("next"));
    auto* previous = window.findChild<QPushButton*>(QStringLiteral("previous"));
    QCOMPARE(page->text(), QStringLiteral("1/") + count);
    QVERIFY(!previous->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(page->text(), QStringLiteral("2/") + count);
    // shownCode() counts from 0 while the label counts from 1.
    QCOMPARE(window.shownCode(), 1);
    QVERIFY(previous->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(page->text(), QStringLiteral("1/") + count);
    // Back on the first code, it takes one click fewer than there are codes to reach the last:
    // five for six codes.
    for (int i = 1; i < window.codeCount(); ++i)
        QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(page->text(), count + u'/' + count);
    QVERIFY(!next->isEnabled());
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("heading"))->text().contains(count + u'/' + count));

    // One code: no pages to turn.
    PhoneListWindow one(QStringList{QStringLiteral("牛乳")}, boxes, output);
    one.show();
    // isHidden() tells that the widget itself was hidden; isVisible() would also be false just
    // because its window is not shown.
    QVERIFY(one.findChild<QPushButton*>(QStringLiteral("next"))->isHidden());
    QVERIFY(one.findChild<QLabel*>(QStringLiteral("page"))->isHidden());
}

void TestPhoneListWindow::savePng_writesTheShownCode()
{
    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeOutput output;
    output.path = dir.filePath(QStringLiteral("list.png"));
    QStringList lines;
    // About 4,000 bytes in UTF-8, too many for one code, so showCode(1) below has a second code to
    // show.
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("商品%1").arg(i).repeated(4);
    PhoneListWindow window(lines, boxes, output);
    window.showCode(1);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("savePng")), Qt::LeftButton);
    QCOMPARE(boxes.shown, QStringList());
    // The proposed name carries the page number counted from 1, so index 1 gives 2.
    QCOMPARE(output.suggested, QStringList{QStringLiteral("買い物リスト2.png")});
    QImage saved(output.path);
    QVERIFY(!saved.isNull());
    // QImage's comparison takes the pixel format into account, and a PNG may load in another one,
    // so the picture is converted first.
    QCOMPARE(saved.convertToFormat(QImage::Format_Mono), window.codeImage());
}

void TestPhoneListWindow::savePng_failureSaysSoAndKeepsTheFile()
{
    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeOutput output;
    // A folder that is not there: nothing can be written.
    output.path = dir.filePath(QStringLiteral("missing/list.png"));
    PhoneListWindow window(QStringList{QStringLiteral("牛乳")}, boxes, output);
    window.savePng();
    QCOMPARE(boxes.shown,
             QStringList{QStringLiteral("画像「%1」を保存できませんでした。保存先と書き込みの許可を確かめてください。")
                             .arg(output.path)});
    QVERIFY(!QFile::exists(output.path));
    // Cancelled: nothing said.
    output.path.clear();
    // The fake keeps every message, so a count that stays at 1 means the cancelled save added
    // none.
    window.savePng();
    QCOMPARE(boxes.shown.size(), 1);
}

void TestPhoneListWindow::escape_closes()
{
    FakeMessageBoxes boxes;
    FakeOutput output;
    PhoneListWindow window(QStringList{QStringLiteral("牛乳")}, boxes, output);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget gets the keyboard focus only in an active window, so focusWidget() is asked after
    // this wait. If nothing has the focus, the key goes to the window itself.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(focused, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// On the second of several codes every button is enabled, and Tab goes round them as they read.
void TestPhoneListWindow::tab_goesRoundTheButtonsInReadingOrder()
{
    QStringList lines;
    for (int i = 0; i < 120; ++i)
        lines << ShoppingList::productLine(QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("商品%1").arg(i));
    FakeMessageBoxes boxes;
    FakeOutput output;
    PhoneListWindow window(lines, boxes, output);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Leaves the first code, where previous is disabled and could not take the focus.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("next")), Qt::LeftButton);
    window.findChild<QWidget*>(QStringLiteral("previous"))->setFocus(Qt::TabFocusReason);
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Each Tab goes to whichever button has the focus by then. Four steps from previous pass the
    // other three and must end on previous again.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"previous", "next", "savePng", "close", "previous"}));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestPhoneListWindow)
#include "tst_phonelistwindow.moc"
