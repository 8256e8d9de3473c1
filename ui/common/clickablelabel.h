// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>

// The screens' label: reports a click of the left mouse button, and draws its single border black whatever the
// colour of its text (a plain frame would take the text colour).
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    // Plain text from the start: a label showing a product name must never read it as markup.
    explicit ClickableLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Whether a click does anything: only such a label reads as a button to a screen reader.
    bool acts() const;
    // What a click does; a screen reader's press action comes here.
    void click();

    // As QLabel's; see PlainLook in the source.
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void clicked();

protected:
    // A label that acts can be reached with Tab and pressed with Space or Enter, as a button can.
    void connectNotify(const QMetaMethod& signal) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A release acts only after a press of its own: the second press of a double click is none.
    bool m_pressed = false;
};
