// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QWidget>

// A small filled circle with a white border: the low-stock mark.
class FilledCircle : public QWidget {
    Q_OBJECT
public:
    explicit FilledCircle(QWidget* parent = nullptr);

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill = Qt::red;
};
