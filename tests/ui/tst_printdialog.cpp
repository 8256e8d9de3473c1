// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog and the print server's answers: the questions before the dialog and at its OK, what is said when
// there is no answer, the input made meanwhile, the page range, and the window the dialogs belong to.
#include "tests/support/fakes.h"
#include "tests/ui/printtestsupport.h"
#include "ui/common/look.h"
#include "ui/print/qtprinter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using namespace core;

namespace {

const QString kNoAnswer = QStringLiteral("プリンターが応答しません（印刷サーバーから2秒待っても答えがありません）。\n"
                                         "代わりにPDFファイルに印刷しますか？");
const QString kNotRunning = QStringLiteral("プリンターに印刷できません（印刷サーバーが動いていません）。\n"
                                           "代わりにPDFファイルに印刷しますか？");

// Acts on the first modal dialog that opens, from the event loop the dialog runs.
class OnDialog {
public:
    explicit OnDialog(std::function<void(QDialog*)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                dialog && dialog->isVisible()) {
                m_poll.stop();
                ++seen;
                m_act(dialog);
                // A check that failed leaves the dialog open: close it, so the test ends and says so.
                if (QTest::currentTestFailed() && dialog->isVisible())
                    dialog->reject();
            }
        });
        m_poll.start(20);
    }
    int seen = 0;

private:
    std::function<void(QDialog*)> m_act;
    QTimer m_poll;
};

// A click as the window system delivers it: to the window, where the control lies.
void clickAsDesktop(QWidget* control)
{
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
}

QPushButton* okButton(QDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

} // namespace

class TestPrintDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setUpApplication(*qApp);
        QVERIFY(m_dir.isValid());
    }

    void confirm_serverWithoutAnswer_offersPdfAndOpensNoDialog_data();
    void confirm_serverWithoutAnswer_offersPdfAndOpensNoDialog();
    void confirm_realServerThatHangsOrIsNotRunning_data();
    void confirm_realServerThatHangsOrIsNotRunning();
    void confirm_serverThatHangsAtOk_isSaidWithinTheTime();
    void confirm_clickDuringTheWait_isActedOnWhenItEnds_data();
    void confirm_clickDuringTheWait_isActedOnWhenItEnds();
    void confirm_printClickedDuringTheWait_startsNoSecondPrint();
    void confirm_messageFromOk_takesTheAnswer();
    void confirm_eachPrintStartsFromTheWholeList();
    void confirm_dialogsBelongToTheAskingWindow_data();
    void confirm_dialogsBelongToTheAskingWindow();

private:
    QTemporaryDir m_dir;
};

// Without an answer from the print server no dialog opens (it would wait for the server); a PDF file is offered, and
// the message says why.
void TestPrintDialog::confirm_serverWithoutAnswer_offersPdfAndOpensNoDialog_data()
{
    QTest::addColumn<ServerAnswer>("answer");
    QTest::addColumn<QString>("message");

    QTest::newRow("no answer within the time") << ServerAnswer::NoAnswer << kNoAnswer;
    QTest::newRow("no server running") << ServerAnswer::NotRunning << kNotRunning;
}

void TestPrintDialog::confirm_serverWithoutAnswer_offersPdfAndOpensNoDialog()
{
    QFETCH(ServerAnswer, answer);
    QFETCH(QString, message);
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    server->replies = {{answer}};
    QtPrinter printer(&boxes, std::move(owned));
    QVERIFY(!printer.confirmPrinter(nullptr));
    QCOMPARE(server->questions, 1);
    QCOMPARE(server->told, QList<ServerAnswer>{answer});
    QCOMPARE(boxes.shown, QStringList{message});
}

// The real server's question, against a server that hangs (it takes the connection and says nothing) and against
// none: the first is waited for no longer than the time, the second is said at once for what it is.
void TestPrintDialog::confirm_realServerThatHangsOrIsNotRunning_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");

    QTest::newRow("hangs") << true << kNoAnswer << 1900 << 4000;
    QTest::newRow("not running") << false << kNotRunning << 0 << 1000;
}

void TestPrintDialog::confirm_realServerThatHangsOrIsNotRunning()
{
    QFETCH(bool, listening);
    QFETCH(QString, message);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    const UnansweringPrintServer server(listening);
    QVERIFY(server.ready());

    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    QtPrinter printer(&boxes);
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!printer.confirmPrinter(nullptr));
    const qint64 elapsed = waited.elapsed();
    QCOMPARE(boxes.shown, QStringList{message});
    QVERIFY2(elapsed >= atLeastMs && elapsed <= atMostMs, qPrintable(QString::number(elapsed)));
}

