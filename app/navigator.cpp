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
    m_list.hide();
    centreOnScreen(form);
    form->show();
    centreOnScreen(form);
    return form;
}

void Navigator::returnFromNotesEditor()
{
    Form3* form = m_notes;
    if (!form)
        return;
    m_notes = nullptr;
    // Shown and made active, the list refreshes today's note from the file just written.
    m_list.show();
    form->hide();
    form->deleteLater();
    m_list.activateWindow();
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
    m_list.hide();
    centreOnScreen(form);
    form->show();
    centreOnScreen(form);
    return form;
}

void Navigator::returnFromEntryScreen()
{
    Form1* form = m_entry;
    if (!form)
        return;
    m_entry = nullptr;
    // The list is shown before the entry screen goes, so the program never has no visible window. Showing it makes
    // it active, which refreshes the page; the counts are coloured after that.
    m_list.show();
    form->hide();
    form->deleteLater();
    m_list.activateWindow();
    m_list.returnRefresh();
}
