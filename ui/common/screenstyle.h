// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPixmap>
#include <QProxyStyle>

// Fusion as the screens paint it, with one thing done more cheaply: the frame of a titled group box. Fusion reads its
// frame image by file name at every paint, and the first read has Qt load every image-format plugin installed (GIF,
// JPEG, SVG and their libraries) to ask whether one of them wants the PNG. This reads the same image once, with the
// built-in PNG reader, and draws it in the same place.
class ScreenStyle final : public QProxyStyle {
public:
    explicit ScreenStyle(QStyle* fusion);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    // Null until the first group box is painted; stays null if Qt's image cannot be read, and Fusion then draws.
    const QPixmap& groupBoxFrame() const;

    mutable QPixmap m_groupBoxFrame;
    mutable bool m_groupBoxFrameRead = false;
};
