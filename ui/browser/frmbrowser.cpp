// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/browser/frmbrowser.h"

#include "ui/browser/webengine.h"
#include "ui/common/announce.h"
#include "ui/common/taborder.h"
#include "ui/common/twips.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kBusyCaption = QStringLiteral("作業中...");
constexpr int kBusyPollInterval = 5;

struct ToolbarButton {
    const char* key;
    const char16_t* tip;
    const char* themeIcon;
    const char* ownIcon;
    // The key other browsers give the same command, and how a screen reader says it.
    QKeyCombination shortcut;
    const char16_t* spokenShortcut;
};

// Left to right. The desktop's icon theme first; the program's own drawings where the theme has none.
constexpr ToolbarButton kToolbarButtons[] = {
    {"Back", u"戻る", "go-previous", ":/browser/icons/back.svg", Qt::ALT | Qt::Key_Left, u"Alt+左矢印"},
    {"Forward", u"進む", "go-next", ":/browser/icons/forward.svg", Qt::ALT | Qt::Key_Right, u"Alt+右矢印"},
    {"Stop", u"中止", "process-stop", ":/browser/icons/stop.svg", QKeyCombination(Qt::Key_Escape), u"Escape"},
    {"Refresh", u"再表示", "view-refresh", ":/browser/icons/refresh.svg", QKeyCombination(Qt::Key_F5), u"F5"},
    {"Home", u"ﾎｰﾑ", "go-home", ":/browser/icons/home.svg", Qt::ALT | Qt::Key_Home, u"Alt+Home"},
    {"Search", u"検索", "edit-find", ":/browser/icons/search.svg", QKeyCombination(), nullptr},
};

const QRect kClientArea = twipsRect(3060, 3450, 6540, 5025);
const QRect kToolBar = twipsRect(0, 0, 6540, 540);
const QRect kPicAddress = twipsRect(0, 540, 6540, 675);
const QRect kLblAddress = twipsRect(45, 60, 3075, 255);
const QRect kCboAddressDesigned = twipsRect(45, 300, 3795, 300);
const QRect kBrowserDesigned = twipsRect(50, 1215, 6440, 3710);
// The view and the address box keep this much of the client area free to their right and below.
constexpr int kMargin = twips(100);

} // namespace

frmBrowser::frmBrowser(std::unique_ptr<WebEngine> engine, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_engine(std::move(engine))
{
    setObjectName(QStringLiteral("frmBrowser"));
    setGeometry(kClientArea);
    createToolBar();
    createAddressBox();
    createView();
    createBusyTimer();
    // The toolbar as it reads, the address box, then the page.
    QList<QWidget*> path;
    for (QAction* action : m_toolBar->actions())
        path << m_toolBar->widgetForAction(action);
    setTabPath(path << m_cboAddress << m_browser);
}

void frmBrowser::createToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setGeometry(kToolBar);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolbarButton& button : kToolbarButtons) {
        const QString key = QString::fromLatin1(button.key);
        // The tip is the action's text too: the buttons show only their icons, and a screen reader says the text.
        QAction* action = m_toolBar->addAction(
            QIcon::fromTheme(QString::fromLatin1(button.themeIcon), QIcon(QString::fromLatin1(button.ownIcon))),
            QString::fromUtf16(button.tip));
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(QString::fromUtf16(button.tip));
        // On the Tab path like every other control, and named with its key.
        QWidget* toolButton = m_toolBar->widgetForAction(action);
        toolButton->setObjectName(key + QStringLiteral("Button"));
        toolButton->setFocusPolicy(Qt::TabFocus);
        if (!button.spokenShortcut)
            continue;
        toolButton->setAccessibleDescription(QString::fromUtf16(button.spokenShortcut));
        // Pressed from wherever the focus is, the key says which command it ran.
        auto* shortcut = new QShortcut(QKeySequence(button.shortcut), this);
        shortcut->setObjectName(key + QStringLiteral("Key"));
        connect(shortcut, &QShortcut::activated, this, [this, key, tip = QString::fromUtf16(button.tip)] {
            announce(this, tip);
            toolbarClick(key);
        });
    }
    connect(m_toolBar, &QToolBar::actionTriggered, this,
            [this](QAction* action) { toolbarClick(action->data().toString()); });
}

void frmBrowser::createAddressBox()
{
    m_picAddress = new QWidget(this);
    m_picAddress->setObjectName(QStringLiteral("picAddress"));
    m_picAddress->setGeometry(kPicAddress);

    m_lblAddress = new QLabel(QStringLiteral("ｱﾄﾞﾚｽ(&A):"), m_picAddress);
    m_lblAddress->setObjectName(QStringLiteral("lblAddress"));
    m_lblAddress->setGeometry(kLblAddress);

    m_cboAddress = new QComboBox(m_picAddress);
    m_cboAddress->setObjectName(QStringLiteral("cboAddress"));
    m_cboAddress->setGeometry(kCboAddressDesigned);
    m_cboAddress->setEditable(true);
    // The list holds only addresses the engine reported: Enter must not add the typed text, and completion must not
    // change it.
    m_cboAddress->setInsertPolicy(QComboBox::NoInsert);
    m_cboAddress->setCompleter(nullptr);
    m_cboAddress->setEditText(QStringLiteral("Combo1"));
    // The box itself has the focus and hands keys to its line edit directly, past any filter on the line edit.
    m_cboAddress->installEventFilter(this);
    m_cboAddress->lineEdit()->installEventFilter(this);
    m_lblAddress->setBuddy(m_cboAddress);
    // Its text field, which has the focus, is named by the caption too.
    m_cboAddress->lineEdit()->setAccessibleName(m_lblAddress->text().remove(QLatin1Char('&')));
    connect(m_cboAddress, &QComboBox::activated, this, &frmBrowser::addressSelected);
}

