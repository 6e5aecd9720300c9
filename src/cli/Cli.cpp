#include "Cli.h"

#include "common/FailureText.h"
#include "common/Texts.h"
#include "common/Version.h"

#include "platform/Descriptors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "platform/WorkerThread.h"

#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace cli {

namespace {

bool g_quiet = false;
std::function<void()> g_beforeMessage;
std::function<void()> g_waiting;
std::function<void()> g_answered;

// Names are quoted where a message puts them; this is the net below that: a control character
// that still reaches the terminal is shown as an escape rather than obeyed. Line ends stay.
QString withoutControls(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) || c.unicode() == 0x7f
            || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            shown += QStringLiteral("\\%1").arg(uint(c.unicode()), 3, 8, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// The system's reason when the text did not reach the stream, 0 when it did.
int writeTo(FILE *stream, const QString &text)
{
    if (stream == stderr && g_beforeMessage)
        g_beforeMessage();
    const QByteArray bytes = withoutControls(text).toUtf8();
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    const bool flushed = std::fflush(stream) == 0;
    const int err = errno ? errno : EIO;
    // A failed write leaves the stream in error; the next message deserves its own try.
    std::clearerr(stream);
    return written && flushed ? 0 : err;
}

} // namespace

void printError(const QString &text)
{
    // One line per line of the text, each marked as ours, as the standard tools do: a log
    // that interleaves several programs still tells whose complaint a line is.
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    QString lines;
    for (const QString &line : body.split(QLatin1Char('\n')))
        lines += QStringLiteral("zorvik-cli: ") + line + QLatin1Char('\n');
    writeTo(stderr, lines);
}

void printInfo(const QString &text)
{
    if (g_quiet)
        return;
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    writeTo(stderr, body.endsWith(QLatin1Char('\n')) ? body : body + QLatin1Char('\n'));
}

void printPrompt(const QString &text)
{
    writeTo(stderr, text);
}

int printOut(const QString &text)
{
    const int err = standardOutputClosed() ? EBADF : writeTo(stdout, text);
    if (err == 0)
        return ExitDone;
    if (err == EPIPE)
        dieByBrokenPipe();
    printError(lineText(platform::Failure{texts::CannotWriteStandardOutput, QString(), err}));
    return ExitNotDone;
}

bool standardOutputClosed()
{
    return platform::wasClosedAtStart(1);
}

void dieByBrokenPipe()
{
    // SIGPIPE is ignored while we run, so that a reader of our messages that went away cannot
    // stop a split halfway; the reader of the output we were asked for is another matter.
    platform::dieBySignal(SIGPIPE);
}

void setQuiet(bool quiet)
{
    g_quiet = quiet;
}

bool quiet()
{
    return g_quiet;
}

void setBeforeMessage(std::function<void()> clear)
{
    g_beforeMessage = std::move(clear);
}

void setQuestionHooks(std::function<void()> waiting, std::function<void()> answered)
{
    g_waiting = std::move(waiting);
    g_answered = std::move(answered);
}

QString quoted(const QString &argument)
{
    const QString shown = platform::shellQuoted(argument);
    return shown == argument ? QLatin1Char('\'') + argument + QLatin1Char('\'') : shown;
}

void waitForAnswer(bool waiting)
{
    const std::function<void()> &hook = waiting ? g_waiting : g_answered;
    if (hook)
        hook();
}

int usageError(const QString &problem, const QString &usage)
{
    printError(problem);
    writeTo(stderr, usage.endsWith(QLatin1Char('\n')) ? usage : usage + QLatin1Char('\n'));
    return ExitUsage;
}

QString versionText()
{
    return ::versionText(QStringLiteral("zorvik-cli"));
}

namespace {

const OptionSpec *specByLong(const QList<OptionSpec> &specs, const QString &name)
{
    for (const OptionSpec &spec : specs)
        if (spec.longName == name)
            return &spec;
    return nullptr;
}

const OptionSpec *specByShort(const QList<OptionSpec> &specs, QChar c)
{
    for (const OptionSpec &spec : specs)
        if (!spec.shortName.isNull() && spec.shortName == c)
            return &spec;
    return nullptr;
}

// --name, --name=value or --name value; *i moves past a value taken from the next argument.
bool parseLongOption(const QStringList &args, int *i, const QList<OptionSpec> &specs, Options *out, QString *error)
{
    const QString &arg = args.at(*i);
    const int equals = int(arg.indexOf(QLatin1Char('=')));
    const QString name = equals < 0 ? arg : arg.left(equals);
    const OptionSpec *spec = specByLong(specs, name);
    if (!spec) {
        *error = QStringLiteral("%1 というオプションはありません。").arg(name);
        return false;
    }
    if (!spec->takesValue) {
        if (equals >= 0) {
            *error = QStringLiteral("オプション %1 には値を指定できません。").arg(name);
            return false;
        }
        out->flags.insert(name);
    } else if (equals >= 0) {
        out->values.insert(name, arg.mid(equals + 1));
    } else if (*i + 1 < args.size()) {
        out->values.insert(name, args.at(++*i));
    } else {
        *error = QStringLiteral("オプション %1 には値が必要です。").arg(name);
        return false;
    }
    return true;
}

// One or more short options behind one dash; a value may follow directly or as the next
// argument (*i then moves past it).
bool parseShortOptions(const QStringList &args, int *i, const QList<OptionSpec> &specs, Options *out, QString *error)
{
    const QString &arg = args.at(*i);
    for (int at = 1; at < arg.size(); ++at) {
        const QChar c = arg.at(at);
        if (c == QLatin1Char('h')) {
            out->help = true;
            continue;
        }
        if (c == QLatin1Char('V')) {
            out->version = true;
            continue;
        }
        const OptionSpec *spec = specByShort(specs, c);
        if (!spec) {
            *error = QStringLiteral("-%1 というオプションはありません。").arg(c);
            return false;
        }
        if (!spec->takesValue) {
            out->flags.insert(spec->longName);
            continue;
        }
        if (at + 1 < arg.size()) {
            out->values.insert(spec->longName, arg.mid(at + 1));
        } else if (*i + 1 < args.size()) {
            out->values.insert(spec->longName, args.at(++*i));
        } else {
            *error = QStringLiteral("オプション -%1 には値が必要です。").arg(c);
            return false;
        }
        break;
    }
    return true;
}

} // namespace

bool parseOptions(const QStringList &args, const QList<OptionSpec> &specs, Options *out, QString *error)
{
    *out = Options();
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            out->positional << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--help")) {
            out->help = true;
        } else if (arg == QLatin1String("--version")) {
            out->version = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            if (!parseLongOption(args, &i, specs, out, error))
                return false;
        } else if (!parseShortOptions(args, &i, specs, out, error)) {
            return false;
        }
    }
    return true;
}

