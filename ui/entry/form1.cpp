// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/entry/form1.h"

#include "core/files/catalogue.h"
#include "core/files/namelistfile.h"
#include "core/history/purchasehistory.h"
#include "core/rules/entry.h"
#include "core/rules/takeback.h"
#include "core/text/conversions.h"
#include "ui/common/accessibility.h"
#include "ui/common/clock.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/common/numberbox.h"
#include "ui/common/palette.h"
#include "ui/common/screenwindow.h"
#include "ui/common/taborder.h"
#include "ui_form1.h"

#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <array>

using namespace core;

namespace {

using namespace palette;
// 書込 is light green, and red while a consumption waits to be written.
const QColor& kButtonGreen = kLightGreen;
const QColor& kUnwrittenRed = kRed;
const QColor& kFigureBox = kPeach;
const QColor& kScreenGrey = kDarkGrey;

constexpr int kBlinkMs = 1500;
constexpr int kArrivalFallbackMs = 500;
constexpr double kScreenPointSize = 9.0;
constexpr double kStepButtonPointSize = 8.25;

const ControlLook kLooks[] = {
    {"Label1", 0, false, kBlack, kWhite},
    {"Label2", 0, false, kScreenGrey, kWhite},
    {"Label3", 0, false, kScreenGrey, kWhite},
    {"Label4", 0, false, kScreenGrey, kWhite},
    {"Label5", 0, false, kScreenGrey, kWhite},
    {"Label6", 0, false, kScreenGrey, kWhite},
    {"Label7", 0, false, kScreenGrey, kWhite},
    {"Label8", 0, false, kPink, kInheritedColour},
    {"Label9", 0, false, kScreenGrey, kWhite},
    {"Label10", 0, false, kScreenGrey, kWhite},
    {"Label11", 0, false, kScreenGrey, kWhite},
    {"Label12", 0, false, kScreenGrey, kWhite},
    {"Label13", 0, false, kScreenGrey, kWhite},
    {"Label14", 0, false, kScreenGrey, kWhite},
    {"Frame1", 0, false, kScreenGrey, kWhite},
    {"Command1", kStepButtonPointSize, false, kButtonGreen, kInheritedColour},
    {"Command2", kStepButtonPointSize, false, kButtonGreen, kInheritedColour},
    {"Command4", 0, false, kButtonGreen, kInheritedColour},
    {"Command6", 0, false, kButtonGreen, kInheritedColour},
    {"Command7", 0, false, kButtonGreen, kInheritedColour},
    {"Command11", 0, false, kButtonGreen, kInheritedColour},
    {"Command12", 0, false, kButtonGreen, kInheritedColour},
    {"Command8", 0, false, kDarkGreen, kInheritedColour},
    {"Command9", 0, false, kDarkGreen, kInheritedColour},
    {"Command10", 0, false, kDarkGreen, kInheritedColour},
    {"Command5", 0, false, kPink, kInheritedColour},
    {"Text4", 0, false, kFigureBox, kInheritedColour},
    {"Text5", 0, false, kFigureBox, kInheritedColour},
    {"Text6", 0, false, kFigureBox, kInheritedColour},
    {"Text9", 0, false, kFigureBox, kInheritedColour},
    {"Text11", 0, false, kFigureBox, kInheritedColour},
};

// A long field is filled with spaces; shown from its start, as a freshly set box should be.
void putText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

void putText(QComboBox* box, const QString& text)
{
    box->setEditText(text);
    box->lineEdit()->setCursorPosition(0);
}

// Which box shows which text, in the order the boxes are filled: the average last.
struct EntryBox {
    QString EntryTexts::*text;
    QLineEdit* Ui::Form1::*line = nullptr;
    QComboBox* Ui::Form1::*combo = nullptr;
};
constexpr std::array<EntryBox, 14> kEntryBoxes = {{
    {&EntryTexts::recordNo, &Ui::Form1::Text1},
    {&EntryTexts::category, nullptr, &Ui::Form1::Combo1},
    {&EntryTexts::maker, &Ui::Form1::Text3},
    {&EntryTexts::productName, &Ui::Form1::Text2},
    {&EntryTexts::store, nullptr, &Ui::Form1::Combo2},
    {&EntryTexts::lowest, &Ui::Form1::Text5},
    {&EntryTexts::stock, &Ui::Form1::Text6},
    {&EntryTexts::auxDate, &Ui::Form1::Text7},
    {&EntryTexts::startDate, &Ui::Form1::Text8},
    {&EntryTexts::totalCount, &Ui::Form1::Text9},
    {&EntryTexts::todayCount, nullptr, &Ui::Form1::Combo3},
    {&EntryTexts::todayUnitPrice, &Ui::Form1::Text10},
    {&EntryTexts::totalAmount, &Ui::Form1::Text11},
    {&EntryTexts::average, &Ui::Form1::Text4},
}};
static_assert(sizeof(EntryTexts) == kEntryBoxes.size() * sizeof(QString), "every text has its box");

} // namespace

