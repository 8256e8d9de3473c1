// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/fakes.h"
#include "tests/ui/printtestsupport.h"
#include "ui/common/look.h"
#include "ui/print/qtprinter.h"

#include <QApplication>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace core;

namespace {

// What paper shows of a line: its words, whatever blanks (half-width or ideographic) stand between them.
QStringList wordsOf(const QString& line)
{
    // Without Unicode properties switched on, \s matches ASCII blanks only, so the ideographic
    // blank U+3000 has to be named beside it. The pattern is static so that it is compiled once.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
    // Skipping empty parts means an indented line does not begin with an empty word, and a line of
    // nothing but blanks gives an empty list, by which the caller knows a blank line. " 残り2
    // 平均価格120  牛乳 1000ml      " gives four words.
    return line.split(blanks, Qt::SkipEmptyParts);
}

// wordsOf() drops the indent, so the left edge is judged from this instead. An empty line counts
// as not indented, and is ruled out first because front() must not be called on it.
bool startsWithBlank(const QString& line)
{
    return !line.isEmpty() && (line.front().isSpace() || line.front() == u'\u3000');
}

// The printable area of a PDF printer with the settings QtPrinter leaves alone, in points.
QRectF printableArea()
{
    // The PDF format keeps the page layout independent of whichever printer the system has as its
    // default.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return printer.pageLayout().paintRect(QPageLayout::Point);
}

// The distance from one printed line's top to the next, in points.
qreal lineStep()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The metrics are taken on the printer, so the spacing comes in its dots; 72 points to the
    // inch over dots to the inch turns it into points. At 1200 dpi, 250 dots would be 250 * 72 /
    // 1200 = 15 points.
    return QFontMetricsF(QtPrinter::printFont(), &printer).lineSpacing() * 72.0 / printer.resolution();
}

// A printer whose document ends in failure, as a device whose job is lost on its way: a page of A4 at 72 dpi.
class FailingEndPrinter final : public QPrinter {
public:
    FailingEndPrinter() : m_print(std::make_unique<PrintEngine>()), m_paint(std::make_unique<PaintEngine>())
    {
        // setEngines() is open to subclasses only and takes no ownership: the base keeps bare
        // pointers, while m_print and m_paint own the engines for as long as the printer lives.
        setEngines(m_print.get(), m_paint.get());
    }

private:
    // Beginning succeeds and whatever is drawn is swallowed; only end() says no. So the failure
    // shows when the painter is ended, after all the painting has gone well.
    class PaintEngine final : public QPaintEngine {
    public:
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return false; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        Type type() const override { return User; }
    };
    class PrintEngine final : public QPrintEngine {
    public:
        void setProperty(PrintEnginePropertyKey, const QVariant&) override {}
        QVariant property(PrintEnginePropertyKey) const override { return {}; }
        bool newPage() override { return true; }
        bool abort() override { return true; }
        // The numbers must agree with each other: 210 mm / 25.4 * 72 is about 595 dots and 297 mm
        // about 842. The default answers the resolution queries with 72 dpi.
        int metric(QPaintDevice::PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case QPaintDevice::PdmWidth:
                return 595;
            case QPaintDevice::PdmHeight:
                return 842;
            case QPaintDevice::PdmWidthMM:
                return 210;
            case QPaintDevice::PdmHeightMM:
                return 297;
            case QPaintDevice::PdmDepth:
                return 32;
            case QPaintDevice::PdmNumColors:
                return INT_MAX;
            case QPaintDevice::PdmDevicePixelRatio:
                return 1;
            case QPaintDevice::PdmDevicePixelRatioScaled:
                // This metric is a fixed-point number, so a ratio of 1 is the scale itself. Left
                // to the default it would be 72 parts of that scale, a ratio close to zero.
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return 72;
            }
        }
        QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }
    };

    std::unique_ptr<PrintEngine> m_print;
    std::unique_ptr<PaintEngine> m_paint;
};

} // namespace

