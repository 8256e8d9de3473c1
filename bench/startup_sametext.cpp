// SPDX-License-Identifier: GPL-3.0-or-later
// The floor that draws what the list screen shows: a window of its size and colour drawing the same captions, rows
// and note in the same fonts and places in one paint, with the same application set-up, and nothing else. Quits
// once it has been painted.
#include "bench/endatframe.h"
#include "bench/sametext_items.h"
#include "ui/common/look.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {
class SameText : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x40, 0x40, 0x40));
        for (const ShownText& shown : kShownTexts) {
            painter.setFont(screenFont(shown.pointSize, shown.bold));
            painter.drawText(QRect(shown.x, shown.y, shown.width, shown.height), shown.alignment,
                             QString::fromUtf16(shown.text));
        }
        endAtThisFrame();
    }
};
} // namespace

int main(int argc, char** argv)
{
    std::jthread fonts = preloadFontConfiguration();
    QApplication app(argc, argv);
    fonts.join();
    setUpApplication(app);
    SameText window;
    window.setFixedSize(685, 498);
    window.show();
    window.activateWindow();
    return app.exec();
}
