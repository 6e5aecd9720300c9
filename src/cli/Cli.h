#pragma once

// What the subcommands of zorvik-cli share: exit codes, option parsing, output, terminal
// questions, and running a worker with Ctrl+C wired to its abort.

#include "TerminalMessageBox.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace platform {
class TThread;
}

namespace cli {

enum ExitCode : int {
    ExitDone = 0,     // the split or join completed
    ExitNotDone = 1,  // it did not (refused, aborted, failed); the reason is already on stderr
    ExitUsage = 2,    // the command line was wrong; a short usage text is on stderr
};

// The subcommands; args are the arguments after the subcommand's name.
int runSplit(const QStringList &args);
int runJoin(const QStringList &args);

// Output is UTF-8. Messages and questions go to stderr; only --help goes to stdout.
// printError ends the text with a line break when it has none; printPrompt leaves the line open.
void printError(const QString &text);
void printPrompt(const QString &text);
void printOut(const QString &text);

// Prints "zorvik-cli: problem" and the usage text on stderr and gives ExitUsage.
int usageError(const QString &problem, const QString &usage);

struct Options {
    QStringList positional;
    QSet<QString> flags;            // options without a value that were given, e.g. "--yes"
    QHash<QString, QString> values; // options with a value, e.g. "--size" -> "1440K"
    bool help = false;              // -h or --help was given
};

// Reads options of the form --name, --name VALUE and --name=VALUE anywhere among the positional
// arguments; "--" ends the options, and "-" alone is positional. flagNames take no value,
// valueNames take one; a later value replaces an earlier one. Anything else that starts with "-"
// is an error, as is a missing value or a value given to a flag. Names are given with their dashes.
bool parseOptions(const QStringList &args, const QStringList &flagNames,
                  const QStringList &valueNames, Options *out, QString *error);

// A piece size: decimal bytes, optionally followed by K (×1024) or M (×1048576), either case.
// False unless the result lies in 1..2147483647.
bool parseSize(const QString &text, qint32 *size);

// Whether a person can answer on stdin.
bool stdinIsTerminal();

// Reads one line from stdin (trimmed). False at end of input, on an error, or when Ctrl+C came
// while a worker runs, so that a waiting question gives way to the abort.
bool readAnswerLine(QString *line);

// Asks a yes/no question on the terminal: the question on stderr, "y" or "n" on stdin, asked again
// for anything else. Without a terminal, at end of input or on Ctrl+C the answer is no.
bool askYesNo(const QString &question);

// Runs a worker whose inputs are set and which does not free itself: Ctrl+C, SIGTERM and SIGHUP
// call its Terminate (as the abort button does) while it runs, and the call returns after Execute
// and OnTerminate are done. Needs the QCoreApplication of main().
void runWorker(platform::TThread *worker);

// Whether Ctrl+C was pressed during the last runWorker.
bool interrupted();

} // namespace cli
