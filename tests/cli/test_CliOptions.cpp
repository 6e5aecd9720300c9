// How zorvik-cli reads its command line: short and long options, values attached or apart,
// grouped flags, and "--" ending the options.
#include "Cli.h"

#include <QTest>

class TestCliOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("positional");
        QTest::addColumn<QString>("values"); // name=value;... of the options with a value
        QTest::addColumn<QStringList>("flags");
        QTest::newRow("short with a separate value")
            << QStringList{"-s", "4K", "a", "b"} << true << QStringList{"a", "b"} << "--size=4K" << QStringList{};
        QTest::newRow("short with an attached value")
            << QStringList{"a", "-s4K", "b"} << true << QStringList{"a", "b"} << "--size=4K" << QStringList{};
        QTest::newRow("grouped flags then a value") << QStringList{"-yqb", "x.bat", "a"} << true << QStringList{"a"}
                                                    << "--batch=x.bat" << QStringList{"--quiet", "--yes"};
        QTest::newRow("long with =") << QStringList{"--size=1M", "a"} << true << QStringList{"a"} << "--size=1M"
                                     << QStringList{};
        QTest::newRow("after -- all is positional")
            << QStringList{"--", "-y", "-"} << true << QStringList{"-y", "-"} << "" << QStringList{};
        QTest::newRow("unknown short") << QStringList{"-z"} << false << QStringList{} << "" << QStringList{};
        QTest::newRow("short without its value")
            << QStringList{"a", "-s"} << false << QStringList{} << "" << QStringList{};
        QTest::newRow("flag given a value") << QStringList{"--yes=1"} << false << QStringList{} << "" << QStringList{};
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QStringList, positional);
        QFETCH(QString, values);
        QFETCH(QStringList, flags);
        const QList<cli::OptionSpec> specs = {{QStringLiteral("--size"), QLatin1Char('s'), true},
                                              {QStringLiteral("--batch"), QLatin1Char('b'), true},
                                              {QStringLiteral("--yes"), QLatin1Char('y'), false},
                                              {QStringLiteral("--quiet"), QLatin1Char('q'), false}};
        cli::Options options;
        QString error;
        QCOMPARE(cli::parseOptions(args, specs, &options, &error), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(options.positional, positional);
        QStringList gotValues;
        for (auto it = options.values.cbegin(); it != options.values.cend(); ++it)
            gotValues << it.key() + QLatin1Char('=') + it.value();
        QCOMPARE(gotValues.join(QLatin1Char(';')), values);
        QStringList gotFlags = options.flags.values();
        gotFlags.sort();
        QCOMPARE(gotFlags, flags);
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_CliOptions.moc"
