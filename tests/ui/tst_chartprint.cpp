// SPDX-License-Identifier: GPL-3.0-or-later
// The chart windows' print and the print server's answers: asked before the dialog and at its OK, with the limit the
// shopping list's print has; what is said when there is no answer, and the PDF file offered instead.
#include "core/history/historysummary.h"
#include "tests/support/fakes.h"
#include "tests/ui/printtestsupport.h"
#include "ui/charts/chartoutput.h"
#include "ui/charts/pricechartwindow.h"
#include "ui/common/look.h"
#include "ui/print/printguard.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

using namespace core;

namespace {

const QString kNoAnswer = QStringLiteral("プリンターが応答しません（印刷サーバーから2秒待っても答えがありません）。\n"
                                         "代わりにPDFファイルに印刷しますか？");
const QString kNotRunning = QStringLiteral("プリンターに印刷できません（印刷サーバーが動いていません）。\n"
                                           "代わりにPDFファイルに印刷しますか？");

// Acts on every modal dialog that opens, from the event loop the dialog runs.
class OnDialogs {
public:
    explicit OnDialogs(std::function<void(QDialog*)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == m_last)
                return;
            m_last = dialog;
            ++seen;
            m_act(dialog);
            // A check that failed leaves the dialog open: close it, so the test ends and says so.
            if (QTest::currentTestFailed() && dialog->isVisible())
                dialog->reject();
        });
        m_poll.start(20);
    }
    int seen = 0;

private:
    std::function<void(QDialog*)> m_act;
    QTimer m_poll;
    QDialog* m_last = nullptr;
};

// A click as the window system delivers it: to the window, where the control lies.
void clickAsDesktop(QWidget* control)
{
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
}

void clickAsDesktop(QWidget* control, const QPoint& at)
{
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, at));
}

QPushButton* okButton(QDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

PriceChartData milkChart()
{
    PriceChartData data;
    data.recordNo = 3;
    data.productName = QStringLiteral("牛乳");
    data.averagePrice = 104;
    data.points = {{QDateTime(QDate(2026, 11, 1), QTime(10, 0)), QStringLiteral("駅前店"), 1, 120},
                   {QDateTime(QDate(2026, 11, 8), QTime(18, 30)), QStringLiteral("イオン"), 2, 95}};
    data.stores = {{QStringLiteral("イオン"), 95, 95, 1}, {QStringLiteral("駅前店"), 120, 120, 1}};
    data.timeAxis = dayAxisOf(QDate(2026, 11, 1), QDate(2026, 11, 8));
    return data;
}

} // namespace

class TestChartPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setUpApplication(*qApp);
        QVERIFY(m_dir.isValid());
    }

    void print_realServerThatHangsOrIsNotRunning_data();
    void print_realServerThatHangsOrIsNotRunning();
    void print_serverWithoutAnswer_isSaidWithinTheTimeAndOpensNoDialog_data();
    void print_serverWithoutAnswer_isSaidWithinTheTimeAndOpensNoDialog();
    void print_serverThatHangsAtOk_isSaidWithinTheTime();
    void print_serverWithoutAnswer_printsIntoThePdfFileChosen();
    void print_serverThatAnswers_goesOnThroughTheDialog();
    void print_clickDuringTheWait_isActedOnAndStartsNoSecondPrint_data();
    void print_clickDuringTheWait_isActedOnAndStartsNoSecondPrint();

private:
    QTemporaryDir m_dir;
};

// The print dialog would wait for a server that does not answer: the chart window's 「印刷」 opens none, and says why
// within the time.
void TestChartPrint::print_serverWithoutAnswer_isSaidWithinTheTimeAndOpensNoDialog_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<QString>("message");

    QTest::newRow("hangs") << int(ServerAnswer::Answers) << -1 << kNoAnswer;
    QTest::newRow("not running") << int(ServerAnswer::NotRunning) << 0 << kNotRunning;
}

