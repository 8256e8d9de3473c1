// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/suggestionswindow.h"

#include "ui/charts/chartwindow.h"
#include "ui/common/announce.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kOnList = QStringLiteral("リストにあります");

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QStringLiteral("―");
}

} // namespace

QString dueText(const Suggestion& suggestion)
{
    if (!suggestion.overdueDays)
        return QStringLiteral("残り少ない");
    if (*suggestion.overdueDays == 0)
        return QStringLiteral("今日");
    return QStringLiteral("%1日過ぎ").arg(*suggestion.overdueDays);
}

QString intervalText(const std::optional<double>& interval)
{
    if (!interval)
        return QStringLiteral("―");
    return QString::number(*interval, 'g', 6);
}

SuggestionsWindow::SuggestionsWindow(const SuggestionsData& data, AddToList addToList)
    : QWidget(nullptr, Qt::Window), m_data(data), m_addToList(std::move(addToList))
{
    const QString title = QStringLiteral("そろそろ買う物");
    setWindowTitle(title);
    resize(760, 480);

    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    QFont headingFont = font();
    headingFont.setPointSizeF(12);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_heading->setText(headline());
    m_heading->setAccessibleName(headline());
    // The headline is the window's first words.
    setAccessibleName(headline());
    m_skipped = new QLabel(this);
    m_skipped->setObjectName(QStringLiteral("skipped"));
    m_skipped->setTextFormat(Qt::PlainText);
    m_skipped->setText(QStringLiteral("%1行を読み飛ばしました").arg(m_data.skippedLines));
    m_skipped->setAccessibleName(m_skipped->text());
    m_skipped->setVisible(m_data.skippedLines > 0);

    m_table = new QTableWidget(int(m_data.due.size()), ColumnCount, this);
    m_table->setObjectName(QStringLiteral("suggestions"));
    m_table->setAccessibleName(title);
    m_table->setHorizontalHeaderLabels({QStringLiteral("品名"), QStringLiteral("最後に買った日"),
                                        QStringLiteral("いつもの間隔（日）"), QStringLiteral("残り"),
                                        QStringLiteral("予定"), QStringLiteral("最安の店（90日）"),
                                        QStringLiteral("最安値"), QStringLiteral("買い物リスト")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table; the arrows move inside it.
    m_table->setTabKeyNavigation(false);
    for (int line = 0; line < m_data.due.size(); ++line) {
        const Suggestion& s = m_data.due[line];
        m_table->setItem(line, Name, tableCell(s.product.name.trimmed(), false));
        m_table->setItem(line, LastPurchase, tableCell(dateText(s.lastPurchase), false));
        m_table->setItem(line, Interval, tableCell(intervalText(s.usualInterval), true));
        m_table->setItem(line, Remaining, tableCell(s.product.remainingText, true));
        m_table->setItem(line, Due, tableCell(dueText(s), false));
        m_table->setItem(line, CheapestStore,
                         tableCell(s.cheapestStore.isEmpty() ? QStringLiteral("―") : s.cheapestStore, false));
        m_table->setItem(line, CheapestPrice,
                         tableCell(s.cheapestPrice > 0 ? yenText(s.cheapestPrice) : QStringLiteral("―"), true));
        m_table->setItem(line, OnList, tableCell(s.onTodaysList ? kOnList : QStringLiteral("追加できます"), false));
    }
    m_table->resizeColumnsToContents();
    if (!m_data.due.isEmpty())
        m_table->setCurrentCell(0, Name);
    m_table->setVisible(!m_data.due.isEmpty());

    m_add = new QPushButton(QStringLiteral("追加"), this);
    m_add->setObjectName(QStringLiteral("add"));
    m_addAll = new QPushButton(QStringLiteral("すべて追加"), this);
    m_addAll->setObjectName(QStringLiteral("addAll"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("close"));
    m_add->setAccessibleDescription(QStringLiteral("選んだ商品を買い物リストに追加します"));
    m_addAll->setAccessibleDescription(QStringLiteral("まだ追加していない商品をすべて買い物リストに追加します"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_add, m_addAll, close}) {
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
        button->setEnabled(button == close || !m_data.due.isEmpty());
        buttons->addWidget(button);
    }

    layout->addWidget(m_heading);
    layout->addWidget(m_skipped);
    layout->addWidget(m_table, 1);
    if (m_data.due.isEmpty())
        layout->addStretch();
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, [this] { addLine(m_table->currentRow()); });
    connect(m_addAll, &QPushButton::clicked, this, &SuggestionsWindow::addAll);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A double click or Enter on a line adds it, as a click on a remaining count does on the list screen.
    connect(m_table, &QTableWidget::cellActivated, this, [this](int line, int) { addLine(line); });
}

QString SuggestionsWindow::headline() const
{
    if (m_data.due.isEmpty())
        return QStringLiteral("そろそろ買う物はありません。") + m_data.emptyReason;
    return QStringLiteral("そろそろ買う物：%1件（いつもの間隔を過ぎた順）").arg(m_data.due.size());
}

void SuggestionsWindow::addLine(int line)
{
    if (line < 0 || line >= m_data.due.size())
        return;
    Suggestion& s = m_data.due[line];
    if (s.onTodaysList) {
        announce(QStringLiteral("%1は買い物リストにあります").arg(s.product.name.trimmed()));
        return;
    }
    if (!m_addToList(s.product))
        return;
    s.onTodaysList = true;
    showOnList(line);
}

void SuggestionsWindow::addAll()
{
    for (int line = 0; line < m_data.due.size(); ++line) {
        Suggestion& s = m_data.due[line];
        if (s.onTodaysList)
            continue;
        // A refusal (a full disk, a budget too large) stops here; what was added stays added.
        if (!m_addToList(s.product))
            return;
        s.onTodaysList = true;
        showOnList(line);
    }
}

void SuggestionsWindow::showOnList(int line)
{
    m_table->item(line, OnList)->setText(kOnList);
}

void SuggestionsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
