// SPDX-License-Identifier: GPL-3.0-or-later

#include "look.h"

#include "accessibility.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <fontconfig/fontconfig.h>

namespace {

// IPAPGothic is the closest match for the metrics of "ＭＳ Ｐゴシック".
QStringList screenFontSubstitutes()
{
    return {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
}

const QString& screenFontFamily();

} // namespace

std::jthread preloadFontConfiguration()
{
    // Safe beside Qt: fontconfig installs its configuration atomically, and Qt only asks once this has finished.
    return std::jthread([] { FcInit(); });
}

void setUpApplication(QApplication& app)
{
    QFont::insertSubstitutions(QString::fromUtf16(kScreenFontFamily), screenFontSubstitutes());

    // Standard buttons read OK / キャンセル.
    auto* translator = new QTranslator(&app);
    if (translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;

    const QString title = QString::fromUtf16(kProgramTitle);
    // No display name: Qt would append it to every window title, and the list screen's title is its clock.
    QCoreApplication::setApplicationName(title);

    // Fusion paints buttons in their palette colour; native styles may ignore it.
    if (QStyle* fusion = QStyleFactory::create("Fusion"))
        QApplication::setStyle(fusion);

    installAccessibility();

    // Every control is made in the screens' font from the start, and message boxes and lists use it too.
    QApplication::setFont(screenFont(9));
}

namespace {

// The first of "ＭＳ Ｐゴシック" and its substitutes that is installed. Asking for it by name spares the font
// database a search through the fallbacks for every size the screens use, which shows in the start-up time.
const QString& screenFontFamily()
{
    static const QString family = [] {
        const QString wanted = QString::fromUtf16(kScreenFontFamily);
        for (const QString& candidate : QStringList{wanted} + screenFontSubstitutes()) {
            if (QFontDatabase::hasFamily(candidate))
                return candidate;
        }
        return wanted;
    }();
    return family;
}

} // namespace

QFont screenFont(double pointSize, bool bold)
{
    QFont font(screenFontFamily());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Each kind of widget paints its face and its text with its own roles (Button, Base, Window...).
void setBackgroundColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
    if (widget->backgroundRole() == QPalette::Window && !widget->isWindow())
        widget->setAutoFillBackground(true);
}

QColor backgroundColour(const QWidget* widget)
{
    return widget->palette().color(widget->backgroundRole());
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->foregroundRole(), colour);
    widget->setPalette(palette);
}

QColor textColour(const QWidget* widget)
{
    return widget->palette().color(widget->foregroundRole());
}

void removeCloseBox(QWidget* window)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