// The layout tests print to a PDF file, read the words and their positions back, and compare them
// with the geometry that printableArea() and lineStep() work out separately. The range and failure
// tests hand QtPrinter a prepared device and a fake print server instead, and check the message
// the user would get.
class TestPrinter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void print_eachLineBelowTheLastFromTheTopLeft_data();
    void print_eachLineBelowTheLastFromTheTopLeft();
    void print_longListContinuesOnFurtherPages();
    void print_outputThatCannotBeOpened_givesJapaneseMessage();
    void print_pageRange_data();
    void print_pageRange();
    void print_jobThatDoesNotReachThePrinter_isReported_data();
    void print_jobThatDoesNotReachThePrinter_isReported();

private:
    QString printToPdf(const QStringList& lines, const QString& name);

    // One folder serves the whole run, so tests and data rows that use the same file name meet
    // each other's output there.
    QTemporaryDir m_dir;
};

void TestPrinter::initTestCase()
{
    setUpApplication(*qApp);
    // A failure in initTestCase() keeps the other tests from running, so they can rely on the
    // folder.
    QVERIFY(m_dir.isValid());
}

// QVERIFY returns without a value and cannot be used in a function that returns one, hence
// qFail(). That marks the test as failed but does not leave it: a caller has to look at
// currentTestFailed() before it relies on the file, whose path is returned even when printing
// failed.
QString TestPrinter::printToPdf(const QStringList& lines, const QString& name)
{
    const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
    QtPrinter printer(pdf);
    if (!printer.confirmPrinter(nullptr)) {
        QTest::qFail("a PDF printer asks no one and confirms", __FILE__, __LINE__);
        return {};
    }
    const Status printed = printer.print(lines);
    if (!printed)
        QTest::qFail(qPrintable(printed.message()), __FILE__, __LINE__);
    return pdf;
}

void TestPrinter::print_eachLineBelowTheLastFromTheTopLeft_data()
{
    QTest::addColumn<QStringList>("lines");

    // Used twice to show that blank lines take up room: as the sixth line of the first row it is
    // expected five steps below the top, although only three lines with words precede it; alone it
    // sits at the top.
    const QString budget = QStringLiteral(" 今日のお買い物予算の目安 約　218 円です");
    QTest::newRow("day line, products with trailing blanks, budget block")
        << QStringList{QStringLiteral("今日は水曜日です"),
                       QStringLiteral(" 残り2   平均価格120  牛乳 1000ml      "),
                       QStringLiteral(" 残り-1   平均価格98  食パン（6枚切り）    "),
                       QStringLiteral(" "),
                       QStringLiteral(" "),
                       budget};
    // With an empty first line, the first words on paper must stand one step below the top of the
    // area.
    QTest::newRow("empty first line, half-width kana, full-width digits, rare kanji")
        << QStringList{QString(), QStringLiteral("ｶﾞﾑﾃｰﾌﾟ ５０ｍ ABC-123"), QStringLiteral("髙橋商店の﨑陽軒シウマイ")};
    QTest::newRow("budget line alone") << QStringList{budget};
}

