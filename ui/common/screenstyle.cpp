// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/screenstyle.h"

#include <QGroupBox>
#include <QImageReader>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {
// Fusion's own image and measures for the frame.
constexpr char16_t kGroupBoxFrameImage[] = u":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
constexpr int kGroupBoxTopMargin = 3;
constexpr QMargins kGroupBoxFrameBorder{6, 6, 6, 6};
} // namespace

ScreenStyle::ScreenStyle(QStyle* fusion) : QProxyStyle(fusion) {}

void ScreenStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    // Only a titled box that cannot be checked: its frame starts below the title line, whatever the Qt version.
    const auto* box = element == PE_FrameGroupBox ? qobject_cast<const QGroupBox*>(widget) : nullptr;
    if (!box || box->title().isEmpty() || box->isCheckable() || groupBoxFrame().isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const int topMargin =
        qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) + kGroupBoxTopMargin;
    qDrawBorderPixmap(painter, option->rect.adjusted(0, topMargin, 0, 0), kGroupBoxFrameBorder, groupBoxFrame());
}

const QPixmap& ScreenStyle::groupBoxFrame() const
{
    if (!m_groupBoxFrameRead) {
        m_groupBoxFrameRead = true;
        QImageReader reader(QString::fromUtf16(kGroupBoxFrameImage), "png");
        // The format is known: no plugin is asked.
        reader.setAutoDetectImageFormat(false);
        m_groupBoxFrame = QPixmap::fromImage(reader.read());
    }
    return m_groupBoxFrame;
}
