// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/fakes.h"
#include "ui/common/look.h"
#include "ui/print/qtprinter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QXmlStreamReader>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A print server that answers each question as told, at once or after a while or not at all, and takes or refuses
// jobs as told.
class FakePrintServer final : public PrintServer {
public:
    struct Reply {
        ServerAnswer answer = ServerAnswer::Answers;
        int afterMs = 0; // below 0: hangs, and answers nothing until the server goes
    };

    ~FakePrintServer() override { m_gone->store(true); }

    std::function<ServerAnswer()> question(std::chrono::milliseconds) override
    {
        ++questions;
        const Reply reply = replies.isEmpty() ? Reply() : replies.takeFirst();
        return [reply, gone = m_gone] {
            QElapsedTimer waited;
            waited.start();
            while (!gone->load() && (reply.afterMs < 0 || waited.elapsed() < reply.afterMs))
                QThread::msleep(5);
            return reply.afterMs < 0 ? ServerAnswer::NoAnswer : reply.answer;
        };
    }
    void answered(ServerAnswer answer) override { told << answer; }
    std::optional<QString> jobRefusal(const QPrinter&) override { return refusal; }
    bool holdsJobs(const QPrinter&) override { return holding; }

    QList<Reply> replies; // one per question, in order; an answer at once when none is left
    int questions = 0;
    QList<ServerAnswer> told;
    std::optional<QString> refusal;
    bool holding = false;

private:
    std::shared_ptr<std::atomic<bool>> m_gone = std::make_shared<std::atomic<bool>>(false);
};

// A printer whose document ends in failure, as a device whose job is lost on its way: a page of A4 at 72 dpi.
class FailingEndPrinter final : public QPrinter {
public:
    FailingEndPrinter() : m_print(std::make_unique<PrintEngine>()), m_paint(std::make_unique<PaintEngine>())
    {
        setEngines(m_print.get(), m_paint.get());
    }

private:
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

std::unique_ptr<QPrinter> pdfDevice(const QString& fileName)
{
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(fileName);
    return device;
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int n = 1; n <= count; ++n)
        lines << QStringLiteral("第%1行 品物%1 平均価格%2").arg(n).arg(n * 10);
    return lines;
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
    void print_pageRange_data();
    void print_pageRange();
    void print_jobThatDoesNotReachThePrinter_isReported_data();
    void print_jobThatDoesNotReachThePrinter_isReported();
    void confirm_serverWithoutAnswer_offersPdfAndOpensNoDialog_data();
    void confirm_serverWithoutAnswer_offersPdfAndOpensNoDialog();
    void confirm_realServerThatHangsOrIsNotRunning_data();
    void confirm_realServerThatHangsOrIsNotRunning();
    void confirm_serverThatHangsAtOk_isSaidWithinTheTime();
    void confirm_clickDuringTheWait_isActedOnWhenItEnds_data();
    void confirm_clickDuringTheWait_isActedOnWhenItEnds();
    void confirm_printClickedDuringTheWait_startsNoSecondPrint();
    void confirm_messageFromOk_takesTheAnswer();
    void confirm_eachPrintStartsFromTheWholeList();
    void confirm_dialogsBelongToTheAskingWindow_data();
    void confirm_dialogsBelongToTheAskingWindow();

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
    QTest::addColumn<QString>("message");      // empty: printed
    QTest::addColumn<QString>("firstPrinted"); // the first line on paper