void TestPrinter::print_eachLineBelowTheLastFromTheTopLeft()
{
    QFETCH(const QStringList, lines);
    const QString pdf = printToPdf(lines, QStringLiteral("lines"));
    if (QTest::currentTestFailed())
        return;

    const QList<PrintedPage> pages = readBack(pdf);
    QCOMPARE(pages.size(), 1);
    const PrintedPage& rows = pages.first();
    const QRectF area = printableArea();
    const qreal step = lineStep();

    // Two counters: i runs over the lines given, row over the rows found on paper. They drift
    // apart at each blank line, which leaves nothing to read back.
    qsizetype row = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList words = wordsOf(lines[i]);
        if (words.isEmpty())
            continue; // a blank line only moves the next one down
        QVERIFY2(row < rows.size(), qPrintable(QStringLiteral("line %1 is missing").arg(i + 1)));
        QCOMPARE(rows[row].words, words);
        // The expected top comes from i, not from row; otherwise a blank line that was swallowed
        // would go unnoticed.
        QVERIFY2(qAbs(rows[row].top - (area.top() + i * step)) < kTolerance,
                 qPrintable(QStringLiteral("line %1 at %2 pt").arg(i + 1).arg(rows[row].top)));
        // For an indented line only the fact of the indent is checked, not its width.
        if (startsWithBlank(lines[i]))
            QVERIFY(rows[row].left > area.left() + kTolerance);
        else
            QVERIFY(qAbs(rows[row].left - area.left()) < kTolerance);
        ++row;
    }
    // Nothing may be on the page beyond the lines given.
    QCOMPARE(row, rows.size());
}

void TestPrinter::print_longListContinuesOnFurtherPages()
{
    QStringList lines;
    for (int n = 1; n <= 120; ++n)
        lines << QStringLiteral("第%1行 品物%1 平均価格%2").arg(n).arg(n * 10);
    const QString pdf = printToPdf(lines, QStringLiteral("long"));
    if (QTest::currentTestFailed())
        return;

    const QList<PrintedPage> pages = readBack(pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    const QRectF area = printableArea();
    const qreal step = lineStep();

    QStringList readLines;
    for (const PrintedPage& page : pages) {
        QVERIFY(!page.isEmpty());
        QVERIFY2(qAbs(page.first().top - area.top()) < kTolerance, "every page starts at the top");
        // A line's top plus one step is its lower edge. Together with the loop below, this pins
        // the page break from both sides: with a step of 15 and a bottom at 800, the last top must
        // lie above 770 and at most at 785, give or take the tolerance.
        QVERIFY2(page.last().top + step <= area.bottom() + kTolerance, "no line runs off the printable area");
        for (const PrintedRow& row : page)
            readLines << row.words.join(u' ');
    }
    // Only the last page may have room left for another line.
    for (qsizetype p = 0; p + 1 < pages.size(); ++p)
        QVERIFY(pages[p].last().top + 2 * step > area.bottom() + kTolerance);
    QCOMPARE(readLines, lines);
}

void TestPrinter::print_outputThatCannotBeOpened_givesJapaneseMessage()
{
    // The missing folder does not matter to confirmPrinter(), which still says yes; the failure
    // comes only from print().
    QtPrinter printer(m_dir.filePath(QStringLiteral("no such folder/list.pdf")));
    QVERIFY(printer.confirmPrinter(nullptr));
    const Status printed = printer.print({QStringLiteral("今日は水曜日です")});
    QVERIFY(!printed.ok());
    QCOMPARE(printed.message(), QStringLiteral("印刷を始められませんでした。\n"
                                               "プリンターの接続と設定を確かめてから、もう一度印刷してください。"));
}

// A range is printed as picked; a range with no page of the list prints nothing and says so.
void TestPrinter::print_pageRange_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // A row with a message expects a refusal and no file. With both texts empty, the page is
    // compared with the second page of a whole print instead.
    QTest::addColumn<QString>("message");      // empty: printed
    QTest::addColumn<QString>("firstPrinted"); // the first line on paper

    const QString none = QStringLiteral("指定されたページはありません。買い物リストは%1ページです。\n"
                                        "何も印刷していません。ページの範囲を確かめてください。");
    QTest::newRow("2-2 of one page") << 3 << 2 << 2 << none.arg(1) << QString();
    QTest::newRow("3-5 of two pages") << 80 << 3 << 5 << none.arg(2) << QString();
    QTest::newRow("1-1 of one page") << 3 << 1 << 1 << QString() << numberedLines(1).first();
    // The range overlaps the list in page 2 only, so one page is expected and the pages past the
    // end are no error.
    QTest::newRow("2-9 of two pages") << 80 << 2 << 9 << QString() << QString();
}

