// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/look.h"

#include "ui/common/accessibility.h"
#include "ui/common/screenstyle.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

namespace {

// IPAPGothic is the closest match for the metrics of "ＭＳ Ｐゴシック".
QStringList screenFontSubstitutes()
{
    return {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
}

const QString& screenFontFamily();

// The Motif window-manager hints: flags, functions, decorations, input mode, status.
using MotifHints = std::array<std::uint32_t, 5>;
constexpr std::uint32_t kHintsFunctions = 1U << 0;
constexpr std::uint32_t kHintsDecorations = 1U << 1;
constexpr std::uint32_t kFunctionMove = 1U << 2;
constexpr std::uint32_t kFunctionMinimise = 1U << 3;
constexpr std::uint32_t kDecorationBorder = 1U << 1;
constexpr std::uint32_t kDecorationTitle = 1U << 3;
constexpr std::uint32_t kDecorationMinimise = 1U << 5;

MotifHints motifHints(TitleBar bar)
{
    const bool minimise = bar == TitleBar::Minimise;
    return {kHintsFunctions | kHintsDecorations, kFunctionMove | (minimise ? kFunctionMinimise : 0U),
            kDecorationBorder | kDecorationTitle | (minimise ? kDecorationMinimise : 0U), 0U, 0U};
}

// Qt writes the functions alone for a title bar without buttons, and a window manager then draws all of them. This
// writes the decorations too, each time the window is about to be mapped, after Qt has written its own.
class MotifHintsWriter : public QObject {
public:
    MotifHintsWriter(TitleBar bar, QWidget* window) : QObject(window), m_hints(motifHints(bar))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            write(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    void write(QWidget* window) const
    {
        // Only an X11 desktop reads these; elsewhere the window flags are all there is.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (QGuiApplication::platformName() != u"xcb" || !x11 || !x11->connection() || !window->windowHandle())
            return;
        xcb_connection_t* connection = x11->connection();
        static constexpr char kAtomName[] = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kAtomName - 1, kAtomName), nullptr);
        if (!atom)
            return;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom->atom,
                            atom->atom, 32, m_hints.size(), m_hints.data());
        std::free(atom);
        xcb_flush(connection);
    }

    MotifHints m_hints;
};

// The groups QPalette::setColor(role, colour) sets.
constexpr std::array kColourGroups{QPalette::Active, QPalette::Inactive, QPalette::Disabled};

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
        QApplication::setStyle(new ScreenStyle(fusion));

    installAccessibility();

    // Every control is made in the screens' font from the start, and message boxes and lists use it too.
    QApplication::setFont(screenFont(9));
}

namespace {

// Looked up once: every size of every control asks for it.
const QString& screenFontFamily()
{
    static const QString family = installedScreenFontFamily(screenFontSubstitutes());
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
    // A colour the control already has of its own is left alone: a new palette is resolved and sent again.
    const QPalette::ColorRole role = widget->backgroundRole();
    const QPalette& current = widget->palette();
    const bool alreadyOwn = std::ranges::all_of(kColourGroups, [&](QPalette::ColorGroup group) {
        return current.isBrushSet(group, role) && current.brush(group, role) == QBrush(colour);
    });
    if (alreadyOwn && (role != QPalette::Window || widget->isWindow() || widget->autoFillBackground()))
        return;
    QPalette palette = current;
    palette.setColor(role, colour);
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

void removeCloseBox(QWidget* window, TitleBar bar)
{
    // Qt's own minimise flag would bring the system menu with it; the hints alone offer the minimise button.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    new MotifHintsWriter(bar, window);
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
