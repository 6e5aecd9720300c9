// How zorvik-cli reads its command line: short and long options, values attached or apart,
// grouped flags, and "--" ending the options.
#include "Cli.h"

#include <QTest>

// Qt Test calls each slot ending in _data first, then runs the slot of the same name once per row.
// options() takes the command lines that must be accepted, mistakes() those that must be refused.
class TestCliOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("positional");
        QTest::addColumn<QString>("values"); // name=value;... of the options with a value
        QTest::addColumn<QStringList>("flags");
        QTest::newRow("short with a separate value")
            << QStringList{"-s", "4K", "a", "b"} << QStringList{"a", "b"} << "--size=4K" << QStringList{};
        QTest::newRow("short with an attached value")
            << QStringList{"a", "-s4K", "b"} << QStringList{"a", "b"} << "--size=4K" << QStringList{};
        // In -yqb neither y nor q takes a value, so reading goes on to b, which does. Nothing
        // follows b in the group, so its value is the next argument, x.bat, and only "a" is left
        // over.
        QTest::newRow("grouped flags then a value") << QStringList{"-yqb", "x.bat", "a"} << QStringList{"a"}
                                                    << "--batch=x.bat" << QStringList{"--quiet", "--yes"};
        QTest::newRow("long with =") << QStringList{"--size=1M", "a"} << QStringList{"a"} << "--size=1M"
                                     << QStringList{};
        // The first "--" is dropped itself; behind it "-y" sets no flag and a bare "-" is kept as
        // it stands.
        QTest::newRow("after -- all is positional")
            << QStringList{"--", "-y", "-"} << QStringList{"-y", "-"} << "" << QStringList{};
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, positional);
        QFETCH(QString, values);
        QFETCH(QStringList, flags);
        cli::Options options;
        QString error;
        QVERIFY2(cli::parseOptions(args, specs(), &options, &error), qPrintable(error));
        QCOMPARE(options.positional, positional);
        QStringList gotValues;
        for (auto it = options.values.cbegin(); it != options.values.cend(); ++it)
            gotValues << it.key() + QLatin1Char('=') + it.value();
        QCOMPARE(gotValues.join(QLatin1Char(';')), values);
        // Sorted so that the container's own order does not matter; a row must therefore list its
        // flags alphabetically, --quiet before --yes.
        QStringList gotFlags = options.flags.values();
        gotFlags.sort();
        QCOMPARE(gotFlags, flags);
    }

    // Each mistake is told in its own words, naming the option as it was written.
    void mistakes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown short") << QStringList{"-z"} << "-z というオプションはありません。";
        // The name ends at "=", so the message says --sise and not --sise=4K.
        QTest::newRow("unknown long") << QStringList{"a", "--sise=4K"} << "--sise というオプションはありません。";
        // -s is the last argument, so nothing is left to be its value.
        QTest::newRow("short without its value") << QStringList{"a", "-s"} << "オプション -s には値が必要です。";
        QTest::newRow("long without its value")
            << QStringList{"a", "--batch"} << "オプション --batch には値が必要です。";
        QTest::newRow("flag given a value") << QStringList{"--yes=1"} << "オプション --yes には値を指定できません。";
    }
    void mistakes()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        cli::Options options;
        QString told;
        QVERIFY(!cli::parseOptions(args, specs(), &options, &told));
        QCOMPARE(told, error);
    }

private:
    // Each entry is a long name, a short letter and whether a value follows. Results are kept
    // under the long name, so -s4K comes out as --size=4K.
    static QList<cli::OptionSpec> specs()
    {
        return {{QStringLiteral("--size"), QLatin1Char('s'), true},
                {QStringLiteral("--batch"), QLatin1Char('b'), true},
                {QStringLiteral("--yes"), QLatin1Char('y'), false},
                {QStringLiteral("--quiet"), QLatin1Char('q'), false}};
    }
};

// Supplies a main() that needs no display.
QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_CliOptions.moc"
