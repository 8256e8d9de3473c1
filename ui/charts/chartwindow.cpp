// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/chartwindow.h"

#include "ui/charts/chartoutput.h"
#include "ui/common/announce.h"
#include "ui/common/messageboxes.h"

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
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString decimalText(double value)
{
    const QLocale japanese(QLocale::Japanese);
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return japanese.toString(qint64(value));
    QString text = japanese.toString(value, 'f', 6);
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

QTableWidgetItem* tableCell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString QtChartOutput::pngPath(QWidget* parent, const QString& suggestedName)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("PNG保存"), suggestedName,
                                        QStringLiteral("PNG画像 (*.png)"));
}

bool QtChartOutput::confirmPrint(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

ChartWindow::ChartWindow(MessageBoxes& boxes, ChartOutput& output, const QString& title, const QString& pictureName)
    : QWidget(nullptr, Qt::Window), m_boxes(boxes), m_output(output), m_pictureName(pictureName)
{
    setWindowTitle(title);
    setAccessibleName(title);
    resize(720, 600);

    m_layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    QFont headingFont = font();
    headingFont.setPointSizeF(12);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    // The window's first focus: a screen reader reads the headline as the window opens, and again from Tab.
    m_heading->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_heading->setFocusPolicy(Qt::StrongFocus);
    m_heading->setFocus();
    m_skipped = new QLabel(this);
    m_skipped->setObjectName(QStringLiteral("skipped"));
    m_skipped->setTextFormat(Qt::PlainText);
    m_skipped->hide();
    // Given its chart at once: a chart set later does not free the one the view made for itself.
    auto* chart = new QChart;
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
    m_save = new QPushButton(QStringLiteral("PNG保存"), this);
    m_save->setObjectName(QStringLiteral("savePng"));
    m_print = new QPushButton(QStringLiteral("印刷"), this);
    m_print->setObjectName(QStringLiteral("print"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("close"));
    for (QPushButton* button : {m_save, m_print, close}) {
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
    }
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_print);
    buttons->addWidget(close);

    m_layout->addWidget(m_heading);
    m_layout->addWidget(m_skipped);
    m_layout->addWidget(m_chartView, 3);
    m_layout->addWidget(m_tables, 2);
    m_layout->addLayout(buttons);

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

void ChartWindow::setSkippedLines(qsizetype lines)
{
    if (lines <= 0)
        return;
    m_skipped->setText(QStringLiteral("%1行を読み飛ばしました").arg(lines));
    m_skipped->setAccessibleName(m_skipped->text());
    m_skipped->show();
    describeHeadline();
}

// The headline and the skipped lines are what the window says first, as its first focus; not its description too,
// which Orca would read just before. A headline that changes while the window is open is said.
void ChartWindow::describeHeadline()
{
    QString headline = m_heading->text();
    if (!m_skipped->isHidden())
        headline += (headline.endsWith(u'。') ? QString() : QStringLiteral("。")) + m_skipped->text();
    if (headline == m_heading->accessibleName())
        return;
    m_heading->setAccessibleName(headline);
    if (isVisible())
        announce(this, headline);
}

void ChartWindow::addTable(QAbstractItemView* table, const QString& tabName)
{
    // Tab goes on to the buttons, as it does from any list; the arrows move from cell to cell, from the first one,
    // which a screen reader reads as the table is reached.
    table->setTabKeyNavigation(false);
    if (table->model() && table->model()->rowCount() > 0)
        table->selectionModel()->setCurrentIndex(table->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    m_tables->addTab(table, tabName);
    // Made after the buttons, it would come after "閉じる": it stands after the tabs, as it does on screen.
    const int count = m_tables->count();
    setTabOrder(count > 1 ? m_tables->widget(count - 2) : static_cast<QWidget*>(m_tables), table);
    setTabOrder(table, m_save);
}

void ChartWindow::showNothingToChart(const QString& text)
{
    setHeading(text);
    m_chartView->hide();
    m_tables->hide();
    m_save->setEnabled(false);
    m_print->setEnabled(false);
    m_layout->addStretch();
}

void ChartWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChartWindow::savePng()
{
    const QString path = m_output.pngPath(this, m_pictureName + QStringLiteral(".png"));
    if (path.isEmpty())
        return;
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
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!m_output.confirmPrint(printer, this))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_boxes.inform(this, QStringLiteral("印刷できませんでした。プリンターの設定を確かめてください。"));
        return;
    }
    // The heading, then the chart scaled to the page's width.
    const QRect page = painter.viewport();
    const double scale = std::min(page.width() / double(width()), page.height() / double(height()));
    painter.scale(scale, scale);
    painter.setFont(m_heading->font());
    painter.drawText(QRect(0, 0, width(), m_heading->height()), Qt::AlignLeft | Qt::TextWordWrap, m_heading->text());
    static_cast<QWidget*>(m_chartView)->render(&painter, QPoint(0, m_heading->height() + 8));
    painter.end();
}
