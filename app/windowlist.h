// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The windows a host opened beside the screens (browser or chart windows). A window the user closed is deleted
// with its close and drops out of the list by itself; "終了" ends every one still open.
class WindowList {
public:
    WindowList() = default;
    WindowList(const WindowList&) = delete;
    WindowList& operator=(const WindowList&) = delete;
    ~WindowList() { closeAll(); }

    QWidget* keep(QWidget* window)
    {
        m_windows.removeAll(nullptr);
        m_windows << window;
        return window;
    }
    void closeAll()
    {
        for (const QPointer<QWidget>& window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
    }
    [[nodiscard]] QList<QWidget*> open() const
    {
        QList<QWidget*> open;
        for (const QPointer<QWidget>& window : m_windows) {
            if (window)
                open << window.data();
        }
        return open;
    }

private:
    QList<QPointer<QWidget>> m_windows;
};
