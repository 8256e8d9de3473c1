// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/print/qtprinter.h"

#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/print/heldinput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <cups/cups.h>
#include <string>
#include <thread>

using namespace core;

namespace {

// The job's name in the printer queue.
const QString kDocumentName = QStringLiteral("本日の買い物リスト");

// A server name no one answers at: while the real one hangs, the printing library of this thread fails at once.
constexpr char kNoServer[] = "/nonexistent/kaimonocho-no-print-server";

class CupsPrintServer final : public PrintServer {
public:
    std::function<ServerAnswer()> question(std::chrono::milliseconds timeout) override
    {
        cupsSetServer(nullptr); // the configured server again, since it may answer by now
        const std::string server = cupsServer();
        const int port = ippPort();
        const http_encryption_t encryption = cupsEncryption();
        const int milliseconds = int(timeout.count());
        return [server, port, encryption, milliseconds] {
            // Refused at once, or no socket where the server listens: no server runs. A server that hangs takes the
            // connection (the system does that for it) and then says nothing.
            http_t* http = httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, encryption, 1, milliseconds, nullptr);
            if (!http)
                return ServerAnswer::NotRunning;
            httpSetTimeout(
                http, milliseconds / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
            ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
            const bool answered = response != nullptr;
            ippDelete(response);
            httpClose(http);
            return answered ? ServerAnswer::Answers : ServerAnswer::NoAnswer;
        };
    }

    void answered(ServerAnswer answer) override
    {
        if (answer != ServerAnswer::Answers)
            cupsSetServer(kNoServer);
    }

    std::optional<QString> jobRefusal(const QPrinter& device) override
    {
        // The printing library hands the job over when the document ends, on this thread, and keeps no answer of its
        // own: the library's last status is the server's answer to it.
        if (device.outputFormat() != QPrinter::NativeFormat || !device.outputFileName().isEmpty())
            return std::nullopt;
        if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
            return std::nullopt;
        return QString::fromUtf8(cupsLastErrorString());
    }

    bool holdsJobs(const QPrinter& device) override
    {
        if (device.outputFormat() != QPrinter::NativeFormat || !device.outputFileName().isEmpty())
            return false;
        cups_dest_t* dest =
            cupsGetNamedDest(CUPS_HTTP_DEFAULT, device.printerName().toLocal8Bit().constData(), nullptr);
        if (!dest)
            return false;
        const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
        const bool stopped = state && qstrcmp(state, "5") == 0; // IPP printer-state "stopped"
        cupsFreeDests(1, dest);
        return stopped;
    }
};

std::unique_ptr<QPrinter> pdfPrinter(const QString& fileName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(kDocumentName);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    return printer;
}

// The dialog's own OK asks the print server about the chosen printer and waits for it without end: the server is asked
// first, with the limit the question before the dialog has. Without an answer the dialog closes as cancelled and
// unanswered() says why.
class GuardedPrintDialog final : public QPrintDialog {
public:
    GuardedPrintDialog(QPrinter* printer, QWidget* parent, std::function<ServerAnswer()> ask)
        : QPrintDialog(printer, parent), m_ask(std::move(ask))
    {
    }

    void accept() override
    {
        // A second OK, Cancel or Escape meanwhile comes once the dialog has closed, and goes nowhere. A message Qt
        // shows from its OK takes the user's answer.
        HeldInput held;
        const ServerAnswer answer = m_ask();
        held.stop();
        if (answer == ServerAnswer::Answers) {
            QPrintDialog::accept();
        } else {
            m_unanswered = answer;
            reject();
        }
        held.deliver();
    }

