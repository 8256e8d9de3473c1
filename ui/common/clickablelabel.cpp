// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/clickablelabel.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace {

// QLabel gives a label that takes focus a text document of its own: several times the cost of a plain label to set
// and to paint, and its text one pixel higher. The label's own work on its text runs as if it took no focus, so it
// stays a plain label; Tab, the focus frame, the press keys and screen readers still see the focus it takes.
class PlainLook {
public:
    explicit PlainLook(const QWidget* label) : m_label(const_cast<QWidget*>(label)), m_policy(label->focusPolicy())
    {
        m_label->setFocusPolicy(Qt::NoFocus);
    }
    ~PlainLook() { m_label->setFocusPolicy(m_policy); }
    PlainLook(const PlainLook&) = delete;
    PlainLook& operator=(const PlainLook&) = delete;

private:
    QWidget* m_label;
    Qt::FocusPolicy m_policy;
};

} // namespace

ClickableLabel::ClickableLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    setTextFormat(Qt::PlainText);
}

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : ClickableLabel(parent, flags)
{
    setText(text);
}

bool ClickableLabel::acts() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ClickableLabel::clicked));
}

void ClickableLabel::click()
{
    Q_EMIT clicked();
}

void ClickableLabel::setText(const QString& text)
{
    const PlainLook plain(this);
    QLabel::setText(text);
}

QSize ClickableLabel::sizeHint() const
{
    const PlainLook plain(this);
    return QLabel::sizeHint();
}

QSize ClickableLabel::minimumSizeHint() const
{
    const PlainLook plain(this);
    return QLabel::minimumSizeHint();
}

int ClickableLabel::heightForWidth(int width) const
{
    const PlainLook plain(this);
    return QLabel::heightForWidth(width);
}

bool ClickableLabel::event(QEvent* event)
{
    // Input is left out: a click may open a message box, and while it waits the label must still take focus.
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::PaletteChange:
    case QEvent::ContentsRectChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::Resize: {
        const PlainLook plain(this);
        return QLabel::event(event);
    }
    default:
        return QLabel::event(event);
    }
}

void ClickableLabel::connectNotify(const QMetaMethod& signal)
{
    QLabel::connectNotify(signal);
    // Tab only: a mouse click must not move the focus away from where the user was typing.
    if (signal == QMetaMethod::fromSignal(&ClickableLabel::clicked))
        setFocusPolicy(Qt::TabFocus);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (acts()) {
            click();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

// A double click is one click: its first press and release have acted already.
void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    event->ignore();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false))
        return;
    if (rect().contains(event->position().toPoint()))
        click();
}

void ClickableLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (hasFocus()) {
        // Only a keyboard user sees this: the label is focused by Tab alone.
        QPainter focus(this);
        focus.setPen(QPen(Qt::black, 1, Qt::DotLine));
        focus.drawRect(rect().adjusted(2, 2, -3, -3));
    }
    if (frameShape() != QFrame::Box || frameShadow() != QFrame::Plain || lineWidth() < 1)
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, lineWidth()));
    const int inset = lineWidth() / 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}
