#include "Cli.h"
#include "TerminalMediaChooser.h"
#include "platform/Descriptors.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <csignal>

namespace {

QtMessageHandler g_qtMessages = nullptr;

// Qt 6.8 warns in four lines, before anything of ours, whenever the session's character set is
// not UTF-8 (LANG=C in cron and scripts, or a locale that was never generated), and switches
// itself to C.UTF-8, which is all this program needs: its names and messages are UTF-8 either
// way. A terminal tool's stderr belongs to its own messages; every other warning of Qt passes.
void withoutLocaleWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Detected locale \""))
        && message.contains(QLatin1String("which is not UTF-8")))
        return;
    if (g_qtMessages)
        g_qtMessages(type, context, message);
}

const char kHelp[] = // %1: the split's options

    "zorvik-cli: ファイルを連番の付いた複数のファイルに分割し、また複数のファイルを\n"
    "1 つに結合します。\n"
    "\n"
    "使い方:\n"
    "  zorvik-cli split [-s SIZE | -n N] [-y] [-b FILE] [-c] [--progress] [-q] SOURCE FOLDER\n"
    "  zorvik-cli split [-s SIZE] [-y] [-b FILE] [-c] [--progress] [-q] --name NAME - FOLDER\n"
    "  zorvik-cli join [-y] [--as-given] [--verify FILE] [--progress] [-q] TARGET FILE...\n"
    "  zorvik-cli --help | --version | split --help | join --help\n"
    "\n"
    "split  SOURCE を分割し、FOLDER に書き出します\n"
    "       (report.doc -> report.000, report.001, ..., report.999, report.1000, ...)。\n"
    "       SOURCE が - なら標準入力を、--name の名前のファイルとして分割します\n"
    "       (tar c DIR | zorvik-cli split --name DIR.tar - FOLDER)。\n"
    "%1"
    "       SOURCE は存在して空でないこと、FOLDER は存在することが必要です。\n"
    "       リムーバブルでないディスクには、SOURCE 全体が入る空き容量が必要です。\n"
    "       リムーバブルディスクがいっぱいになると、別のディスクへの入れ替えを\n"
    "       求めます。新しいディスクが別の場所にマウントされたときは、その\n"
    "       ディスクの同じフォルダに続きを書き込みます。新しいディスクが複数\n"
    "       あるときは、番号で選びます。\n"
    "\n"
    "join   FILE を指定した順に連結して TARGET に書き出します。NAME.000 を 1 つだけ\n"
    "       指定すると、その分割ファイルすべてを番号順に探して結合します。分割ファイルが\n"
    "       番号順に並んでいなければ断ります (--as-given で指定順のまま結合)。\n"
    "       NAME.sha256 があれば (または --verify FILE で) SHA-256 を確かめます。\n"
    "\n"
    "安全な結合: シェルの NAME.* は NAME.1000 を NAME.101 より前に並べます。\n"
    "'zorvik-cli join TARGET NAME.000' なら番号順に結合します。手で結合するときは\n"
    "'cat $(ls -v NAME.[0-9]*) > TARGET' のように番号順に並べてください。\n"
    "チェックサムは、結合前に分割ファイルのフォルダで\n"
    "'sha256sum -c --ignore-missing NAME.sha256' (元のファイルはまだないので)、\n"
    "結合後に 'sha256sum -c NAME.sha256' で確かめられます。\n"
    "\n"
    "確認 (上書きしてよいか、ディスクを入れ替えたか) は端末で尋ねます。標準入力が\n"
    "端末でないときは、--yes がなければ上書きせずに中止し、ディスクの入れ替えが\n"
    "必要になったときも中止します。Ctrl+C を押すか SIGTERM、SIGHUP を受け取ると、\n"
    "書き込み中の分割ファイルまたはファイルを書き終えたところで中止し、受け取った\n"
    "シグナルで終了します (最後の分割ファイルやファイルの途中なら、完了して 0 で\n"
    "終わります)。エラーは 'zorvik-cli: ' で始まる行で標準エラー出力に、\n"
    "ファイル名とシステムの理由を添えて表示します。\n"
    "\n"
    "終了ステータス:\n"
    "  0  分割 (--checksum、--batch 指定時はその作成まで) または結合が完了した\n"
    "  1  完了しなかった (理由は標準エラー出力に表示)\n"
    "  2  コマンドラインの誤り (UTF-8 として正しくない引数を含む)、または分割ファイルの\n"
    "     順序の乱れ\n"
    "  128+n  シグナル n で中止した (Ctrl+C なら 130)\n";

const char kUsage[] = "使い方: zorvik-cli split [オプション] SOURCE FOLDER\n"
                      "        zorvik-cli join [オプション] TARGET FILE...\n"
                      "詳しくは 'zorvik-cli --help' を実行してください。";

} // namespace

int main(int argc, char *argv[])
{
    platform::openStandardDescriptors();
    // A reader of our messages that went away (a pipe into head) must not kill a split or a join
    // halfway; the messages are simply lost.
    std::signal(SIGPIPE, SIG_IGN);
    g_qtMessages = qInstallMessageHandler(withoutLocaleWarning);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvik-cli"));
    // Names in messages are quoted as GNU tools quote them, so none can steer the terminal.
    platform::setNameStyle(platform::NameStyle::ShellQuoted);
    // Qt turns bytes that are not UTF-8 into U+FFFD for good, and the name would then stand for
    // another file (or for none). Such a name is refused before anything is read or written.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (!platform::isExactName(raw)) {
            // Not only names: an option's value can hold such bytes too.
            // A command line that cannot be taken as written, like any other mistake in it.
            return cli::usageError(QStringLiteral("%1: 引数に UTF-8 として正しくないバイトが含まれているため扱えません。")
                                       .arg(platform::escapedName(raw)),
                                   QString::fromUtf8(kUsage));
        }
    }
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return cli::usageError(QStringLiteral("コマンドが指定されていません。"), QString::fromUtf8(kUsage));

    // Asked when a split's next disk was mounted somewhere else than the last one and it is not
    // clear which of the new disks is meant.
    cli::TerminalMediaChooser mediaChooser;
    const QString command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        return cli::printOut(QString::fromUtf8(kHelp).arg(QString::fromUtf8(cli::kSplitOptionsHelp)));
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-V")) {
        return cli::printOut(cli::versionText());
    }
    int result = -1;
    if (command == QLatin1String("split"))
        result = cli::runSplit(args.mid(1));
    else if (command == QLatin1String("join"))
        result = cli::runJoin(args.mid(1));
    if (result >= 0) {
        // Cleaned up and told the user; now die by the signal that stopped us, so the calling
        // shell sees it (130 for Ctrl+C) and does not go on with the next command of its loop.
        // A signal that came during the last piece or file stopped nothing: the run completed
        // and said so, and its status says the same, as the window's abort button does then.
        if (const int signalNumber = result == cli::ExitDone ? 0 : cli::stopSignal()) {
            std::signal(signalNumber, SIG_DFL);
            std::raise(signalNumber);
        }
        return result;
    }
    return cli::usageError(QStringLiteral("%1 というコマンドはありません。").arg(cli::quoted(command)),
                           QString::fromUtf8(kUsage));
}
