// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/list/form2.h"

#include "core/files/catalogue.h"
#include "core/files/erase.h"
#include "core/files/namelistfile.h"
#include "core/rules/pagemodel.h"
#include "core/rules/shoppinglist.h"
#include "core/rules/weekdaynotes.h"
#include "core/text/japanesedate.h"
#include "ui/common/accessibility.h"
#include "ui/common/clickablelabel.h"
#include "ui/common/clock.h"
#include "ui/common/filledcircle.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/common/palette.h"
#include "ui/common/printer.h"
#include "ui/common/taborder.h"
#include "ui/list/findbox.h"
#include "ui/list/shoppinglistpanel.h"
#include "ui_form2.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QTimer>

using namespace core;

namespace {

using namespace palette;
const QColor& kNone = kInheritedColour;

// The clock in the title ticks, and the column captions blink, on Timer1; the low-stock marks blink on Timer2.
constexpr int kTitleTickMs = 1500;
constexpr int kMarkBlinkMs = 1000;

// The .ui numbers the row controls column by column down the page; the name, average and remaining columns share the
// Label numbers, ten apart: the page's first row is Text1, Label1, Label11, Label21 and Shape1.
struct ColumnNames {
    const char* prefix;
    int first;
    QString of(int row) const { return QString::fromLatin1(prefix) + QString::number(first + row); }
};
struct RowControlNames {
    ColumnNames recordNo, name, average, remaining, mark;
};
constexpr RowControlNames kRowControlNames{.recordNo = {"Text", 1},
                                           .name = {"Label", 1},
                                           .average = {"Label", 11},
                                           .remaining = {"Label", 21},
                                           .mark = {"Shape", 1}};
static_assert(kRowControlNames.name.first + kRowsPerPage <= kRowControlNames.average.first &&
                  kRowControlNames.average.first + kRowsPerPage <= kRowControlNames.remaining.first,
              "the Label columns do not overlap");

// The row controls have their own table below; Label31, Label33 and Label41 size to their text.
const ControlLook kLooks[] = {
    {"Label32", 9, false, kPink, kNone},
    {"Label31", 9, false, kDarkGrey, kWhite},
    {"Label33", 9, false, kPink, kNone},
    {"Label35", 9, true, kRed, kWhite},
    {"List2", 9, false, kNone, kNone},
    {"Label34", 9, true, kCyan, kNone},
    {"Label41", 9, false, kDarkGrey, kWhite},
    {"Label38", 9.75, true, kCyan, kNone},
    {"Label37", 14.25, true, kNavy, kGreen},
    {"List1", 9, false, kNone, kNone},
    {"Command1", 9, false, kLightGreen, kNone},
    {"Command2", 9, false, kLightGreen, kNone},
    {"Command4", 9, false, kPink, kNone},
    {"Command3", 9, false, kLightGreen, kNone},
    {"Command8", 9, false, kPink, kNone},
    {"Frame1", 9, false, kDarkGrey, kWhite},
    {"Command5", 9, false, kPink, kNone},
    {"Command7", 9, false, kPink, kNone},
    {"Command11", 9, false, kPink, kNone},
    {"Command12", 9, false, kPink, kNone},
    {"Command9", 9, false, kLightCyan, kNone},
    {"Command10", 9, false, kLightGreen, kNone},
    {"Command6", 9, false, kRed, kNone},
    {"Command13", 9, false, kLightGreen, kNone},
    {"Label36", 9, false, kNone, kNone},
    {"suggestionsButton", 9, false, kLightGreen, kNone},
    {"phoneListButton", 9, false, kLightGreen, kNone},
};

const QString kLabel32Help = QStringLiteral("商品名をクリックすればダイレクトでその商品のデータに移動できます");
const QString kLabel33Help = QStringLiteral("商品の残り数をクリックすると買い物リスト項目に追加されます");
const QString kEntryHelp =
    QStringLiteral("データ入力画面では何も入力しなくても書込みボタンをクリックしないと一覧に戻れません。"
                   "またリスト表示の商品名をクリックすればダイレクトでその商品のデータに移動できます");

} // namespace

