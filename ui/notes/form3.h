// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/common/screenwindow.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>

class MessageBoxes;
class QPlainTextEdit;

namespace Ui {
class Form3;
}

// The notes editor: the seven weekday notes side by side, left only through "OK", which saves them all. Created
// afresh at every opening; whoever opened it answers returnRequested by discarding it and showing the list screen.
class Form3 : public ScreenWindow {
    Q_OBJECT
public:
    Form3(MessageBoxes& boxes, QString workDir, QWidget* parent = nullptr);
    ~Form3() override;

    // Fills the boxes from the note files; the constructor does this. A file that cannot be read leaves its box
    // empty, after a message.
    void loadWeekdayNotes();
    // "OK": writes the boxes whose text differs from what was loaded into them to their files, in weekday order, and
    // asks to return when all are saved; an untouched note's file is left as it is. Before writing, one question
    // names the changed notes with characters the files cannot hold. After a write that fails, the user chooses
    // between returning without saving the rest and staying with every box as typed.
    void saveWeekdayNotes();

    // The box of a weekday, 1 (Monday) to 7 (Sunday).
    QPlainTextEdit* noteBox(int weekday) const;

Q_SIGNALS:
    // The editor is done. From then on it also accepts being closed; until then, "OK" is the only way out.
    void returnRequested();

private:
    void setUpAccessibility();
    std::array<std::optional<QString>, 7> changedNotes() const;
    void requestReturn();

    std::unique_ptr<Ui::Form3> m_ui;
    MessageBoxes& m_boxes;
    QString m_workDir;
    // Each box's text as loaded, or as last saved.
    std::array<QString, 7> m_loaded;
};