Form1::Form1(Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, QString workDir, QWidget* parent)
    : ScreenWindow(parent), m_ui(std::make_unique<Ui::Form1>()), m_catalogue(catalogue), m_boxes(boxes), m_clock(clock),
      m_workDir(std::move(workDir))
{
    m_ui->setupUi(this);
    setUpWindow(TitleBar::Minimise, kScreenGrey);
    setUpLook();
    setUpAccessibility();
    setUpBoxes();
    connectControls();
    startHelpBlink();
    setButtonState(ButtonState::Unwritten);
    endTakeBack();
    fillNameList(true);
    fillNameList(false);
}

void Form1::setUpLook()
{
    setFont(screenFont(kScreenPointSize));
    applyLooks(kLooks);
    // Labels take the size of their caption. Label8 is a bordered box with its caption centred, so it keeps its
    // box and only grows when the caption needs more room.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label == m_ui->Label8)
            label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
        else
            label->adjustSize();
    }
}

void Form1::setUpAccessibility()
{
    // Each box is named after the label beside it, for the keyboard (none has a mnemonic) and for screen readers.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {m_ui->Label1, m_ui->Text1},   {m_ui->Label10, m_ui->Text8},  {m_ui->Label2, m_ui->Combo1},
        {m_ui->Label9, m_ui->Combo2},  {m_ui->Label4, m_ui->Text3},   {m_ui->Label3, m_ui->Text2},
        {m_ui->Label11, m_ui->Text9},  {m_ui->Label14, m_ui->Text11}, {m_ui->Label7, m_ui->Text6},
        {m_ui->Label6, m_ui->Text5},   {m_ui->Label5, m_ui->Text4},   {m_ui->Label12, m_ui->Combo3},
        {m_ui->Label13, m_ui->Text10},
    };
    // On Linux a drop-down list reads its text as its name and its buddy as its label.
    for (const auto& [label, box] : buddies)
        label->setBuddy(box);
    m_ui->Text7->setAccessibleName(QStringLiteral("補助日付"));
    // An editable drop-down box and its text field are named by the caption beside them, as the boxes are.
    for (const auto& [label, box] : {std::pair{m_ui->Label2, m_ui->Combo1}, std::pair{m_ui->Label9, m_ui->Combo2},
                                     std::pair{m_ui->Label12, m_ui->Combo3}}) {
        box->setAccessibleName(label->text());
        box->lineEdit()->setAccessibleName(label->text());
    }
    // The captions stay; a screen reader says what the buttons do.
    m_ui->Command1->setAccessibleName(QStringLiteral("前のレコード"));
    m_ui->Command2->setAccessibleName(QStringLiteral("次のレコード"));
    m_ui->Command10->setAccessibleName(QStringLiteral("今日の日付を入れる"));
    m_ui->Command8->setAccessibleName(QStringLiteral("分類を記録"));
    m_ui->Command9->setAccessibleName(QStringLiteral("店名を記録"));
    m_ui->Command12->setAccessibleDescription(QStringLiteral("最後の書き込みを取り消して、書き込む前に戻します"));

    // Tab's way round the screen; "一覧" (Command7) is on it once a write enables it, "取り消し" (Command12) while
    // there is a write to take back.
    setTabPath({m_ui->Text1,    m_ui->Command1, m_ui->Command2, m_ui->Text8,     m_ui->Command10, m_ui->Combo1,
                m_ui->Command8, m_ui->Combo2,   m_ui->Command9, m_ui->Command11, m_ui->Text3,     m_ui->Text2,
                m_ui->Text9,    m_ui->Text11,   m_ui->Text6,    m_ui->Text5,     m_ui->Text4,     m_ui->Combo3,
                m_ui->Text10,   m_ui->Command5, m_ui->Command4, m_ui->Command6,  m_ui->Command12, m_ui->Command7});
}