void TestChartPrint::print_serverWithoutAnswer_isSaidWithinTheTimeAndOpensNoDialog()
{
    QFETCH(int, answer);
    QFETCH(int, afterMs);
    QFETCH(QString, message);
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    server->replies = {{ServerAnswer(answer), afterMs}};
    QtChartOutput output(&boxes, std::move(owned));
    PriceChartWindow window(milkChart(), boxes, output);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const OnDialogs dialogs([](QDialog* dialog) { dialog->reject(); });
    QElapsedTimer waited;
    waited.start();
    clickAsDesktop(window.findChild<QPushButton*>(QStringLiteral("print")));
    const qint64 elapsed = waited.elapsed();
    QVERIFY2(elapsed < kPrintServerTimeout.count() + 1500, qPrintable(QString::number(elapsed)));
    QCOMPARE(dialogs.seen, 0);
    QCOMPARE(server->questions, 1);
    QCOMPARE(boxes.shown, QStringList{message});
    QCOMPARE(boxes.parents, QList<const QWidget*>{&window});
}

// The dialog's OK asks the server about the printer and would wait for it without end: a server that hangs while the
// dialog is open is waited for no longer than the time, then said so.
void TestChartPrint::print_serverThatHangsAtOk_isSaidWithinTheTime()
{
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    server->replies = {{ServerAnswer::Answers}, {ServerAnswer::Answers, -1}};
    QtChartOutput output(&boxes, std::move(owned));
    QVERIFY(output.startPrint(nullptr, QStringLiteral("価格の推移")).go);
    const std::unique_ptr<QPrinter> printer = pdfDevice(m_dir.filePath(QStringLiteral("hang.pdf")));

    QElapsedTimer waited;
    const OnDialogs ok([&](QDialog* dialog) {
        QVERIFY(qobject_cast<QPrintDialog*>(dialog));
        waited.start();
        clickAsDesktop(okButton(dialog));
    });
    QVERIFY(!output.confirmPrint(*printer, nullptr));
    QCOMPARE(ok.seen, 1);
    QVERIFY2(waited.elapsed() >= 1900 && waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(server->questions, 2);
    QCOMPARE(boxes.shown, QStringList{kNoAnswer});
}

// Taking the PDF file offered, the chart is printed into it.
void TestChartPrint::print_serverWithoutAnswer_printsIntoThePdfFileChosen()
{
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(true);
    auto owned = std::make_unique<FakePrintServer>();
    owned->replies = {{ServerAnswer::NotRunning}};
    QtChartOutput output(&boxes, std::move(owned));
    PriceChartWindow window(milkChart(), boxes, output);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QString pdf = m_dir.filePath(QStringLiteral("instead.pdf"));
    QString offered;
    const OnDialogs save([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(files);
        offered = files->selectedFiles().value(0);
        files->selectFile(pdf);
        dialog->accept(); // QFileDialog::accept, which takes the file selected
    });
    clickAsDesktop(window.findChild<QPushButton*>(QStringLiteral("print")));
    QCOMPARE(save.seen, 1);
    QCOMPARE(boxes.shown, QStringList{kNotRunning});
    QVERIFY2(offered.endsWith(QStringLiteral("/価格の推移.pdf")), qPrintable(offered));
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(4) == "%PDF");
}

// A server that answers: the dialog opens, and its OK asks once more and hands over to the printer.
void TestChartPrint::print_serverThatAnswers_goesOnThroughTheDialog()
{
    FakeMessageBoxes boxes;
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    QtChartOutput output(&boxes, std::move(owned));
    const ChartOutput::PrintStart start = output.startPrint(nullptr, QStringLiteral("価格の推移"));
    QVERIFY(start.go);
    QCOMPARE(start.pdfFile, QString());
    const std::unique_ptr<QPrinter> printer = pdfDevice(m_dir.filePath(QStringLiteral("answered.pdf")));

    const OnDialogs ok([&](QDialog* dialog) {
        QVERIFY(qobject_cast<QPrintDialog*>(dialog));
        clickAsDesktop(okButton(dialog));
    });
    QVERIFY(output.confirmPrint(*printer, nullptr));
    QCOMPARE(ok.seen, 1);
    QCOMPARE(server->questions, 2);
    QCOMPARE(server->told, (QList<ServerAnswer>{ServerAnswer::Answers, ServerAnswer::Answers}));
    QCOMPARE(boxes.shown, QStringList());
    QCOMPARE(printer->outputFileName(), m_dir.filePath(QStringLiteral("answered.pdf")));
}