Form2::Form2(Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, Printer& printer, QString workDir,
             QWidget* parent)
    : ScreenWindow(parent), m_ui(std::make_unique<Ui::Form2>()), m_catalogue(catalogue), m_boxes(boxes), m_clock(clock),
      m_printer(printer), m_workDir(std::move(workDir))
{
    m_ui->setupUi(this);
    findControls();
    m_shoppingListPanel = std::make_unique<ShoppingListPanel>(
        ShoppingListPanel::Controls{m_shoppingList, m_budgetCaption, m_ui->Label41, m_dayCaption}, m_rows, this,
        m_boxes, m_printer, m_workDir);
    setUpLook();
    connectControls();
    setUpAccessibility();
    // No single line can be taken out of the list: it only grows until it is cleared.
    m_ui->Command8->hide();
    // The find box shows a found record's page as ">>" shows a page.
    const FindBox::Page page{m_rows, [this](const QString& first) { return turnPage(first); },
                             [this] { return pageRangeText(); }};
    m_findBox = std::make_unique<FindBox>(m_ui->findBox, m_ui->findCount, this, m_catalogue, m_boxes, page);
    // The window's own font last: every control that shows text has its own by now, so none lays its text out again
    // for this one, and it is never loaded for drawing.
    setFont(screenFont(11.25, true));
    loadListScreen();
}

void Form2::findControls()
{
    const RowControlNames& names = kRowControlNames;
    for (int i = 0; i < kRowsPerPage; ++i) {
        m_rows[i] = {.recordNo = findChild<QLineEdit*>(names.recordNo.of(i)),
                     .name = findChild<ClickableLabel*>(names.name.of(i)),
                     .average = findChild<QLabel*>(names.average.of(i)),
                     .remaining = findChild<ClickableLabel*>(names.remaining.of(i)),
                     .mark = findChild<FilledCircle*>(names.mark.of(i))};
    }
    m_budgetCaption = m_ui->Label37;
    m_dayCaption = m_ui->Label34;
    m_noteWeekday = m_ui->Label36;
    m_todaysNotes = m_ui->List2;
    m_shoppingList = m_ui->List1;
}

void Form2::connectControls()
{
    for (int i = 0; i < kRowsPerPage; ++i) {
        connect(m_rows[i].name, &ClickableLabel::clicked, this, [this, i] {
            m_returnFocus = focusWidget();
            Q_EMIT entryScreenRequested(m_rows[i].recordNo->text());
        });
        connect(m_rows[i].remaining, &ClickableLabel::clicked, this, [this, i] { addProductRow(i); });
    }
    connect(m_ui->Command1, &QPushButton::clicked, this, &Form2::pageBack);    // <<
    connect(m_ui->Command2, &QPushButton::clicked, this, &Form2::pageForward); // >>
    connect(m_ui->Command6, &QPushButton::clicked, this, &Form2::exitProgram); // 終了
    connect(m_ui->Command10, &QPushButton::clicked, this, [this] {             // 商品データ入力
        m_boxes.inform(this, kEntryHelp);
        m_returnFocus = focusWidget();
        Q_EMIT entryScreenRequested(QStringLiteral("1"));
    });
    connect(m_ui->Label32, &ClickableLabel::clicked, this, [this] { m_boxes.inform(this, kLabel32Help); });
    connect(m_ui->Label33, &ClickableLabel::clicked, this, [this] { m_boxes.inform(this, kLabel33Help); });
    // The shopping list's commands.
    ShoppingListPanel* list = m_shoppingListPanel.get();
    connect(m_dayCaption, &ClickableLabel::clicked, list, &ShoppingListPanel::addDayLine); // 今日は…です
    connect(m_ui->Command4, &QPushButton::clicked, list, &ShoppingListPanel::clear); // 買い物リストクリア
    connect(m_ui->Command3, &QPushButton::clicked, list, &ShoppingListPanel::print); // 買い物リスト印刷

    connect(m_ui->Command5, &QPushButton::clicked, this, &Form2::eraseStores);     // 店名データ
    connect(m_ui->Command7, &QPushButton::clicked, this, &Form2::eraseCategories); // 分類データ
    connect(m_ui->Command11, &QPushButton::clicked, this, &Form2::eraseAllData);   // すべて消去
    connect(m_ui->Command12, &QPushButton::clicked, this, [this] {                 // お買得情報入力
        m_returnFocus = focusWidget();
        Q_EMIT notesEditorRequested();
    });
    connect(m_ui->Command9, &QPushButton::clicked, this, &Form2::homePageRequested);       // ホームページ
    connect(m_ui->Command13, &QPushButton::clicked, this, &Form2::spendingChartRequested); // 家計グラフ
    connect(m_ui->suggestionsButton, &QPushButton::clicked, this, &Form2::suggestionsRequested);
    connect(m_ui->phoneListButton, &QPushButton::clicked, this, [this] { Q_EMIT phoneListRequested(); });
}

