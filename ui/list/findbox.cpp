// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/list/findbox.h"

#include "core/files/catalogue.h"
#include "core/history/productsearch.h"
#include "core/text/conversions.h"
#include "ui/common/announce.h"
#include "ui/common/clickablelabel.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/common/palette.h"
#include "ui/common/screenwindow.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

using namespace core;

namespace {

using namespace palette;

// The found row's name: a frame of its own colour, since pink marks an added row.
const QString kFoundFrameStyle = QStringLiteral("QFrame { border: 2px solid #0000FF; background: transparent; }");
const QString kFindCountName = QStringLiteral("検索件数");
const QString kFoundDescription = QStringLiteral("検索で見つかった商品。");

} // namespace

FindBox::FindBox(QLineEdit* box, QLabel* count, QWidget* screen, Catalogue& catalogue, MessageBoxes& boxes, Page page)
    : m_box(box), m_count(count), m_screen(screen), m_catalogue(catalogue), m_boxes(boxes), m_page(std::move(page)),
      m_search(std::make_unique<ProductSearch>())
{
    applyLook(m_box, 9, false, kWhite, kBlack);
    applyLook(m_count, 9, false, kDarkGrey, kWhite);
    m_box->setToolTip(QStringLiteral("商品名・メーカー・分類に含まれる文字で商品を探します。"
                                     "Enterで次、Shift+Enterで前の商品のページを表示します。"
                                     "Ctrl+Fでここに入り、Escで消去して戻ります"));
    m_box->setAccessibleName(QStringLiteral("商品検索"));
    m_count->setAccessibleName(kFindCountName);
    m_box->installEventFilter(this);
    connect(m_box, &QLineEdit::textChanged, this, &FindBox::findTyped);
    // A box whose caret was never placed reports it moved at the first focus, before the focus itself; Orca then
    // takes the focus as known and says nothing. Placed now, the caret stays put when the focus comes.
    m_box->setCursorPosition(0);

    m_foundFrame = new QFrame(m_screen);
    m_foundFrame->setStyleSheet(kFoundFrameStyle);
    m_foundFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_foundFrame->hide();

    auto* find = new QShortcut(QKeySequence::Find, m_screen);
    connect(find, &QShortcut::activated, this, [this] {
        m_box->setFocus(Qt::ShortcutFocusReason);
        m_box->selectAll();
    });
    // Escape gives the focus back to where it came from.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Folded off this thread while the user has yet to type: the first key finds the work done.
        if (now == m_box)
            m_search->prepare(m_catalogue);
        if (now == m_box && old && old != now && m_screen->isAncestorOf(old))
            m_focusBeforeFind = old;
    });
}

FindBox::~FindBox()
{
    // Focus moves while the screen is being destroyed, after the controls the watch reads are gone.
    disconnect(m_focusWatch);
}

bool FindBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            endFind();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findStep(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        // The short way to what was found; the Tab order stays as it is.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && m_foundRow >= 0) {
            m_page.rows[size_t(m_foundRow)].name->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Counting only: no message while typing, so an unreadable catalogue leaves the count empty until Enter reports it.
void FindBox::findTyped(const QString& text)
{
    m_lastFound = 0;
    if (text.isEmpty()) {
        showFindCount(QString(), false);
        clearFoundFrame();
        return;
    }
    const Result<std::vector<qint32>> found = m_search->find(m_catalogue, text);
    if (!found) {
        showFindCount(QString(), false);
        return;
    }
    const QString count = matchCountText(qsizetype(found->size()));
    if (showFindCount(count, found->empty()))
        announce(m_screen, count);
}

void FindBox::findStep(bool backward)
{
    const QString text = m_box->text();
    if (text.isEmpty())
        return;
    const Result<std::vector<qint32>> found = m_search->find(m_catalogue, text);
    if (!found) {
        showFindCount(QString(), false);
        m_boxes.inform(m_screen, found.message());
        return;
    }

    // The first Enter after a change starts at the shown page's first record, each later one at the last found.
    const PageControls& rows = m_page.rows;
    const qint32 shownFirst = toInt32(leadingNumber(rows[0].recordNo->text())).value_or(1);
    const bool fresh = m_lastFound == 0;
    const std::optional<qsizetype> index = stepMatch(*found, fresh ? shownFirst : m_lastFound, fresh, backward);
    if (!index) {
        showFindCount(matchCountText(0), true);
        announce(m_screen, tr("見つかりません"));
        return;
    }
    const qint32 recordNo = (*found)[size_t(*index)];
    m_lastFound = recordNo;
    // Shown as ">>" shows a page, so the found page is simply the current one from now on.
    const qint32 first = pageFirstFor(recordNo);
    const bool turned = first != shownFirst && m_page.turnTo(numberText(first));
    showFoundFrame(recordNo - first);
    const QString position = matchPositionText(qsizetype(found->size()), *index);
    showFindCount(position, false);
    // One message for the key: two in a row would go through the one notification and the first be lost.
    announce(m_screen, [&] {
        const RowControls& row = rows[size_t(recordNo - first)];
        const QString product = row.name->text().trimmed();
        QString said = tr("%1 %2、%3番").arg(position, product.isEmpty() ? tr("空欄") : product, row.recordNo->text());
        if (turned)
            said += QStringLiteral("、") + m_page.rangeText();
        return said;
    });
}

void FindBox::endFind()
{
    // The row the focus came from may now hold another product: after a find, the found row is where the user is.
    QWidget* found = m_foundRow >= 0 ? m_page.rows[size_t(m_foundRow)].name : nullptr;
    m_box->clear();
    if (found)
        found->setFocus(Qt::OtherFocusReason);
    else if (m_focusBeforeFind && m_focusBeforeFind->isVisible() && m_focusBeforeFind->isEnabled())
        m_focusBeforeFind->setFocus(Qt::OtherFocusReason);
    else
        m_box->clearFocus();
}

bool FindBox::showFindCount(const QString& text, bool noMatch)
{
    setBackgroundColour(m_box, noMatch ? kPink : kWhite);
    QLabel* count = m_count;
    if (QString(count->text()).remove(u'\n') == text)
        return false;

    // The count sits in a narrow space: a long one takes a smaller size, or two lines.
    const auto fits = [count](const QString& shown) {
        return count->fontMetrics().horizontalAdvance(shown) <= count->contentsRect().width();
    };
    QString shown = text;
    for (double size : {9.0, 8.0, 7.0}) {
        count->setFont(screenFont(size));
        if (fits(shown))
            break;
    }
    if (!fits(shown)) {
        count->setFont(screenFont(7.5));
        shown.replace(u"中"_qs, u"中\n"_qs);
    }
    count->setText(shown);

    count->setAccessibleName(text.isEmpty() ? kFindCountName : text);
    return !text.isEmpty();
}

void FindBox::showFoundFrame(int row)
{
    clearFoundFrame();
    QLabel* name = m_page.rows[size_t(row)].name;
    m_foundFrame->setGeometry(name->geometry().adjusted(-2, -2, 2, 2));
    m_foundFrame->raise();
    m_foundFrame->show();
    name->setAccessibleDescription(kFoundDescription + name->accessibleDescription());
    m_foundRow = row;
}

void FindBox::clearFoundFrame()
{
    if (m_foundRow < 0)
        return;
    QLabel* name = m_page.rows[size_t(m_foundRow)].name;
    QString description = name->accessibleDescription();
    if (description.startsWith(kFoundDescription))
        name->setAccessibleDescription(description.mid(kFoundDescription.size()));
    m_foundFrame->hide();
    m_foundRow = -1;
}
