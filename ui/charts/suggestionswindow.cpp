// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/suggestionswindow.h"

#include "ui/charts/chartsmodule.h"
#include "ui/common/announce.h"
#include "ui/common/taborder.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace core;

namespace {

// Lists the products due for purchase and puts them on the shopping list, one at a time or all
// together. SuggestionsModel reads its cells straight from the window's own m_data.due, so the
// window and the table share one list. The buttons and an activated line lead to addLine() or
// addAll(), which call m_addToList, set onTodaysList when it succeeds and have showOnList()
// refresh the cell. A refused product keeps its flag unset and can be tried again.
const QString kOnList = QStringLiteral("リストにあります");
// Stands in a cell that has no value: an invalid date, no interval, no store or no price.
const QString kNone = QStringLiteral("―");

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : kNone;
}

} // namespace

// The lines are made when they are shown: a full catalogue can have thousands of products low in stock.
class SuggestionsModel final : public QAbstractTableModel {
public:
    // Keeps a reference, not a copy: the list must outlive the model's use of it, and a change of
    // its length would need the model's row signals. The window changes only a flag inside the
    // entries.
    SuggestionsModel(const QList<Suggestion>& due, QObject* parent) : QAbstractTableModel(parent), m_due(due) {}

    // A table has no children, so a valid parent answers 0; otherwise a view could take each cell
    // for a branch.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_due.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : SuggestionsWindow::ColumnCount;
    }
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList headers{
            QStringLiteral("品名"),   QStringLiteral("最後に買った日"), QStringLiteral("いつもの間隔（日）"),
            QStringLiteral("残り"),   QStringLiteral("予定"),           QStringLiteral("最安の店（90日）"),
            QStringLiteral("最安値"), QStringLiteral("買い物リスト")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers.size())
            return headers[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_due.size())
            return {};
        const auto column = SuggestionsWindow::Column(index.column());
        const bool number = column == SuggestionsWindow::Interval || column == SuggestionsWindow::Remaining ||
                            column == SuggestionsWindow::CheapestPrice;
        if (role == Qt::TextAlignmentRole)
            return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // The accessible text is the displayed text, so a screen reader reads what the cell shows.
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        const Suggestion& s = m_due[index.row()];
        switch (column) {
        case SuggestionsWindow::Name:
            return s.product.name.trimmed();
        case SuggestionsWindow::LastPurchase:
            return dateText(s.lastPurchase);
        case SuggestionsWindow::Interval:
            return intervalText(s.usualInterval);
        case SuggestionsWindow::Remaining:
            return s.product.remainingText;
        case SuggestionsWindow::Due:
            return dueText(s);
        case SuggestionsWindow::CheapestStore:
            return s.cheapestStore.isEmpty() ? kNone : s.cheapestStore;
        case SuggestionsWindow::CheapestPrice:
            // A price of zero or less counts as no price and shows the dash instead of an amount.
            return s.cheapestPrice > 0 ? yenText(s.cheapestPrice) : kNone;
        case SuggestionsWindow::OnList:
            return s.onTodaysList ? kOnList : QStringLiteral("追加できます");
        case SuggestionsWindow::ColumnCount:
            break;
        }
        return {};
    }

private:
    const QList<Suggestion>& m_due;
};

QString dueText(const Suggestion& suggestion)
{
    // An unset value and 0 differ: unset means the product is due by its stock alone, 0 that its
    // day is today. The test has to come before the value is read.
    if (!suggestion.overdueDays)
        return QStringLiteral("残り少ない");
    if (*suggestion.overdueDays == 0)
        return QStringLiteral("今日");
    return QStringLiteral("%1日過ぎ").arg(*suggestion.overdueDays);
}

QString intervalText(const std::optional<double>& interval)
{
    if (!interval)
        return kNone;
    // Six significant digits without trailing zeros: 7.0 becomes "7", and 10 / 3 becomes
    // "3.33333".
    return QString::number(*interval, 'g', 6);
}

