#include "Cli.h"

#include "platform/Thread.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_interrupted = 0;

void onInterrupt(int)
{
    const int saved = errno;
    g_interrupted = 1;
    if (g_signalPipe[1] >= 0) {
        const ssize_t written = ::write(g_signalPipe[1], "i", 1);
        Q_UNUSED(written);
    }
    errno = saved;
}

void writeTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void printError(const QString &text) { writeTo(stderr, text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n')); }

void printPrompt(const QString &text) { writeTo(stderr, text); }

void printOut(const QString &text) { writeTo(stdout, text); }

int usageError(const QString &problem, const QString &usage)
{
    printError(QStringLiteral("zorvik-cli: ") + problem);
    printError(usage);
    return ExitUsage;
}

bool parseOptions(const QStringList &args, const QStringList &flagNames, const QStringList &valueNames,
                  Options *out, QString *error)
{
    *out = Options();
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            out->positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out->help = true;
            continue;
        }
        const int equals = arg.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? arg : arg.left(equals);
        if (flagNames.contains(name)) {
            if (equals >= 0) {
                *error = QStringLiteral("オプション %1 には値を指定できません。").arg(name);
                return false;
            }
            out->flags.insert(name);
        } else if (valueNames.contains(name)) {
            if (equals >= 0) {
                out->values.insert(name, arg.mid(equals + 1));
            } else if (i + 1 < args.size()) {
                out->values.insert(name, args.at(++i));
            } else {
                *error = QStringLiteral("オプション %1 には値が必要です。").arg(name);
                return false;
            }
        } else {
            *error = QStringLiteral("%1 というオプションはありません。").arg(name);
            return false;
        }
    }
    return true;
}

bool parseSize(const QString &text, qint32 *size)
{
    QString digits = text;
    qint64 unit = 1;
    if (digits.endsWith(QLatin1Char('K'), Qt::CaseInsensitive)) {
        unit = 1024;
        digits.chop(1);
    } else if (digits.endsWith(QLatin1Char('M'), Qt::CaseInsensitive)) {
        unit = 1048576;
        digits.chop(1);
    }
    // Only plain digits: no sign, no blanks, no hex, and few enough that the product cannot wrap.
    if (digits.isEmpty() || digits.size() > 12)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const qint64 value = digits.toLongLong() * unit;
    if (value < 1 || value > 2147483647)
        return false;
    *size = qint32(value);
    return true;
}

bool stdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

// Without stdio's buffer, so that Ctrl+C interrupts the wait.
bool readAnswerLine(QString *line)
{
    QByteArray bytes;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR && !g_interrupted)
            continue;
        if (n <= 0 || g_interrupted)
            return false;
        if (c == '\n')
            break;
        bytes.append(c);
    }
    *line = QString::fromLocal8Bit(bytes).trimmed();
    return true;
}

bool askYesNo(const QString &question)
{
    if (!stdinIsTerminal())
        return false;
    for (;;) {
        printPrompt(question + QStringLiteral(" [y/n] "));
        QString line;
        if (!readAnswerLine(&line)) {
            printPrompt(QStringLiteral("\n"));
            return false;
        }
        if (line.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0
            || line.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        if (line.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0
            || line.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            return false;
    }
}

void runWorker(platform::TThread *worker)
{
    g_interrupted = 0;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_signalPipe[0] = g_signalPipe[1] = -1;

    // The handler only writes to the pipe; the abort itself happens on the main thread, as the
    // abort button does it.
    QSocketNotifier *notifier = nullptr;
    if (g_signalPipe[0] >= 0) {
        notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [worker] {
            char drain[16];
            while (::read(g_signalPipe[0], drain, sizeof drain) > 0) {
            }
            worker->Terminate();
        });
    }
    // A closed terminal (SIGHUP) or a polite kill (SIGTERM) stops like Ctrl+C. Left to their
    // default, they would end the process in the middle of a piece or a join, leaving a short
    // piece that looks like a whole one, or the join's temporary file in the temporary folder.
    const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction action {};
    struct sigaction previous[3] {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a question waiting on stdin must wake up
    for (int i = 0; i < 3; ++i)
        ::sigaction(stopSignals[i], &action, &previous[i]);

    // The signals must reach the main thread, where a question may be waiting on stdin; the
    // worker starts with them blocked and keeps them so.
    sigset_t interrupt, saved;
    sigemptyset(&interrupt);
    for (const int signalNumber : stopSignals)
        sigaddset(&interrupt, signalNumber);
    ::pthread_sigmask(SIG_BLOCK, &interrupt, &saved);
    worker->Resume();
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);

    worker->WaitFor();

    for (int i = 0; i < 3; ++i)
        ::sigaction(stopSignals[i], &previous[i], nullptr);
    delete notifier;
    for (int &fd : g_signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool interrupted() { return g_interrupted != 0; }

} // namespace cli
