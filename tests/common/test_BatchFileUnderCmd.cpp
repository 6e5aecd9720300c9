#include "common/BatchFile.h"
#include "common/Texts.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The batch file as the receiver runs it: Wine's cmd.exe, reading the file in code page 932 under
// a Japanese locale. Starting Wine in a new prefix takes a minute, so every case shares one
// prefix, made once per run in a temporary folder and removed with it. Where Wine is not
// installed the whole program is skipped (exit 77).

namespace {

bool g_skipped = false;

QStringList Pieces(const QString &stem, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << stem + QString::asprintf(".%.3d", i);
    return names;
}

} // namespace

class TestBatchFileUnderCmd : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    bool m_prefixMade = false;
    int m_runs = 0;

    // Runs program with args in folder under the test's Wine environment, standard input closed
    // (so that "pause" returns at once); false when it did not end within timeoutMs.
    bool run(const QString &program, const QStringList &args, const QString &folder, int timeoutMs, int *exitCode,
             QByteArray *output)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(folder);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program, args);
        if (!p.waitForStarted())
            return false;
        p.closeWriteChannel();
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        *output = p.readAllStandardOutput();
        return true;
    }

    // A Japanese UTF-8 locale for Wine: the system's, or one built into the test folder.
    bool japaneseLocale(QString *why)
    {
        QProcess list;
        list.start(QStringLiteral("locale"), {QStringLiteral("-a")});
        if (list.waitForFinished(30000) && list.readAllStandardOutput().toLower().contains("ja_jp.utf8")) {
            m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ja_JP.UTF-8"));
            return true;
        }
        const QString localeDir = m_dir.filePath(QStringLiteral("locale"));
        QDir().mkpath(localeDir);
        QProcess make;
        make.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("ja_JP"), QStringLiteral("-f"),
                                                 QStringLiteral("UTF-8"), localeDir + QStringLiteral("/ja_JP.UTF-8")});
        if (!make.waitForFinished(300000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0) {
            *why = QStringLiteral("no Japanese locale, and localedef could not make one: ")
                + QString::fromLocal8Bit(make.readAllStandardError());
            return false;
        }
        m_env.insert(QStringLiteral("LOCPATH"), localeDir);
        m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ja_JP.UTF-8"));
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty()) {
            g_skipped = true;
            QSKIP("Wine is not installed: the batch file is not run under cmd.exe here");
        }
        QString why;
        if (!japaneseLocale(&why)) {
            g_skipped = true;
            QSKIP(qPrintable(why));
        }
        m_env.insert(QStringLiteral("WINEPREFIX"), m_dir.filePath(QStringLiteral("prefix")));
        m_env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // No Mono or Gecko to offer, no window to open.
        m_env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        int code = -1;
        QByteArray out;
        const bool made =
            run(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("exit 0")},
                m_dir.path(), 600000, &code, &out);
        m_prefixMade = true;
        if (!made || code != 0) {
            g_skipped = true;
            QSKIP("Wine is installed but cmd.exe did not start under it");
        }
        // A server that stays until cleanupTestCase: each case then starts cmd.exe in seconds.
        QVERIFY(run(QStringLiteral("wineserver"), {QStringLiteral("-p")}, m_dir.path(), 60000, &code, &out));
    }

    void cleanupTestCase()
    {
        // Our prefix's server only; it would otherwise linger a few seconds after the last run.
        if (!m_prefixMade)
            return;
        int code = -1;
        QByteArray out;
        run(QStringLiteral("wineserver"), {QStringLiteral("-k")}, m_dir.path(), 60000, &code, &out);
    }

    // Every piece there: the file is joined, as before. One missing, wherever it stands: the
    // batch names it, makes no target and no work file, deletes nothing and exits with 1.
    void joinsOrRefuses_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("missing"); // index of the piece taken away; -1: none

        const QStringList three = Pieces(QStringLiteral("report"), 3);
        QTest::newRow("all three there") << three << "report.doc" << -1;
        QTest::newRow("the middle one of three missing") << three << "report.doc" << 1;
        // Sixteen long names pass 200 bytes: the commands go through the work files.
        const QStringList sixteen = Pieces(QStringLiteral("a long report name"), 16);
        QTest::newRow("sixteen with work files, all there") << sixteen << "a long report name.doc" << -1;
        QTest::newRow("sixteen, the first missing") << sixteen << "a long report name.doc" << 0;
        QTest::newRow("sixteen, one behind the work-file step missing") << sixteen << "a long report name.doc" << 15;
        const QStringList japanese = Pieces(QStringLiteral("表ソ予算"), 3);
        QTest::newRow("Japanese, trail byte 0x5C, all there") << japanese << "表ソ予算.xls" << -1;
        QTest::newRow("Japanese, the last missing") << japanese << "表ソ予算.xls" << 2;
        const QStringList hostile = Pieces(QStringLiteral("100% & ^(x)! %~f %1;,="), 3);
        QTest::newRow("% & ^ ( ) ! all there") << hostile << "100% & ^(x)! %~f %1;,=.bin" << -1;
        QTest::newRow("% & ^ ( ) !, one missing") << hostile << "100% & ^(x)! %~f %1;,=.bin" << 1;
    }
    void joinsOrRefuses()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, target);
        QFETCH(int, missing);
        QString reason;
        QVERIFY2(checkBatchNames(pieces, target, &reason), qPrintable(reason));

        const QString folder = m_dir.filePath(QStringLiteral("run-%1").arg(++m_runs));
        QVERIFY(QDir().mkpath(folder));
        QByteArray whole;
        QStringList expected{QStringLiteral("j.bat")};
        for (int i = 0; i < pieces.size(); ++i) {
            const QByteArray content = QByteArray::number(i) + QByteArray(100 + i, char('a' + i % 26));
            whole += content;
            if (i == missing)
                continue;
            QVERIFY(writeFile(folder + QLatin1Char('/') + pieces.at(i), content));
            expected << pieces.at(i);
        }
        platform::Failure failure;
        QVERIFY2(writeBatchFile(folder + QStringLiteral("/j.bat"), buildBatchFileText(pieces, target), &failure),
                 qPrintable(failure.reasons(QStringLiteral(": "))));

        int code = -1;
        QByteArray out;
        QVERIFY(run(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("j.bat")},
                    folder, 300000, &code, &out));
        if (missing < 0)
            expected << target;
        expected.sort();
        QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        found.sort();
        QCOMPARE(found, expected);
        if (missing < 0) {
            QCOMPARE(code, 0);
            QCOMPARE(readFile(folder + QLatin1Char('/') + target), whole);
        } else {
            QCOMPARE(code, 1);
            QByteArray message;
            QVERIFY(encodeCp932(
                texts::BatchPieceMissing.arg(QLatin1Char('"') + pieces.at(missing) + QLatin1Char('"')), &message));
            QVERIFY2(out.contains(message), out.constData());
        }
    }

    // The batch file of a split of standard input (tar c DIR | zorvik-cli split ... -) rebuilds
    // the stream's bytes under the name given for them.
    void rebuildsASplitStream()
    {
        const QString folder = m_dir.filePath(QStringLiteral("stream"));
        QVERIFY(QDir().mkpath(folder));
        QByteArray content;
        for (int i = 0; i < 4321; ++i)
            content.append(char(i * 7 + i / 256));
        QProcess split;
        split.setWorkingDirectory(folder);
        split.start(QStringLiteral(ZORVIK_CLI_PATH),
                    {QStringLiteral("split"), QStringLiteral("-s"), QStringLiteral("1000"), QStringLiteral("-b"),
                     QStringLiteral("backup.bat"), QStringLiteral("--name"), QStringLiteral("backup.tar"),
                     QStringLiteral("-"), QStringLiteral(".")});
        split.write(content);
        split.closeWriteChannel();
        QVERIFY(split.waitForFinished(60000));
        QVERIFY2(split.exitCode() == 0, split.readAllStandardError().constData());

        int code = -1;
        QByteArray out;
        QVERIFY(run(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("backup.bat")},
                    folder, 300000, &code, &out));
        QCOMPARE(code, 0);
        QCOMPARE(readFile(folder + QStringLiteral("/backup.tar")), content);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestBatchFileUnderCmd tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = QTest::qExec(&tc, argc, argv);
    return result == 0 && g_skipped ? 77 : result;
}

#include "test_BatchFileUnderCmd.moc"