void Form1::setUpBoxes()
{
    // With a Japanese input method on, full-width digits would read as 0; the hint does not restrict the text, and an
    // input method left on types full width all the same, which the number boxes fold as it comes.
    const Qt::InputMethodHints numberHints = Qt::ImhPreferLatin | Qt::ImhPreferNumbers;
    for (QWidget* box :
         std::initializer_list<QWidget*>{m_ui->Text1, m_ui->Text4, m_ui->Text5, m_ui->Text6, m_ui->Text9, m_ui->Text10,
                                         m_ui->Text11, m_ui->Combo3, m_ui->Combo3->lineEdit()})
        box->setInputMethodHints(numberHints);
    for (QLineEdit* box : {m_ui->Text1, m_ui->Text4, m_ui->Text5, m_ui->Text6, m_ui->Text9, m_ui->Text10, m_ui->Text11,
                           m_ui->Combo3->lineEdit()})
        makeNumberBox(box);

    // The record takes the text exactly as it stands in the box: no completion may add to what was typed.
    for (QComboBox* box : {m_ui->Combo1, m_ui->Combo2, m_ui->Combo3})
        box->setCompleter(nullptr);
    m_ui->Combo3->setEditText(QString());
    m_ui->Text7->hide();
}

void Form1::connectControls()
{
    connect(m_ui->Command1, &QPushButton::clicked, this, &Form1::stepBack);           // ＜
    connect(m_ui->Command2, &QPushButton::clicked, this, &Form1::stepForward);        // ＞
    connect(m_ui->Command10, &QPushButton::clicked, this, &Form1::putToday);          // 日
    connect(m_ui->Command8, &QPushButton::clicked, this, [this] { addName(true); });  // 記 (分類)
    connect(m_ui->Command9, &QPushButton::clicked, this, [this] { addName(false); }); // 記 (店舗)
    connect(m_ui->Command6, &QPushButton::clicked, this, &Form1::writeEntry);         // 書込
    connect(m_ui->Command4, &QPushButton::clicked, this, &Form1::consumeOne);         // 消費
    connect(m_ui->Command5, &QPushButton::clicked, this, &Form1::clearEntry);         // クリア
    connect(m_ui->Command7, &QPushButton::clicked, this, &Form1::returnToList);       // 一覧
    connect(m_ui->Command12, &QPushButton::clicked, this, &Form1::takeBack);          // 取り消し
    connect(m_ui->Command11, &QPushButton::clicked, this,
            [this] { Q_EMIT priceChartRequested(m_shownRecordNo); }); // 価格の推移
    connect(m_ui->Label8, &ClickableLabel::clicked, this, [this] {    // "記"ボタンの使い方
        m_boxes.inform(
            this,
            QStringLiteral("入力した内容を保存するときに使います。いったん手書きで入力後 {記} ボタンを押します。"));
    });
}

