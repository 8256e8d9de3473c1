// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <thread>

class QApplication;
class QWidget;

// What every screen shares in its look.
inline constexpr char16_t kProgramTitle[] = u"かいもの帳";
inline constexpr char16_t kScreenFontFamily[] = u"ＭＳ Ｐゴシック";

// The first of "ＭＳ Ｐゴシック" and the given substitutes that is installed, else "ＭＳ Ｐゴシック". Asking for an
// installed font by name spares the font database a search through its fallbacks for every size, which shows in the
// start-up time. Header-only: the print module uses it without linking the screens' library.
[[nodiscard]] inline QString installedScreenFontFamily(const QStringList& substitutes)
{
    const QString wanted = QString::fromUtf16(kScreenFontFamily);
    for (const QString& candidate : QStringList{wanted} + substitutes) {
        if (QFontDatabase::hasFamily(candidate))
            return candidate;
    }
    return wanted;
}

// Starts reading the system's font configuration on another thread, to run while the application connects to the
// display; the thread ends when the configuration is loaded. Join it before setUpApplication, which needs the fonts.
[[nodiscard]] std::jthread preloadFontConfiguration();

// Font substitutions for "ＭＳ Ｐゴシック" (IPAPGothic, then Noto Sans CJK JP), Qt's Japanese translation of the
// standard buttons, the application name. Called once by main() and by the screen tests.
void setUpApplication(QApplication& app);

// "ＭＳ Ｐゴシック" at the given size.
[[nodiscard]] QFont screenFont(double pointSize, bool bold = false);

// Background and text colours of labels, buttons, boxes and frames; the getters read back what the setters set.
void setBackgroundColour(QWidget* widget, const QColor& colour);
[[nodiscard]] QColor backgroundColour(const QWidget* widget);
void setTextColour(QWidget* widget, const QColor& colour);

// What the title bar offers besides moving the window.
enum class TitleBar { MoveOnly, Minimise };
// A title bar without system menu, maximise or close button; with a minimise button only when asked. The window
// manager is told which buttons to draw as well as which functions to offer, so it draws no button that does nothing.
void removeCloseBox(QWidget* window, TitleBar bar = TitleBar::MoveOnly);
// Moves a top-level window to the centre of its screen.
void centreOnScreen(QWidget* window);
