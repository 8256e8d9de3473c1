// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/print/qtprinter.h"

#include "ui/common/look.h"
#include "ui/common/messageboxes.h"

#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>

using namespace core;

namespace {

// The job's name in the printer queue.
const QString kDocumentName = QStringLiteral("本日の買い物リスト");

std::unique_ptr<QPrinter> pdfPrinter(const QString& fileName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(kDocumentName);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    return printer;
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
    : m_printer(std::move(device)), m_server(server ? std::move(server) : newCupsPrintServer()), m_boxes(boxes)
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
    const ServerAnswer answer = m_server ? askPrintServerHoldingInput(*m_server) : ServerAnswer::Answers;
    if (answer != ServerAnswer::Answers)
        return offerPdfFile(window, answer);

    QPrinter& device = printer();
    device.setCopyCount(1);
    // A range picked for the last print stays in the printer, hidden under the dialog's folded options.
    device.setPrintRange(QPrinter::AllPages);
    device.setPageRanges(QPageRanges());
    GuardedPrintDialog dialog(&device, window,
                              [this] { return m_server ? askPrintServer(*m_server) : ServerAnswer::Answers; });
    dialog.setWindowTitle(QString::fromUtf16(kProgramTitle));
    // A page range is honoured (print); a selection or the current page mean nothing for a list.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.offerOnlyFirstAndLastPage();
    if (dialog.exec() != QDialog::Accepted) {
        if (const std::optional<ServerAnswer> unanswered = dialog.unanswered())
            return offerPdfFile(window, *unanswered);
        return false;
    }
    return device.isValid();
}

bool QtPrinter::offerPdfFile(QWidget* window, ServerAnswer answer)
{
    if (!m_boxes)
        return false;
    const QString fileName = ::offerPdfFile(*m_boxes, window, answer, kDocumentName);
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
