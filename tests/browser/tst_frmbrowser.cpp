// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/browserhost.h"
#include "tests/browser/fakewebengine.h"
#include "tests/support/fakes.h"
#include "ui/browser/browseraddresses.h"
#include "ui/browser/frmbrowser.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <memory>

using namespace core;

namespace {

// The title expected while the poll finds the engine busy. Tests wait for it with QTRY_COMPARE,
// because it appears on a timer tick and not at once.
const QString kBusy = QStringLiteral("作業中...");
// The default StartingAddress. Loading puts it into the address list, so it is also the oldest
// entry in the history tests.
const QString kStart = QStringLiteral("https://start.example.jp/");
const QString kHomePage = QString::fromUtf8(kHomePageAddress);

// Stands for the desktop's web browser: records what it is asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival with repeats, so two requests for one address count as two.
    QList<QUrl> urls;
public Q_SLOTS:
    // Must stay a slot with this name: QDesktopServices finds it through the meta-object by the
    // string "open" given to setUrlHandler.
    void open(const QUrl& url) { urls << url; }
};

// Reads the drop-down list from top to bottom and leaves out the edit field, whose text can differ
// from every entry or stand there while the list is empty.
QStringList entries(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A browser window on a fake engine, its StartingAddress set, not yet shown.
struct Browser {
    explicit Browser(const QString& startingAddress = kStart)
    {
        // The raw pointer has to be taken before the move, which leaves owned empty. The window
        // receives the engine, so engine is a borrowed pointer for the tests to steer and inspect.
        auto owned = std::make_unique<FakeWebEngine>();
        engine = owned.get();
        window = std::make_unique<frmBrowser>(std::move(owned));
        window->setStartingAddress(startingAddress);
    }
    void show()
    {
        window->show();
        // Waiting until the window is exposed lets the load and the first layout run before a test
        // looks at them. A failing QVERIFY leaves this helper, not the test that called it.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The lookups below go by object name, so renaming a control in the window makes them return
    // null, not fail to compile.
    QComboBox* box() const { return window->findChild<QComboBox*>("cboAddress"); }
    QLineEdit* edit() const { return box()->lineEdit(); }
    QTimer* poll() const { return window->findChild<QTimer*>("timTimer"); }
    QToolBar* toolBar() const { return window->findChild<QToolBar*>("tbToolBar"); }
    QWidget* view() const { return window->findChild<QWidget*>("brwWebBrowser"); }
    QWidget* control(const char* name) const { return window->findChild<QWidget*>(name); }
    void click(const QString& key) const
    {
        // The action is found by its key as object name. The click then goes to the button the
        // toolbar made for it, so the whole way from mouse to engine is covered.
        QAction* action = toolBar()->findChild<QAction*>(key);
        QVERIFY(action);
        QTest::mouseClick(toolBar()->widgetForAction(action), Qt::LeftButton);
    }
    // As a user does: click into the address box, then every key goes where the desktop sends it, the focus widget.
    void clickIntoAddressBox() const
    {
        // The window must be active before the click, or no widget of it gets the keyboard focus
        // and the keys typed later have no receiver.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::mouseClick(edit(), Qt::LeftButton);
        QTRY_VERIFY(QApplication::focusWidget());
        // With the whole text selected, the first typed character replaces the address shown there
        // and is not inserted into it.
        edit()->selectAll();
    }
    // The focus widget is looked up at each call, so keys follow the focus when an earlier key,
    // such as Tab, has moved it.
    static void typeAtFocus(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void keyAtFocus(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    // Borrowed from window; it must not be deleted here or used once the window is gone.
    FakeWebEngine* engine = nullptr;
    std::unique_ptr<frmBrowser> window;
};

} // namespace

// Most tests build a Browser, set the fake engine's busy and name, act on the window as a user
// would, and compare the engine's recorded calls, the address list, the title and the poll timer.
// The moduleMissing and moduleBroken tests go through BrowserHost instead and check what the user
// is told. Slots ending in _data fill the table for the slot of the same name, which runs once per
// row.
class TestFrmBrowser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A screen reader names each toolbar button by its tip and the address box by its label.
    void screenReader_namesToolbarAndAddressBox()
    {
        Browser b;
        b.show();
        const QList<QPair<QString, QString>> tips{{"Back", u"戻る"_qs}, {"Forward", u"進む"_qs},
                                                  {"Stop", u"中止"_qs}, {"Refresh", u"再表示"_qs},
                                                  {"Home", u"ﾎｰﾑ"_qs},  {"Search", u"検索"_qs}};
        for (const auto& [key, tip] : tips) {
            // The accessible interface belongs to the button widget, not to the action, so the
            // button is fetched from the toolbar first.
            QWidget* button = b.toolBar()->widgetForAction(b.toolBar()->findChild<QAction*>(key));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(iface->role(), QAccessible::Button);
            QCOMPARE(iface->text(QAccessible::Name), tip);
        }
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(b.box());
        // Gathers the names of all labels tied to the box, so a missing tie and a second one both
        // fail the comparison. The name has no ampersand: "(&A)" in the label's text is read as
        // "(A)".
        QStringList labels;
        for (const auto& [label, relation] : box->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        QCOMPARE(labels, QStringList{u"ｱﾄﾞﾚｽ(A):"_qs});
    }

    void load_opensStartingAddress_asTheOnlyEntry()
    {
        Browser b;
        b.show();
        // The engine has reported nothing yet, so the entry in the list comes from the load itself
        // and not from a finished page.
        QCOMPARE(b.engine->calls, QStringList{"Navigate " + kStart});
        QCOMPARE(entries(b.box()), QStringList{kStart});
        QCOMPARE(b.box()->currentText(), kStart);
        QVERIFY(b.poll()->isActive());
        QCOMPARE(b.poll()->interval(), 5);
        // A second show is no second load.
        b.window->hide();
        b.show();
        // Still the one call from the first show.
        QCOMPARE(b.engine->calls.size(), 1);
    }

    void load_emptyStartingAddress_opensNothing()
    {
        Browser b(QString{});
        // If the poll ran after all, it would put this name into the title, and the check for an
        // empty title would catch it.
        b.engine->name = QStringLiteral("never shown");
        b.show();
        // 30 ms is six times the poll's 5 ms interval, long enough for a wrongly started timer to
        // show.
        QTest::qWait(30);
        // The edit field keeps its initial text although the list has no entries; the two are
        // independent.
        QCOMPARE(b.box()->currentText(), QStringLiteral("Combo1"));
        QCOMPARE(b.box()->count(), 0);
        QCOMPARE(b.window->windowTitle(), QString());
        QVERIFY(b.engine->calls.isEmpty());
        QVERIFY(!b.poll()->isActive());
    }

    void window_isASizeableToolWindowAtItsPlace()
    {
        Browser b;
        QCOMPARE(b.window->windowType(), Qt::Tool);
        // The system's own title bar, close box and sizeable border: nothing customised away.
        QVERIFY(!b.window->windowFlags().testFlag(Qt::CustomizeWindowHint));
        // Checked before the window is shown, so the place and size come from construction and not
        // from the load. At 15 twips to the pixel, 6540 × 5025 twips give 436 × 335.
        QCOMPARE(b.window->geometry(), QRect(204, 230, 436, 335));
        // control() returns a plain QWidget, so the text is read as a property, with its ampersand
        // still in it.
        QCOMPARE(b.control("lblAddress")->property("text").toString(), QStringLiteral("ｱﾄﾞﾚｽ(&A):"));
    }

    // The expected sizes follow from fixed margins: box and view are 6 pixels narrower than the
    // client area, and the view is 87 lower. 800 × 600 gives 794 and 513. The view starts at 81,
    // the toolbar's 36 plus the address strip's 45.
    void layout_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QRect>("view");
        QTest::addColumn<int>("barWidth");
        // At load: the designed client area of 6540 × 5025 twips; the box moved under its label.
        QTest::newRow("at load") << QSize() << QRect(3, 22, 430, 20) << QRect(3, 81, 430, 248) << 436;
        QTest::newRow("resized larger") << QSize(800, 600) << QRect(3, 22, 794, 20) << QRect(3, 81, 794, 513) << 800;
        QTest::newRow("resized smaller") << QSize(300, 200) << QRect(3, 22, 294, 20) << QRect(3, 81, 294, 113) << 300;
        // A size that would be negative is skipped and the last one stays; the others still apply.
        QTest::newRow("too narrow") << QSize(4, 300) << QRect(3, 22, 430, 20) << QRect(3, 81, 430, 213) << 4;
        // 60 − 87 is negative, so the view keeps the height of 248 it got at load, while the width
        // still follows: 300 − 6 = 294.
        QTest::newRow("too low") << QSize(300, 60) << QRect(3, 22, 294, 20) << QRect(3, 81, 294, 248) << 300;
        // The boundary of the rule: 6 − 6 and 87 − 87 are zero, not negative, so these sizes are
        // applied and not skipped.
        QTest::newRow("just fits") << QSize(6, 87) << QRect(3, 22, 0, 20) << QRect(3, 81, 0, 0) << 6;
    }
    void layout()
    {
        QFETCH(QSize, client);
        QFETCH(QRect, box);
        QFETCH(QRect, view);
        QFETCH(int, barWidth);
        Browser b;
        b.show();
        // A default QSize is invalid (-1 × -1) and marks the row that checks the layout as loaded,
        // without a resize.
        if (client.isValid()) {
            b.window->resize(client);
            // The window system may apply a resize later, so the test waits for it before it looks
            // at the controls.
            QTRY_COMPARE(b.window->size(), client);
        }
        QTRY_COMPARE(b.box()->geometry(), box);
        QCOMPARE(b.view()->geometry(), view);
        QCOMPARE(b.toolBar()->geometry(), QRect(0, 0, barWidth, 36));
        QCOMPARE(b.control("picAddress")->geometry(), QRect(0, 36, barWidth, 45));
        // The same rectangle in every row: the label does not stretch with the window, unlike the
        // box below it.
        QCOMPARE(b.control("lblAddress")->geometry(), QRect(3, 4, 205, 17));
    }

    void toolbar_sixIconButtonsWithTips()
    {
        Browser b;
        const QStringList keys{"Back", "Forward", "Stop", "Refresh", "Home", "Search"};
        const QStringList tips{"戻る", "進む", "中止", "再表示", "ﾎｰﾑ", "検索"};
        // The actions are compared by position, so the order of the buttons counts as well as
        // their number.
        const QList<QAction*> actions = b.toolBar()->actions();
        QCOMPARE(actions.size(), keys.size());
        QCOMPARE(b.toolBar()->iconSize(), QSize(24, 24));
        for (int i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->data().toString(), keys[i]);
            QCOMPARE(actions[i]->toolTip(), tips[i]);
            // Icons only: the text is there for screen readers, never drawn.
            QCOMPARE(qobject_cast<QToolButton*>(b.toolBar()->widgetForAction(actions[i]))->toolButtonStyle(),
                     Qt::ToolButtonIconOnly);
            // An icon that could not be loaded gives a null pixmap; the key in the message tells
            // which button lacks it.
            QVERIFY2(!actions[i]->icon().pixmap(24, 24).isNull(), qPrintable(keys[i]));
        }
    }

    // pollAfter tells whether the key leaves the poll running. The five keys that make the engine
    // load something start it; Stop does not.
    void toolbarKey_runsItsEngineAction_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("pollAfter");
        QTest::newRow("Back") << "Back"
                              << "GoBack" << true;
        QTest::newRow("Forward") << "Forward"
                                 << "GoForward" << true;
        QTest::newRow("Refresh") << "Refresh"
                                 << "Refresh" << true;
        // The engine's own start page, never the program's home page.
        QTest::newRow("Home") << "Home"
                              << "GoHome" << true;
        QTest::newRow("Search") << "Search"
                                << "GoSearch" << true;
        QTest::newRow("Stop") << "Stop"
                              << "Stop" << false;
    }
    void toolbarKey_runsItsEngineAction()
    {
        QFETCH(QString, key);
        QFETCH(QString, call);
        QFETCH(bool, pollAfter);
        // Without a starting address the load makes no call and starts no poll, so whatever is
        // recorded afterwards comes from the click.
        Browser b(QString{});
        b.show();
        // The engine stays busy throughout, so after Stop the page name can appear only if the
        // window does not ask whether the engine is busy.
        b.engine->busy = true;
        b.engine->name = QStringLiteral("今のページ");
        b.click(key);
        QCOMPARE(b.engine->calls, QStringList{call});
        QCOMPARE(b.poll()->isActive(), pollAfter);
        // The busy title needs a timer tick and is waited for; Stop sets the page name during the
        // click, so it is compared directly.
        if (pollAfter)
            QTRY_COMPARE(b.window->windowTitle(), kBusy);
        else
            QCOMPARE(b.window->windowTitle(), QStringLiteral("今のページ"));
    }

    void busyPoll_showsBusyWhileLoading_thenThePageNameAndStops()
    {
        Browser b;
        // Set before the show, so the first tick of the poll already finds the engine busy.
        b.engine->busy = true;
        b.show();
        QTRY_COMPARE(b.window->windowTitle(), kBusy);
        QVERIFY(b.poll()->isActive());
        b.engine->name = QStringLiteral("特売のページ");
        b.engine->busy = false;
        QTRY_COMPARE(b.window->windowTitle(), QStringLiteral("特売のページ"));
        // No waiting here: the tick that finds the engine idle both sets the name and stops the
        // timer.
        QVERIFY(!b.poll()->isActive());
    }

    void stop_duringLoad_showsPageNameAtOnce_andNoMoreBusy()
    {
        Browser b;
        b.engine->busy = true;
        b.show();
        QTRY_COMPARE(b.window->windowTitle(), kBusy);
        // The name must be in place before the click, because Stop reads it at once. The fake
        // stays busy, so a poll still running would bring the busy title back within the 30 ms
        // wait below.
        b.engine->name = QStringLiteral("途中のページ");
        b.click(QStringLiteral("Stop"));
        QCOMPARE(b.window->windowTitle(), QStringLiteral("途中のページ"));
        QVERIFY(!b.poll()->isActive());
        QTest::qWait(30);
        QCOMPARE(b.window->windowTitle(), QStringLiteral("途中のページ"));
        QCOMPARE(b.engine->calls.last(), QStringLiteral("Stop"));
    }

    // Reported addresses are in the order the engine finishes them, expected entries from the top
    // of the list down. The load has already entered the start address, so it is at the bottom
    // even in rows that do not report it.
    void history_data()
    {
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the start address as reported") << QStringList{kStart} << QStringList{kStart};
        QTest::newRow("newest first") << QStringList{kStart, "https://b.jp/", "https://c.jp/"}
                                      << QStringList{"https://c.jp/", "https://b.jp/", kStart};
        QTest::newRow("a revisited address moves to the top, once")
            << QStringList{kStart, "https://b.jp/", "https://c.jp/", "https://b.jp/"}
            << QStringList{"https://b.jp/", "https://c.jp/", kStart};
        QTest::newRow("the same address twice in a row")
            << QStringList{"https://b.jp/", "https://b.jp/"} << QStringList{"https://b.jp/", kStart};
        QTest::newRow("the last entry moves up") << QStringList{"https://b.jp/", "https://c.jp/", kStart}
                                                 << QStringList{kStart, "https://c.jp/", "https://b.jp/"};
        QTest::newRow("equal means exactly equal")
            << QStringList{"https://B.jp/", "https://b.jp/"} << QStringList{"https://b.jp/", "https://B.jp/", kStart};
    }
    void history()
    {
        QFETCH(QStringList, reported);
        QFETCH(QStringList, expected);
        Browser b;
        b.show();
        // For the row with a revisited address the list goes from start, to b/start, to c/b/start,
        // to b/c/start: the old entry is taken out before the address is put on top.
        for (const QString& address : reported)
            b.engine->complete(address, QStringLiteral("題 ") + address);
        QCOMPARE(entries(b.box()), expected);
        QCOMPARE(b.box()->currentIndex(), 0);
        QCOMPARE(b.box()->currentText(), reported.last());
        QCOMPARE(b.window->windowTitle(), QStringLiteral("題 ") + reported.last());
        // Rearranging the list starts no navigation.
        QCOMPARE(b.engine->calls, QStringList{"Navigate " + kStart});
    }

    void downloadFinished_showsThePageName_historyUnchanged()
    {
        Browser b;
        b.show();
        b.engine->name = QStringLiteral("ダウンロード元");
        // Emitted by hand and compared without waiting, so the title must be set by the signal's
        // handler and not by the poll.
        Q_EMIT b.engine->downloadFinished();
        QCOMPARE(b.window->windowTitle(), QStringLiteral("ダウンロード元"));
        QCOMPARE(entries(b.box()), QStringList{kStart});
    }

    void enter_navigatesToTheTypedText_onlyTheReportedAddressIsListed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("enterKey");
        QTest::newRow("a new address, Return") << "kakaku.com" << int(Qt::Key_Return);
        QTest::newRow("a new address, keypad Enter") << "kakaku.com" << int(Qt::Key_Enter);
        // A completing edit field would extend this to the full start address; the typed text has
        // to reach the engine as it is.
        QTest::newRow("a prefix of an entry") << "https://start" << int(Qt::Key_Return);
        // Text equal to an entry must lead to one navigation, not one for the entry and another
        // for the key.
        QTest::newRow("an entry's own text") << kStart << int(Qt::Key_Return);
    }
    void enter_navigatesToTheTypedText_onlyTheReportedAddressIsListed()
    {
        QFETCH(QString, typed);
        QFETCH(int, enterKey);
        Browser b;
        b.show();
        b.engine->complete(kStart, QStringLiteral("はじめ"));
        // Forgets the navigation of the load, so the list holds just what Enter causes.
        b.engine->calls.clear();

        b.clickIntoAddressBox();
        Browser::typeAtFocus(typed);
        QCOMPARE(b.edit()->text(), typed);
        Browser::keyAtFocus(Qt::Key(enterKey));
        QCOMPARE(b.engine->calls, QStringList{"Navigate " + typed});
        // The typed text is not entered in the list; the address is added once the engine reports
        // where it arrived.
        QCOMPARE(entries(b.box()), QStringList{kStart});
        QVERIFY(b.poll()->isActive());

        const QString reported = QStringLiteral("https://kakaku.com/");
        b.engine->complete(reported, QStringLiteral("価格"));
        QCOMPARE(entries(b.box()), (QStringList{reported, kStart}));
        QCOMPARE(b.edit()->text(), reported);
        // Showing the reported address changes the list and the edit text, and neither may start a
        // second navigation.
        QCOMPARE(b.engine->calls.size(), 1);
    }

    void otherKeys_editTheText()
    {
        Browser b;
        b.show();
        b.clickIntoAddressBox();
        Browser::typeAtFocus(QStringLiteral("abc"));
        Browser::keyAtFocus(Qt::Key_Backspace);
        Browser::keyAtFocus(Qt::Key_Tab);
        QCOMPARE(b.edit()->text(), QStringLiteral("ab"));
        // The one call is the load's: neither the editing keys nor leaving the box with Tab
        // navigates.
        QCOMPARE(b.engine->calls.size(), 1);
    }

    void selectingAnEntry_navigatesToIt()
    {
        Browser b;
        b.show();
        // After this the list is b.jp above the start address with b.jp current, so one Down lands
        // on the start address.
        b.engine->complete(QStringLiteral("https://b.jp/"), QStringLiteral("B"));
        b.engine->calls.clear();
        // The arrow keys pick the next entry of the list, as a pick from the drop-down does.
        b.clickIntoAddressBox();
        Browser::keyAtFocus(Qt::Key_Down);
        QCOMPARE(b.box()->currentText(), kStart);
        QCOMPARE(b.engine->calls, QStringList{"Navigate " + kStart});
        QVERIFY(b.poll()->isActive());
    }

    void altA_focusesTheAddressBox()
    {
        Browser b;
        b.show();
        QApplication::setActiveWindow(b.window.get());
        QVERIFY(QTest::qWaitForWindowActive(b.window.get()));
        // The focus is put elsewhere first, so the shortcut has to move it.
        b.view()->setFocus();
        QTest::keyClick(b.window.get(), Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(b.box()->hasFocus());
    }

    void moduleMissing_noWindowAndTheUserIsTold()
    {
        FakeMessageBoxes boxes;
        BrowserHost host(boxes, QStringLiteral("/nonexistent/kaimonocho"));
        QWidget opener;
        QCOMPARE(host.openBrowserWindow(&opener, kStart), nullptr);
        QCOMPARE(boxes.shown.size(), 1);
        // Just the beginning is compared, which leaves room for a reason after it.
        QVERIFY(boxes.shown.first().startsWith(u"ブラウザーの部品を読み込めないため、ホームページを開けません。"));
        QCOMPARE(boxes.parents, QList<const QWidget*>{&opener});
    }

    // Without the browser package the home page opens in the desktop's browser, through Qt's own way of opening one.
    void moduleMissing_homePageOpensInTheDesktopsBrowser()
    {
        FakeMessageBoxes boxes;
        OpenedUrls desktop;
        // The handler is registered for the home page's own scheme, so the request ends in the
        // recorder and no real browser starts.
        QDesktopServices::setUrlHandler(QUrl(kHomePage).scheme(), &desktop, "open");
        BrowserHost host(boxes, QStringLiteral("/nonexistent/kaimonocho"));
        host.openHomePage(nullptr);
        host.openHomePage(nullptr);
        // The handler is global to the process and points at a local object, so it must be removed
        // before desktop goes out of scope.
        QDesktopServices::unsetUrlHandler(QUrl(kHomePage).scheme());
        QCOMPARE(desktop.urls, QList<QUrl>({QUrl(kHomePage), QUrl(kHomePage)}));
        QCOMPARE(boxes.shown, QStringList());
    }

    void moduleMissing_noDesktopBrowser_saysSoWithTheAddress()
    {
        FakeMessageBoxes boxes;
        // The third argument takes the place of the desktop's opener; returning false means that
        // nothing could open the address.
        BrowserHost host(boxes, QStringLiteral("/nonexistent/kaimonocho"), [](const QUrl&) { return false; });
        QWidget opener;
        host.openHomePage(&opener);
        const QString told = QStringLiteral("ホームページを開くブラウザーが見つかりません。\n") + kHomePage;
        QCOMPARE(boxes.shown, QStringList(told));
        QCOMPARE(boxes.parents, QList<const QWidget*>{&opener});
    }

    // A module that is there but does not load is reported, not hidden behind another browser.
    void moduleBroken_saysSoAndOpensNoOtherBrowser()
    {
        QTemporaryDir folder;
        // The file bears the module's name but holds plain text, so it is found and then fails to
        // load, unlike the missing folder in the tests above.
        QFile module(folder.filePath(QStringLiteral("kaimonocho_browser.so")));
        QVERIFY(module.open(QIODevice::WriteOnly));
        module.write("not a library");
        module.close();
        FakeMessageBoxes boxes;
        int desktopOpened = 0;
        // Counts the call and returns true, as a desktop that opened the page would. The count
        // must stay zero.
        BrowserHost host(boxes, folder.path(), [&desktopOpened](const QUrl&) { return ++desktopOpened > 0; });
        QWidget opener;
        host.openHomePage(&opener);
        QCOMPARE(desktopOpened, 0);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown.first().startsWith(u"ブラウザーの部品を読み込めないため、ホームページを開けません。"));
    }
};

// This macro creates the QApplication that the widgets need before the tests run.
QTEST_MAIN(TestFrmBrowser)
#include "tst_frmbrowser.moc"
