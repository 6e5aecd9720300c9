#include "Cli.h"

#include <QCoreApplication>

#include <csignal>

namespace {

const char kHelp[] =
    "zorvik-cli: split a file into numbered pieces, or join files into one.\n"
    "\n"
    "Usage:\n"
    "  zorvik-cli split [--size SIZE] [--yes] [--batch FILE] SOURCE FOLDER\n"
    "  zorvik-cli join [--yes] TARGET FILE...\n"
    "  zorvik-cli --help | split --help | join --help\n"
    "\n"
    "split  writes SOURCE into FOLDER as pieces named after SOURCE without its last\n"
    "       extension: report.doc -> report.000, report.001, ... Every piece but the\n"
    "       last holds exactly SIZE bytes.\n"
    "         --size SIZE   bytes per piece; K multiplies by 1024, M by 1048576;\n"
    "                       1 to 2147483647 bytes. Default 1457664 (a 1.44 MB floppy).\n"
    "         --yes         replace existing pieces without asking.\n"
    "         --batch FILE  after a completed split, write FILE: a batch file that\n"
    "                       joins the pieces again with copy /b when it is run in\n"
    "                       their folder (an existing FILE is replaced like a piece).\n"
    "       The source must exist and not be empty, the folder must exist, and on a\n"
    "       disk that is not removable the whole source must fit. On a removable disk\n"
    "       that fills up, you are asked to put in another disk.\n"
    "\n"
    "join   writes the FILEs, in the order given, one after the other into TARGET.\n"
    "         --yes         replace an existing TARGET without asking.\n"
    "\n"
    "Questions (replace a file? another disk?) are asked on the terminal. Without a\n"
    "terminal on stdin a replace is refused unless --yes is given, and a request\n"
    "for another disk stops the split. Ctrl+C (also SIGTERM or SIGHUP) stops after\n"
    "the piece or file in progress. Messages go to stderr.\n"
    "\n"
    "Exit status: 0 when the split (with its batch file, if asked for) or the join\n"
    "completed, 1 when it did not, 2 for a wrong command line.\n";

const char kUsage[] =
    "Usage: zorvik-cli split [--size SIZE] [--yes] [--batch FILE] SOURCE FOLDER\n"
    "       zorvik-cli join [--yes] TARGET FILE...\n"
    "Try 'zorvik-cli --help' for more.";

} // namespace

int main(int argc, char *argv[])
{
    // A reader of our messages that went away (a pipe into head) must not kill a split or a join
    // halfway; the messages are simply lost.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvik-cli"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return cli::usageError(QStringLiteral("no command given"), QString::fromLatin1(kUsage));

    const QString command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        cli::printOut(QString::fromLatin1(kHelp));
        return cli::ExitDone;
    }
    if (command == QLatin1String("split"))
        return cli::runSplit(args.mid(1));
    if (command == QLatin1String("join"))
        return cli::runJoin(args.mid(1));
    return cli::usageError(QStringLiteral("unknown command '%1'").arg(command), QString::fromLatin1(kUsage));
}
