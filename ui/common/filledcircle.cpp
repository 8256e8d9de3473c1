// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/filledcircle.h"

#include <QPainter>

// Paints a circle with a thin white edge, repainting only when its colour changes.
FilledCircle::FilledCircle(QWidget* parent) : QWidget(parent) {}

void FilledCircle::setFillColor(const QColor& colour)
{
    if (colour == m_fill)
        return;
    m_fill = colour;
    update();
}

void FilledCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(m_fill);
    // Half a pixel inwards keeps the 1-pixel border inside: 10 wide spans 0.5 to 9.5.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
