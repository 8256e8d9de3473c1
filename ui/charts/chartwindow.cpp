// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/chartwindow.h"

#include "ui/charts/chartoutput.h"
#include "ui/common/announce.h"
#include "ui/common/messageboxes.h"
#include "ui/common/taborder.h"
#include "ui/print/printguard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace {

// Turns amounts, counts and months into Japanese text, builds the small widgets the chart windows
// share, and gives those windows their frame. A ChartWindow starts with an empty chart and no
// tables; the class derived from it sets the headline, draws into chart() and hands over tables
// through addTable. Saving and printing ask the ChartOutput where to go, then paint the widgets
// already on screen. QtChartOutput answers with dialogs, and its m_confirming flag lets one print
// question be open at a time. A print runs in a fixed order: startPrint, then the QPrinter, then
// confirmPrint, then painting.
QString decimalText(double value)
{
    const QLocale japanese(QLocale::Japanese);
    // The bound keeps the cast to qint64 well within range; 1234.0 takes this path and comes out
    // as 1,234.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return japanese.toString(qint64(value));
    QString text = japanese.toString(value, 'f', 6);
    // 98.5 is first written as 98.500000 and loses its five closing zeros here.
    while (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

} // namespace

QString yenText(double amount)
{
    return decimalText(amount) + QStringLiteral("円");
}

QString countText(double count)
{
    return decimalText(count) + QStringLiteral("個");
}

// The day of the month is ignored and the month is not padded: 15 March 2024 gives 2024年3月.
QString monthText(const QDate& month)
{
    return QStringLiteral("%1年%2月").arg(month.year()).arg(month.month());
}

// Trimming serves the test only: a name of nothing but spaces counts as no store, while any other
// name comes back with its spaces kept.
QString storeText(const QString& store)
{
    return store.trimmed().isEmpty() ? QStringLiteral("（店舗なし）") : store;
}

QTableWidgetItem* tableCell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    // Replaces the default flags, which would let the user edit the cell.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// above is the headroom factor over the highest value. The axis has no parent; the chart it is
// added to takes ownership.
QValueAxis* yenAxis(const QString& title, double low, double high, double above, const QFont& font)
{
    auto* yen = new QValueAxis;
    yen->setTitleText(title);
    yen->setTitleFont(font);
    yen->setLabelsFont(font);
    yen->setLabelFormat(QStringLiteral("%.0f"));
    // From 0 to 500 with a factor of 1.1 the range is 0 to 550. When high is not above low, as
    // with nothing but zeros, a span of 1 keeps the axis from collapsing.
    yen->setRange(low, high <= low ? low + 1 : high * above);
    // Works on the range already set, widening it so that the ticks fall on round numbers, so it
    // must follow setRange.
    yen->applyNiceNumbers();
    return yen;
}

QLabel* newHeading(QWidget* window, bool large)
{
    auto* heading = new QLabel(window);
    heading->setObjectName(QStringLiteral("heading"));
    // Headings can hold a product's or store's name, and a "<" in one must not be taken as markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    if (large) {
        QFont headingFont = window->font();
        headingFont.setPointSizeF(12);
        headingFont.setBold(true);
        heading->setFont(headingFont);
    }
    return heading;
}

QLabel* newSkippedLabel(QWidget* window)
{
    auto* skipped = new QLabel(window);
    skipped->setObjectName(QStringLiteral("skipped"));
    skipped->setTextFormat(Qt::PlainText);
    return skipped;
}

QString skippedLinesText(qsizetype lines)
{
    return QStringLiteral("%1行を読み飛ばしました").arg(lines);
}

QPushButton* newButton(const QString& text, const QString& objectName, QWidget* window)
{
    auto* button = new QPushButton(text, window);
    button->setObjectName(objectName);
    // Inside a dialog an auto-default button can be pressed by Enter while the focus is elsewhere.
    button->setAutoDefault(false);
    button->setAccessibleName(text);
    return button;
}

// Without a parent nothing frees the window by itself; the module sets WA_DeleteOnClose on the
// ones it makes.
SideWindow::SideWindow(const QString& title) : QWidget(nullptr, Qt::Window)
{
    setWindowTitle(title);
    setAccessibleName(title);
}

void SideWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape counts only without a modifier; other keys go on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Empty when the user cancels, which callers take as a request to stop.
QString QtChartOutput::pngPath(QWidget* parent, const QString& suggestedName)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("PNG保存"), suggestedName,
                                        QStringLiteral("PNG画像 (*.png)"));
}

// Without a server of its own it uses the CUPS one. boxes is borrowed and may be null; the print
// questions then end in a refusal.
QtChartOutput::QtChartOutput(MessageBoxes* boxes, std::unique_ptr<PrintServer> server)
    : m_server(server ? std::move(server) : newCupsPrintServer()), m_boxes(boxes)
{
}