void TestPrinter::print_pageRange()
{
    QFETCH(int, lineCount);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, message);
    QFETCH(QString, firstPrinted);
    const QString pdf = m_dir.filePath(QStringLiteral("range.pdf"));
    // The rows share this file name; a file left by an earlier row would spoil the check that a
    // refused range leaves none.
    QFile::remove(pdf);
    std::unique_ptr<QPrinter> device = pdfDevice(pdf);
    device->setPrintRange(QPrinter::PageRange);
    device->setFromTo(from, to);
    QtPrinter printer(std::move(device), std::make_unique<FakePrintServer>());
    QVERIFY(printer.confirmPrinter(nullptr));
    const QStringList lines = numberedLines(lineCount);
    const Status printed = printer.print(lines);

    if (!message.isEmpty()) {
        QVERIFY(!printed.ok());
        QCOMPARE(printed.message(), message);
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    QVERIFY2(printed.ok(), qPrintable(printed.message()));
    const QList<PrintedPage> pages = readBack(pdf);
    QCOMPARE(pages.size(), 1);
    if (firstPrinted.isEmpty()) {
        // The second page of the list: it goes on where the first page of a whole print ends.
        const QList<PrintedPage> whole = readBack(printToPdf(lines, QStringLiteral("whole")));
        // Eighty lines must fill exactly two pages, or whole.last() would not be the page the
        // range picked.
        QCOMPARE(whole.size(), 2);
        QCOMPARE(pages.first().first().words, whole.last().first().words);
    } else {
        QCOMPARE(pages.first().first().words.join(u' '), firstPrinted);
    }
}

// Painting went well, yet the printer has not got the job, or holds it: the user is told.
void TestPrinter::print_jobThatDoesNotReachThePrinter_isReported_data()
{
    QTest::addColumn<bool>("endFails");
    QTest::addColumn<QString>("refusal");
    // The first column chooses the device, the next two set up the fake server. A paused queue
    // counts as not printed too, although the job was sent.
    QTest::addColumn<bool>("holding");
    QTest::addColumn<QString>("message");

    QTest::newRow("the document does not end")
        << true << QString() << false
        << QStringLiteral("印刷した内容をプリンターに渡せませんでした。\n"
                          "プリンターを確かめてから、もう一度印刷してください。");
    QTest::newRow("the queue refuses jobs")
        << false << QStringLiteral("The printer or class is not currently accepting jobs.") << false
        << QStringLiteral("プリンターが印刷を受け付けませんでした（The printer or class is not currently accepting "
                          "jobs.）。\n何も印刷されていません。プリンターを確かめてから、もう一度印刷してください。");
    QTest::newRow("the queue is paused")
        << false << QString() << true
        << QStringLiteral("買い物リストをプリンター「」に送りましたが、プリンターが一時停止しているため、まだ印刷されて"
                          "いません。\nプリンターを再開すると印刷されます。");
}

void TestPrinter::print_jobThatDoesNotReachThePrinter_isReported()
{
    QFETCH(bool, endFails);
    QFETCH(QString, refusal);
    QFETCH(bool, holding);
    QFETCH(QString, message);
    auto server = std::make_unique<FakePrintServer>();
    // Set only when the row has a text; otherwise the fake keeps the value it was made with.
    if (!refusal.isEmpty())
        server->refusal = refusal;
    server->holding = holding;
    std::unique_ptr<QPrinter> device =
        endFails ? std::make_unique<FailingEndPrinter>() : pdfDevice(m_dir.filePath(QStringLiteral("refused.pdf")));
    QtPrinter printer(std::move(device), std::move(server));
    QVERIFY(printer.confirmPrinter(nullptr));
    const Status printed = printer.print({QStringLiteral("今日は水曜日です")});
    QVERIFY(!printed.ok());
    QCOMPARE(printed.message(), message);
}

QTEST_MAIN(TestPrinter)
#include "tst_printer.moc"