void frmBrowser::createView()
{
    m_browser = m_engine->widget();
    m_browser->setParent(this);
    m_browser->setObjectName(QStringLiteral("brwWebBrowser"));
    m_browser->setGeometry(kBrowserDesigned);
    connect(m_engine.get(), &WebEngine::downloadFinished, this, &frmBrowser::showLocationName);
    connect(m_engine.get(), &WebEngine::navigationCompleted, this, &frmBrowser::navigationCompleted);
}

void frmBrowser::createBusyTimer()
{
    m_timTimer = new QTimer(this);
    m_timTimer->setObjectName(QStringLiteral("timTimer"));
    m_timTimer->setInterval(kBusyPollInterval);
    connect(m_timTimer, &QTimer::timeout, this, &frmBrowser::tickBusyPoll);
}

// The engine goes first, so the view it drove, deleted with the window's children, reports to nobody.
frmBrowser::~frmBrowser() = default;

void frmBrowser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        loadBrowserWindow();
    }
}

void frmBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutControls();
}

bool frmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Enter opens the text as typed, and goes no further than the address box.
    if ((watched == m_cboAddress || watched == m_cboAddress->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addressSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs at the first show, so the window is already visible while the rest loads.
void frmBrowser::loadBrowserWindow()
{
    m_toolBar->update();
    layOutControls();
    // The window opens where the user can type an address at once, and a screen reader says so.
    m_cboAddress->setFocus(Qt::ActiveWindowFocusReason);
    m_cboAddress->move(twips(50), m_lblAddress->y() + m_lblAddress->height() + twips(15));
    if (m_startingAddress.isEmpty())
        return;
    m_cboAddress->setEditText(m_startingAddress);
    m_cboAddress->addItem(m_cboAddress->currentText());
    m_timTimer->start();
    m_engine->Navigate(m_startingAddress);
}

// A size that would be negative is skipped; the others still apply.
void frmBrowser::layOutControls()
{
    const int clientWidth = width();
    const int clientHeight = height();
    m_toolBar->resize(clientWidth, m_toolBar->height());
    m_picAddress->resize(clientWidth, m_picAddress->height());

    const int boxWidth = clientWidth - kMargin;
    if (boxWidth >= 0)
        m_cboAddress->resize(boxWidth, m_cboAddress->height());
    const int viewWidth = clientWidth - kMargin;
    if (viewWidth >= 0)
        m_browser->resize(viewWidth, m_browser->height());
    const int viewHeight = clientHeight - (m_picAddress->y() + m_picAddress->height()) - kMargin;
    if (viewHeight >= 0)
        m_browser->resize(m_browser->width(), viewHeight);
}

void frmBrowser::tickBusyPoll()
{
    if (m_engine->Busy()) {
        setWindowTitle(kBusyCaption);
        return;
    }
    m_timTimer->stop();
    showLocationName();
}

void frmBrowser::toolbarClick(const QString& key)
{
    m_timTimer->start();
    if (key == u"Back") {
        m_engine->GoBack();
    } else if (key == u"Forward") {
        m_engine->GoForward();
    } else if (key == u"Refresh") {
        m_engine->Refresh();
    } else if (key == u"Home") {
        m_engine->GoHome();
    } else if (key == u"Search") {
        m_engine->GoSearch();
    } else if (key == u"Stop") {
        m_timTimer->stop();
        m_engine->Stop();
        showLocationName();
    }
}

void frmBrowser::addressSelected()
{
    if (m_suppressNavigation)
        return;
    m_timTimer->start();
    m_engine->Navigate(m_cboAddress->currentText());
}

// A selection by the program raises the same handling as one by the user.
void frmBrowser::selectAddress(int index)
{
    m_cboAddress->setCurrentIndex(index);
    m_cboAddress->setEditText(m_cboAddress->itemText(index));
    addressSelected();
}

void frmBrowser::showLocationName()
{
    setWindowTitle(m_engine->LocationName());
}

// The reported address goes to the top of the history, once.
void frmBrowser::navigationCompleted()
{
    showLocationName();
    const QString address = m_engine->LocationURL();
    int found = -1;
    for (int i = 0; i < m_cboAddress->count(); ++i) {
        if (m_cboAddress->itemText(i) == address) {
            found = i;
            break;
        }
    }
    m_suppressNavigation = true;
    if (found >= 0)
        m_cboAddress->removeItem(found);
    m_cboAddress->insertItem(0, address);
    selectAddress(0);
    m_suppressNavigation = false;
}
