// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"

#include <QTest>

using namespace core;

// Feeds argument lists to parseCommandLine and checks the CommandLine it returns, without starting
// the program. The cases fall into three outcomes: start with a choice of folder, print text and
// end with exit code 0, or refuse with a message and exit code 2. Qt Test pairs a test with the
// function of the same name ending in _data and runs it once for a row, so a new case needs only a
// new row. Column names and types there must match the QFETCH lines.
class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseCommandLine_choosesWhereTheFilesLive_data();
    void parseCommandLine_choosesWhereTheFilesLive();
    void parseCommandLine_printsHelpOrVersionWithoutStarting_data();
    void parseCommandLine_printsHelpOrVersionWithoutStarting();
    void parseCommandLine_refusesWhatItCannotUse_data();
    void parseCommandLine_refusesWhatItCannotUse();
};

void TestCommandLine::parseCommandLine_choosesWhereTheFilesLive_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("namedFolder");
    QTest::addColumn<bool>("userDataFolder");

    // The program's own name leads the list, as in argv; the first row shows that it is not taken
    // for a folder.
    const QString program = QStringLiteral("kaimonocho");
    QTest::newRow("from a terminal") << QStringList{program} << QString() << false;
    QTest::newRow("the desktop entry's command")
        << QStringList{program, QStringLiteral("--data-folder")} << QString() << true;
    // The tilde comes back as typed: the parser hands the name on without expanding it.
    QTest::newRow("a folder") << QStringList{program, QStringLiteral("~/家計簿")} << QStringLiteral("~/家計簿")
                              << false;
    // The two choices are reported side by side, so the parser does not settle which one wins.
    QTest::newRow("a folder beside the desktop option, either order")
        << QStringList{program, QStringLiteral("/srv/kaimono"), QStringLiteral("--data-folder")}
        << QStringLiteral("/srv/kaimono") << true;
    // Without the "--" a leading dash marks an option, as "-x" among the refused cases shows.
    QTest::newRow("a folder whose name starts with a dash, after --")
        << QStringList{program, QStringLiteral("--"), QStringLiteral("-古い帳面")} << QStringLiteral("-古い帳面")
        << false;
}

void TestCommandLine::parseCommandLine_choosesWhereTheFilesLive()
{
    QFETCH(const QStringList, arguments);
    QFETCH(const QString, namedFolder);
    QFETCH(const bool, userDataFolder);

    const CommandLine command = parseCommandLine(arguments);
    // On failure the parser's own output is printed, which tells why it would not start.
    QVERIFY2(command.start, qPrintable(command.output));
    QCOMPARE(command.folder.namedFolder, namedFolder);
    QCOMPARE(command.folder.userDataFolder, userDataFolder);
    QCOMPARE(command.exitCode, 0);
}

void TestCommandLine::parseCommandLine_printsHelpOrVersionWithoutStarting_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("outputStart");

    const QString program = QStringLiteral("kaimonocho");
    // Just the first line of the help, since the test compares only how the output starts.
    const QString usage = QStringLiteral("使い方: kaimonocho [オプション] [フォルダー]\n");
    const QString version = QStringLiteral("かいもの帳 %1\n").arg(QStringLiteral(KAIMONOCHO_VERSION));
    QTest::newRow("--help") << QStringList{program, QStringLiteral("--help")} << usage;
    // Help wins even where the folder beside it could have been used.
    QTest::newRow("-h beside a folder") << QStringList{program, QStringLiteral("帳面"), QStringLiteral("-h")} << usage;
    QTest::newRow("--version") << QStringList{program, QStringLiteral("--version")} << version;
    QTest::newRow("-v") << QStringList{program, QStringLiteral("-v")} << version;
}

void TestCommandLine::parseCommandLine_printsHelpOrVersionWithoutStarting()
{
    QFETCH(const QStringList, arguments);
    QFETCH(const QString, outputStart);

    const CommandLine command = parseCommandLine(arguments);
    QVERIFY(!command.start);
    QCOMPARE(command.exitCode, 0);
    QVERIFY2(command.output.startsWith(outputStart), qPrintable(command.output));
    // The version rows skip this part, as their output begins with the program's title.
    if (command.output.startsWith(QStringLiteral("使い方"))) {
        // Every option the parser takes is explained.
        for (const char* option : {"-h, --help", "-v, --version", "--data-folder", "フォルダー "})
            QVERIFY2(command.output.contains(QString::fromUtf8(option)), option);
    }
}

void TestCommandLine::parseCommandLine_refusesWhatItCannotUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString program = QStringLiteral("kaimonocho");
    // Begins with a line break, so the reason and the hint stand on two lines; the output is
    // compared whole, down to the last line break.
    const QString hint = QStringLiteral("\n使い方は「kaimonocho --help」で表示されます。\n");
    QTest::newRow("an unknown long option") << QStringList{program, QStringLiteral("--datafolder")}
                                            << QStringLiteral("「--datafolder」というオプションはありません。") + hint;
    QTest::newRow("an unknown short option")
        << QStringList{program, QStringLiteral("-x")} << QStringLiteral("「-x」というオプションはありません。") + hint;
    QTest::newRow("two folders") << QStringList{program, QStringLiteral("a"), QStringLiteral("b")}
                                 << QStringLiteral("フォルダーは一つだけ指定できます。") + hint;
    // An empty argument is refused, while no argument at all starts with an empty namedFolder.
    QTest::newRow("an empty folder name")
        << QStringList{program, QString()} << QStringLiteral("フォルダーの名前が空です。") + hint;
}

void TestCommandLine::parseCommandLine_refusesWhatItCannotUse()
{
    QFETCH(const QStringList, arguments);
    QFETCH(const QString, message);

    const CommandLine command = parseCommandLine(arguments);
    QVERIFY(!command.start);
    // 2 sets a refusal apart from help and version, which also do not start but end with 0.
    QCOMPARE(command.exitCode, 2);
    QCOMPARE(command.output, message);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
