// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigator.h"

#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "look.h"

Navigator::Navigator(Form2& list, Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, QString workDir,
                     QObject* parent)
    : QObject(parent), m_list(list), m_catalogue(catalogue), m_boxes(boxes), m_clock(clock),
      m_workDir(std::move(workDir))
{
    connect(&m_list, &Form2::entryScreenRequested, this, &Navigator::openEntryScreen);
    connect(&m_list, &Form2::notesEditorRequested, this, &Navigator::openNotesEditor);
}

Navigator::~Navigator()
{
    delete m_entry.data();
    delete m_notes.data();
}

Form3* Navigator::notesEditor() const
{
    return m_notes;
}

Form3* Navigator::openNotesEditor()
{
    auto* form = new Form3(m_boxes, m_workDir);
    connect(form, &Form3::returnRequested, this, &Navigator::returnFromNotesEditor);
    m_notes = form;
    showInsteadOfList(form);
    return form;
}

void Navigator::returnFromNotesEditor()
{
    Form3* form = m_notes;
    if (!form)
        return;
    m_notes = nullptr;
    // Shown and made active, the list refreshes today's note from the file just written.
    backToList(form);
}

Form1* Navigator::entryScreen() const
{
    return m_entry;
}

Form1* Navigator::openEntryScreen(const QString& recordNoText)
{
    auto* form = new Form1(m_catalogue, m_boxes, m_clock, m_workDir);
    if (!form->showRecordOf(recordNoText)) {
        delete form;
        return nullptr;
    }
    connect(form, &Form1::returnRequested, this, &Navigator::returnFromEntryScreen);
    m_entry = form;
    showInsteadOfList(form);
    return form;
}

void Navigator::returnFromEntryScreen()
{
    Form1* form = m_entry;
    if (!form)
        return;
    m_entry = nullptr;
    // Made active, the list refreshes its page; the counts are coloured after that.
    backToList(form);
    m_list.returnRefresh();
}

void Navigator::showInsteadOfList(QWidget* screen)
{
    m_list.hide();
    centreOnScreen(screen);
    screen->show();
    centreOnScreen(screen);
}

// The list is shown before the screen goes, so the program never has no visible window.
void Navigator::backToList(QWidget* screen)
{
    m_list.show();
    screen->hide();
    screen->deleteLater();
    m_list.activateWindow();
}
