// The manual pages against the programs they describe: every option and every exit status that
// --help names is in the English and the Japanese page, the synopsis is the usage the program
// prints, and groff renders each page without a warning and without breaking a word with a
// hyphen. The pages are the ones the build installs (version filled in, Japanese line breaks
// marked).
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {})
{
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, args);
    process.closeWriteChannel();
    Run result;
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString pagePath(const QString &language, const QString &page)
{
    return QStringLiteral(ZORVIK_MAN_DIR "/")
        + (language == QLatin1String("en") ? QString() : language + QLatin1Char('/')) + page;
}

// The page as a terminal of the given width shows it; warnings go to *warnings.
QString render(const QString &path, int columns, QString *warnings)
{
    const Run result = run(QStringLiteral("groff"),
                           {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-k"),
                            QStringLiteral("-ww"), QStringLiteral("-P-c"), QStringLiteral("-rLL=%1n").arg(columns),
                            QStringLiteral("-rLT=%1n").arg(columns), path});
    // "cannot adjust line" only says that a line could not be justified to both margins, which
    // ragged Japanese lines need not be; every other warning counts.
    static const QRegularExpression adjust(QStringLiteral("^.*cannot adjust line\\n?"),
                                           QRegularExpression::MultilineOption);
    if (warnings)
        *warnings =
            result.exitCode == 0 ? QString(result.err).remove(adjust) : QStringLiteral("groff failed: ") + result.err;
    // No bold or underline: the text as read.
    QString text = result.out;
    text.remove(QRegularExpression(QStringLiteral(".\\x08")));
    return text;
}

