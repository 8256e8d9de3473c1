// SPDX-License-Identifier: GPL-3.0-or-later

#include "printer.h"

#include "look.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// The job's name in the printer queue.
const QString kDocumentName = QStringLiteral("本日の買い物リスト");

} // namespace

QtPrinter::QtPrinter() = default;

QtPrinter::QtPrinter(const QString& pdfFileName) : m_pdfFileName(pdfFileName) {}

QtPrinter::~QtPrinter() = default;

// The device is made on first use and then kept, so what the user sets in confirmPrinter's dialog
// is still in force when print draws on it. A PDF file name turns the same device into a file
// writer.
QPrinter& QtPrinter::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setDocName(kDocumentName);
        if (!m_pdfFileName.isEmpty()) {
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(m_pdfFileName);
        }
    }
    return *m_printer;
}

bool QtPrinter::confirmPrinter()
{
    QPrinter& device = printer();
    // The kept device would otherwise carry the last dialog's copy count into this one.
    device.setCopyCount(1);
    if (!m_pdfFileName.isEmpty())
        return true;

    // The list screen is the active window when its button is clicked; the dialog centres on it.
    QPrintDialog dialog(&device, QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromUtf16(kProgramTitle));
    // The whole list is always printed: a page range or selection would be ignored.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Accepting the dialog is not enough: the chosen printer must also be usable.
    return device.isValid();
}

QFont QtPrinter::printFont()
{
    return screenFont(10.5);
}

Status QtPrinter::print(const QStringList& lines)
{
    QPrinter& device = printer();
    QPainter painter;
    if (!painter.begin(&device)) {
        return Status::failure(QStringLiteral("印刷を始められませんでした。\n"
                                              "プリンターの接続と設定を確かめてから、もう一度印刷してください。"));
    }

    const QFont font = printFont();
    painter.setFont(font);
    // Measured for the printer, not the screen, so line heights are in the same units as
    // device.height().
    const QFontMetricsF metrics(font, &device);
    const qreal lineHeight = metrics.lineSpacing();
    // The painter's origin is the top left of the printable area.
    const qreal pageHeight = device.height();

    qreal top = 0;
    for (const QString& line : lines) {
        // With a page height of 1000 and lines of 200, the fifth line ends exactly at 1000 and
        // stays; the sixth would end at 1200 and starts a new page. The test for top > 0 keeps a
        // line taller than the page from leaving a blank page before it.
        if (top > 0 && top + lineHeight > pageHeight) {
            if (!device.newPage()) {
                // Aborted while the painter is still active, so that ending it does not send the
                // pages drawn so far.
                device.abort();
                painter.end();
                return Status::failure(QStringLiteral("印刷の途中で次のページに進めませんでした。\n"
                                                      "印刷は取り消されました。プリンターを確かめてください。"));
            }
            top = 0;
        }
        // drawText takes the baseline, so the ascent is added to put the line's upper edge at top.
        painter.drawText(QPointF(0, top + metrics.ascent()), line);
        top += lineHeight;
    }

    // Ending the painter closes the job, so the printer's state is read only after it.
    if (!painter.end() || device.printerState() == QPrinter::Error) {
        return Status::failure(QStringLiteral("印刷した内容をプリンターに渡せませんでした。\n"
                                              "プリンターを確かめてから、もう一度印刷してください。"));
    }
    return {};
}
