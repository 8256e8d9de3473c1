// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/navigator.h"

#include "core/files/catalogue.h"
#include "core/history/historysummary.h"
#include "core/history/purchasehistory.h"
#include "core/history/suggestions.h"
#include "core/rules/phonelist.h"
#include "core/rules/shoppinglist.h"
#include "ui/common/clock.h"
#include "ui/common/look.h"
#include "ui/common/messageboxes.h"
#include "ui/entry/form1.h"
#include "ui/list/form2.h"
#include "ui/notes/form3.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <memory>
#include <optional>

using namespace core;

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

namespace {

// A read's value as the chart module takes it.
template <typename Data> Result<ChartData> chartData(Result<Data> read)
{
    if (!read)
        return read.status();
    return ChartData(std::move(*read));
}

} // namespace

// The window is made and filled here, on the screens' thread, whichever thread read.
QWidget* Navigator::openAfterRead(QWidget* opener, const std::function<Result<ChartData>()>& read,
                                  std::optional<ChartData> whileReading)
{
    std::optional<Result<ChartData>> done;
    auto result = std::make_shared<std::optional<Result<ChartData>>>();
    QThread* thread = nullptr;
    if (!whileReading) {
        done = read();
    } else {
        thread = QThread::create([read, result] { result->emplace(read()); });
        thread->start();
        if (thread->wait(QDeadlineTimer(m_loadingAfter))) {
            delete thread;
            done = std::move(*result);
        }
    }
    if (done) {
        if (!*done) {
            m_boxes.inform(opener, done->message());
            return nullptr;
        }
        return showChart(m_charts.create(opener, **done));
    }
    m_reads.removeAll(nullptr);
    m_reads << thread;
    QWidget* window = showChart(m_charts.create(opener, *whileReading));
    const QPointer<QWidget> shown(window);
    // The screen that asked may be gone by the time the read ends ("一覧" closes the entry screen).
    const QPointer<QWidget> asked(opener);
    connect(thread, &QThread::finished, this, [this, thread, result, shown, asked] {
        thread->deleteLater();
        const Result<ChartData>& data = **result;
        if (!data) {
            if (shown)
                shown->close();
            m_boxes.inform(asked ? asked.data() : &m_list, data.message());
            return;
        }
        m_charts.fill(shown.data(), *data);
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

    const auto read = [history = PurchaseHistory(m_workDir), known] {
        Result<PriceChartData> data = readPriceChart(history, known.recordNo);
        if (data) {
            data->averagePrice = known.averagePrice;
            if (!known.productName.isEmpty())
                data->productName = known.productName;
        }
        return chartData(std::move(data));
    };
    PriceChartData loading = known;
    loading.loading = true;
    return openAfterRead(m_entry, read, loading);
}

QWidget* Navigator::openSpendingChart()
{
    const QDate today = m_clock.now().date();
    const auto read = [history = PurchaseHistory(m_workDir), today] {
        return chartData(readSpendingChart(history, today));
    };
    SpendingChartData loading;
    for (int i = 11; i >= 0; --i)
        loading.months.append(QDate(today.year(), today.month(), 1).addMonths(-i));
    loading.loading = true;
    return openAfterRead(&m_list, read, loading);
}

QWidget* Navigator::openSuggestions()
{
    const auto read = [this]() -> Result<ChartData> {
        const Result<HistoryContents> history = readSuggestionHistory(m_workDir);
        if (!history)
            return history.status();
        const Result<QByteArray> records = m_catalogue.readAllRecords();
        if (!records)
            return records.status();
        // A list that cannot be read marks nothing as on it; adding still reports its own failure.
        const Result<QStringList> listed = ShoppingList(m_workDir).lines();
        const QStringList todaysList = listed ? *listed : QStringList();
        SuggestionsRequest request;
        request.data = suggestionsOf(*history, catalogueProducts(*records), todaysList, m_clock.now().date());
        request.addToList = [list = QPointer<Form2>(&m_list)](const CatalogueProduct& product) {
            return list && list->addProduct(product.recordNo, product.remainingText, product.averageText, product.name);
        };
        return ChartData(std::move(request));
    };
    return openAfterRead(&m_list, read);
}

QWidget* Navigator::openPhoneList()
{
    return openAfterRead(&m_list, [this]() -> Result<ChartData> {
        const Result<QStringList> lines = phoneListLines(m_workDir);
        if (!lines)
            return lines.status();
        return ChartData(PhoneListRequest{.lines = *lines});
    });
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
