// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/list/pagecontrols.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace core {
class Catalogue;
class ProductSearch;
} // namespace core
class MessageBoxes;
class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The find box beside "<<" (findBox, with its count findCount): counts while typing, Enter and Shift+Enter show the
// page of the next and the previous match with its name framed, the down arrow goes to that name, Escape empties the
// box and gives the focus back. Ctrl+F puts the focus there; the first focus folds the catalogue for finding.
class FindBox : public QObject {
    Q_OBJECT
public:
    // What the box needs of the page it finds on.
    struct Page {
        const PageControls& rows;
        // Shows the page that begins at the record the text names, as ">>" shows a page; whether it could be read.
        std::function<bool(const QString& firstText)> turnTo;
        // The shown page's records, as said when a page turns ("1～10件目").
        std::function<QString()> rangeText;
    };

    // screen: the window the box lies in, which holds the found frame and Ctrl+F, whose controls the focus comes back
    // to, and above which its messages open.
    FindBox(QLineEdit* box, QLabel* count, QWidget* screen, core::Catalogue& catalogue, MessageBoxes& boxes, Page page);
    ~FindBox() override;

    // The page has turned: the frame marked a row of the page that was shown.
    void clearFoundFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void findTyped(const QString& text);
    void findStep(bool backward);
    void endFind();
    // Whether a new count is shown.
    bool showFindCount(const QString& text, bool noMatch);
    void showFoundFrame(int row);

    QLineEdit* m_box;
    QLabel* m_count;
    QWidget* m_screen;
    core::Catalogue& m_catalogue;
    MessageBoxes& m_boxes;
    Page m_page;
    std::unique_ptr<core::ProductSearch> m_search;
    QFrame* m_foundFrame = nullptr;
    int m_foundRow = -1;
    qint32 m_lastFound = 0; // 0 while the text has changed since the last Enter
    QPointer<QWidget> m_focusBeforeFind;
    QMetaObject::Connection m_focusWatch;
};
