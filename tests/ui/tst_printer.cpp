// SPDX-License-Identifier: GPL-3.0-or-later

#include "look.h"
#include "printer.h"

#include <QApplication>
#include <QPageLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QPrinter>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// One printed line as pdftotext finds it on the page, in points from the paper's top left.
struct PrintedRow {
    qreal left = 0;
    qreal top = 0;
    QStringList words;
};
using PrintedPage = QList<PrintedRow>;

constexpr qreal kTolerance = 0.5;

QString runTool(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok) {
        return QStringLiteral("%1 failed: %2 %3")
            .arg(program, process.errorString(), QString::fromUtf8(process.readAllStandardError()));
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every word pdftotext reads from the PDF, grouped into rows by their top edge, page by page, each row left to right
// (pdftotext may read one row in several flows).
QList<PrintedPage> readBack(const QString& pdf)
{
    bool ok = false;
    const QString xml = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &ok);
    if (!ok) {
        QTest::qFail(qPrintable(xml), __FILE__, __LINE__);
        return {};
    }
    struct Word {
        qreal top, left;
        QString text;
    };
    QList<QList<Word>> wordsByPage;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"page") {
            wordsByPage.append(QList<Word>());
        } else if (reader.name() == u"word" && !wordsByPage.isEmpty()) {
            const qreal top = reader.attributes().value(QLatin1StringView("yMin")).toDouble();
            const qreal left = reader.attributes().value(QLatin1StringView("xMin")).toDouble();
            wordsByPage.last().append({top, left, reader.readElementText()});
        }
    }

    QList<PrintedPage> pages;
    for (QList<Word>& words : wordsByPage) {
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
            return qAbs(a.top - b.top) >= kTolerance ? a.top < b.top : a.left < b.left;
        });
        PrintedPage page;
        for (const Word& word : words) {
            if (page.isEmpty() || qAbs(page.last().top - word.top) >= kTolerance)
                page.append({word.left, word.top, {}});
            page.last().words << word.text;
        }
        pages << page;
    }
    return pages;
}

// What paper shows of a line: its words, whatever blanks (half-width or ideographic) stand between them.
QStringList wordsOf(const QString& line)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
    return line.split(blanks, Qt::SkipEmptyParts);
}

bool startsWithBlank(const QString& line)
{
    return !line.isEmpty() && (line.front().isSpace() || line.front() == u'\u3000');
}

// The printable area of a PDF printer with the settings QtPrinter leaves alone, in points.
QRectF printableArea()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return printer.pageLayout().paintRect(QPageLayout::Point);
}

// The distance from one printed line's top to the next, in points.
qreal lineStep()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return QFontMetricsF(QtPrinter::printFont(), &printer).lineSpacing() * 72.0 / printer.resolution();
}

} // namespace

class TestPrinter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void print_eachLineBelowTheLastFromTheTopLeft_data();
    void print_eachLineBelowTheLastFromTheTopLeft();
    void print_longListContinuesOnFurtherPages();
    void print_outputThatCannotBeOpened_givesJapaneseMessage();

private:
    QString printToPdf(const QStringList& lines, const QString& name);

    QTemporaryDir m_dir;
};

void TestPrinter::initTestCase()
{
    setUpApplication(*qApp);
    QVERIFY(m_dir.isValid());
}

QString TestPrinter::printToPdf(const QStringList& lines, const QString& name)
{
    const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
    QtPrinter printer(pdf);
    if (!printer.confirmPrinter()) {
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

    const QString budget = QStringLiteral(" 今日のお買い物予算の目安 約　218 円です");
    QTest::newRow("day line, products with trailing blanks, budget block")
        << QStringList{QStringLiteral("今日は水曜日です"),
                       QStringLiteral(" 残り2   平均価格120  牛乳 1000ml      "),
                       QStringLiteral(" 残り-1   平均価格98  食パン（6枚切り）    "),
                       QStringLiteral(" "),
                       QStringLiteral(" "),
                       budget};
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

    qsizetype row = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList words = wordsOf(lines[i]);
        if (words.isEmpty())
            continue; // a blank line only moves the next one down
        QVERIFY2(row < rows.size(), qPrintable(QStringLiteral("line %1 is missing").arg(i + 1)));
        QCOMPARE(rows[row].words, words);
        QVERIFY2(qAbs(rows[row].top - (area.top() + i * step)) < kTolerance,
                 qPrintable(QStringLiteral("line %1 at %2 pt").arg(i + 1).arg(rows[row].top)));
        if (startsWithBlank(lines[i]))
            QVERIFY(rows[row].left > area.left() + kTolerance);
        else
            QVERIFY(qAbs(rows[row].left - area.left()) < kTolerance);
        ++row;
    }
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
    QtPrinter printer(m_dir.filePath(QStringLiteral("no such folder/list.pdf")));
    QVERIFY(printer.confirmPrinter());
    const Status printed = printer.print({QStringLiteral("今日は水曜日です")});
    QVERIFY(!printed.ok());
    QCOMPARE(printed.message(), QStringLiteral("印刷を始められませんでした。\n"
                                               "プリンターの接続と設定を確かめてから、もう一度印刷してください。"));
}

QTEST_MAIN(TestPrinter)
#include "tst_printer.moc"
