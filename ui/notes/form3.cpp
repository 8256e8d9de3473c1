// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/notes/form3.h"

#include "core/rules/weekdaynotes.h"
#include "ui/common/accessibility.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/common/palette.h"
#include "ui/common/screenwindow.h"
#include "ui/common/taborder.h"
#include "ui_form3.h"

#include <QPlainTextEdit>

using namespace core;

namespace {

const ControlLook kLooks[] = {
    {"Label1", 0, false, palette::kWhite, kInheritedColour},
    {"Label2", 0, false, palette::kWhite, kInheritedColour},
    {"Label3", 0, false, palette::kWhite, kInheritedColour},
    {"Label4", 0, false, palette::kWhite, kInheritedColour},
    {"Label5", 0, false, palette::kWhite, kInheritedColour},
    {"Label6", 0, false, palette::kWhite, kInheritedColour},
    // Sunday stands out.
    {"Label7", 0, false, palette::kSalmon, kInheritedColour},
    {"Label8", 0, false, palette::kWhite, kInheritedColour},
};

} // namespace

Form3::Form3(MessageBoxes& boxes, QString workDir, QWidget* parent)
    : ScreenWindow(parent), m_ui(std::make_unique<Ui::Form3>()), m_boxes(boxes), m_workDir(std::move(workDir))
{
    m_ui->setupUi(this);
    setUpWindow(TitleBar::Minimise, palette::kDarkGrey);
    applyLooks(kLooks);
    setUpAccessibility();
    connect(m_ui->Command1, &QPushButton::clicked, this, &Form3::saveWeekdayNotes);

    loadWeekdayNotes();
    m_ui->RichTextBox1->setFocus();
    centreOnScreen(this);
}

void Form3::setUpAccessibility()
{
    // Each box is labelled by its weekday, for screen readers.
    const std::array<QLabel*, 7> labels{m_ui->Label1, m_ui->Label2, m_ui->Label3, m_ui->Label4,
                                        m_ui->Label5, m_ui->Label6, m_ui->Label7};
    for (int day = 1; day <= 7; ++day)
        labels[day - 1]->setBuddy(noteBox(day));
    // Monday to Sunday, then OK.
    setTabPath({m_ui->RichTextBox1, m_ui->RichTextBox2, m_ui->RichTextBox3, m_ui->RichTextBox4, m_ui->RichTextBox5,
                m_ui->RichTextBox6, m_ui->RichTextBox7, m_ui->Command1});

    // A dialog over the list screen, whose instruction a screen reader speaks when it opens.
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleDescription(m_ui->Label8->text());
}

Form3::~Form3() = default;

QPlainTextEdit* Form3::noteBox(int weekday) const
{
    const std::array<QPlainTextEdit*, 7> boxes{m_ui->RichTextBox1, m_ui->RichTextBox2, m_ui->RichTextBox3,
                                               m_ui->RichTextBox4, m_ui->RichTextBox5, m_ui->RichTextBox6,
                                               m_ui->RichTextBox7};
    Q_ASSERT(weekday >= kMonday && weekday <= kSunday);
    return boxes.at(size_t(qBound(kMonday, weekday, kSunday) - kMonday));
}

void Form3::loadWeekdayNotes()
{
    const EditorNotes loaded = loadEditorNotes(m_workDir);
    for (int day = kMonday; day <= kSunday; ++day) {
        const EditorNote& note = loaded.notes.at(size_t(day - kMonday));
        QPlainTextEdit* box = noteBox(day);
        box->setPlainText(note.text);
        box->setReadOnly(note.readOnly);
        // What the box shows now, not what was handed to it: the box may give back a text in its own form.
        m_loaded.at(size_t(day - kMonday)) = box->toPlainText();
    }
    if (!loaded.unreadableMessage.isEmpty())
        m_boxes.inform(this, loaded.unreadableMessage);
    if (!loaded.tooLargeMessage.isEmpty())
        m_boxes.inform(this, loaded.tooLargeMessage);
}

// The notes whose box differs from what was loaded into it, Monday first; the others are not written.
std::array<std::optional<QString>, 7> Form3::changedNotes() const
{
    std::array<std::optional<QString>, 7> changed;
    for (int day = kMonday; day <= kSunday; ++day) {
        const QString text = noteBox(day)->toPlainText();
        if (text != m_loaded.at(size_t(day - kMonday)))
            changed.at(size_t(day - kMonday)) = text;
    }
    return changed;
}

void Form3::saveWeekdayNotes()
{
    const std::array<std::optional<QString>, 7> changed = changedNotes();
    // One question for all the notes to be written, before anything is written.
    const QString question = lostCharactersQuestion(changed);
    if (!question.isEmpty() && !m_boxes.confirm(this, question))
        return;
    std::array<QString, 7> texts;
    for (int day = kMonday; day <= kSunday; ++day)
        texts.at(size_t(day - kMonday)) = noteBox(day)->toPlainText();
    std::array<bool, 7> saved{};
    const Status status = saveEditorNotes(m_workDir, changed, texts, saved);
    for (size_t at = 0; at < saved.size(); ++at) {
        if (saved.at(at))
            m_loaded.at(at) = texts.at(at);
    }
    // A save that fails asks whether to go back without the rest; Cancel stays with the boxes as typed.
    if (!status && !m_boxes.confirm(this, status.message()))
        return;
    requestReturn();
}

void Form3::requestReturn()
{
    allowClose();
    Q_EMIT returnRequested();
}