// A click made while the server is asked is done when the wait ends: a tab picked is picked, and a second click on
// 「印刷」 asks for nothing more, one print at a time.
void TestChartPrint::print_clickDuringTheWait_isActedOnAndStartsNoSecondPrint_data()
{
    QTest::addColumn<bool>("onPrint");

    QTest::newRow("a tab") << false;
    QTest::newRow("print again") << true;
}

void TestChartPrint::print_clickDuringTheWait_isActedOnAndStartsNoSecondPrint()
{
    QFETCH(bool, onPrint);
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    server->replies = {{ServerAnswer::NotRunning, 400}};
    QtChartOutput output(&boxes, std::move(owned));
    PriceChartWindow window(milkChart(), boxes, output);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* tables = window.findChild<QTabWidget*>(QStringLiteral("tables"));
    QVERIFY(tables && tables->count() >= 2);
    QCOMPARE(tables->currentIndex(), 0);
    auto* print = window.findChild<QPushButton*>(QStringLiteral("print"));
    int printClicks = 0;
    connect(print, &QPushButton::clicked, [&] { ++printClicks; });

    QTimer::singleShot(100, [&] {
        if (onPrint)
            clickAsDesktop(print);
        else
            clickAsDesktop(tables->tabBar(), tables->tabBar()->tabRect(1).center());
    });
    const OnDialogs dialogs([](QDialog* dialog) { dialog->reject(); });
    // The print under way, started as 「印刷」 starts it.
    QVERIFY(!output.startPrint(&window, QStringLiteral("価格の推移")).go);
    QCOMPARE(tables->currentIndex(), onPrint ? 0 : 1);
    QCOMPARE(printClicks, onPrint ? 1 : 0);
    QCOMPARE(dialogs.seen, 0);
    QCOMPARE(server->questions, 1);
    QCOMPARE(boxes.shown, QStringList{kNotRunning});
}

// The real server's question, against a server that hangs (it takes the connection and says nothing) and against
// none: the first is waited for no longer than the time, the second is said at once for what it is. Making a printer
// asks the server too, and waits for it without end: first in the run, before any printer is made.
void TestChartPrint::print_realServerThatHangsOrIsNotRunning_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");

    QTest::newRow("hangs") << true << kNoAnswer << 1900 << 4000;
    QTest::newRow("not running") << false << kNotRunning << 0 << 1000;
}

void TestChartPrint::print_realServerThatHangsOrIsNotRunning()
{
    QFETCH(bool, listening);
    QFETCH(QString, message);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    const UnansweringPrintServer server(listening);
    QVERIFY(server.ready());

    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    QtChartOutput output(&boxes);
    PriceChartWindow window(milkChart(), boxes, output);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const OnDialogs dialogs([](QDialog* dialog) { dialog->reject(); });
    QElapsedTimer waited;
    waited.start();
    clickAsDesktop(window.findChild<QPushButton*>(QStringLiteral("print")));
    const qint64 elapsed = waited.elapsed();
    QCOMPARE(dialogs.seen, 0);
    QCOMPARE(boxes.shown, QStringList{message});
    QVERIFY2(elapsed >= atLeastMs && elapsed <= atMostMs, qPrintable(QString::number(elapsed)));
}

QTEST_MAIN(TestChartPrint)
#include "tst_chartprint.moc"