void Form1::startHelpBlink()
{
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setObjectName(QStringLiteral("Timer1"));
    m_blinkTimer->setInterval(kBlinkMs);
    connect(m_blinkTimer, &QTimer::timeout, this, &Form1::blinkHelp);
    m_blinkTimer->start();
}

Form1::~Form1() = default;

bool Form1::showRecordOf(const QString& recordNoText)
{
    m_ui->Text1->setText(recordNoText);
    return step(recordNoText);
}

void Form1::stepBack()
{
    stepTo(stepBackText(m_ui->Text1->text()));
}

void Form1::stepForward()
{
    stepTo(stepForwardText(m_ui->Text1->text()));
}

void Form1::stepTo(const Result<QString>& next)
{
    if (!next) {
        m_boxes.inform(this, next.message());
        return;
    }
    if (step(*next)) {
        setButtonState(ButtonState::Unwritten);
        endTakeBack();
    }
}

// Shows the record the text names under that text; on any failure the screen stays as it was.
bool Form1::step(const QString& newRecordText)
{
    const Result<qint32> recordNo = recordNumberOf(newRecordText);
    if (!recordNo) {
        m_boxes.inform(this, recordNo.message());
        return false;
    }
    // Closed before any message: no file stays open while the user reads it.
    const Status read = [&] {
        const CatalogueSession session(m_catalogue);
        return session.opened() ? m_catalogue.readRecord(*recordNo) : session.opened();
    }();
    if (!read) {
        m_boxes.inform(this, read.message());
        return false;
    }
    setTexts(recordTexts(m_catalogue.recordBuffer(), newRecordText, ShowVariant::Opened));
    m_shownRecordNo = *recordNo;
    return true;
}

// The window's title and the record box do not say which product came up: it is said once the window is active, when
// the screen reader has taken in the window and its focus; where activation is never reported (Wayland), a moment
// after the window shows.
void Form1::showEvent(QShowEvent* event)
{
    ScreenWindow::showEvent(event);
    QTimer::singleShot(kArrivalFallbackMs, this, &Form1::sayArrival);
}

bool Form1::event(QEvent* event)
{
    const bool handled = ScreenWindow::event(event);
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &Form1::sayArrival);
    return handled;
}

void Form1::sayArrival()
{
    if (m_arrivalSaid || !isVisible())
        return;
    m_arrivalSaid = true;
    announce(this, [this] {
        const QString product = m_ui->Text2->text().trimmed();
        return tr("%1番 %2").arg(m_ui->Text1->text(), product.isEmpty() ? tr("空欄") : product);
    });
}

void Form1::returnToList()
{
    // "一覧" is the only way back to the list.
    endTakeBack();
    allowClose();
    Q_EMIT returnRequested();
}

void Form1::blinkHelp()
{
    setBackgroundColour(m_ui->Label8, backgroundColour(m_ui->Label8) == kPink ? kLightYellow : kPink);
}

EntryTexts Form1::texts() const
{
    EntryTexts texts;
    for (const EntryBox& box : kEntryBoxes)
        texts.*box.text = box.line ? (m_ui.get()->*box.line)->text() : (m_ui.get()->*box.combo)->currentText();
    return texts;
}

void Form1::setTexts(const EntryTexts& texts)
{
    for (const EntryBox& box : kEntryBoxes) {
        if (box.line)
            putText(m_ui.get()->*box.line, texts.*box.text);
        else
            putText(m_ui.get()->*box.combo, texts.*box.text);
    }
}

void Form1::setButtonState(ButtonState state)
{
    m_state = state;
    m_ui->Command1->setEnabled(state != ButtonState::Consumed);
    m_ui->Command2->setEnabled(state != ButtonState::Consumed);
    m_ui->Command7->setEnabled(state == ButtonState::Written);
    setBackgroundColour(m_ui->Command6, state == ButtonState::Consumed ? kUnwrittenRed : kButtonGreen);
}

void Form1::putToday()
{
    putText(m_ui->Text8, dateText(dateValue(m_clock.now().date())));
}

