// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

using namespace core;

namespace {

// Turns the program's arguments into a CommandLine: either a start with a folder choice, or a text
// to print with an exit code. main() runs commandLineArguments() and parseCommandLine() before the
// QApplication exists, and passes a result with start == false to finishWithoutStarting(). There
// the exit code also picks the stream, so refusals reach standard error.
constexpr int kUsageError = 2;

QString helpText()
{
    return QStringLiteral(
               "使い方: kaimonocho [オプション] [フォルダー]\n"
               "かいもの帳: 家庭の日々の買い物のための帳面です。\n"
               "\n"
               "オプション:\n"
               "  -h, --help       この使い方を表示します。\n"
               "  -v, --version    バージョンを表示します。\n"
               "  --data-folder    ファイルをユーザーのデータフォルダー（%1）に置きます。\n"
               "                   デスクトップのメニューから起動したときの置き場所です。\n"
               "\n"
               "引数:\n"
               "  フォルダー       ファイルを置くフォルダー（なければ作ります）。ほかの指定より優先します。\n"
               "                   何も指定しなければ、ファイルは作業ディレクトリーに置きます。\n")
        .arg(QDir::toNativeSeparators(userDataLocation()));
}

CommandLine refused(const QString& why)
{
    CommandLine command;
    command.start = false;
    command.exitCode = kUsageError;
    command.output = why + QStringLiteral("\n使い方は「kaimonocho --help」で表示されます。\n");
    return command;
}

CommandLine printed(const QString& text)
{
    CommandLine command;
    command.start = false;
    command.output = text;
    return command;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    // The descriptions are empty because helpText() is written by hand: a new option must be added
    // there too.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption dataFolderOption(QStringLiteral("data-folder"), QString());
    QCommandLineParser parser;
    parser.addOptions({help, version, dataFolderOption});

    // Qt's own messages would be in English: each refusal is worded here.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // Parsing also fails without an unknown name, for instance when a flag is given a value,
        // as in --help=x.
        if (unknown.isEmpty())
            return refused(QStringLiteral("コマンドラインを読み取れませんでした。"));
        // Names come without their dashes: --foo gives "foo" and is shown as --foo, while -foo is
        // read as single letters and reported as -f.
        const QString name = unknown.first();
        return refused(
            QStringLiteral("「%1%2」というオプションはありません。").arg(name.size() == 1 ? u"-" : u"--", name));
    }
    // Tested after the parse, so --help beside an unknown option is refused, but before the
    // folders, so extra folders do not hide the help.
    if (parser.isSet(help))
        return printed(helpText());
    if (parser.isSet(version))
        return printed(QStringLiteral("かいもの帳 %1\n").arg(QStringLiteral(KAIMONOCHO_VERSION)));

    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1)
        return refused(QStringLiteral("フォルダーは一つだけ指定できます。"));

    CommandLine command;
    command.folder.namedFolder = folders.value(0);
    command.folder.userDataFolder = parser.isSet(dataFolderOption);
    // An argument of "" counts as one folder with an empty name, which would otherwise look the
    // same as no folder given.
    if (folders.size() == 1 && command.folder.namedFolder.isEmpty())
        return refused(QStringLiteral("フォルダーの名前が空です。"));
    return command;
}

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    // The program's name in argv[0] stays in, since the parser skips the first entry.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int finishWithoutStarting(const CommandLine& command)
{
    std::FILE* stream = command.exitCode == 0 ? stdout : stderr;
    std::fputs(command.output.toLocal8Bit().constData(), stream);
    std::fflush(stream);
    return command.exitCode;
}

QString userDataLocation()
{
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty location is passed on as empty; joined to the name, it would become a path relative
    // to the working directory.
    return shared.isEmpty() ? QString() : QDir(shared).filePath(QStringLiteral("kaimonocho"));
}