// The part of a rendered page under the heading, up to the next heading.
QString section(const QString &text, const QString &heading)
{
    const QRegularExpression start(QStringLiteral("^") + QRegularExpression::escape(heading) + QStringLiteral("$"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = start.match(text);
    if (!match.hasMatch())
        return QString();
    const QRegularExpression next(QStringLiteral("^\\S"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch end = next.match(text, match.capturedEnd() + 1);
    return text.mid(match.capturedEnd(), end.hasMatch() ? end.capturedStart() - match.capturedEnd() : -1);
}

QString collapsed(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// What a program's help says: its options (from the option lists), its usage lines and its exit
// statuses.
struct Help {
    QStringList options;
    QStringList usage;
    QStringList statuses;
    QString text;
};

Help readHelp(const QString &program, const QList<QStringList> &calls)
{
    // Asked once per program: the window program takes a while to start.
    static QHash<QString, Help> known;
    if (known.contains(program))
        return known.value(program);
    Help &help = known[program];
    static const QRegularExpression option(QStringLiteral("^\\s+(?:(-[A-Za-z]), )?(--[a-z][a-z-]*)"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression usage(QStringLiteral("^(?:使い方:)?\\s+(zorvik(?:-cli)? .*)$"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression status(QStringLiteral("^\\s+([0-9]+|128\\+n)\\s"),
                                           QRegularExpression::MultilineOption);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QStringList &args : calls) {
        const Run result = run(program, args, env);
        if (result.exitCode != 0 || result.out.isEmpty())
            return help = Help();
        help.text += result.out;
        for (auto it = option.globalMatch(result.out); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            help.options << match.captured(1) << match.captured(2);
        }
        for (auto it = usage.globalMatch(result.out); it.hasNext();)
            help.usage << collapsed(it.next().captured(1));
        const int statuses = int(result.out.indexOf(QStringLiteral("終了ステータス")));
        for (auto it = status.globalMatch(result.out.mid(qMax(statuses, 0))); statuses >= 0 && it.hasNext();)
            help.statuses << it.next().captured(1);
    }
    help.options.removeAll(QString());
    help.options.removeDuplicates();
    help.usage.removeDuplicates();
    help.statuses.removeDuplicates();
    return help;
}

} // namespace

class TestManPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty())
            QSKIP("groff is not installed (package groff-base)");
    }

    void pagesMatchTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("synopsisHeading");
        QTest::addColumn<QString>("statusHeading");
        for (const char *language : {"en", "ja"}) {
            const bool en = QByteArray(language) == "en";
            const QString synopsis = en ? QStringLiteral("SYNOPSIS") : QStringLiteral("書式");
            const QString status = en ? QStringLiteral("EXIT STATUS") : QStringLiteral("終了ステータス");
            QTest::addRow("zorvik-cli, %s", language)
                << ZORVIK_CLI_PATH << "zorvik-cli.1" << language << synopsis << status;
            QTest::addRow("zorvik, %s", language) << ZORVIK_APP_PATH << "zorvik.1" << language << synopsis << status;
        }
    }
    void pagesMatchTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(QString, page);
        QFETCH(QString, language);
        QFETCH(QString, synopsisHeading);
        QFETCH(QString, statusHeading);
        const bool cli = page == QLatin1String("zorvik-cli.1");
        const Help help = readHelp(program,
                                   cli ? QList<QStringList>{{QStringLiteral("--help")},
                                                            {QStringLiteral("split"), QStringLiteral("--help")},
                                                            {QStringLiteral("join"), QStringLiteral("--help")}}
                                       : QList<QStringList>{{QStringLiteral("--help")}});
        if (!cli && help.options.isEmpty())
            QSKIP("zorvik --help prints no help here");
        QVERIFY2(!help.options.isEmpty(), qPrintable(program + QStringLiteral(" --help prints no options")));

        QString warnings;
        const QString text = render(pagePath(language, page), 200, &warnings);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
        // Every option, as an ASCII word a reader can copy (an unescaped "-" renders as a hyphen).
        for (const QString &option : help.options) {
            const QRegularExpression word(QStringLiteral("(^|[^-A-Za-z])") + QRegularExpression::escape(option)
                                              + QStringLiteral("($|[^-A-Za-z])"),
                                          QRegularExpression::MultilineOption);
            QVERIFY2(word.match(text).hasMatch(), qPrintable(option + QStringLiteral(" is missing")));
        }
        // The synopsis is the usage, line for line.
        const QString synopsis = collapsed(section(text, synopsisHeading));
        for (const QString &line : help.usage) {
            // The full forms; "[オプション]" and "--help | --version" lines say less than they do.
            if (line.contains(QStringLiteral("オプション")) || line.contains(QLatin1String("--help")))
                continue;
            QVERIFY2(synopsis.contains(line), qPrintable(line + QStringLiteral(" is not in: ") + synopsis));
        }
        const QString statuses = section(text, statusHeading);
        for (const QString &status : help.statuses)
            QVERIFY2(
                QRegularExpression(QStringLiteral("^\\s+") + QRegularExpression::escape(status) + QStringLiteral("\\b"),
                                   QRegularExpression::MultilineOption)
                    .match(statuses)
                    .hasMatch(),
                qPrintable(QStringLiteral("exit status %1 is missing").arg(status)));
    }

    // A killed join keeps the old target, but for one case: a target written over in place (other
    // hard links, a folder that takes no new file, ...), which SIGKILL or a power cut leaves
    // partly overwritten. Every text that makes the promise names that case.
    void killedJoinPromisesNameTheWriteInPlace_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("english");
        QTest::newRow("zorvik-cli join --help") << "help" << false;
        for (const char *page : {"zorvik-cli.1", "zorvik.1"})
            for (const char *language : {"en", "ja"})
                QTest::addRow("%s, %s", page, language)
                    << pagePath(QString::fromLatin1(language), QString::fromLatin1(page))
                    << (QByteArray(language) == "en");
        QTest::newRow("the window's help page") << ZORVIK_SOURCE_DIR "/resources/help/zorvik.html" << false;
        QTest::newRow("README") << ZORVIK_SOURCE_DIR "/README.md" << true;
    }
    void killedJoinPromisesNameTheWriteInPlace()
    {
        QFETCH(QString, where);
        QFETCH(bool, english);
        QString text;
        if (where == QLatin1String("help")) {
            text = run(QStringLiteral(ZORVIK_CLI_PATH), {QStringLiteral("join"), QStringLiteral("--help")}).out;
        } else if (where.endsWith(QLatin1String(".1"))) {
            // One long line per paragraph, so that no phrase is broken.
            text = render(where, 1000, nullptr);
        } else {
            QFile file(where);
            QVERIFY(file.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(file.readAll());
        }
        text = collapsed(text);
        QVERIFY2(!text.isEmpty(), qPrintable(where));
        for (const QString &phrase : {QStringLiteral("SIGKILL"),
                                      english ? QStringLiteral("power cut") : QStringLiteral("停電")})
            QVERIFY2(text.contains(phrase), qPrintable(phrase + QStringLiteral(" is not in ") + where));
    }

    // Narrow and wide terminals alike: no word broken with a hyphen (groff does it to names such
    // as TARGET and report.doc unless told not to), and no line it cannot break.
    void noHyphenatedWords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("columns");
        for (const char *page : {"zorvik.1", "zorvik-cli.1"})
            for (const char *language : {"en", "ja"})
                for (const int columns : {60, 80, 120})
                    QTest::addRow("%s, %s, %d columns", page, language, columns)
                        << pagePath(QString::fromLatin1(language), QString::fromLatin1(page)) << columns;
    }
    void noHyphenatedWords()
    {
        QFETCH(QString, path);
        QFETCH(int, columns);
        QString warnings;
        const QString text = render(path, columns, &warnings);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
        const QRegularExpression broken(QStringLiteral("[A-Za-z][-\\x{2010}]$"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = broken.match(text);
        QVERIFY2(!match.hasMatch(), qPrintable(match.captured(0)));
    }
};

QTEST_GUILESS_MAIN(TestManPages)
#include "test_ManPages.moc"
