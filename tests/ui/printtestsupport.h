// SPDX-License-Identifier: GPL-3.0-or-later
// What the printer's tests share: the PDF read back, a PDF device, a list of lines, a print server that answers as
// told, and a real print server's port that hangs or refuses.
#pragma once

#include "ui/print/qtprinter.h"

#include <QElapsedTimer>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// One printed line as pdftotext finds it on the page, in points from the paper's top left.
struct PrintedRow {
    qreal left = 0;
    qreal top = 0;
    QStringList words;
};
using PrintedPage = QList<PrintedRow>;

inline constexpr qreal kTolerance = 0.5;

inline QString runTool(const QString& program, const QStringList& arguments, bool* ok)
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
inline QList<PrintedPage> readBack(const QString& pdf)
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

inline std::unique_ptr<QPrinter> pdfDevice(const QString& fileName)
{
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(fileName);
    return device;
}

inline QStringList numberedLines(int count)
{
    QStringList lines;
    for (int n = 1; n <= count; ++n)
        lines << QStringLiteral("第%1行 品物%1 平均価格%2").arg(n).arg(n * 10);
    return lines;
}

// The real CUPS client pointed at a port of this machine for as long as the object lives: one that takes connections
// and never answers (a server that hangs), or, bound without listening, one that refuses them (no server runs there).
class UnansweringPrintServer {
public:
    explicit UnansweringPrintServer(bool listening) : m_before(qgetenv("CUPS_SERVER"))
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (listening && listen(m_socket, 8) != 0))
            return;
        qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(ntohs(address.sin_port)));
        m_ready = true;
    }
    ~UnansweringPrintServer()
    {
        if (m_ready) {
            if (m_before.isEmpty())
                qunsetenv("CUPS_SERVER");
            else
                qputenv("CUPS_SERVER", m_before);
        }
        if (m_socket >= 0)
            close(m_socket);
    }
    UnansweringPrintServer(const UnansweringPrintServer&) = delete;
    UnansweringPrintServer& operator=(const UnansweringPrintServer&) = delete;

    // Whether the port is there and the client points at it.
    bool ready() const { return m_ready; }

private:
    QByteArray m_before;
    int m_socket = -1;
    bool m_ready = false;
};
