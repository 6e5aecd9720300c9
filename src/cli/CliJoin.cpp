#include "Cli.h"

#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/WinConsts.h"
#include "workers/PasteThread.h"

#include <QFileInfo>

namespace cli {

namespace {

const char kJoinUsage[] =
    "Usage: zorvik-cli join [--yes] TARGET FILE...\n"
    "Try 'zorvik-cli join --help' for more.";

const char kJoinHelp[] =
    "Usage: zorvik-cli join [--yes] TARGET FILE...\n"
    "\n"
    "Writes the FILEs, in the order given, one after the other into TARGET. A FILE\n"
    "may be given more than once, and TARGET may be one of the FILEs.\n"
    "\n"
    "  --yes   replace an existing TARGET without asking.\n"
    "\n"
    "Every FILE must exist. The join goes into a temporary file in the folder named\n"
    "by TMP (or TEMP, TMPDIR, else /tmp), which needs room for the whole result;\n"
    "TARGET is replaced only when that file is complete, so a failed or stopped\n"
    "join leaves an existing TARGET as it was. An existing TARGET is replaced only\n"
    "after a \"y\" on the terminal, or with --yes; without a terminal and without\n"
    "--yes it is left alone. Ctrl+C stops after the file in progress.\n"
    "\n"
    "Exit status: 0 when TARGET was written, 1 when not, 2 for a wrong command line.\n";

// The join list of a terminal is just the names on the command line.
class ArgumentList : public platform::TStrings {
public:
    explicit ArgumentList(const QStringList &items) : m_items(items) {}
    int Count() const override { return int(m_items.size()); }
    QString Strings(int index) const override { return m_items.at(index); }
    void Clear() override { m_items.clear(); }

private:
    QStringList m_items;
};

} // namespace

int runJoin(const QStringList &args)
{
    const QString usage = QString::fromLatin1(kJoinUsage);
    Options options;
    QString problem;
    if (!parseOptions(args, {QStringLiteral("--yes")}, {}, &options, &problem))
        return usageError(problem, usage);
    if (options.help) {
        printOut(QString::fromLatin1(kJoinHelp));
        return ExitDone;
    }
    if (options.positional.size() < 2)
        return usageError(QStringLiteral("join needs a TARGET and at least one FILE"), usage);
    const QString destFile = options.positional.first();
    if (destFile.isEmpty())
        return usageError(QStringLiteral("TARGET must not be empty"), usage);
    const QStringList sourceFiles = options.positional.mid(1);

    TerminalMessageBox boxes(options.flags.contains(QStringLiteral("--yes")));

    // The window's check, in its words: the first listed name that is not a file stops it.
    for (const QString &source : sourceFiles) {
        if (!QFileInfo(source).isFile()) {
            platform::AppMessageBox(QStringLiteral("結合しようとしているファイルで、存在しないファイルがあります。"),
                                    QStringLiteral("エラー"), platform::MB_ICONERROR);
            return ExitNotDone;
        }
    }

    // The window's save dialog asks before it hands over an existing file; so does the terminal.
    const QFileInfo target(destFile);
    if (target.exists() && !target.isDir()) {
        const int answer = platform::AppMessageBox(
            QStringLiteral("%1 は既に存在します。\r\n置き換えますか?").arg(destFile), QStringLiteral("確認"),
            platform::MB_ICONQUESTION | platform::MB_YESNO);
        if (answer != platform::IDYES)
            return ExitNotDone;
    }

    ArgumentList list(sourceFiles);
    TPasteThread worker;
    worker.FreeOnTerminate = false;
    worker.FDestFile = destFile;
    worker.FSourceFiles = &list;
    runWorker(&worker);

    if (!worker.FSucceeded) {
        platform::AppMessageBox(QStringLiteral("ファイルの結合を行いませんでした。"), QStringLiteral("注意"),
                                platform::MB_ICONWARNING);
        return ExitNotDone;
    }
    platform::AppMessageBox(QStringLiteral("ファイルの結合か完了しました。"), QStringLiteral("確認"),
                            platform::MB_ICONINFORMATION);
    return ExitDone;
}

} // namespace cli