QtChartOutput::~QtChartOutput() = default;

ChartOutput::PrintStart QtChartOutput::startPrint(QWidget* parent, const QString& documentName)
{
    // The dialogs below keep events running, and one output can serve several windows, so a second
    // print can be asked for while the first is still being settled. It is refused.
    if (m_confirming)
        return {.go = false, .pdfFile = {}};
    m_confirming = true;
    // Clears the flag on every way out, so that confirmPrint, called next for the same print, is
    // not refused.
    const QScopeGuard confirmed([this] { m_confirming = false; });

    const ServerAnswer answer = askPrintServerHoldingInput(*m_server);
    if (answer == ServerAnswer::Answers)
        return {};
    if (!m_boxes)
        return {.go = false, .pdfFile = {}};
    // With no answer from the server the print can still go to a PDF file; an empty name stops it.
    const QString fileName = offerPdfFile(*m_boxes, parent, answer, documentName);
    return {.go = !fileName.isEmpty(), .pdfFile = fileName};
}

// True means the caller may paint on printer, which may by then have been switched from paper to a
// PDF file.
bool QtChartOutput::confirmPrint(QPrinter& printer, QWidget* parent)
{
    if (m_confirming)
        return false;
    m_confirming = true;
    const QScopeGuard confirmed([this] { m_confirming = false; });

    GuardedPrintDialog dialog(&printer, parent, [this] { return askPrintServer(*m_server); });
    dialog.offerOnlyFirstAndLastPage();
    if (dialog.exec() == QDialog::Accepted)
        return true;
    // Empty when the dialog ended for a reason other than a silent server, such as a plain cancel;
    // no PDF is offered then.
    const std::optional<ServerAnswer> unanswered = dialog.unanswered();
    if (!unanswered || !m_boxes)
        return false;
    // The document name is read from the printer, so the caller must set it before calling.
    const QString fileName = offerPdfFile(*m_boxes, parent, *unanswered, printer.docName());
    if (fileName.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    return true;
}

ChartWindow::ChartWindow(MessageBoxes& boxes, ChartOutput& output, const QString& title, const QString& pictureName)
    : SideWindow(title), m_boxes(boxes), m_output(output), m_pictureName(pictureName)
{
    resize(720, 600);

    m_layout = new QVBoxLayout(this);
    m_heading = newHeading(this);
    // The window's first focus: a screen reader reads the headline as the window opens, and again from Tab.
    m_heading->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Must follow the interaction flags: keyboard selection sets the policy to click focus, and
    // Tab would pass the heading by.
    m_heading->setFocusPolicy(Qt::StrongFocus);
    m_heading->setFocus();
    m_skipped = newSkippedLabel(this);
    m_skipped->hide();
    // Given its chart at once: a chart set later does not free the one the view made for itself.
    auto* chart = new QChart;
    // A chart is a graphics item outside the widget tree and does not inherit the window's font;
    // its legend and title have fonts of their own.
    const QFont chartFont = QApplication::font();
    chart->setFont(chartFont);
    chart->legend()->setFont(chartFont);
    chart->setTitleFont(chartFont);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_chartView = new QChartView(chart, this);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(320);
    m_chartView->setAccessibleName(QStringLiteral("%1のグラフ（数値は下の表にあります）").arg(title));
    m_tables = new QTabWidget(this);
    m_tables->setObjectName(QStringLiteral("tables"));

    auto* buttons = new QHBoxLayout;
    m_save = newButton(QStringLiteral("PNG保存"), QStringLiteral("savePng"), this);
    m_print = newButton(QStringLiteral("印刷"), QStringLiteral("print"), this);
    QPushButton* close = newButton(QStringLiteral("閉じる"), QStringLiteral("close"), this);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_print);
    buttons->addWidget(close);

    m_layout->addWidget(m_heading);
    m_layout->addWidget(m_skipped);
    // Spare height is shared 3 to 2 between chart and tables, as far as the chart's minimum height
    // allows.
    m_layout->addWidget(m_chartView, 3);
    m_layout->addWidget(m_tables, 2);
    m_layout->addLayout(buttons);

    // The headline first; each table added takes its place after the tabs (addTable).
    setTabPath({m_heading, m_chartView, m_tables, m_save, m_print, close});

    connect(m_save, &QPushButton::clicked, this, &ChartWindow::savePng);
    connect(m_print, &QPushButton::clicked, this, &ChartWindow::printChart);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QChart* ChartWindow::chart() const
{
    return m_chartView->chart();
}

void ChartWindow::setHeading(const QString& text)
{
    m_heading->setText(text);
    describeHeadline();
}

// Zero or less leaves the label as it stands, which is hidden from the constructor on.
void ChartWindow::setSkippedLines(qsizetype lines)
{
    if (lines <= 0)
        return;
    m_skipped->setText(skippedLinesText(lines));
    m_skipped->setAccessibleName(m_skipped->text());
    // Shown before describeHeadline, which adds the skipped lines only when the label is not
    // hidden.
    m_skipped->show();
    describeHeadline();
}

// The headline and the skipped lines are what the window says first, as its first focus; not its description too,
// which Orca would read just before. A headline that changes while the window is open is said.
void ChartWindow::describeHeadline()
{
    QString headline = m_heading->text();
    // isHidden rather than isVisible: before the window is shown no child is visible, yet the
    // label may already belong to the headline.
    if (!m_skipped->isHidden())
        headline += (headline.endsWith(u'。') ? QString() : QStringLiteral("。")) + m_skipped->text();
    if (headline == m_heading->accessibleName())
        return;
    m_heading->setAccessibleName(headline);
    if (isVisible())
        announce(this, headline);
}

// The table needs its model and rows before this call, since the starting cell is taken from them.
// The tab widget takes ownership.
void ChartWindow::addTable(QAbstractItemView* table, const QString& tabName)
{
    // Tab goes on to the buttons, as it does from any list; the arrows move from cell to cell, from the first one,
    // which a screen reader reads as the table is reached.
    table->setTabKeyNavigation(false);
    // NoUpdate moves the current cell without selecting it; an empty table has no first cell to go
    // to.
    if (table->model() && table->model()->rowCount() > 0)
        table->selectionModel()->setCurrentIndex(table->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    m_tables->addTab(table, tabName);
    // Made after the buttons, it would come after "閉じる": it stands after the tabs, as it does on screen.
    const int count = m_tables->count();
    // The first table is placed between the tabs and "PNG保存"; a second one goes between the first
    // table and that button.
    setTabPath({count > 1 ? m_tables->widget(count - 2) : m_tables, table, m_save});
}

void ChartWindow::showLoading()
{
    setHeading(QStringLiteral("読み込み中…"));
    m_chartView->hide();
    m_tables->hide();
    // With the chart hidden there is no picture worth saving or printing until showChart.
    m_save->setEnabled(false);
    m_print->setEnabled(false);
}

// Leaves the heading alone, so the caller must replace the loading text itself.
void ChartWindow::showChart()
{
    m_chartView->show();
    m_tables->show();
    m_save->setEnabled(true);
    m_print->setEnabled(true);
}

void ChartWindow::showNothingToChart(const QString& text)
{
    setHeading(text);
    m_chartView->hide();
    m_tables->hide();
    m_save->setEnabled(false);
    m_print->setEnabled(false);
    // With the chart and tables hidden nothing else takes up the height; the stretch keeps the
    // heading at the top.
    m_layout->addStretch();
}

void ChartWindow::savePng()
{
    const QString path = m_output.pngPath(this, m_pictureName + QStringLiteral(".png"));
    if (path.isEmpty())
        return;
    // Takes the chart view at its present size on screen. The format is named, so a path without
    // .png still gets a PNG.
    if (!m_chartView->grab().save(path, "PNG")) {
        m_boxes.inform(
            this,
            QStringLiteral("画像「%1」を保存できませんでした。保存先と書き込みの許可を確かめてください。").arg(path));
        return;
    }
    announce(this, [&path] { return QStringLiteral("「%1」に保存しました").arg(QFileInfo(path).fileName()); });
}

void ChartWindow::printChart()
{
    // Making the printer asks the print server for the default printer and waits for it without end: the server is
    // asked first.
    const ChartOutput::PrintStart start = m_output.startPrint(this, m_pictureName);
    if (!start.go)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // A PDF file chosen here already settles where the print goes, so confirmPrint is skipped
    // below.
    if (!start.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(start.pdfFile);
    }
    printer.setPageOrientation(QPageLayout::Landscape);
    // The job's name in the printer queue.
    printer.setDocName(m_pictureName);
    if (start.pdfFile.isEmpty() && !m_output.confirmPrint(printer, this))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_boxes.inform(this, QStringLiteral("印刷できませんでした。プリンターの設定を確かめてください。"));
        return;
    }
    // The heading, then the chart scaled to the page's width.
    const QRect page = painter.viewport();
    // The smaller ratio lets the window's whole area fit: a page of 7200 by 4800 and a window of
    // 720 by 600 give 10 and 8, so 8 is used.
    const double scale = std::min(page.width() / double(width()), page.height() / double(height()));
    painter.scale(scale, scale);
    painter.setFont(m_heading->font());
    painter.drawText(QRect(0, 0, width(), m_heading->height()), Qt::AlignLeft | Qt::TextWordWrap, m_heading->text());
    // The cast reaches QWidget::render, which the graphics view hides with a render of its own.
    // Positions are in window pixels, as the painter is scaled, so the chart starts 8 pixels below
    // the heading.
    static_cast<QWidget*>(m_chartView)->render(&painter, QPoint(0, m_heading->height() + 8));
    painter.end();
}
