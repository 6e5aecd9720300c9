// The zorvik program itself, started as a user or a session manager starts it: it ends when told
// to by a signal, whatever it shows. (Its --help and --version: test_HelpAndVersion.)
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Whether the process has its own handlers for the stop signals yet: from then on a signal is
// the program's to handle, not the default action's, which would end it anyway.
bool catchesStopSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        const quint64 caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
        const quint64 wanted = (1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1)) | (1ULL << (SIGHUP - 1));
        return (caught & wanted) == wanted;
    }
    return false;
}

} // namespace

class TestWindowProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // SIGTERM, SIGINT and SIGHUP end the program within seconds, also while an error box that
    // comes before the event loop is up, and it dies by the signal, as a well-behaved program
    // does. (While a worker runs or a dialog is open, the window's own tests drive it.)
    void endsWhenTold_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("idle window, SIGTERM") << QStringList{} << int(SIGTERM);
        QTest::newRow("idle window, SIGHUP") << QStringList{} << int(SIGHUP);
        QTest::newRow("error box before the event loop, SIGTERM") << QStringList{"/no/such/file"} << int(SIGTERM);
        QTest::newRow("error box before the event loop, SIGINT") << QStringList{"/no/such/file"} << int(SIGINT);
        QTest::newRow("box after --, SIGHUP") << QStringList{"/no/such/file", "--", "-also-gone"} << int(SIGHUP);
        // After "--" every word names a file, Qt's own option names too: a file "-platform" is
        // not Qt's option to load the plugin "nosuch", which would abort the program.
        QTest::newRow("Qt's options after -- are files, SIGTERM")
            << QStringList{"--", "-platform", "nosuch", "-reverse"} << int(SIGTERM);
    }
    void endsWhenTold()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, signalNumber);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZORVIK_APP_PATH), arguments);
        QVERIFY(process.waitForStarted(20000));
        QTRY_VERIFY_WITH_TIMEOUT(catchesStopSignals(process.processId()), 20000);
        QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
        const bool ended = process.waitForFinished(5000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        QVERIFY2(ended, "still running 5 s after the signal");
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), signalNumber);
    }
};

QTEST_GUILESS_MAIN(TestWindowProgram)
#include "test_WindowProgram.moc"
