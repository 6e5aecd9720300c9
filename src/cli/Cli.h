#pragma once

// What the subcommands of zorvik-cli share: exit codes, option parsing, output, terminal
// questions, and running a worker with Ctrl+C wired to its abort.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace platform {
class WorkerThread;
}

namespace cli {

enum ExitCode : int {
    ExitDone = 0,    // the split or join completed
    ExitNotDone = 1, // it did not (refused, aborted, failed); the reason is already on stderr
    ExitUsage = 2,   // the command line was wrong; a short usage text is on stderr
};

// The subcommands; args are the arguments after the subcommand's name.
// The split's options as the help texts explain them; its usage and help (CliSplitHelp.cpp).
extern const char kSplitOptionsHelp[];
extern const char kSplitUsage[];
extern const char kSplitHelp[];

int runSplit(const QStringList &args);
int runJoin(const QStringList &args);

// Output is UTF-8. Messages and questions go to stderr; only --help and --version go to stdout.
// printError puts "zorvik-cli: " before every line of text; printInfo prints text as it is
// unless --quiet was given; printPrompt leaves the line open. Each first clears a progress line.
// A message that cannot be written is lost: the exit status still tells how the run ended.
void printError(const QString &text);
void printInfo(const QString &text);
void printPrompt(const QString &text);
// Writes what the user asked to read (--help, --version) on stdout and gives the exit status:
// ExitDone, or ExitNotDone with the reason on stderr when it could not be written (a closed
// stdout, a full disk), as GNU tools do. A reader that went away (| head -1) ends the program
// quietly by SIGPIPE, as it ends cat.
int printOut(const QString &text);
// Whether stdout was closed when the program started (it then leads to /dev/null).
bool standardOutputClosed();
// Ends the program by SIGPIPE, quietly, as a reader that went away ends cat.
[[noreturn]] void dieByBrokenPipe();
void setQuiet(bool quiet);
bool quiet();
// Called before anything is printed on stderr, so a progress line never runs into a message.
void setBeforeMessage(std::function<void()> clear);
// Called when the program starts to wait for an answer on stdin and when the answer came, so that
// a progress line can leave the waiting time out of its rate.
void setQuestionHooks(std::function<void()> waiting, std::function<void()> answered);
// Runs those hooks: the program now waits for an answer (true), or has it (false).
void waitForAnswer(bool waiting);

// An argument shown in a message, always in quotes as GNU tools show a value they refuse:
// '1K ', ''$'\033''[31m'.
QString quoted(const QString &argument);

// Prints "zorvik-cli: problem" and the usage text on stderr and gives ExitUsage.
int usageError(const QString &problem, const QString &usage);

struct OptionSpec {
    QString longName; // with its dashes, e.g. "--size"
    QChar shortName;  // e.g. 's'; null when there is none
    bool takesValue = false;
};

struct Options {
    QStringList positional;
    QSet<QString> flags;            // options without a value that were given, by long name
    QHash<QString, QString> values; // options with a value, by long name, e.g. "--size" -> "1440K"
    bool help = false;              // -h or --help was given
    bool version = false;           // -V or --version was given
};

// Reads options anywhere among the positional arguments: --name, --name VALUE, --name=VALUE,
// -x, -x VALUE, -xVALUE, and flags grouped behind one dash (-yq). "--" ends the options, and
// "-" alone is positional. A later value replaces an earlier one. Anything else that starts
// with "-" is an error, as is a missing value or a value given to a flag.
//
// Written by hand rather than with QCommandLineParser, for what that one cannot do: it reads
// grouped short flags (-yqb x.bat) or a value stuck to its short option (-s4K), not both, as GNU
// tools and our scripts' users expect; it words its mistakes itself, in English, where the
// terminal says them in the program's own Japanese sentences; and -h and -V stand beside the
// options of each subcommand here without QCommandLineParser's own help and version texts.
bool parseOptions(const QStringList &args, const QList<OptionSpec> &specs, Options *out, QString *error);

// What --version prints: the program, its version, copyright, licence, no warranty.
QString versionText();

// Whether a person can answer on stdin, or on the terminal when stdin carries a split's data.
bool stdinIsTerminal();

// Reads one line from stdin (trimmed). False at end of input, on an error, or when Ctrl+C came
// while a worker runs, so that a waiting question gives way to the abort.
bool readAnswerLine(QString *line);

// A typed answer to a yes/no question: "a" is yes to every later one too. Not the message box's
// platform::Answer, which the terminal's boxes give back after reading one of these.
enum class Reply { No, Yes, All };

// Reads a yes or no as the user's language writes it (rpmatch: "y", "yes", and in a Japanese
// session "はい", "ｙ"), plus "a" for yes to this and every later such question. Nothing when
// the line is neither.
std::optional<Reply> readAnswer(const QString &line);

// Asks a yes/no question on the terminal: the question on stderr, the answer on stdin, asked
// again for anything else. Without a terminal, at end of input or on Ctrl+C the answer is no.
Reply askYesNo(const QString &question, bool offerAll);

// Runs a worker whose job is set and which does not delete itself: Ctrl+C, SIGTERM and SIGHUP
// call its requestStop (as the abort button does) while it runs, and the call returns after run
// and the finished handler are done. Needs the QCoreApplication of main().
void runWorker(platform::WorkerThread *worker);

// Whether Ctrl+C (or SIGTERM, SIGHUP) came during the last runWorker.
bool interrupted();

// The signal that stopped the last runWorker, 0 when none did. After cleaning up, the program
// dies by it, so that a calling shell sees the stop (130 for Ctrl+C) and ends its loop.
int stopSignal();

} // namespace cli
