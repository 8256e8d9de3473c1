// SPDX-License-Identifier: GPL-3.0-or-later
// The browser window over the real web engine, loaded through the module as the program loads it, on local pages.
#include "app/browserhost.h"
#include "tests/support/fakes.h"
#include "ui/browser/browseraddresses.h"
#include "ui/browser/savefiledialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <csignal>

using namespace core;

namespace {

// Serves one page over HTTP from 127.0.0.1, so that a test has a remote page.
class OnePageServer : public QTcpServer {
public:
    // Listens from construction on, at a port the system picks. A constructor cannot report
    // failure, so the test asks isListening before it uses the address.
    explicit OnePageServer(QByteArray html) : m_html(std::move(html))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied until it returns null.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request is read but not looked at: whatever path is asked for, the
                    // answer is the same page.
                    socket->readAll();
                    // Content-Length must count bytes, and m_html is already UTF-8, so its size is
                    // the right number even for Japanese text.
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                  QByteArray::number(m_html.size()) + "\r\n\r\n" + m_html);
                    // Closes only after the pending bytes are written, so the page goes out whole.
                    socket->disconnectFromHost();
                });
                // The sockets are children of the server; without this they would pile up until
                // the server itself is destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }

private:
    QByteArray m_html;
};

// The engine starts its own processes; on a small machine the first page takes seconds.
constexpr int kPageTimeout = 60000;

// Answers at once in place of a modal dialog, which would block the test. It notes each suggested
// path in asked; a null answer plays the user's cancel.
class FakeSaveFileDialog final : public SaveFileDialog {
public:
    QString askSaveFileName(QWidget*, const QString& suggestedPath) override
    {
        asked << suggestedPath;
        return answer;
    }
    QStringList asked;
    QString answer;
};

