#include "printer.h"

#include "look.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>

namespace {

// The job's name in the printer queue.
const QString kDocumentName = QStringLiteral("本日の買い物リスト");

} // namespace

QtPrinter::QtPrinter() : m_printer(QPrinter::HighResolution)
{
    m_printer.setDocName(kDocumentName);
}

QtPrinter::QtPrinter(const QString& pdfFileName) : m_printer(QPrinter::HighResolution), m_toPdfFile(true)
{
    m_printer.setDocName(kDocumentName);
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(pdfFileName);
}

bool QtPrinter::confirmPrinter()
{
    m_printer.setCopyCount(1);
    if (m_toPdfFile)
        return true;

    // The list screen is the active window when its button is clicked; the dialog centres on it.
    QPrintDialog dialog(&m_printer, QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromUtf16(kProgramTitle));
    // The whole list is always printed: a page range or selection would be ignored.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return m_printer.isValid();
}

QFont QtPrinter::printFont()
{
    return screenFont(10.5);
}

Status QtPrinter::print(const QStringList& lines)
{
    QPainter painter;
    if (!painter.begin(&m_printer)) {
        return Status::failure(QStringLiteral("印刷を始められませんでした。\n"
                                              "プリンターの接続と設定を確かめてから、もう一度印刷してください。"));
    }

    const QFont font = printFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font, &m_printer);
    const qreal lineHeight = metrics.lineSpacing();
    // The painter's origin is the top left of the printable area.
    const qreal pageHeight = m_printer.height();

    qreal top = 0;
    for (const QString& line : lines) {
        if (top > 0 && top + lineHeight > pageHeight) {
            if (!m_printer.newPage()) {
                m_printer.abort();
                painter.end();
                return Status::failure(QStringLiteral("印刷の途中で次のページに進めませんでした。\n"
                                                      "印刷は取り消されました。プリンターを確かめてください。"));
            }
            top = 0;
        }
        painter.drawText(QPointF(0, top + metrics.ascent()), line);
        top += lineHeight;
    }

    if (!painter.end() || m_printer.printerState() == QPrinter::Error) {
        return Status::failure(QStringLiteral("印刷した内容をプリンターに渡せませんでした。\n"
                                              "プリンターを確かめてから、もう一度印刷してください。"));
    }
    return {};
}
