// zorvik-cli's progress: the line a terminal shows and how it fits the terminal's width, a rate
// that leaves out the time spent at a question, and how much a run writes with --progress and -q.
#include "Cli.h"
#include "CliFolder.h"
#include "Progress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

class TestProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progressLine_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("line");
        const qint64 mib = 1024 * 1024;
        QTest::newRow("nothing yet") << qint64(0) << qint64(0) << "分割 1/3  0 B / 25.0 MiB";
        QTest::newRow("inside the second piece")
            << 15 * mib << qint64(1000) << "分割 2/3  15.0 MiB / 25.0 MiB  15.0 MiB/s  残り 0:01";
        QTest::newRow("a piece just finished")
            << 10 * mib << qint64(2000) << "分割 2/3  10.0 MiB / 25.0 MiB  5.0 MiB/s  残り 0:03";
        QTest::newRow("all done") << 25 * mib << qint64(5000) << "分割 3/3  25.0 MiB / 25.0 MiB  5.0 MiB/s  残り 0:00";
    }
    void progressLine()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, line);
        const qint64 mib = 1024 * 1024;
        QCOMPARE(cli::Progress::lineFor(QStringLiteral("分割"), {10 * mib, 10 * mib, 5 * mib}, done, elapsedMs), line);
    }

    // A split of standard input: no count of pieces, no total and no time left, which nobody
    // knows; a piece just filled is the last one counted, since the next may never come.
    void openEndedProgressLine_data()
    {
        QTest::addColumn<qint64>("pieceSize");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<QString>("line");
        const qint64 mib = 1024 * 1024;
        QTest::newRow("nothing yet") << 10 * mib << qint64(0) << "分割 1  0 B";
        QTest::newRow("a piece just filled") << 10 * mib << 10 * mib << "分割 1  10.0 MiB  5.0 MiB/s";
        QTest::newRow("one byte into the next") << 10 * mib << 10 * mib + 1 << "分割 2  10.0 MiB  5.0 MiB/s";
        QTest::newRow("pieces of 4 GiB - 1") << qint64(4294967295) << (qint64(9) << 30) << "分割 3  9.0 GiB  4.5 GiB/s";
    }
    void openEndedProgressLine()
    {
        QFETCH(qint64, pieceSize);
        QFETCH(qint64, done);
        QFETCH(QString, line);
        QCOMPARE(cli::Progress::openEndedLineFor(QStringLiteral("分割"), pieceSize, done, done > 0 ? 2000 : 0), line);
    }

    // On a narrow terminal the line loses its last parts whole, and never takes the last column
    // (some terminals wrap there, and a wrapped line is redrawn on a new line each time).
    void progressLineFitsTheTerminal_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("line");
        const QString all = QStringLiteral("分割 2/3  15.0 MiB / 25.0 MiB  15.0 MiB/s  残り 0:01");
        QTest::newRow("no limit") << 0 << all;
        QTest::newRow("wide") << 200 << all;
        QTest::newRow("just wide enough") << 53 << all;
        QTest::newRow("one column short: no time left") << 52 << "分割 2/3  15.0 MiB / 25.0 MiB  15.0 MiB/s";
        QTest::newRow("40 columns: bytes only") << 40 << "分割 2/3  15.0 MiB / 25.0 MiB";
        QTest::newRow("20 columns: the piece only") << 20 << "分割 2/3";
        QTest::newRow("5 columns: cut") << 5 << "分割";
    }
    void progressLineFitsTheTerminal()
    {
        QFETCH(int, columns);
        QFETCH(QString, line);
        const qint64 mib = 1024 * 1024;
        const QString shown =
            cli::Progress::lineFor(QStringLiteral("分割"), {10 * mib, 10 * mib, 5 * mib}, 15 * mib, 1000, columns);
        QCOMPARE(shown, line);
        if (columns > 0)
            QVERIFY(cli::Progress::columnsOf(shown) <= columns - 1);
    }

    // The rate counts the time spent copying, not the time the user took to answer.
    void rateLeavesOutQuestionTime()
    {
        cli::Progress progress(QStringLiteral("分割"), {1000});
        QElapsedTimer clock;
        clock.start();
        progress.start();
        cli::waitForAnswer(true);
        QTest::qSleep(300);
        cli::waitForAnswer(false);
        const qint64 active = progress.activeMs();
        progress.stop();
        QVERIFY2(clock.elapsed() >= 300, "the wait did not happen");
        QVERIFY2(active < clock.elapsed() - 250, qPrintable(QString::number(active)));
    }

    // --quiet leaves only errors; --progress shows progress even without a terminal, as plain
    // lines a log can hold (no carriage return, no escape sequence), and without it a pipe gets
    // no progress text at all.
    void outputLevels_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<bool>("completion");
        QTest::newRow("default on a pipe") << QStringList{} << false << true;
        QTest::newRow("--progress") << QStringList{"--progress"} << true << true;
        QTest::newRow("--quiet") << QStringList{"-q"} << false << false;
        QTest::newRow("--quiet wins over --progress") << QStringList{"-q", "--progress"} << false << false;
    }
    void outputLevels()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, progress);
        QFETCH(bool, completion);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("s.bin")), QByteArray(3 * 1024 * 1024, 'x')));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const CliRun result = run(QStringList{QStringLiteral("split"), QStringLiteral("-s"), QStringLiteral("1M")}
                                      + options + QStringList{QStringLiteral("s.bin"), QStringLiteral("out")},
                                  dir.path());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err.contains(QStringLiteral("分割 3/3  3.0 MiB / 3.0 MiB")), progress);
        QVERIFY2(!result.err.contains(QLatin1Char('\r')) && !result.err.contains(QLatin1Char('\033')),
                 qPrintable(result.err));
        QCOMPARE(result.err.contains(QStringLiteral("ファイルの分割か完了しました。")), completion);
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("out"))).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestProgress)
#include "test_Progress.moc"