// The box's entries from top to bottom, so that one comparison checks both the content and the
// order of the history.
QStringList entries(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The checks return from this function alone: a failure is recorded against the running test, but
// the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// The tests share one host, one set of fakes and one folder of pages. Each test opens its own
// window and cleanup closes it, so what carries over from test to test is what the fakes recorded
// and the engine's own state.
class TestBrowserEngine : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_pages;
    // The program's working directory, where its own files live: no page may leave anything there.
    QTemporaryDir m_workDir;
    // Must stay declared before m_host, which is constructed with it: members are built in this
    // order and destroyed in reverse, so the host goes first.
    FakeMessageBoxes m_boxes;
    FakeSaveFileDialog m_dialog;
    BrowserHost m_host{m_boxes, QStringLiteral(KAIMONOCHO_BROWSER_MODULE_DIR)};

    QString page(const QString& name) const { return QUrl::fromLocalFile(m_pages.filePath(name)).toString(); }
    // Every window opened here gets the shared fake dialog, so a download in it is answered by
    // m_dialog.
    QWidget* open(const QString& address)
    {
        QWidget* window = m_host.openBrowserWindow(nullptr, address, &m_dialog);
        return window;
    }
    // The engine's page, found by its class: the test does not link the engine.
    static QObject* enginePage(QWidget* window)
    {
        // inherits compares class names through the meta-object, so a class derived from
        // QWebEnginePage matches too. The first match is returned, null when there is none.
        for (QObject* child : window->findChildren<QObject*>()) {
            if (child->inherits("QWebEnginePage"))
                return child;
        }
        return nullptr;
    }
    static QComboBox* addressBox(QWidget* window) { return window->findChild<QComboBox*>("cboAddress"); }
    // The key is the action's object name, such as "Back". The click goes to the button the
    // toolbar made for that action, the way a user reaches it, instead of triggering the action
    // directly.
    static void click(QWidget* window, const char* key)
    {
        auto* toolBar = window->findChild<QToolBar*>("tbToolBar");
        QAction* action = toolBar->findChild<QAction*>(key);
        QTest::mouseClick(toolBar->widgetForAction(action), Qt::LeftButton);
    }
    // The old address is cleared first, since typing would otherwise add to it; Return then starts
    // the navigation.
    static void typeAddress(QWidget* window, const QString& address)
    {
        QLineEdit* edit = addressBox(window)->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, address);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.isValid());
        QVERIFY(m_workDir.isValid());
        // Done before the first window opens, so that whatever is written to a relative path lands
        // in the folder cleanupTestCase inspects.
        QVERIFY(QDir::setCurrent(m_workDir.path()));
        writeFile(m_pages.filePath("a.html"),
                  "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ページA</title></head>"
                  "<body>A</body></html>");
        writeFile(m_pages.filePath("b.html"),
                  "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ページB</title></head>"
                  "<body>B</body></html>");
        // The length 15 takes in the literal's closing zero byte: three control bytes, a space,
        // ten letters and that zero. The download test compares against the same 15 bytes.
        writeFile(m_pages.filePath("data.bin"), QByteArray("\x01\x02\x03 kaimonocho", 15));
    }

    // Runs after each test and each data row, after failed ones too. The test that counts browser
    // windows relies on none being left from before.
    void cleanup() { m_host.closeAll(); }

    void cleanupTestCase()
    {
        // Hidden is needed to catch names that begin with a dot, which the listing would otherwise
        // pass over.
        QCOMPARE(QDir(m_workDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void twoPages_captionHistoryBackAndForward()
    {
        QWidget* window = open(page("a.html"));
        QVERIFY(window);
        // Loading goes on in the event loop after open returns, so the title is awaited, not
        // compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページA"), kPageTimeout);
        QComboBox* box = addressBox(window);
        QCOMPARE(entries(box), QStringList{page("a.html")});

        typeAddress(window, page("b.html"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページB"), kPageTimeout);
        // The latest address stands on top: visiting b after a gives b, a. The list is awaited
        // separately, as it need not change at the same moment as the title.
        QTRY_COMPARE(entries(box), (QStringList{page("b.html"), page("a.html")}));
        QCOMPARE(box->currentText(), page("b.html"));

        click(window, "Back");
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページA"), kPageTimeout);
        // Going back moves the known address to the top and adds no second entry: b, a becomes a,
        // b.
        QTRY_COMPARE(entries(box), (QStringList{page("a.html"), page("b.html")}));
        QCOMPARE(box->currentText(), page("a.html"));

        click(window, "Forward");
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページB"), kPageTimeout);
        QTRY_COMPARE(entries(box), (QStringList{page("b.html"), page("a.html")}));
        QTRY_VERIFY(!window->findChild<QTimer*>("timTimer")->isActive());
    }

    // On the real engine the page takes the focus too: Tab goes round the toolbar, the address box and into the page,
    // which keeps Tab for its own links; Shift+Tab goes back from the toolbar into the page.
    void tab_goesRoundTheToolbarTheAddressBoxAndIntoThePage()
    {
        QWidget* window = open(page("a.html"));
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページA"), kPageTimeout);
        // Key presses are sent to the focus widget, and there is one only while a window of the
        // program is active.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // A control inside a compound one (the box's text field, the page's own widget) counts as its named owner.
        const auto stop = [window] {
            QWidget* w = QApplication::focusWidget();
            while (w && w != window && w->objectName().isEmpty())
                w = w->parentWidget();
            return w ? w->objectName() : QStringLiteral("(none)");
        };
        QWidget* back = window->findChild<QWidget*>(QStringLiteral("BackButton"));
        QVERIFY(back);
        back->setFocus(Qt::TabFocusReason);
        QStringList visited{stop()};
        // Eight presses from Back: five reach SearchButton, the sixth the address box, the seventh
        // the page, and the eighth stays in the page. With the starting point that makes nine
        // entries.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << stop();
        }
        QCOMPARE(visited, (QStringList{"BackButton", "ForwardButton", "StopButton", "RefreshButton", "HomeButton",
                                       "SearchButton", "cboAddress", "webView", "webView"}));
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(stop(), QStringLiteral("webView"));
        addressBox(window)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(stop(), QStringLiteral("SearchButton"));
    }

    void closedWindow_isDeleted_andHomePageOpensAFreshOneEachTime()
    {
        m_host.openHomePage(nullptr);
        m_host.openHomePage(nullptr);
        const QList<QWidget*> windows = [] {
            QList<QWidget*> found;
            // openHomePage's windows are found by object name among the top-level widgets.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == u"frmBrowser")
                    found << w;
            }
            return found;
        }();
        QCOMPARE(windows.size(), 2);
        for (QWidget* window : windows) {
            QVERIFY(window->isVisible());
            // The address is read from the window's property, so the test need not wait for the
            // home page to load.
            QCOMPARE(window->property("StartingAddress").toString(), QString::fromUtf8(kHomePageAddress));
        }
        // QPointer turns null when its object is deleted, which may happen only in a later turn of
        // the event loop; hence the wait after close.
        QPointer<QWidget> first = windows.first();
        QVERIFY(first->close());
        QTRY_VERIFY(first.isNull());
        QVERIFY(windows.last()->isVisible());
    }

    void missingPage_showsErrorPage_andTheWindowGoesOn()
    {
        QWidget* window = open(page("missing.html"));
        QComboBox* box = addressBox(window);
        // The signal is named as a string because the engine's class is not available at compile
        // time. The spy is set up before the event loop runs again, so the load's result cannot
        // slip by.
        QSignalSpy finished(enginePage(window), SIGNAL(loadFinished(bool)));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPageTimeout);
        QCOMPARE(finished.first().first().toBool(), false);
        // An address that fails to load still enters the history, and below it stays there under
        // the next page.
        QCOMPARE(entries(box), QStringList{page("missing.html")});
        typeAddress(window, page("a.html"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページA"), kPageTimeout);
        QTRY_COMPARE(entries(box), (QStringList{page("a.html"), page("missing.html")}));
        QVERIFY(m_boxes.shown.isEmpty());
    }

    void download_asksWhereToSave_cancelDropsIt_data()
    {
        // answer is a path relative to the target folder, saved says that the file must appear,
        // told that a message box must. Cancelling has both false.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("told");
        QTest::newRow("saved where the user chose") << "kept.bin" << true << false;
        QTest::newRow("cancelled, nothing written") << "" << false << false;
        QTest::newRow("a place that cannot be written, the user is told") << "kept.bin/under a file" << false << true;
    }
    void download_asksWhereToSave_cancelDropsIt()
    {
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        QFETCH(bool, told);
        QTemporaryDir target;
        // A plain file takes the name kept.bin, so no path beneath it can be created, whatever
        // rights the user has.
        if (told)
            writeFile(target.filePath("kept.bin"), "a file, not a folder");
        const QStringList before = QDir(target.path()).entryList(QDir::Files);
        // The fakes outlive a data row. An entry left from the row before would satisfy the waits
        // for one entry too early.
        m_dialog.asked.clear();
        // Cancel has to stay a null string: joining an empty name to the folder would give the
        // folder's own path.
        m_dialog.answer = answer.isEmpty() ? QString() : target.filePath(answer);
        m_boxes.shown.clear();
        QWidget* window = open(page("a.html"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページA"), kPageTimeout);

        typeAddress(window, page("data.bin"));
        QTRY_COMPARE_WITH_TIMEOUT(m_dialog.asked.size(), 1, kPageTimeout);
        // The folder in the suggestion depends on the system, so only the file name at its end is
        // checked.
        QVERIFY2(m_dialog.asked.first().endsWith(u"data.bin"), qPrintable(m_dialog.asked.first()));
        if (saved) {
            const QString path = target.filePath(answer);
            // The file can exist before all of its content is there, so its size is awaited before
            // the bytes are compared.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), kPageTimeout);
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), qint64(15), kPageTimeout);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("\x01\x02\x03 kaimonocho", 15));
        } else if (told) {
            QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown.size(), 1, kPageTimeout);
            QCOMPARE(m_boxes.shown.first(),
                     QStringLiteral("ダウンロードしたファイルを保存できませんでした。\n") + target.filePath(answer));
            QCOMPARE(QDir(target.path()).entryList(QDir::Files), before);
        } else {
            // Nothing announces that no file will come, so the test gives a wrong write half a
            // second to show itself.
            QTest::qWait(500);
            QVERIFY(QDir(target.path()).isEmpty());
        }
        if (!told)
            QVERIFY(m_boxes.shown.isEmpty());
        // The page shown before stays, the poll ends, and the window goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<QTimer*>("timTimer")->isActive(), kPageTimeout);
        QCOMPARE(window->windowTitle(), QStringLiteral("ページA"));
        typeAddress(window, page("b.html"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページB"), kPageTimeout);
    }

    void homeAndSearch_goToTheEnginesOwnPages_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address");
        QTest::newRow("Home") << "Home" << QString::fromLatin1(kEngineStartPage);
        QTest::newRow("Search") << "Search" << QString::fromLatin1(kEngineSearchPage);
    }
    void homeAndSearch_goToTheEnginesOwnPages()
    {
        QFETCH(QString, key);
        QFETCH(QString, address);
        // Keeps the test meaningful: were the addresses equal, it could not tell the engine's page
        // from the program's own home page.
        QVERIFY(address != QString::fromUtf8(kHomePageAddress));
        QWidget* window = open(page("a.html"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページA"), kPageTimeout);
        click(window, key.toLatin1().constData());
        // requestedUrl holds the address asked for, even when the site redirects the browser to
        // another one.
        QTRY_COMPARE_WITH_TIMEOUT(enginePage(window)->property("requestedUrl").toUrl(), QUrl(address), kPageTimeout);
    }

    // The page stores a cookie and local data, and tries the user's files three ways; none reaches them.
    void remotePage_cannotReachLocalFiles()
    {
        const QString secret = QUrl::fromLocalFile(m_pages.filePath("a.html")).toString();
        // A single arg fills all four places marked %1. done waits for both the fetch and the
        // request, sorts the two results so that their order of arrival does not matter, puts them
        // in the title and then tries to leave for the local file.
        OnePageServer server(
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>remote</title></head><body>"
                           "<iframe id=\"f\" src=\"%1\"></iframe><script>"
                           "document.cookie = 'kept=1; max-age=99999';"
                           "localStorage.setItem('kept', 'x'.repeat(1000));"
                           "let results = [];"
                           "function done(what) { results.push(what); if (results.length < 2) return;"
                           "  document.title = results.sort().join(' '); location.href = '%1'; }"
                           "fetch('%1').then(() => done('fetch-read'), () => done('fetch-blocked'));"
                           "let x = new XMLHttpRequest(); x.open('GET', '%1');"
                           "x.onload = () => done('xhr-read'); x.onerror = () => done('xhr-blocked');"
                           "try { x.send(); } catch (e) { done('xhr-blocked'); }"
                           "</script></body></html>")
                .arg(secret)
                .toUtf8());
        QVERIFY(server.isListening());
        QWidget* window = open(server.address());
        // Had either attempt succeeded, the title would hold fetch-read or xhr-read and this wait
        // would run out.
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("fetch-blocked xhr-blocked"), kPageTimeout);
        // Nor can it send the window to a local file.
        QObject* enginePage = TestBrowserEngine::enginePage(window);
        // The script tries to leave right after setting the title, and a refused navigation need
        // not give any sign, so a fixed second is allowed for it.
        QTest::qWait(1000);
        QCOMPARE(window->windowTitle(), QStringLiteral("fetch-blocked xhr-blocked"));
        QCOMPARE(enginePage->property("url").toUrl(), QUrl(server.address()));
    }

    void rendererKilled_showsMessage_refreshRecovers()
    {
        QWidget* window = open(page("a.html"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページA"), kPageTimeout);
        QObject* enginePage = TestBrowserEngine::enginePage(window);
        QVERIFY(enginePage);
        // The number must be above 0 before it is used: kill with 0 would signal the test's own
        // process group.
        const qint64 pid = enginePage->property("renderProcessPid").toLongLong();
        QVERIFY(pid > 0);
        // SIGKILL cannot be caught, so the renderer ends at once, as in a crash.
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);

        // Looked up before the event loop runs again, so the label must exist already and not be
        // created when the renderer stops.
        auto* message = window->findChild<QLabel*>("rendererStopped");
        QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), kPageTimeout);
        QVERIFY(message->text().contains(u"再表示"));

        click(window, "Refresh");
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget*>("webView")->isVisible(), kPageTimeout);
        // A new renderer shows by a process number that is neither 0 nor the old one. The title
        // alone would prove nothing, as it could still be the one from before the kill.
        QTRY_VERIFY_WITH_TIMEOUT(enginePage->property("renderProcessPid").toLongLong() > 0 &&
                                     enginePage->property("renderProcessPid").toLongLong() != pid,
                                 kPageTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("ページA"), kPageTimeout);
    }
};

int main(int argc, char** argv)
{
    // Comes before the application object, because Qt WebEngine needs part of its setup, such as
    // the sharing of OpenGL contexts, in place by then.
    prepareBrowserEngine();
    QApplication app(argc, argv);
    // Built after app and destroyed before it, since the windows its host opens need a living
    // QApplication.
    TestBrowserEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browserengine.moc"
