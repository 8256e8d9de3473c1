// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QApplication>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <type_traits>

// The role a screen reader gives a widget that would otherwise be a plain one; read by the program's accessibility
// factory each time the role is asked for.
inline constexpr char kAccessibleRoleProperty[] = "_kaimonocho_accessibleRole";

inline void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    widget->setProperty(kAccessibleRoleProperty, int(role));
}

// Tests that check what would be said turn this on: they run with no assistive technology listening.
inline bool& announceWithoutListener()
{
    static bool always = false;
    return always;
}

// Whether a screen reader or other assistive technology listens. One that starts later is told every message from
// then on.
inline bool announcementsHeard()
{
    return QAccessible::isActive() || announceWithoutListener();
}

// Says what just happened, in the window of the widget that acted. Qt 6.4 has no announcement, and the new name or
// description of the focused control reaches Orca as an object instead of a text; what Orca does speak is a
// notification being shown. So each window keeps an empty notification that is shown and hidden again with every
// message: hidden, it cannot speak a second time when its window is shown again. The window is the actor's, never
// the active one: on Wayland a program is not told which of its windows is active. Header-only: the browser module
// uses it too, without linking the screens' library.
inline void announce(QWidget* actor, const QString& message)
{
    if (!announcementsHeard() || !actor)
        return;
    QWidget* window = actor->window();
    // The window keeps its notification in a property: a search through its children would run at every message.
    static constexpr char kNoticeProperty[] = "_kaimonocho_announcement";
    auto* notice = window->property(kNoticeProperty).value<QWidget*>();
    if (!notice) {
        notice = new QWidget(window);
        notice->setObjectName(QStringLiteral("announcement"));
        window->setProperty(kNoticeProperty, QVariant::fromValue(notice));
        setAccessibleRole(notice, QAccessible::Notification);
        notice->setGeometry(0, 0, 0, 0);
        notice->setFocusPolicy(Qt::NoFocus);
    }
    notice->setAccessibleName(message);
    notice->show();
    notice->hide();
}

// The same, with a message that is only made when it is heard.
template <typename MakeMessage>
requires std::is_invocable_r_v<QString, MakeMessage>
inline void announce(QWidget* actor, MakeMessage&& makeMessage)
{
    if (announcementsHeard())
        announce(actor, QString(makeMessage()));
}