Form2::~Form2() = default;

void Form2::setUpAccessibility()
{
    for (const RowControls& row : m_rows) {
        // Locked and read by the row's name: shown and selectable with the mouse, but no stop of its own for Tab.
        row.recordNo->setFocusPolicy(Qt::ClickFocus);
        row.recordNo->setAccessibleName(QStringLiteral("レコード番号"));
        row.name->setAccessibleDescription(QStringLiteral("押すとこの商品のデータ入力画面を開きます"));
        row.average->setAccessibleDescription(QStringLiteral("平均額"));
        row.remaining->setAccessibleDescription(QStringLiteral("押すと買い物リストに追加します"));
    }
    // The captions stay "<<" and ">>"; a screen reader says what they do.
    m_ui->Command1->setAccessibleName(QStringLiteral("前のページ"));
    m_ui->Command2->setAccessibleName(QStringLiteral("次のページ"));
    m_ui->Label32->setAccessibleDescription(QStringLiteral("列見出し。押すと商品名の使い方を表示します"));
    m_ui->Label33->setAccessibleDescription(QStringLiteral("列見出し。押すと残り数の使い方を表示します"));
    readCurrentLineOnFocus(m_todaysNotes);

    // Row by row, name then remaining count; then the row under the page (find box, "<<", ">>", "家計グラフ"); then the
    // rest as it reads, the left column before the right.
    QList<QWidget*> order;
    for (const RowControls& row : m_rows)
        order << row.name << row.remaining;
    order << m_ui->findBox << m_ui->Command1 << m_ui->Command2 << m_ui->Command13 << m_ui->suggestionsButton;
    order << m_todaysNotes << m_dayCaption << m_shoppingList << m_ui->Command4 << m_ui->Command3
          << m_ui->phoneListButton << m_ui->Label32 << m_ui->Label33 << m_ui->Command5 << m_ui->Command7
          << m_ui->Command11 << m_ui->Command12 << m_ui->Command10 << m_ui->Command9 << m_ui->Command6;
    setTabPath(order);
}

// What a row's name and remaining count say: the record number, the product, its figures and its mark, as the row
// shows them.
void Form2::describeRows()
{
    for (const RowControls& row : m_rows) {
        const QString product = row.name->text().trimmed();
        const QString number = row.recordNo->text();
        QString name = tr("%1番 %2").arg(number, product.isEmpty() ? tr("空欄") : product);
        if (!row.remaining->isHidden()) {
            name += tr("。平均%1円、残り%2").arg(row.average->text(), row.remaining->text());
            if (!row.mark->isHidden())
                name += QStringLiteral("、") + QString::fromUtf16(kLowStockName);
        }
        if (row.name->accessibleName() != name)
            row.name->setAccessibleName(name);
        const QString remaining =
            tr("%1の残り%2").arg(product.isEmpty() ? tr("%1番").arg(number) : product, row.remaining->text());
        if (row.remaining->accessibleName() != remaining)
            row.remaining->setAccessibleName(remaining);
    }
}

void Form2::setUpLook()
{
    setUpWindow(TitleBar::MoveOnly, kDarkGrey);

    // Names come from the catalogue file, which may be anyone's: no label of this screen reads markup.
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    for (const ControlLook& look : kLooks)
        applyLook(findChild<QWidget*>(look.name), look.pointSize, look.bold, look.background, look.text);
    for (QLabel* label : {m_ui->Label31, static_cast<QLabel*>(m_ui->Label33), m_ui->Label41})
        label->adjustSize();

    for (int i = 0; i < kRowsPerPage; ++i) {
        const RowControls& row = m_rows[i];
        applyLook(row.recordNo, 9, false, kNone, kNone);
        applyLook(row.name, 9, false, kWhite, kNone);
        applyLook(row.average, 9.75, true, kLightGreen, kNone);
        applyLook(row.remaining, 9.75, true, kWhite, kBlack);
        // Neighbouring marks blink in opposite colours.
        row.mark->setFillColor(i % 2 == 0 ? kGreen : kRed);
    }

    // These two lie over the frame without belonging to it.
    m_ui->Command5->raise();
    m_ui->Command7->raise();
}

