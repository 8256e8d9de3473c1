// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/screenwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace {

// A maximised window must have the size the compositor gives it, and weston ends the program for a fixed-size window
// that commits its own; a minimised one may never come back when its title bar offers no way to it. Once the
// compositor was asked, the answer goes to the window's surface: the window is mapped afresh, on a new surface, in
// the state it may have, before the old one can commit an answer.
class StateKeeper : public QObject {
public:
    StateKeeper(QWidget* window, Qt::WindowStates refused) : QObject(window), m_window(window), m_refused(refused)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            watch(m_window->windowHandle());
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWindow* handle)
    {
        if (!handle || handle == m_watched)
            return;
        m_watched = handle;
        connect(handle, &QWindow::windowStateChanged, this, &StateKeeper::keep);
    }

    void keep()
    {
        QWindow* handle = m_window->windowHandle();
        if (m_remapping || !handle || !(handle->windowStates() & m_refused))
            return;
        m_remapping = true;
        // The new surface starts in the state the window had before.
        handle->setWindowStates(handle->windowStates() & ~m_refused);
        m_window->hide();
        m_window->show();
        m_remapping = false;
    }

    QWidget* m_window;
    Qt::WindowStates m_refused;
    QPointer<QWindow> m_watched;
    bool m_remapping = false;
};

// Qt's own title bar on Wayland lays a new title out in one font and draws it in another, so the first frame with it
// centres it wrongly and cuts it at the buttons; the frame after draws it whole. Once a frame has drawn the new title,
// the title bar is drawn again.
class WholeTitle : public QObject {
public:
    explicit WholeTitle(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange) {
            m_drawAgain = true;
        } else if (event->type() == QEvent::Show && m_window->windowHandle() != m_watched) {
            m_watched = m_window->windowHandle();
            if (m_watched)
                m_watched->installEventFilter(this);
        } else if (event->type() == QEvent::UpdateRequest && m_drawAgain) {
            // The widgets' and the window's own requests for a frame both come here.
            m_drawAgain = false;
            QMetaObject::invokeMethod(this, &WholeTitle::drawTitleBar, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Giving the window its icon again is the one public call that has the title bar drawn.
    void drawTitleBar()
    {
        if (m_watched)
            m_watched->setIcon(m_watched->icon());
    }

    QWidget* m_window;
    QPointer<QWindow> m_watched;
    bool m_drawAgain = false;
};

} // namespace

void refuseWindowStates(QWidget* window, Qt::WindowStates refused)
{
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        new StateKeeper(window, refused);
}

// Fixes a screen's size and background, sets its controls' fonts and colours, and ignores close
// events until the screen has called allowClose. The form must be set up first: setUpWindow
// freezes the size of that moment, and applyLooks finds controls by object name before handing
// each to applyLook.
ScreenWindow::ScreenWindow(QWidget* parent) : QWidget(parent) {}

void ScreenWindow::setUpWindow(TitleBar bar, const QColor& background)
{
    removeCloseBox(this, bar);
    setFixedSize(size());
    setBackgroundColour(this, background);
    // What the title bar offers under X11 is all the window takes on Wayland too.
    Qt::WindowStates refused = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (bar != TitleBar::Minimise)
        refused |= Qt::WindowMinimized;
    refuseWindowStates(this, refused);
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        new WholeTitle(this);
}

void ScreenWindow::applyLooks(std::span<const ControlLook> looks)
{
    for (const ControlLook& look : looks) {
        QWidget* control = findChild<QWidget*>(QString::fromLatin1(look.name));
        // A name without a control stops a debug build; a release build skips that entry.
        Q_ASSERT_X(control, "applyLooks", look.name);
        if (control)
            applyLook(control, look.pointSize, look.bold, look.background, look.text);
    }
}

void ScreenWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeAllowed)
        event->accept();
    else
        event->ignore();
}

void applyLook(QWidget* widget, double pointSize, bool bold, const QColor& background, const QColor& text)
{
    if (pointSize > 0)
        widget->setFont(screenFont(pointSize, bold));
    if (!background.isValid() && !text.isValid())
        return;
    // One palette for both colours: each setPalette resolves and spreads it to the control's children again.
    QPalette palette = widget->palette();
    if (background.isValid())
        palette.setColor(widget->backgroundRole(), background);
    if (text.isValid())
        palette.setColor(widget->foregroundRole(), text);
    widget->setPalette(palette);
    // A child whose background role is Window, such as a label, does not paint that colour unless
    // auto-fill is on.
    if (background.isValid() && widget->backgroundRole() == QPalette::Window && !widget->isWindow())
        widget->setAutoFillBackground(true);
}
