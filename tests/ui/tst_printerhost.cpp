// SPDX-License-Identifier: GPL-3.0-or-later
// The program's printer: Qt's printing library and CUPS come with the print module, loaded at the first print.
#include "app/printerhost.h"
#include "tests/support/fakes.h"
#include "ui/common/look.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace core;

namespace {

const QString kCannotLoad = QStringLiteral("印刷の部品を読み込めないため、印刷できません。\n");

// The libraries this process has mapped, as the loader lists them.
QString mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(maps.readAll());
}

} // namespace

class TestPrinterHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void firstPrint_loadsTheModule_startDoesNot();
    void moduleThatCannotBeLoaded_isReported_data();
    void moduleThatCannotBeLoaded_isReported();
};

void TestPrinterHost::firstPrint_loadsTheModule_startDoesNot()
{
    FakeMessageBoxes boxes;
    boxes.setNextAnswer(false); // no PDF file instead, when the print server does not answer
    PrinterHost host(boxes, QStringLiteral(KAIMONOCHO_PRINT_MODULE_DIR));
    QWidget screen;
    screen.show();
    QApplication::setActiveWindow(&screen);
    host.setWindow(&screen);
    for (const char* library : {"kaimonocho_print.so", "libQt6PrintSupport.so", "libcups.so"})
        QVERIFY2(!mappedLibraries().contains(QLatin1String(library)), library);

    // A print server that answers opens the dialog, which the user cancels.
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    cancel.start(50);
    QVERIFY(!host.confirmPrinter(nullptr));
    cancel.stop();

    for (const char* library : {"kaimonocho_print.so", "libQt6PrintSupport.so", "libcups.so"})
        QVERIFY2(mappedLibraries().contains(QLatin1String(library)), library);
    // The module's printer speaks through the program's boxes, and nothing was said about the module: only, where
    // the print server is not running or does not answer, the offer of a PDF file.
    for (const QString& shown : std::as_const(boxes.shown))
        QVERIFY2(shown.endsWith(u"代わりにPDFファイルに印刷しますか？"), qPrintable(shown));
}

void TestPrinterHost::moduleThatCannotBeLoaded_isReported_data()
{
    QTest::addColumn<QByteArray>("moduleBytes"); // empty: no module in the folder

    QTest::newRow("no module") << QByteArray();
    QTest::newRow("a file that is not a library") << QByteArray("not a library");
}

// The dialog's answer is no, after the message; a print without it fails with the same message, which the screen
// shows: nothing counts as printed.
void TestPrinterHost::moduleThatCannotBeLoaded_isReported()
{
    QFETCH(QByteArray, moduleBytes);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!moduleBytes.isEmpty()) {
        QFile module(folder.filePath(QStringLiteral("kaimonocho_print.so")));
        QVERIFY(module.open(QIODevice::WriteOnly));
        module.write(moduleBytes);
    }
    FakeMessageBoxes boxes;
    PrinterHost host(boxes, folder.path());
    QWidget screen;
    host.setWindow(&screen);

    QVERIFY(!host.confirmPrinter(nullptr));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.parents, QList<const QWidget*>{&screen});
    QVERIFY2(boxes.shown.first().startsWith(kCannotLoad), qPrintable(boxes.shown.first()));
    QVERIFY2(boxes.shown.first().size() > kCannotLoad.size(), "the reason follows");

    const Status printed = host.print({QStringLiteral("今日は水曜日です")});
    QVERIFY(!printed.ok());
    QCOMPARE(printed.message(), boxes.shown.first());
    QCOMPARE(boxes.shown.size(), 1);

    // Each print asks again and tells again: the user is never left without an answer.
    QVERIFY(!host.confirmPrinter(nullptr));
    QCOMPARE(boxes.shown.size(), 2);
}

QTEST_MAIN(TestPrinterHost)
#include "tst_printerhost.moc"
