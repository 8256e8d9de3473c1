#include "form2.h"

#include "catalogue.h"
#include "clickablelabel.h"
#include "clock.h"
#include "filledcircle.h"
#include "japanesedate.h"
#include "look.h"
#include "messageboxes.h"
#include "pagemodel.h"
#include "shoppinglistfile.h"
#include "ui_form2.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kPink = 0xFFFFC0C0;
constexpr QRgb kLightYellow = 0xFFFFFFC0;
constexpr QRgb kLightGreen = 0xFFC0FFC0;
constexpr QRgb kLightCyan = 0xFFC0FFFF;
constexpr QRgb kCyan = 0xFF80FFFF;
constexpr QRgb kNavy = 0xFF000040;
constexpr QRgb kDarkGrey = 0xFF404040;
constexpr QRgb kNone = 0; // keeps the inherited colour

struct ControlLook {
    const char* name;
    double pointSize;
    bool bold;
    QRgb background;
    QRgb text;
};

// The row controls have their own table below; Label31, Label33 and Label41 size to their text.
constexpr ControlLook kLooks[] = {
    {"Label32", 9, false, kPink, kNone},        {"Label31", 9, false, kDarkGrey, kWhite},
    {"Label33", 9, false, kPink, kNone},        {"Label35", 9, true, kRed, kWhite},
    {"List2", 9, false, kNone, kNone},          {"Label34", 9, true, kCyan, kNone},
    {"Label41", 9, false, kDarkGrey, kWhite},   {"Label38", 9.75, true, kCyan, kNone},
    {"Label37", 14.25, true, kNavy, kGreen},    {"List1", 9, false, kNone, kNone},
    {"Command1", 9, false, kLightGreen, kNone}, {"Command2", 9, false, kLightGreen, kNone},
    {"Command4", 9, false, kPink, kNone},       {"Command3", 9, false, kLightGreen, kNone},
    {"Command8", 9, false, kPink, kNone},       {"Frame1", 9, false, kDarkGrey, kWhite},
    {"Command5", 9, false, kPink, kNone},       {"Command7", 9, false, kPink, kNone},
    {"Command11", 9, false, kPink, kNone},      {"Command12", 9, false, kPink, kNone},
    {"Command9", 9, false, kLightCyan, kNone},  {"Command10", 9, false, kLightGreen, kNone},
    {"Command6", 9, false, kRed, kNone},        {"Label36", 9, false, kNone, kNone},
};

const QString kLabel32Help = QStringLiteral("商品名をクリックすればダイレクトでその商品のデータに移動できます");
const QString kLabel33Help = QStringLiteral("商品の残り数をクリックすると買い物リスト項目に追加されます");
const QString kEntryHelp =
    QStringLiteral("データ入力画面では何も入力しなくても書込みボタンをクリックしないと一覧に戻れません。"
                   "またリスト表示の商品名をクリックすればダイレクトでその商品のデータに移動できます");

void applyLook(QWidget* widget, double pointSize, bool bold, QRgb background, QRgb text)
{
    widget->setFont(screenFont(pointSize, bold));
    if (background != kNone)
        setBackgroundColour(widget, QColor::fromRgb(background));
    if (text != kNone)
        setTextColour(widget, QColor::fromRgb(text));
}

} // namespace

Form2::Form2(Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, QString workDir, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::Form2>()), m_catalogue(catalogue), m_boxes(boxes), m_clock(clock),
      m_workDir(std::move(workDir))
{
    m_ui->setupUi(this);
    for (int i = 0; i < kRowsPerPage; ++i) {
        const QString n = QString::number(i + 1);
        m_rows[i] = {findChild<QLineEdit*>("Text" + n), findChild<QLabel*>("Label" + n),
                     findChild<QLabel*>("Label" + QString::number(i + 11)),
                     findChild<QLabel*>("Label" + QString::number(i + 21)), findChild<FilledCircle*>("Shape" + n)};
    }
    setUpLook();

    for (int i = 0; i < kRowsPerPage; ++i) {
        auto* name = static_cast<ClickableLabel*>(m_rows[i].name);
        connect(name, &ClickableLabel::clicked, this,
                [this, i] { Q_EMIT entryScreenRequested(m_rows[i].recordNo->text()); });
    }
    connect(m_ui->Command1, &QPushButton::clicked, this, &Form2::pageBack);
    connect(m_ui->Command2, &QPushButton::clicked, this, &Form2::pageForward);
    connect(m_ui->Command6, &QPushButton::clicked, this, &Form2::exitProgram);
    connect(m_ui->Command10, &QPushButton::clicked, this, [this] {
        m_boxes.inform(kEntryHelp);
        Q_EMIT entryScreenRequested(QStringLiteral("1"));
    });
    connect(m_ui->Label32, &ClickableLabel::clicked, this, [this] { m_boxes.inform(kLabel32Help); });
    connect(m_ui->Label33, &ClickableLabel::clicked, this, [this] { m_boxes.inform(kLabel33Help); });

    loadListScreen();
}

