// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/navigator.h"

#include "core/catalogue.h"
#include "ui/common/clock.h"
#include "ui/entry/form1.h"
#include "ui/list/form2.h"
#include "ui/notes/form3.h"
#include "core/historysummary.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "core/phonelist.h"
#include "core/purchasehistory.h"
#include "core/shoppinglist.h"
#include "core/suggestions.h"

#include <QGuiApplication>
#include <QScreen>

Navigator::Navigator(Form2& list, Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, QString workDir,
                     QObject* parent)
    : QObject(parent), m_list(list), m_catalogue(catalogue), m_boxes(boxes), m_clock(clock),
      m_workDir(std::move(workDir)), m_browsers(boxes), m_charts(boxes)
{
    connect(&m_list, &Form2::entryScreenRequested, this, &Navigator::openEntryScreen);
    connect(&m_list, &Form2::spendingChartRequested, this, &Navigator::openSpendingChart);
    connect(&m_list, &Form2::suggestionsRequested, this, &Navigator::openSuggestions);
    connect(&m_list, &Form2::phoneListRequested, this, &Navigator::openPhoneList);
    connect(&m_list, &Form2::notesEditorRequested, this, &Navigator::openNotesEditor);
    connect(&m_list, &Form2::homePageRequested, this, [this] { m_browsers.openHomePage(&m_list); });
}

Navigator::~Navigator()
{
    delete m_entry.data();
    delete m_notes.data();
    closeWindows();
}

void Navigator::closeWindows()
{
    m_browsers.closeAll();
    m_charts.closeAll();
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
    connect(form, &Form1::priceChartRequested, this, &Navigator::openPriceChart);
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

QWidget* Navigator::openPriceChart(qint32 recordNo)
{
    const Result<HistoryContents> history = PurchaseHistory(m_workDir).read();
    if (!history) {
        m_boxes.inform(m_entry, history.message());
        return nullptr;
    }
    PriceChartData data = priceChartOf(*history, recordNo);
    // The current average and name from the catalogue. The entry screen's next write stores the purchase slots the
    // last read left in the record buffer, so the buffer is put back as it was.
    const ProductRecord kept = m_catalogue.recordBuffer();
    {
        const CatalogueSession session(m_catalogue);
        if (session.opened() && m_catalogue.readRecord(recordNo)) {
            data.averagePrice = m_catalogue.recordBuffer().averagePrice;
            if (const QString name = m_catalogue.recordBuffer().productName.trimmed(); !name.isEmpty())
                data.productName = name;
        }
    }
    m_catalogue.recordBuffer() = kept;
    return showChart(m_charts.createPriceChart(m_entry, data));
}

QWidget* Navigator::openSpendingChart()
{
    const Result<HistoryContents> history = PurchaseHistory(m_workDir).read();
    if (!history) {
        m_boxes.inform(&m_list, history.message());
        return nullptr;
    }
    return showChart(m_charts.createSpendingChart(&m_list, spendingChartOf(*history, m_clock.now().date())));
}

QWidget* Navigator::openSuggestions()
{
    const Result<HistoryContents> history = readSuggestionHistory(m_workDir);
    if (!history) {
        m_boxes.inform(&m_list, history.message());
        return nullptr;
    }
    const Result<QByteArray> records = m_catalogue.readAllRecords();
    if (!records) {
        m_boxes.inform(&m_list, records.message());
        return nullptr;
    }
    // A list that cannot be read marks nothing as on it; adding still reports its own failure.
    const Result<QStringList> listed = ShoppingList(m_workDir).lines();
    const QStringList todaysList = listed ? *listed : QStringList();
    const SuggestionsData data =
        suggestionsOf(*history, catalogueProducts(*records), todaysList, m_clock.now().date());
    QPointer<Form2> list(&m_list);
    return showChart(m_charts.createSuggestions(&m_list, data, [list](const CatalogueProduct& product) {
        return list && list->addProduct(product.recordNo, product.remainingText, product.averageText, product.name);
    }));
}

QWidget* Navigator::openPhoneList()
{
    const Result<QStringList> lines = phoneListLines(m_workDir);
    if (!lines) {
        m_boxes.inform(&m_list, lines.message());
        return nullptr;
    }
    return showChart(m_charts.createPhoneList(&m_list, *lines));
}

// Beside the screen the user works on: to its right where the screen has room, else to its left, else against the
// screen's right edge, over as little of the screen as can be.
QWidget* Navigator::showChart(QWidget* window)
{
    if (!window)
        return nullptr;
    const QWidget* beside = m_entry && m_entry->isVisible() ? static_cast<QWidget*>(m_entry.data()) : &m_list;
    if (const QScreen* screen = beside->screen()) {
        const QRect room = screen->availableGeometry();
        const QRect frame = beside->frameGeometry();
        constexpr int kGap = 8;
        constexpr int kTitleBar = 32; // the frame is not known before the window is first shown
        QPoint at(frame.right() + kGap, frame.top());
        if (at.x() + window->width() > room.right()) {
            at.setX(frame.left() - kGap - window->width());
            if (at.x() < room.left())
                at.setX(std::max(room.left(), room.right() - window->width()));
        }
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - window->height() - kTitleBar)));
        window->move(at);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