    std::optional<ServerAnswer> unanswered() const { return m_unanswered; }

private:
    std::function<ServerAnswer()> m_ask;
    std::optional<ServerAnswer> m_unanswered;
};

// Qt's field for a list of pages refuses valid lists with an English message; the from and to boxes do the same work.
void offerOnlyFirstAndLastPage(QPrintDialog& dialog)
{
    for (const char* name : {"pagesRadioButton", "pagesLineEdit"}) {
        if (auto* field = dialog.findChild<QWidget*>(QLatin1StringView(name)))
            field->hide();
    }
}

// The lines as the pages hold them: each page as many as fit below each other, the last one what is left.
QList<QStringList> pagesOf(const QStringList& lines, qreal lineHeight, qreal pageHeight)
{
    QList<QStringList> pages{{}};
    qreal top = 0;
    for (const QString& line : lines) {
        if (top > 0 && top + lineHeight > pageHeight) {
            pages.append(QStringList());
            top = 0;
        }
        pages.last() << line;
        top += lineHeight;
    }
    return pages;
}

} // namespace

QtPrinter::QtPrinter(MessageBoxes* boxes, std::unique_ptr<PrintServer> server)
    : QtPrinter(boxes, std::move(server), nullptr)
{
}

QtPrinter::QtPrinter(MessageBoxes* boxes, std::unique_ptr<PrintServer> server, std::unique_ptr<QPrinter> device)
    : m_printer(std::move(device)), m_server(server ? std::move(server) : std::make_unique<CupsPrintServer>()),
      m_boxes(boxes)
{
}

QtPrinter::QtPrinter(const QString& pdfFileName) : m_pdfFileName(pdfFileName), m_withDialog(false) {}

QtPrinter::QtPrinter(std::unique_ptr<QPrinter> device, std::unique_ptr<PrintServer> server)
    : m_printer(std::move(device)), m_server(std::move(server)), m_withDialog(false)
{
}

QtPrinter::~QtPrinter() = default;

QPrinter& QtPrinter::printer()
{
    if (!m_printer) {
        m_printer =
            m_pdfFileName.isEmpty() ? std::make_unique<QPrinter>(QPrinter::HighResolution) : pdfPrinter(m_pdfFileName);
        m_printer->setDocName(kDocumentName);
    }
    return *m_printer;
}

bool QtPrinter::confirmPrinter(QWidget* window)
{
    m_pdfFallback.reset();
    if (!m_withDialog) {
        printer().setCopyCount(1);
        return true;
    }
    if (m_confirming)
        return false;
    m_confirming = true;
    const QScopeGuard confirmed([this] { m_confirming = false; });

    // The dialog and the printer ask the print server and wait for it without end: ask it first, with a limit. What
    // the user does meanwhile is done once the wait is over, before a dialog or a message would block it.
    HeldInput held;
    const ServerAnswer answer = m_server ? askServer() : ServerAnswer::Answers;
    held.deliver();
    if (answer != ServerAnswer::Answers)
        return offerPdfFile(window, answer);

    QPrinter& device = printer();
    device.setCopyCount(1);
    // A range picked for the last print stays in the printer, hidden under the dialog's folded options.
    device.setPrintRange(QPrinter::AllPages);
    device.setPageRanges(QPageRanges());
    GuardedPrintDialog dialog(&device, window, [this] { return m_server ? askServer() : ServerAnswer::Answers; });
    dialog.setWindowTitle(QString::fromUtf16(kProgramTitle));
    // A page range is honoured (print); a selection or the current page mean nothing for a list.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    offerOnlyFirstAndLastPage(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        if (const std::optional<ServerAnswer> unanswered = dialog.unanswered())
            return offerPdfFile(window, *unanswered);
        return false;
    }
    return device.isValid();
}

ServerAnswer QtPrinter::askServer()
{
    // -1 while asking. The thread ends by the library's own timeouts; nothing here waits for that.
    auto answer = std::make_shared<std::atomic<int>>(-1);
    std::thread([answer, question = m_server->question(kServerTimeout)] { answer->store(int(question())); }).detach();

    // The windows are drawn and the clock ticks meanwhile.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (answer->load() >= 0 || waited.elapsed() >= kServerTimeout.count())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    QGuiApplication::restoreOverrideCursor();

    const int got = answer->load();
    const ServerAnswer result = got >= 0 ? ServerAnswer(got) : ServerAnswer::NoAnswer;
    m_server->answered(result);
    return result;
}

