// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/print/printguard.h"

#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/print/heldinput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <cups/cups.h>
#include <string>
#include <thread>

namespace {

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

} // namespace

std::unique_ptr<PrintServer> newCupsPrintServer()
{
    return std::make_unique<CupsPrintServer>();
}

ServerAnswer askPrintServer(PrintServer& server)
{
    // -1 while asking. The thread ends by the library's own timeouts; nothing here waits for that.
    auto answer = std::make_shared<std::atomic<int>>(-1);
    std::thread([answer, question = server.question(kPrintServerTimeout)] { answer->store(int(question())); }).detach();

    // The windows are drawn and the clock ticks meanwhile.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (answer->load() >= 0 || waited.elapsed() >= kPrintServerTimeout.count())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    QGuiApplication::restoreOverrideCursor();

    const int got = answer->load();
    const ServerAnswer result = got >= 0 ? ServerAnswer(got) : ServerAnswer::NoAnswer;
    server.answered(result);
    return result;
}

ServerAnswer askPrintServerHoldingInput(PrintServer& server)
{
    HeldInput held;
    const ServerAnswer answer = askPrintServer(server);
    held.deliver();
    return answer;
}

QString offerPdfFile(MessageBoxes& boxes, QWidget* window, ServerAnswer answer, const QString& documentName)
{
    const QString why =
        answer == ServerAnswer::NotRunning
            ? QStringLiteral("プリンターに印刷できません（印刷サーバーが動いていません）。")
            : QStringLiteral("プリンターが応答しません（印刷サーバーから%1秒待っても答えがありません）。")
                  .arg(kPrintServerTimeout.count() / 1000);
    if (!boxes.confirm(window, why + QStringLiteral("\n代わりにPDFファイルに印刷しますか？")))
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileDialog::getSaveFileName(
        window, QString::fromUtf16(kProgramTitle),
        QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(documentName + QStringLiteral(".pdf")),
        QStringLiteral("PDF (*.pdf)"));
}

GuardedPrintDialog::GuardedPrintDialog(QPrinter* printer, QWidget* parent, std::function<ServerAnswer()> ask)
    : QPrintDialog(printer, parent), m_ask(std::move(ask))
{
}

void GuardedPrintDialog::offerOnlyFirstAndLastPage()
{
    for (const char* name : {"pagesRadioButton", "pagesLineEdit"}) {
        if (auto* field = findChild<QWidget*>(QLatin1StringView(name)))
            field->hide();
    }
}

void GuardedPrintDialog::accept()
{
    // A second OK, Cancel or Escape meanwhile comes once the dialog has closed, and goes nowhere. A message Qt shows
    // from its OK takes the user's answer.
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