Form2::~Form2() = default;

void Form2::setUpLook()
{
    setFixedSize(685, 498);
    removeCloseBox(this);
    setFont(screenFont(11.25, true));
    setBackgroundColour(this, QColor::fromRgb(kDarkGrey));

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
        row.mark->setFillColor(QColor::fromRgb(i % 2 == 0 ? kGreen : kRed));
    }

    // These two lie over the frame without belonging to it.
    m_ui->Command5->raise();
    m_ui->Command7->raise();
}

void Form2::loadListScreen()
{
    const QDateTime now = m_clock.now();
    setWindowTitle(titleText(QString::fromUtf16(kLoadTitlePrefix), now));
    m_ui->Label34->setText(dayCaption(now.date()));

    m_timer1 = new QTimer(this);
    m_timer1->setInterval(1500);
    connect(m_timer1, &QTimer::timeout, this, &Form2::tickTitle);
    m_timer2 = new QTimer(this);
    m_timer2->setInterval(1000);
    connect(m_timer2, &QTimer::timeout, this, &Form2::blinkMarks);
    m_timer1->start();
    m_timer2->start();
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

    const Result<PageRows> rows = ::loadPageRows(m_catalogue, first);
    if (rows) {
        m_lastReported.clear();
        for (int i = 0; i < kRowsPerPage; ++i)
            showRow(i, (*rows)[i], withAverages);
        return true;
    }

    // Unreadable rows show as records beyond the end: no name, no figures.
    const PageRow empty{QString(), QString(), QStringLiteral("0"), QStringLiteral("0")};
    for (int i = 0; i < kRowsPerPage; ++i)
        showRow(i, empty, true);
    applyRowVisibility();
    applyLowStockMarks();
    reportOnce(rows.message());
    return false;
}

// Closing the message box re-activates this window, whose refresh would fail and report again without end.
void Form2::reportOnce(const QString& message)
{
    if (message == m_lastReported)
        return;
    m_lastReported = message;
    m_boxes.inform(message);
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

void Form2::clearAddedMarks()
{
    for (const RowControls& row : m_rows)
        setBackgroundColour(row.remaining, QColor::fromRgb(kWhite));
}

void Form2::colourRemainingCounts()
{
    for (const RowControls& row : m_rows)
        setTextColour(row.remaining, QColor::fromRgb(remainingIsLow(row.remaining->text()) ? kRed : kBlack));
}

void Form2::activationRefresh()
{
    if (!loadPageRows(true))
        return;
    applyRowVisibility();
    applyLowStockMarks();
}

void Form2::pageBack()
{
    turnPage(pageBackFirst(m_rows[0].recordNo->text()));
}

void Form2::pageForward()
{
    turnPage(pageForwardFirst(m_rows[0].recordNo->text()));
}

void Form2::turnPage(const QString& firstText)
{
    m_rows[0].recordNo->setText(firstText);
    const bool loaded = loadPageRows(true);
    clearAddedMarks();
    if (!loaded)
        return;
    applyRowVisibility();
    applyLowStockMarks();
}

void Form2::returnRefresh()
{
    if (loadPageRows(false))
        colourRemainingCounts();
}

void Form2::tickTitle()
{
    setWindowTitle(titleText(QString::fromUtf16(kTickTitlePrefix), m_clock.now()));
    const QColor next =
        QColor::fromRgb(backgroundColour(m_ui->Label32) == QColor::fromRgb(kPink) ? kLightYellow : kPink);
    setBackgroundColour(m_ui->Label32, next);
    setBackgroundColour(m_ui->Label33, next);
}

void Form2::blinkMarks()
{
    for (const RowControls& row : m_rows)
        row.mark->setFillColor(QColor::fromRgb(row.mark->fillColor() == QColor::fromRgb(kRed) ? kGreen : kRed));
}

void Form2::exitProgram()
{
    // A missing file or one that cannot be deleted must not keep the user from leaving.
    (void)ShoppingListFile(m_workDir).removeFile();
    m_exiting = true;
    QCoreApplication::exit(0);
}

bool Form2::event(QEvent* event)
{
    if (event->type() == QEvent::Show && !m_centred) {
        m_centred = true;
        centreOnScreen(this);
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        activationRefresh();
    return handled;
}

void Form2::closeEvent(QCloseEvent* event)
{
    // "終了" is the only way out.
    if (m_exiting)
        event->accept();
    else
        event->ignore();
}