bool QtPrinter::offerPdfFile(QWidget* window, ServerAnswer answer)
{
    if (!m_boxes)
        return false;
    const QString why =
        answer == ServerAnswer::NotRunning
            ? QStringLiteral("プリンターに印刷できません（印刷サーバーが動いていません）。")
            : QStringLiteral("プリンターが応答しません（印刷サーバーから%1秒待っても答えがありません）。")
                  .arg(kServerTimeout.count() / 1000);
    if (!m_boxes->confirm(window, why + QStringLiteral("\n代わりにPDFファイルに印刷しますか？")))
        return false;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fileName = QFileDialog::getSaveFileName(
        window, QString::fromUtf16(kProgramTitle),
        QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(kDocumentName + QStringLiteral(".pdf")),
        QStringLiteral("PDF (*.pdf)"));
    if (fileName.isEmpty())
        return false;
    m_pdfFallback = pdfPrinter(fileName);
    return true;
}

QFont QtPrinter::printFont()
{
    // The screens' font as screenFont() finds it; the module does not link the screens' library, and the substitutes
    // are the application's, set at start.
    QFont font(installedScreenFontFamily(QFont::substitutes(QString::fromUtf16(kScreenFontFamily))));
    font.setPointSizeF(10.5);
    return font;
}

Status QtPrinter::print(const QStringList& lines)
{
    std::unique_ptr<QPrinter> fallback = std::move(m_pdfFallback);
    QPrinter& device = fallback ? *fallback : printer();

    const QFont font = printFont();
    const QFontMetricsF metrics(font, &device);
    const qreal lineHeight = metrics.lineSpacing();
    // The painter's origin is the top left of the printable area.
    const QList<QStringList> pages = pagesOf(lines, lineHeight, device.height());

    qsizetype first = 1;
    qsizetype last = pages.size();
    if (device.printRange() == QPrinter::PageRange) {
        first = std::max(1, device.fromPage());
        if (device.toPage() >= 1)
            last = std::min<qsizetype>(last, device.toPage());
    }
    if (first > last) {
        return Status::failure(QStringLiteral("指定されたページはありません。買い物リストは%1ページです。\n"
                                              "何も印刷していません。ページの範囲を確かめてください。")
                                   .arg(pages.size()));
    }

    QPainter painter;
    if (!painter.begin(&device)) {
        return Status::failure(QStringLiteral("印刷を始められませんでした。\n"
                                              "プリンターの接続と設定を確かめてから、もう一度印刷してください。"));
    }
    painter.setFont(font);
    for (qsizetype page = first; page <= last; ++page) {
        if (page > first && !device.newPage()) {
            device.abort();
            painter.end();
            return Status::failure(QStringLiteral("印刷の途中で次のページに進めませんでした。\n"
                                                  "印刷は取り消されました。プリンターを確かめてください。"));
        }
        qreal top = 0;
        for (const QString& line : pages[page - 1]) {
            painter.drawText(QPointF(0, top + metrics.ascent()), line);
            top += lineHeight;
        }
    }

    if (!painter.end() || device.printerState() == QPrinter::Error) {
        return Status::failure(QStringLiteral("印刷した内容をプリンターに渡せませんでした。\n"
                                              "プリンターを確かめてから、もう一度印刷してください。"));
    }
    if (m_server) {
        if (const std::optional<QString> refusal = m_server->jobRefusal(device)) {
            return Status::failure(QStringLiteral("プリンターが印刷を受け付けませんでした（%1）。\n"
                                                  "何も印刷されていません。プリンターを確かめてから、"
                                                  "もう一度印刷してください。")
                                       .arg(*refusal));
        }
        if (m_server->holdsJobs(device)) {
            return Status::failure(
                QStringLiteral("買い物リストをプリンター「%1」に送りましたが、プリンターが一時停止して"
                               "いるため、まだ印刷されていません。\n"
                               "プリンターを再開すると印刷されます。")
                    .arg(device.printerName()));
        }
    }
    return {};
}