// Copies the data into m_data before the model is made, since the model refers to m_data.due and
// the headline is worded from it. Everything is built once here; afterwards only the list column
// changes.
SuggestionsWindow::SuggestionsWindow(const SuggestionsData& data, AddToList addToList)
    : SideWindow(QStringLiteral("そろそろ買う物")), m_data(data), m_addToList(std::move(addToList))
{
    const QString title = windowTitle();
    resize(760, 480);

    auto* layout = new QVBoxLayout(this);
    m_heading = newHeading(this);
    m_heading->setText(headline());
    m_heading->setAccessibleName(headline());
    // The headline is the window's first words.
    setAccessibleName(headline());
    m_skipped = newSkippedLabel(this);
    m_skipped->setText(skippedLinesText(m_data.skippedLines));
    m_skipped->setAccessibleName(m_skipped->text());
    m_skipped->setVisible(m_data.skippedLines > 0);

    m_model = new SuggestionsModel(m_data.due, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("suggestions"));
    m_table->setAccessibleName(title);
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table; the arrows move inside it.
    m_table->setTabKeyNavigation(false);
    // The widths from the first lines: a full catalogue low in stock is thousands of lines.
    m_table->horizontalHeader()->setResizeContentsPrecision(50);
    // Has to follow the precision set above, which would otherwise not limit how many lines are
    // measured.
    m_table->resizeColumnsToContents();
    // Gives the add button a line to act on from the start; without a current index its row would
    // be -1 and addLine() would do nothing.
    if (!m_data.due.isEmpty())
        m_table->setCurrentIndex(m_model->index(0, Name));
    m_table->setVisible(!m_data.due.isEmpty());

    m_add = newButton(QStringLiteral("追加"), QStringLiteral("add"), this);
    m_addAll = newButton(QStringLiteral("すべて追加"), QStringLiteral("addAll"), this);
    QPushButton* close = newButton(QStringLiteral("閉じる"), QStringLiteral("close"), this);
    m_add->setAccessibleDescription(QStringLiteral("選んだ商品を買い物リストに追加します"));
    m_addAll->setAccessibleDescription(QStringLiteral("まだ追加していない商品をすべて買い物リストに追加します"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_add, m_addAll, close}) {
        // With no products there is nothing to add, so only the close button stays enabled.
        button->setEnabled(button == close || !m_data.due.isEmpty());
        buttons->addWidget(button);
    }

    setTabPath({m_table, m_add, m_addAll, close});

    layout->addWidget(m_heading);
    layout->addWidget(m_skipped);
    layout->addWidget(m_table, 1);
    // The hidden table takes no space, so a stretch in its place keeps the buttons at the bottom.
    if (m_data.due.isEmpty())
        layout->addStretch();
    layout->addLayout(buttons);

    // The row is read at the click, not when connecting, so it follows the selection.
    connect(m_add, &QPushButton::clicked, this, [this] { addLine(m_table->currentIndex().row()); });
    connect(m_addAll, &QPushButton::clicked, this, &SuggestionsWindow::addAll);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A double click or Enter on a line adds it, as a click on a remaining count does on the list screen.
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex& at) { addLine(at.row()); });
}

// The reason is added only when the list is empty; otherwise the headline gives the number of due
// products, including those already on the list.
QString SuggestionsWindow::headline() const
{
    if (m_data.due.isEmpty())
        return QStringLiteral("そろそろ買う物はありません。") + m_data.emptyReason;
    return QStringLiteral("そろそろ買う物：%1件（いつもの間隔を過ぎた順）").arg(m_data.due.size());
}

void SuggestionsWindow::addLine(int line)
{
    // Also catches the -1 that an invalid index gives when no line is current.
    if (line < 0 || line >= m_data.due.size())
        return;
    Suggestion& s = m_data.due[line];
    // A product already on the list is not added twice; the user hears why nothing changed.
    if (s.onTodaysList) {
        announce(this, QStringLiteral("%1は買い物リストにあります").arg(s.product.name.trimmed()));
        return;
    }
    if (!m_addToList(s.product))
        return;
    // Set only after the product was accepted, and before showOnList(), because the view reads the
    // flag when it refreshes.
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

// Tells the view that one cell has changed, so it asks data() for the new text without a reset
// that would lose the current line.
void SuggestionsWindow::showOnList(int line)
{
    const QModelIndex at = m_model->index(line, OnList);
    Q_EMIT m_model->dataChanged(at, at);
}

// The window is made without a parent, so the caller has to see to its lifetime. It keeps its own
// copy of the request's data and does not use the context.
QWidget* newChartWindow(const SuggestionsRequest& request, const ChartContext&)
{
    return new SuggestionsWindow(request.data, request.addToList);
}
