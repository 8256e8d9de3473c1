// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/notes/form3.h"

#include "ui/common/accessibility.h"
#include "core/cp932.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/common/palette.h"
#include "ui/common/screenwindow.h"
#include "core/textfile.h"
#include "ui_form3.h"
#include "core/weekdaynotes.h"

#include <QFileInfo>
#include <QPlainTextEdit>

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
    QStringList failures;
    QStringList tooLarge;
    for (int day = kMonday; day <= kSunday; ++day) {
        const WeekdayNoteFile note = weekdayNoteFile(m_workDir, day);
        QPlainTextEdit* box = noteBox(day);
        box->clear();
        box->setReadOnly(false);
        // A note removed from outside reads as no note; the save brings the file back.
        if (QFileInfo::exists(note.filePath())) {
            const Result<textfile::ShownText> read = note.readShownText();
            if (read)
                box->setPlainText(read->text);
            else
                failures << weekdayName(day) + QStringLiteral("：") + read.message();
            // Only its beginning is shown, so it cannot be edited: unchanged, it is never written back.
            if (read && !read->whole) {
                box->setReadOnly(true);
                tooLarge << weekdayName(day) + QStringLiteral("：") + textfile::tooLargeToShowWhole(note.filePath());
            }
        }
        // What the box shows now, not what was handed to it: the box may give back a text in its own form.
        m_loaded.at(size_t(day - kMonday)) = box->toPlainText();
    }
    if (!failures.isEmpty())
        m_boxes.inform(QStringLiteral("次のお買得情報を読み込めませんでした。空欄で表示します。\n\n") +
                       failures.join(QLatin1Char('\n')) +
                       QStringLiteral("\n\n空欄のままOKを押しても、このファイルは書き換えません。"));
    if (!tooLarge.isEmpty())
        m_boxes.inform(tooLarge.join(QLatin1Char('\n')) +
                       QStringLiteral("\n\nこの欄は読み取り専用です。ファイルはそのまま残ります。"));
}

bool Form3::isChanged(int weekday) const
{
    return noteBox(weekday)->toPlainText() != m_loaded.at(size_t(weekday - kMonday));
}

void Form3::saveWeekdayNotes()
{
    if (!confirmLostCharacters())
        return;
    for (int day = kMonday; day <= kSunday; ++day) {
        const WeekdayNoteFile note = weekdayNoteFile(m_workDir, day);
        const QString text = noteBox(day)->toPlainText();
        // A note left as it was loaded is not written again: a file that cannot be read, or holds bytes that do not
        // decode, stays byte for byte what it was. Only a file gone missing is brought back.
        if (!isChanged(day) && QFileInfo::exists(note.filePath()))
            continue;
        const Status saved = note.writeText(text);
        if (saved) {
            m_loaded.at(size_t(day - kMonday)) = text;
            continue;
        }
        const bool leave =
            m_boxes.confirm(saved.message() +
                            QStringLiteral("\n\n%1のお買得情報（%2）を保存できませんでした。"
                                           "残りを保存せずに一覧に戻りますか？\n"
                                           "（キャンセルを押すと入力画面に戻ります。入力した内容はそのまま残ります。）")
                                .arg(weekdayName(day), note.fileName()));
        if (leave)
            requestReturn();
        return;
    }
    requestReturn();
}

// One question for all the notes to be written, before anything is written.
bool Form3::confirmLostCharacters()
{
    QStringList notes;
    for (int day = kMonday; day <= kSunday; ++day) {
        if (!isChanged(day))
            continue;
        const QStringList lost = cp932::lostCharacters(noteBox(day)->toPlainText());
        if (!lost.isEmpty())
            notes << weekdayName(day) + QStringLiteral("：") + lost.join(QString());
    }
    if (notes.isEmpty())
        return true;
    return m_boxes.confirm(
        QStringLiteral("次のお買得情報には、保存できない文字があります。\n\n") + notes.join(QLatin1Char('\n')) +
        QStringLiteral("\n\nこれらの文字は「?」などに置き換えて保存されます。このまま保存しますか？\n"
                       "（キャンセルを押すと入力画面に戻ります。）"));
}

void Form3::requestReturn()
{
    allowClose();
    Q_EMIT returnRequested();
}