void Form1::addName(bool category)
{
    QComboBox* box = category ? m_ui->Combo1 : m_ui->Combo2;
    const QString name = box->currentText();
    if (name.isEmpty())
        return;
    const NameListFile file = category ? categoryListFile(m_workDir) : storeListFile(m_workDir);
    if (const Status appended = file.appendName(name); !appended) {
        m_boxes.inform(this, appended.message());
        return;
    }
    fillNameList(category);
}

// The list is replaced only when the file could be read; the box ends up empty.
void Form1::fillNameList(bool category)
{
    QComboBox* box = category ? m_ui->Combo1 : m_ui->Combo2;
    const NameListFile file = category ? categoryListFile(m_workDir) : storeListFile(m_workDir);
    if (const Status ensured = file.ensureExists(); !ensured) {
        m_boxes.inform(this, ensured.message());
        return;
    }
    Result<QStringList> names = file.readNames();
    if (!names) {
        m_boxes.inform(this, names.message());
        return;
    }
    std::stable_sort(names->begin(), names->end(),
                     [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    box->clear();
    box->addItems(*names);
    box->setCurrentIndex(-1);
}

void Form1::writeEntry()
{
    const Result<WriteOutcome> outcome =
        core::writeEntry(texts(), m_catalogue, PurchaseHistory(m_workDir), m_clock.now());
    if (!outcome) {
        // Nothing was stored and no box changes, but the way back must open all the same: with a catalogue that can
        // never be written the user would otherwise be kept on this screen for good.
        m_ui->Command7->setEnabled(true);
        setBackgroundColour(m_ui->Command6, kButtonGreen);
        m_boxes.inform(this,
                       outcome.message() + QStringLiteral("\n何も書き込んでいません。「一覧」で一覧に戻れます。"));
        return;
    }
    setTexts(outcome->shown);
    m_shownRecordNo = outcome->recordNo;
    setButtonState(ButtonState::Written);
    m_undo = std::make_unique<WriteUndo>(outcome->undo);
    m_undoRecordBox = outcome->shown.recordNo;
    m_ui->Command12->setEnabled(true);
    tellFocusAgain(focusWidget());
    announce(this, [this] {
        return tr("レコード%1に書き込みました。平均%2円、在庫%3。「一覧」で一覧に戻れます")
            .arg(m_ui->Text1->text(), m_ui->Text4->text().trimmed(), m_ui->Text6->text().trimmed());
    });
}

void Form1::consumeOne()
{
    const Result<QString> stock = core::consumeOne(m_ui->Text6->text());
    if (!stock) {
        m_boxes.inform(this, stock.message());
        return;
    }
    putText(m_ui->Text6, *stock);
    setButtonState(ButtonState::Consumed);
    endTakeBack();
}

void Form1::clearEntry()
{
    if (!m_boxes.confirm(this, QStringLiteral("このレコードのデータをすべて消去します。いいですか？")))
        return;
    setTexts(core::clearEntry(texts()));
    endTakeBack();
}

bool Form1::canTakeBack() const
{
    return m_undo != nullptr;
}

void Form1::endTakeBack()
{
    m_undo.reset();
    m_ui->Command12->setEnabled(false);
}

// The boxes show the record as it was before the write; the screen stays written, so "一覧" still goes back.
void Form1::takeBack()
{
    if (!m_undo)
        return;
    const Result<TakeBackOutcome> outcome =
        takeBackWrite(*m_undo, m_undoRecordBox, m_catalogue, PurchaseHistory(m_workDir));
    if (!outcome) {
        m_boxes.inform(this, outcome.message() + QStringLiteral("\n何も取り消していません。"));
        return;
    }
    setTexts(outcome->shown);
    m_shownRecordNo = outcome->recordNo;
    endTakeBack();
    announce(this, tr("レコード%1の書き込みを取り消しました").arg(outcome->recordNo));
}
