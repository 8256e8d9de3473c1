// SPDX-License-Identifier: GPL-3.0-or-later

#include "clickablelabel.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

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