bool stdinIsTerminal()
{
    return platform::answerInputIsTerminal();
}

// Without stdio's buffer, so that Ctrl+C interrupts the wait.
bool readAnswerLine(QString *line)
{
    waitForAnswer(true);
    const auto answered = qScopeGuard([] { waitForAnswer(false); });
    QByteArray bytes;
    for (;;) {
        char c = 0;
        if (!platform::TerminalStopSignals::waitForAnswerInput())
            return false;
        const qint64 n = platform::readStandardInput(&c, 1);
        if (n < 0 && errno == EINTR && !interrupted())
            continue;
        if (n <= 0 || interrupted())
            return false;
        if (c == '\n')
            break;
        bytes.append(c);
    }
    *line = QString::fromLocal8Bit(bytes).trimmed();
    return true;
}

std::optional<Reply> readAnswer(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return Reply::All;
    // The session's language first; English and Japanese always, whatever the locale says, since
    // the questions are in Japanese and a C locale would not take "はい".
    const int local = ::rpmatch(trimmed.toLocal8Bit().constData());
    if (local >= 0 && !trimmed.isEmpty())
        return local == 1 ? Reply::Yes : Reply::No;
    static const QStringList yes = {QStringLiteral("y"), QStringLiteral("yes"), QStringLiteral("はい"),
                                    QStringLiteral("ｙ"), QStringLiteral("ｙｅｓ")};
    static const QStringList no = {QStringLiteral("n"), QStringLiteral("no"), QStringLiteral("いいえ"),
                                   QStringLiteral("ｎ"), QStringLiteral("ｎｏ")};
    for (const QString &word : yes)
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0)
            return Reply::Yes;
    for (const QString &word : no)
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0)
            return Reply::No;
    return std::nullopt;
}

Reply askYesNo(const QString &question, bool offerAll)
{
    if (!stdinIsTerminal())
        return Reply::No;
    for (;;) {
        printPrompt(question + (offerAll ? QStringLiteral(" [y/n/a] ") : QStringLiteral(" [y/n] ")));
        QString line;
        if (!readAnswerLine(&line)) {
            printPrompt(QStringLiteral("\n"));
            return Reply::No;
        }
        const std::optional<Reply> answer = readAnswer(line);
        if (answer == Reply::Yes || answer == Reply::No || (answer == Reply::All && offerAll))
            return *answer;
    }
}

void runWorker(platform::WorkerThread *worker)
{
    // A closed terminal (SIGHUP) or a polite kill (SIGTERM) stops like Ctrl+C. Left to their
    // default, they would end the process in the middle of a piece or a join, leaving a short
    // piece that looks like a whole one, or the join's temporary file in the temporary folder.
    // The abort itself happens on the main thread, as the abort button does it.
    platform::TerminalStopSignals stopSignals([worker] { worker->requestStop(); });
    stopSignals.withSignalsBlocked([worker] { worker->start(); });
    worker->waitFor();
}

bool interrupted()
{
    return platform::TerminalStopSignals::caught();
}

int stopSignal()
{
    return platform::TerminalStopSignals::firstSignal();
}

} // namespace cli
