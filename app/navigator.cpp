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
#include "core/purchasehistory.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <memory>
#include <optional>

Navigator::Navigator(Form2& list, Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, QString workDir,
                     QObject* parent)
    : QObject(parent), m_list(list), m_catalogue(catalogue), m_boxes(boxes), m_clock(clock),
      m_workDir(std::move(workDir)), m_browsers(boxes), m_charts(boxes)
{
    connect(&m_list, &Form2::entryScreenRequested, this, &Navigator::openEntryScreen);
    connect(&m_list, &Form2::spendingChartRequested, this, &Navigator::openSpendingChart);
    connect(&m_list, &Form2::notesEditorRequested, this, &Navigator::openNotesEditor);
    connect(&m_list, &Form2::homePageRequested, this, [this] { m_browsers.openHomePage(); });
}

Navigator::~Navigator()
{
    delete m_entry.data();
    delete m_notes.data();
    closeWindows();
    for (const QPointer<QThread>& read : std::as_const(m_reads)) {
        if (read)
            read->wait();
    }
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

// The read runs on a thread of its own and hands over plain values; the window is made and filled here.
template <typename Data, typename Read, typename Create, typename Fill>
QWidget* Navigator::openAfterRead(Read read, Data loading, Create create, Fill fill)
{
    auto result = std::make_shared<std::optional<Result<Data>>>();
    QThread* thread = QThread::create([read, result] { result->emplace(read()); });
    thread->start();
    if (thread->wait(QDeadlineTimer(m_loadingAfter))) {
        delete thread;
        const Result<Data>& data = **result;
        if (!data) {
            m_boxes.inform(data.message());
            return nullptr;
        }
        return showChart(create(*data));
    }
    m_reads.removeAll(nullptr);
    m_reads << thread;
    loading.loading = true;
    QWidget* window = showChart(create(loading));
    const QPointer<QWidget> shown(window);
    connect(thread, &QThread::finished, this, [this, thread, result, shown, fill] {
        thread->deleteLater();
        const Result<Data>& data = **result;
        if (!data) {
            if (shown)
                shown->close();
            m_boxes.inform(data.message());
            return;
        }
        fill(shown.data(), *data);
    });
    return window;
}

QWidget* Navigator::openPriceChart(qint32 recordNo)
{
    // The current average and name from the catalogue, before the read: the catalogue is this thread's. The entry
    // screen's next write stores the purchase slots the last read left in the record buffer, so the buffer is put
    // back as it was.
    PriceChartData known;
    known.recordNo = recordNo;
    const ProductRecord kept = m_catalogue.recordBuffer();
    {
        const CatalogueSession session(m_catalogue);
        if (session.opened() && m_catalogue.readRecord(recordNo)) {
            known.averagePrice = m_catalogue.recordBuffer().averagePrice;
            known.productName = m_catalogue.recordBuffer().productName.trimmed();
        }
    }
    m_catalogue.recordBuffer() = kept;

    const auto read = [history = PurchaseHistory(m_workDir), known]() -> Result<PriceChartData> {
        Result<PriceChartData> data = readPriceChart(history, known.recordNo);
        if (data) {
            data->averagePrice = known.averagePrice;
            if (!known.productName.isEmpty())
                data->productName = known.productName;
        }
        return data;
    };
    return openAfterRead(
        read, known, [this](const PriceChartData& data) { return m_charts.createPriceChart(data); },
        [this](QWidget* window, const PriceChartData& data) { m_charts.fillPriceChart(window, data); });
}

QWidget* Navigator::openSpendingChart()
{
    const auto read = [history = PurchaseHistory(m_workDir), today = m_clock.now().date()] {
        return readSpendingChart(history, today);
    };
    SpendingChartData loading;
    const QDate today = m_clock.now().date();
    for (int i = 11; i >= 0; --i)
        loading.months.append(QDate(today.year(), today.month(), 1).addMonths(-i));
    return openAfterRead(
        read, loading, [this](const SpendingChartData& data) { return m_charts.createSpendingChart(data); },
        [this](QWidget* window, const SpendingChartData& data) { m_charts.fillSpendingChart(window, data); });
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