// The dialog's OK asks the server about the printer and would wait for it without end: a server that hangs while the
// dialog is open is waited for no longer than the time, then said so, with the PDF file offered.
void TestPrintDialog::confirm_serverThatHangsAtOk_isSaidWithinTheTime()
{
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    server->replies = {{ServerAnswer::Answers}, {ServerAnswer::Answers, -1}};
    QtPrinter printer(&boxes, std::move(owned), pdfDevice(m_dir.filePath(QStringLiteral("hang.pdf"))));

    QElapsedTimer waited;
    const OnDialog ok([&](QDialog* dialog) {
        QVERIFY(qobject_cast<QPrintDialog*>(dialog));
        waited.start();
        clickAsDesktop(okButton(dialog));
    });
    QVERIFY(!printer.confirmPrinter(nullptr));
    QCOMPARE(ok.seen, 1);
    QVERIFY2(waited.elapsed() >= 1900 && waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(server->questions, 2);
    QCOMPARE(boxes.shown, QStringList{kNoAnswer});
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("hang.pdf"))));
}

// A click made while the server is asked is not lost to the dialog or message that follows (they would block its
// window): it is done once the wait is over, before them, and nothing of it runs halfway into the wait.
void TestPrintDialog::confirm_clickDuringTheWait_isActedOnWhenItEnds_data()
{
    QTest::addColumn<ServerAnswer>("answer");

    QTest::newRow("the dialog follows") << ServerAnswer::Answers;
    QTest::newRow("the question about a PDF file follows") << ServerAnswer::NotRunning;
}

void TestPrintDialog::confirm_clickDuringTheWait_isActedOnWhenItEnds()
{
    QFETCH(ServerAnswer, answer);
    QStringList happened;
    QWidget window;
    auto* next = new QPushButton(QStringLiteral(">>"), &window);
    next->setGeometry(10, 10, 80, 30);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    connect(next, &QPushButton::clicked, [&] { happened << QStringLiteral("clicked"); });

    class Boxes final : public MessageBoxes {
    public:
        explicit Boxes(QStringList& happened) : m_happened(happened) {}
        bool confirm(QWidget*, const QString&) override
        {
            m_happened << QStringLiteral("question");
            return false;
        }
        void inform(QWidget*, const QString&) override { m_happened << QStringLiteral("message"); }

    private:
        QStringList& m_happened;
    } boxes(happened);
    auto server = std::make_unique<FakePrintServer>();
    server->replies = {{answer, 400}};
    QtPrinter printer(&boxes, std::move(server), pdfDevice(m_dir.filePath(QStringLiteral("click.pdf"))));

    QTimer::singleShot(100, [&] {
        clickAsDesktop(next);
        happened << QStringLiteral("click made");
    });
    const OnDialog cancel([&](QDialog* dialog) {
        happened << QStringLiteral("dialog");
        dialog->reject();
    });
    QVERIFY(!printer.confirmPrinter(&window));
    const QString after = answer == ServerAnswer::Answers ? QStringLiteral("dialog") : QStringLiteral("question");
    QCOMPARE(happened, (QStringList{QStringLiteral("click made"), QStringLiteral("clicked"), after}));
}

// A second click on print, made while the server is asked for the first, is done when the wait ends, and asks for
// nothing more: one print at a time.
void TestPrintDialog::confirm_printClickedDuringTheWait_startsNoSecondPrint()
{
    QWidget window;
    auto* print = new QPushButton(QStringLiteral("印刷"), &window);
    print->setGeometry(10, 10, 80, 30);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false);
    auto owned = std::make_unique<FakePrintServer>();
    FakePrintServer* server = owned.get();
    server->replies = {{ServerAnswer::NotRunning, 300}};
    QtPrinter printer(&boxes, std::move(owned));
    QList<bool> again;
    connect(print, &QPushButton::clicked, [&] { again << printer.confirmPrinter(&window); });
    QTimer::singleShot(100, [&] { clickAsDesktop(print); });
    QVERIFY(!printer.confirmPrinter(&window));
    QCOMPARE(again, QList<bool>{false});
    QCOMPARE(server->questions, 1);
    QCOMPARE(boxes.shown, QStringList{kNotRunning});
}