    const QString none = QStringLiteral("指定されたページはありません。買い物リストは%1ページです。\n"
                                        "何も印刷していません。ページの範囲を確かめてください。");
    QTest::newRow("2-2 of one page") << 3 << 2 << 2 << none.arg(1) << QString();
    QTest::newRow("3-5 of two pages") << 80 << 3 << 5 << none.arg(2) << QString();
    QTest::newRow("1-1 of one page") << 3 << 1 << 1 << QString() << numberedLines(1).first();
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

const QString kNoAnswer = QStringLiteral("プリンターが応答しません（印刷サーバーから2秒待っても答えがありません）。\n"
                                         "代わりにPDFファイルに印刷しますか？");
const QString kNotRunning = QStringLiteral("プリンターに印刷できません（印刷サーバーが動いていません）。\n"
                                           "代わりにPDFファイルに印刷しますか？");

// Without an answer from the print server no dialog opens (it would wait for the server); a PDF file is offered, and
// the message says why.
void TestPrinter::confirm_serverWithoutAnswer_offersPdfAndOpensNoDialog_data()
{
    QTest::addColumn<ServerAnswer>("answer");
    QTest::addColumn<QString>("message");

    QTest::newRow("no answer within the time") << ServerAnswer::NoAnswer << kNoAnswer;
    QTest::newRow("no server running") << ServerAnswer::NotRunning << kNotRunning;
}

void TestPrinter::confirm_serverWithoutAnswer_offersPdfAndOpensNoDialog()
{
    QFETCH(ServerAnswer, answer);
    QFETCH(QString, message);
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    server->replies = {{answer}};
    QtPrinter printer(&boxes, std::move(owned));
    QVERIFY(!printer.confirmPrinter(nullptr));
    QCOMPARE(server->questions, 1);
    QCOMPARE(server->told, QList<ServerAnswer>{answer});
    QCOMPARE(boxes.shown, QStringList{message});
}

// The real server's question, against a server that hangs (it takes the connection and says nothing) and against
// none: the first is waited for no longer than the time, the second is said at once for what it is.
void TestPrinter::confirm_realServerThatHangsOrIsNotRunning_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");

    QTest::newRow("hangs") << true << kNoAnswer << 1900 << 4000;
    QTest::newRow("not running") << false << kNotRunning << 0 << 1000;
}

void TestPrinter::confirm_realServerThatHangsOrIsNotRunning()
{
    QFETCH(bool, listening);
    QFETCH(QString, message);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    // A server that hangs still has the system take its connections: a socket that listens and never answers.
    const int frozen = socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(frozen >= 0);
    const auto closeFrozen = qScopeGuard([frozen] { close(frozen); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(bind(frozen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(getsockname(frozen, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    const quint16 port = ntohs(address.sin_port);
    // Bound without listening, the port refuses every connection: no server runs there.
    if (listening)
        QVERIFY(listen(frozen, 8) == 0);
    const QByteArray before = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(port));
    const auto restore = qScopeGuard([&] {
        if (before.isEmpty())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", before);
    });

    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    QtPrinter printer(&boxes);
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!printer.confirmPrinter(nullptr));
    const qint64 elapsed = waited.elapsed();
    QCOMPARE(boxes.shown, QStringList{message});
    QVERIFY2(elapsed >= atLeastMs && elapsed <= atMostMs, qPrintable(QString::number(elapsed)));
}

namespace {

// Acts on the first modal dialog that opens, from the event loop the dialog runs.
class OnDialog {
public:
    explicit OnDialog(std::function<void(QDialog*)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                dialog && dialog->isVisible()) {
                m_poll.stop();
                ++seen;
                m_act(dialog);
                // A check that failed leaves the dialog open: close it, so the test ends and says so.
                if (QTest::currentTestFailed() && dialog->isVisible())
                    dialog->reject();
            }
        });
        m_poll.start(20);
    }
    int seen = 0;

private:
    std::function<void(QDialog*)> m_act;
    QTimer m_poll;
};

// A click as the window system delivers it: to the window, where the control lies.
void clickAsDesktop(QWidget* control)
{
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
}

QPushButton* okButton(QDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

} // namespace

// The dialog's OK asks the server about the printer and would wait for it without end: a server that hangs while the
// dialog is open is waited for no longer than the time, then said so, with the PDF file offered.
void TestPrinter::confirm_serverThatHangsAtOk_isSaidWithinTheTime()
{
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    server->replies = {{ServerAnswer::Answers}, {ServerAnswer::Answers, -1}};
    QtPrinter printer(&boxes, std::move(owned), pdfDevice(m_dir.filePath(QStringLiteral("hang.pdf"))));

    QElapsedTimer waited;
    const OnDialog ok([&](QDialog* dialog) {
        QVERIFY(qobject_cast<QPrintDialog*>(dialog));
        waited.start();
        clickAsDesktop(okButton(dialog));
    });
    QVERIFY(!printer.confirmPrinter(nullptr));
    QCOMPARE(ok.seen, 1);
    QVERIFY2(waited.elapsed() >= 1900 && waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(server->questions, 2);
    QCOMPARE(boxes.shown, QStringList{kNoAnswer});
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("hang.pdf"))));
}

