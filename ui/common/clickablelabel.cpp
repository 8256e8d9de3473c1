#include "clickablelabel.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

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

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

void ClickableLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (frameShape() != QFrame::Box || frameShadow() != QFrame::Plain || lineWidth() < 1)
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, lineWidth()));
    const int inset = lineWidth() / 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}
