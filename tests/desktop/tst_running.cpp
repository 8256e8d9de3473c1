// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/datafolder.h"
#include "tests/support/testfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

// The program itself, started as a user starts it, on a folder of its own.
class TestRunning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondCopy_onAFolderInUse_touchesNoFile();
    void runningCopy_holdsItsFolderAndIgnoresTheFileSizeSignal();

private:
    void start(QProcess& program, const QString& folder, const QString& home);
};

void TestRunning::start(QProcess& program, const QString& folder, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KAIMONOCHO_PROGRAM), {folder});
    QVERIFY(program.waitForStarted());
}

static QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void TestRunning::secondCopy_onAFolderInUse_touchesNoFile()
{
    QTemporaryDir tmp;
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("家計簿"));
    QVERIFY(QDir().mkpath(folder));
    // This test stands for the first copy.
    const Result<std::unique_ptr<DataFolderLock>> first = lockDataFolder(folder);
    QVERIFY(first.ok());

    QProcess second;
    start(second, folder, tmp.path());
    // It waits in its message box; a copy that went on would have made its files by now.
    second.waitForFinished(3000);
    const QStringList left = entries(folder);
    second.kill();
    second.waitForFinished();
    QCOMPARE(left, QStringList{QString::fromUtf16(kDataFolderLockName)});
}

void TestRunning::runningCopy_holdsItsFolderAndIgnoresTheFileSizeSignal()
{
    QTemporaryDir tmp;
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("家計簿"));
    QProcess program;
    start(program, folder, tmp.path());
    // The last note is made last at load.
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("niti.rtf"))) && !deadline.hasExpired() &&
           program.state() == QProcess::Running)
        QThread::msleep(50);
    QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray lines = status.readAll();
    const Result<std::unique_ptr<DataFolderLock>> second = lockDataFolder(folder);
    program.kill();
    program.waitForFinished();

    QVERIFY(!second.ok());
    const qsizetype at = lines.indexOf("SigIgn:");
    QVERIFY(at >= 0);
    bool read = false;
    const quint64 ignored = lines.mid(at + 7, lines.indexOf('\n', at) - at - 7).trimmed().toULongLong(&read, 16);
    QVERIFY(read);
    QVERIFY2(ignored & (quint64(1) << (SIGXFSZ - 1)), lines.constData());
}

QTEST_GUILESS_MAIN(TestRunning)
#include "tst_running.moc"