// A click made while the server is asked is not lost to the dialog or message that follows (they would block its
// window): it is done once the wait is over, before them, and nothing of it runs halfway into the wait.
void TestPrinter::confirm_clickDuringTheWait_isActedOnWhenItEnds_data()
{
    QTest::addColumn<ServerAnswer>("answer");

    QTest::newRow("the dialog follows") << ServerAnswer::Answers;
    QTest::newRow("the question about a PDF file follows") << ServerAnswer::NotRunning;
}

void TestPrinter::confirm_clickDuringTheWait_isActedOnWhenItEnds()
{
    QFETCH(ServerAnswer, answer);
    QStringList happened;
    QWidget window;
    auto* next = new QPushButton(QStringLiteral(">>"), &window);
    next->setGeometry(10, 10, 80, 30);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    connect(next, &QPushButton::clicked, [&] { happened << QStringLiteral("clicked"); });

    class Boxes final : public MessageBoxes {
    public:
        explicit Boxes(QStringList& happened) : m_happened(happened) {}
        bool confirm(const QString&) override
        {
            m_happened << QStringLiteral("question");
            return false;
        }
        void inform(const QString&) override { m_happened << QStringLiteral("message"); }

    private:
        QStringList& m_happened;
    } boxes(happened);
    auto server = std::make_unique<FakePrintServer>();
    server->replies = {{answer, 400}};
    QtPrinter printer(&boxes, std::move(server), pdfDevice(m_dir.filePath(QStringLiteral("click.pdf"))));

    QTimer::singleShot(100, [&] {
        clickAsDesktop(next);
        happened << QStringLiteral("click made");
    });
    const OnDialog cancel([&](QDialog* dialog) {
        happened << QStringLiteral("dialog");
        dialog->reject();
    });
    QVERIFY(!printer.confirmPrinter(&window));
    const QString after = answer == ServerAnswer::Answers ? QStringLiteral("dialog") : QStringLiteral("question");
    QCOMPARE(happened, (QStringList{QStringLiteral("click made"), QStringLiteral("clicked"), after}));
}

// A second click on print, made while the server is asked for the first, is done when the wait ends, and asks for
// nothing more: one print at a time.
void TestPrinter::confirm_printClickedDuringTheWait_startsNoSecondPrint()
{
    QWidget window;
    auto* print = new QPushButton(QStringLiteral("印刷"), &window);
    print->setGeometry(10, 10, 80, 30);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    server->replies = {{ServerAnswer::NotRunning, 300}};
    QtPrinter printer(&boxes, std::move(owned));
    QList<bool> again;
    connect(print, &QPushButton::clicked, [&] { again << printer.confirmPrinter(&window); });
    QTimer::singleShot(100, [&] { clickAsDesktop(print); });
    QVERIFY(!printer.confirmPrinter(&window));
    QCOMPARE(again, QList<bool>{false});
    QCOMPARE(server->questions, 1);
    QCOMPARE(boxes.shown, QStringList{kNotRunning});
}

// A message Qt shows from the dialog's OK takes the user's answer: only the wait for the server holds the input. Qt's
// own box about a list of pages is brought up here through the field the program hides.
void TestPrinter::confirm_messageFromOk_takesTheAnswer()
{
    QtPrinter printer(nullptr, std::make_unique<FakePrintServer>(),
                      pdfDevice(m_dir.filePath(QStringLiteral("message from ok.pdf"))));
    QStringList seen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << QStringLiteral("message");
            clickAsDesktop(box->button(QMessageBox::Ok));
        } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal); dialog && seen.isEmpty()) {
            seen << QStringLiteral("dialog");
            auto* pages = dialog->findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
            QVERIFY(pages && field);
            pages->show();
            pages->setChecked(true);
            field->show();
            field->setText(QStringLiteral("2-3"));
            // From a timer of its own: this one looks for the message while OK runs.
            QTimer::singleShot(0, dialog, [dialog] { clickAsDesktop(okButton(dialog)); });
        } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal); dialog && seen.size() == 2) {
            seen << QStringLiteral("cancel");
            dialog->reject();
        }
    });
    poll.start(20);
    // Without an answer the message would stay: it is closed after a while, and the test fails.
    QTimer::singleShot(5000, [&] {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                break;
        }
    });
    QVERIFY(!printer.confirmPrinter(nullptr));
    QCOMPARE(seen, (QStringList{QStringLiteral("dialog"), QStringLiteral("message"), QStringLiteral("cancel")}));
}

