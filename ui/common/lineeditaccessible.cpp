// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/lineeditaccessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

// Answers an assistive technology's questions about a line edit and carries out its edits, keeping
// no copy of the text: each call asks the widget afresh. What is read out passes through
// shownText, so the offsets, counts and rectangles given refer to the masked text when the box
// hides its input. Edits take the opposite path: deleting and inserting are replacements, and a
// replacement builds the whole new text and hands it to setText, where the read-only state and the
// validator decide.
LineEditAccessible::LineEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

QLineEdit* LineEditAccessible::lineEdit() const
{
    // The cast holds because the constructor accepts nothing but a QLineEdit.
    return static_cast<QLineEdit*>(widget());
}

QString LineEditAccessible::shownText() const
{
    const QLineEdit* edit = lineEdit();
    switch (edit->echoMode()) {
    case QLineEdit::Normal:
        return edit->text();
    case QLineEdit::NoEcho:
        // Not even the length is given away: characterCount is then 0.
        return QString();
    default:
        // One star for each UTF-16 unit, so offsets into the stars match cursor positions in the
        // box.
        return QString(edit->text().size(), QLatin1Char('*'));
    }
}

QString LineEditAccessible::text(QAccessible::Text t) const
{
    QString str;
    if (t == QAccessible::Value)
        str = shownText();
    if (str.isEmpty())
        str = QAccessibleWidget::text(t);
    // The placeholder stands in only when the box has no description of its own.
    if (str.isEmpty() && t == QAccessible::Description)
        str = lineEdit()->placeholderText();
    return str;
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    if (lineEdit()->isReadOnly())
        return;
    QString newText = text;
    int pos = 0;
    // The validator may rewrite newText, and the rewritten text is what the box receives. An
    // Intermediate result is refused like an Invalid one, leaving the box as it was.
    if (lineEdit()->validator() && lineEdit()->validator()->validate(newText, pos) != QValidator::Acceptable)
        return;
    lineEdit()->setText(newText);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !lineEdit()->isReadOnly();
    state.readOnly = lineEdit()->isReadOnly();
    state.passwordEdit = lineEdit()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Each base has its own address within the object, and void* drops the type, so the cast must
    // come before the return.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // A line edit has at most one selection, numbered 0; any other index reports 0 to 0.
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = lineEdit()->selectionEnd();
}

int LineEditAccessible::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // QLineEdit wants a length, not an end: 2 to 5 becomes start 2, length 3.
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    // Without this, 3 to 2 would give mid a length of -1, which means everything up to the end.
    if (startOffset > endOffset)
        return QString();
    return shownText().mid(startOffset, endOffset - startOffset);
}

// A password's words and lines are not for reading out; -2 stands for the cursor.
template <typename Read>
QString LineEditAccessible::textAround(int offset, int* startOffset, int* endOffset, Read read) const
{
    if (lineEdit()->echoMode() != QLineEdit::Normal) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return read(offset == -2 ? cursorPosition() : offset);
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const
{
    return textAround(offset, startOffset, endOffset, [&](int at) {
        // The base class is named explicitly: a plain call would be virtual and come back here
        // without end.
        return QAccessibleTextInterface::textBeforeOffset(at, boundaryType, startOffset, endOffset);
    });
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const
{
    return textAround(offset, startOffset, endOffset, [&](int at) {
        return QAccessibleTextInterface::textAfterOffset(at, boundaryType, startOffset, endOffset);
    });
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    return textAround(offset, startOffset, endOffset, [&](int at) {
        return QAccessibleTextInterface::textAtOffset(at, boundaryType, startOffset, endOffset);
    });
}

int LineEditAccessible::characterCount() const
{
    return int(shownText().size());
}

// Measured from the cursor, whose place already holds the box's scrolling and alignment.
QRect LineEditAccessible::characterRect(int offset) const
{
    const QString shown = shownText();
    if (offset < 0 || offset >= shown.size())
        return QRect();
    const QFontMetrics metrics(lineEdit()->font());
    const int cursor = lineEdit()->cursorPosition();
    const QRect box = lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int cursorX = box.center().x();
    // With the cursor after "1308" at x 42 and digits 10 wide, offset 1 gives 42 + 10 - 40 = 12.
    const int x =
        cursorX + metrics.horizontalAdvance(shown.left(offset)) - metrics.horizontalAdvance(shown.left(cursor));
    const int width = metrics.horizontalAdvance(shown.mid(offset, 1));
    if (width == 0)
        return QRect();
    QRect rect(x, box.center().y() - metrics.height() / 2, width, metrics.height());
    // Up to here the rectangle is in the box's coordinates; callers expect the screen's.
    rect.moveTo(lineEdit()->mapToGlobal(rect.topLeft()));
    return rect;
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Moving the cursor is what scrolls the box. The start comes last, so it is in view even when
    // the range is wider than the box, and the cursor stays there.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

// The box has one look throughout: one run from the start to the end of the text, with no attribute of its own.
QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const int count = characterCount();
    // An offset equal to the count is valid, being the cursor after the last character: for
    // "1308", offset 4 still gives 0 to 4.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = 0;
    *endOffset = count;
    return QString();
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (lineEdit()->isReadOnly() || startOffset > endOffset)
        return;
    // Built from the real text, not shownText, or a password's stars would be stored in the box.
    // Replacing 1 to 3 of "1308" with "5" gives "158", which is validated as a whole.
    setText(QAccessible::Value, lineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}
