// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the list screen on the folder given (fixture_folder makes one; none: an empty one) and ends once a frame
// has shown the page: the first paint after which the rows hold their record numbers.
#include "core/catalogue.h"
#include "ui/common/clock.h"
#include "ui/list/form2.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "app/printerhost.h"

#include "bench/endatframe.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {
class PageShownQuits : public QObject {
public:
    PageShownQuits(QWidget* list, std::function<void()> beforeEnd)
        : m_list(list), m_row2(list->findChild<QLineEdit*>(QStringLiteral("Text2"))), m_beforeEnd(std::move(beforeEnd))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Any control of the window: a frame paints only what changed.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_list && m_row2->text() == QLatin1String("2") && !m_done) {
            m_done = true;
            endAtThisFrame(m_beforeEnd);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_list;
    QLineEdit* m_row2;
    std::function<void()> m_beforeEnd;
    bool m_done = false;
};
} // namespace

int main(int argc, char** argv)
{
    std::jthread fonts = preloadFontConfiguration();
    QApplication app(argc, argv);
    fonts.join();
    setUpApplication(app);
    QTemporaryDir emptyDir;
    const QString workDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : emptyDir.path();
    Catalogue catalogue(workDir);
    QtMessageBoxes boxes;
    SystemClock clock;
    PrinterHost printer(boxes);
    Form2 list(catalogue, boxes, clock, printer, workDir);
    PageShownQuits quitter(&list, [&emptyDir] { emptyDir.remove(); });
    app.installEventFilter(&quitter);
    list.show();
    list.activateWindow();
    return app.exec();
}