void Form2::loadListScreen()
{
    const QDateTime now = m_clock.now();
    setWindowTitle(titleText(QString::fromUtf16(kLoadTitlePrefix), now));
    m_dayCaption->setText(dayCaption(now.date()));
    prepareWeekdayNotes();

    m_titleTimer = new QTimer(this);
    m_titleTimer->setObjectName(QStringLiteral("Timer1"));
    m_titleTimer->setInterval(kTitleTickMs);
    connect(m_titleTimer, &QTimer::timeout, this, &Form2::tickTitle);
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setObjectName(QStringLiteral("Timer2"));
    m_blinkTimer->setInterval(kMarkBlinkMs);
    connect(m_blinkTimer, &QTimer::timeout, this, &Form2::blinkMarks);
    m_titleTimer->start();
    m_blinkTimer->start();

    // The notes are made sure of last, after the timers.
    if (const Status ensured = ensureWeekdayNotesExist(m_workDir); !ensured)
        m_boxes.inform(this, ensured.message());
}

// The weekday is taken once, at start: a run past midnight keeps the starting day's note.
void Form2::prepareWeekdayNotes()
{
    const QString name = weekdayName(m_clock.now().date());
    m_ui->Label35->setText(todaysNotesHeading(name));
    m_noteWeekday->setText(name);
    m_todaysNotes->setAccessibleName(m_ui->Label35->text());
}

void Form2::showTodaysNotes()
{
    const Result<TodaysNote> read = readTodaysNote(m_workDir, m_noteWeekday->text());
    if (!read) {
        m_todaysNotes->clear();
        reportOnce(m_lastNotesReported, read.message());
        return;
    }
    m_lastNotesReported.clear();
    // Told by the activation, not while the first page is filled before the window shows.
    if (!read->tooLargeMessage.isEmpty() && !m_toldNoteTooLarge && !m_quiet) {
        m_toldNoteTooLarge = true;
        m_boxes.inform(this, read->tooLargeMessage);
    }
    // An unchanged note is left standing rather than drawn again.
    QStringList shown;
    for (int i = 0; i < m_todaysNotes->count(); ++i)
        shown << m_todaysNotes->item(i)->text();
    if (read->lines == shown)
        return;
    m_todaysNotes->clear();
    m_todaysNotes->addItems(read->lines);
}

void Form2::showRow(int row, const PageRow& texts, bool withAverage)
{
    const RowControls& controls = m_rows[row];
    controls.remaining->setText(texts.remainingText);
    if (withAverage)
        controls.average->setText(texts.averageText);
    controls.name->setText(texts.name);
}

bool Form2::loadPageRows(bool withAverages)
{
    const QString first = m_rows[0].recordNo->text();
    const std::array<QString, kRowsPerPage> numbers = pageRecordNumbers(first);
    for (int i = 1; i < kRowsPerPage; ++i)
        m_rows[i].recordNo->setText(numbers[i]);

    const Result<PageRows> rows = core::loadPageRows(m_catalogue, first);
    if (rows) {
        m_lastReported.clear();
        for (int i = 0; i < kRowsPerPage; ++i)
            showRow(i, (*rows)[i], withAverages);
        return true;
    }

    // Unreadable rows show as records beyond the end: no name, no figures.
    const PageRow empty{.recordNoText = QString(),
                        .name = QString(),
                        .averageText = QStringLiteral("0"),
                        .remainingText = QStringLiteral("0")};
    for (int i = 0; i < kRowsPerPage; ++i)
        showRow(i, empty, true);
    applyRowVisibility();
    applyLowStockMarks();
    describeRows();
    reportOnce(m_lastReported, rows.message());
    return false;
}

// Closing the message box re-activates this window, whose refresh would fail and report again without end.
void Form2::reportOnce(QString& lastReported, const QString& message)
{
    if (m_quiet || message == lastReported)
        return;
    lastReported = message;
    m_boxes.inform(this, message);
}

void Form2::applyRowVisibility()
{
    for (const RowControls& row : m_rows) {
        const bool visible = rowFiguresVisible(row.average->text());
        row.average->setVisible(visible);
        row.remaining->setVisible(visible);
    }
}

void Form2::applyLowStockMarks()
{
    // isHidden, not isVisible: the page is also refreshed while the window itself is hidden.
    for (const RowControls& row : m_rows)
        row.mark->setVisible(lowStockMarkShown(row.remaining->text(), !row.remaining->isHidden()));
}