// A message Qt shows from the dialog's OK takes the user's answer: only the wait for the server holds the input. Qt's
// own box about a list of pages is brought up here through the field the program hides.
void TestPrintDialog::confirm_messageFromOk_takesTheAnswer()
{
    QtPrinter printer(nullptr, std::make_unique<FakePrintServer>(),
                      pdfDevice(m_dir.filePath(QStringLiteral("message from ok.pdf"))));
    QStringList seen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << QStringLiteral("message");
            clickAsDesktop(box->button(QMessageBox::Ok));
        } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal); dialog && seen.isEmpty()) {
            seen << QStringLiteral("dialog");
            auto* pages = dialog->findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
            QVERIFY(pages && field);
            pages->show();
            pages->setChecked(true);
            field->show();
            field->setText(QStringLiteral("2-3"));
            // From a timer of its own: this one looks for the message while OK runs.
            QTimer::singleShot(0, dialog, [dialog] { clickAsDesktop(okButton(dialog)); });
        } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal); dialog && seen.size() == 2) {
            seen << QStringLiteral("cancel");
            dialog->reject();
        }
    });
    poll.start(20);
    // Without an answer the message would stay: it is closed after a while, and the test fails.
    QTimer::singleShot(5000, [&] {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                break;
        }
    });
    QVERIFY(!printer.confirmPrinter(nullptr));
    QCOMPARE(seen, (QStringList{QStringLiteral("dialog"), QStringLiteral("message"), QStringLiteral("cancel")}));
}

// Each print starts from the whole list: a range picked for one print is not kept, hidden, for the next. The dialog
// offers the first and last page boxes only (Qt's field for a list of pages refuses valid lists in English).
void TestPrintDialog::confirm_eachPrintStartsFromTheWholeList()
{
    const QString pdf = m_dir.filePath(QStringLiteral("every print.pdf"));
    QtPrinter printer(nullptr, std::make_unique<FakePrintServer>(), pdfDevice(pdf));
    const QStringList lines = numberedLines(80); // two pages

    {
        const OnDialog secondPageOnly([](QDialog* dialog) {
            for (const char* name : {"pagesRadioButton", "pagesLineEdit"}) {
                auto* field = dialog->findChild<QWidget*>(QLatin1StringView(name));
                QVERIFY2(!field || field->isHidden(), name);
            }
            auto* all = dialog->findChild<QRadioButton*>(QStringLiteral("printAll"));
            auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
            auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
            auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
            QVERIFY(all && range && from && to);
            QVERIFY(all->isChecked());
            range->setChecked(true);
            from->setValue(2);
            to->setValue(2);
            clickAsDesktop(okButton(dialog));
        });
        QVERIFY(printer.confirmPrinter(nullptr));
        QCOMPARE(secondPageOnly.seen, 1);
        QVERIFY(printer.print(lines).ok());
        QCOMPARE(readBack(pdf).size(), 1);
    }
    QVERIFY(QFile::remove(pdf));

    const OnDialog asOffered([](QDialog* dialog) {
        auto* all = dialog->findChild<QRadioButton*>(QStringLiteral("printAll"));
        QVERIFY(all && all->isChecked());
        clickAsDesktop(okButton(dialog));
    });
    QVERIFY(printer.confirmPrinter(nullptr));
    QCOMPARE(asOffered.seen, 1);
    const Status printed = printer.print(lines);
    QVERIFY2(printed.ok(), qPrintable(printed.message()));
    QCOMPARE(readBack(pdf).size(), 2);
}

// The print dialog and the PDF file dialog belong to the window that asked, whichever window is active: the
// compositor keeps a dialog above its own window only.
void TestPrintDialog::confirm_dialogsBelongToTheAskingWindow_data()
{
    QTest::addColumn<ServerAnswer>("answer");

    QTest::newRow("print dialog") << ServerAnswer::Answers;
    QTest::newRow("PDF file dialog") << ServerAnswer::NotRunning;
}

void TestPrintDialog::confirm_dialogsBelongToTheAskingWindow()
{
    QFETCH(ServerAnswer, answer);
    QWidget asking;
    QWidget other;
    for (QWidget* window : {&asking, &other}) {
        window->resize(200, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QApplication::setActiveWindow(&other);

    FakeMessageBoxes boxes; // OK: a PDF file instead
    auto server = std::make_unique<FakePrintServer>();
    server->replies = {{answer}};
    QtPrinter printer(&boxes, std::move(server), pdfDevice(m_dir.filePath(QStringLiteral("owner.pdf"))));
    const OnDialog check([&](QDialog* dialog) {
        QCOMPARE(bool(qobject_cast<QPrintDialog*>(dialog)), answer == ServerAnswer::Answers);
        QCOMPARE(bool(qobject_cast<QFileDialog*>(dialog)), answer == ServerAnswer::NotRunning);
        QCOMPARE(dialog->parentWidget(), &asking);
        QVERIFY(dialog->windowHandle());
        QCOMPARE(dialog->windowHandle()->transientParent(), asking.windowHandle());
        dialog->reject();
    });
    QVERIFY(!printer.confirmPrinter(&asking));
    QCOMPARE(check.seen, 1);
}

QTEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