// Each print starts from the whole list: a range picked for one print is not kept, hidden, for the next. The dialog
// offers the first and last page boxes only (Qt's field for a list of pages refuses valid lists in English).
void TestPrinter::confirm_eachPrintStartsFromTheWholeList()
{
    const QString pdf = m_dir.filePath(QStringLiteral("every print.pdf"));
    QtPrinter printer(nullptr, std::make_unique<FakePrintServer>(), pdfDevice(pdf));
    const QStringList lines = numberedLines(80); // two pages

    {
        const OnDialog secondPageOnly([](QDialog* dialog) {
            for (const char* name : {"pagesRadioButton", "pagesLineEdit"}) {
                auto* field = dialog->findChild<QWidget*>(QLatin1StringView(name));
                QVERIFY2(!field || field->isHidden(), name);
            }
            auto* all = dialog->findChild<QRadioButton*>(QStringLiteral("printAll"));
            auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
            auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
            auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
            QVERIFY(all && range && from && to);
            QVERIFY(all->isChecked());
            range->setChecked(true);
            from->setValue(2);
            to->setValue(2);
            clickAsDesktop(okButton(dialog));
        });
        QVERIFY(printer.confirmPrinter(nullptr));
        QCOMPARE(secondPageOnly.seen, 1);
        QVERIFY(printer.print(lines).ok());
        QCOMPARE(readBack(pdf).size(), 1);
    }
    QVERIFY(QFile::remove(pdf));

    const OnDialog asOffered([](QDialog* dialog) {
        auto* all = dialog->findChild<QRadioButton*>(QStringLiteral("printAll"));
        QVERIFY(all && all->isChecked());
        clickAsDesktop(okButton(dialog));
    });
    QVERIFY(printer.confirmPrinter(nullptr));
    QCOMPARE(asOffered.seen, 1);
    const Status printed = printer.print(lines);
    QVERIFY2(printed.ok(), qPrintable(printed.message()));
    QCOMPARE(readBack(pdf).size(), 2);
}

// The print dialog and the PDF file dialog belong to the window that asked, whichever window is active: the
// compositor keeps a dialog above its own window only.
void TestPrinter::confirm_dialogsBelongToTheAskingWindow_data()
{
    QTest::addColumn<ServerAnswer>("answer");

    QTest::newRow("print dialog") << ServerAnswer::Answers;
    QTest::newRow("PDF file dialog") << ServerAnswer::NotRunning;
}

void TestPrinter::confirm_dialogsBelongToTheAskingWindow()
{
    QFETCH(ServerAnswer, answer);
    QWidget asking;
    QWidget other;
    for (QWidget* window : {&asking, &other}) {
        window->resize(200, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QApplication::setActiveWindow(&other);

    FakeMessageBoxes boxes; // OK: a PDF file instead
    auto server = std::make_unique<FakePrintServer>();
    server->replies = {{answer}};
    QtPrinter printer(&boxes, std::move(server), pdfDevice(m_dir.filePath(QStringLiteral("owner.pdf"))));
    const OnDialog check([&](QDialog* dialog) {
        QCOMPARE(bool(qobject_cast<QPrintDialog*>(dialog)), answer == ServerAnswer::Answers);
        QCOMPARE(bool(qobject_cast<QFileDialog*>(dialog)), answer == ServerAnswer::NotRunning);
        QCOMPARE(dialog->parentWidget(), &asking);
        QVERIFY(dialog->windowHandle());
        QCOMPARE(dialog->windowHandle()->transientParent(), asking.windowHandle());
        dialog->reject();
    });
    QVERIFY(!printer.confirmPrinter(&asking));
    QCOMPARE(check.seen, 1);
}

QTEST_MAIN(TestPrinter)
#include "tst_printer.moc"