void Form2::colourRemainingCounts()
{
    for (const RowControls& row : m_rows)
        setTextColour(row.remaining, remainingIsLow(row.remaining->text()) ? kRed : kBlack);
}

void Form2::activationRefresh()
{
    const bool loaded = loadPageRows(true);
    showTodaysNotes();
    if (loaded)
        markLoadedRows();
}

// A freshly loaded page: the rows without a product hidden, the low stocks marked, each row named for screen readers.
void Form2::markLoadedRows()
{
    applyRowVisibility();
    applyLowStockMarks();
    describeRows();
}

// The first frame shows the page, not the designer's placeholders; the activation that follows finds it filled.
void Form2::fillFirstPage()
{
    m_quiet = true;
    activationRefresh();
    m_quiet = false;
}

void Form2::pageBack()
{
    if (turnPage(pageBackFirst(m_rows[0].recordNo->text())))
        announce(this, [this] { return pageRangeText(); });
}

void Form2::pageForward()
{
    if (turnPage(pageForwardFirst(m_rows[0].recordNo->text())))
        announce(this, [this] { return pageRangeText(); });
}

QString Form2::pageRangeText() const
{
    return tr("%1～%2件目").arg(m_rows.front().recordNo->text(), m_rows.back().recordNo->text());
}

bool Form2::turnPage(const QString& firstText)
{
    m_findBox->clearFoundFrame();
    m_rows[0].recordNo->setText(firstText);
    const bool loaded = loadPageRows(true);
    m_shoppingListPanel->clearAddedMarks();
    if (loaded)
        markLoadedRows();
    return loaded;
}

void Form2::returnRefresh()
{
    if (loadPageRows(false))
        colourRemainingCounts();
    describeRows();
}

void Form2::tickTitle()
{
    setWindowTitle(titleText(QString::fromUtf16(kTickTitlePrefix), m_clock.now()));
    const QColor& next = backgroundColour(m_ui->Label32) == kPink ? kLightYellow : kPink;
    setBackgroundColour(m_ui->Label32, next);
    setBackgroundColour(m_ui->Label33, next);
}

void Form2::blinkMarks()
{
    for (const RowControls& row : m_rows)
        row.mark->setFillColor(row.mark->fillColor() == kRed ? kGreen : kRed);
}

void Form2::addProductRow(int row)
{
    m_shoppingListPanel->addProductRow(row);
}

bool Form2::addProduct(qint32 recordNo, const QString& remaining, const QString& average, const QString& name)
{
    return m_shoppingListPanel->addProduct(recordNo, remaining, average, name);
}

void Form2::eraseStores()
{
    eraseNameList(storeListFile(m_workDir), QString::fromUtf16(kEraseStoresQuestion));
}

void Form2::eraseCategories()
{
    eraseNameList(categoryListFile(m_workDir), QString::fromUtf16(kEraseCategoriesQuestion));
}

void Form2::eraseNameList(const LineFile& list, const QString& question)
{
    const bool confirmed = m_boxes.confirm(this, question);
    const auto askForGood = [this](const QString& forGood) { return m_boxes.confirm(this, forGood); };
    if (const std::optional<QString> message = core::eraseNameList(list, confirmed, askForGood))
        m_boxes.inform(this, *message);
}

void Form2::eraseAllData()
{
    if (!m_boxes.confirm(this, QString::fromUtf16(kEraseAllQuestion)))
        return;
    core::eraseAllData(m_workDir, [this](const QString& forGood) { return m_boxes.confirm(this, forGood); });
    // Shown again, the screen is activated and rebuilds the page and today's note from what is left on disk.
    hide();
    show();
    activateWindow();
}

void Form2::exitProgram()
{
    discardShoppingListAtExit(m_workDir);
    allowClose();
    QApplication::exit(0);
}

bool Form2::event(QEvent* event)
{
    if (event->type() == QEvent::Show && !m_shownOnce) {
        m_shownOnce = true;
        centreOnScreen(this);
        fillFirstPage();
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate) {
        activationRefresh();
        // Back from the screen it opened, the user is where they left: the row's name or the button.
        if (m_returnFocus && isVisible()) {
            m_returnFocus->setFocus(Qt::OtherFocusReason);
            m_returnFocus = nullptr;
        }
    }
    return handled;
}
