#include "Cli.h"
#include "common/Version.h"

#include <QCoreApplication>

#include <csignal>

namespace {

const char kHelp[] =
    "zorvik-cli: ファイルを連番の付いた複数のファイルに分割し、また複数のファイルを\n"
    "1 つに結合します。\n"
    "\n"
    "使い方:\n"
    "  zorvik-cli split [--size SIZE] [--yes] [--batch FILE] SOURCE FOLDER\n"
    "  zorvik-cli join [--yes] TARGET FILE...\n"
    "  zorvik-cli --help | --version | split --help | join --help\n"
    "\n"
    "split  SOURCE を SIZE バイトずつに分割し、FOLDER に書き出します。分割ファイルの\n"
    "       名前は、SOURCE から最後の拡張子を除いた名前に連番を付けたものです\n"
    "       (report.doc -> report.000, report.001, ...)。最後の 1 つを除き、どの\n"
    "       分割ファイルもちょうど SIZE バイトです。\n"
    "         --size SIZE   分割ファイル 1 つあたりのバイト数。K を付けると 1024 倍、\n"
    "                       M を付けると 1048576 倍 (小文字でも可)。1 から\n"
    "                       2147483647 バイトまで。既定値は 1457664\n"
    "                       (1.44MB フロッピー 1 枚分)。\n"
    "         --yes         既存の分割ファイルを確認せずに上書きします。\n"
    "         --batch FILE  分割の完了後、分割ファイルを copy /b で結合する\n"
    "                       バッチファイルを FILE に作成します。分割ファイルと\n"
    "                       同じフォルダで実行してください。既存の FILE は\n"
    "                       分割ファイルと同じ扱いで上書きします。\n"
    "       SOURCE は存在して空でないこと、FOLDER は存在することが必要です。\n"
    "       リムーバブルでないディスクには、SOURCE 全体が入る空き容量が必要です。\n"
    "       リムーバブルディスクがいっぱいになると、別のディスクへの入れ替えを\n"
    "       求めます。\n"
    "\n"
    "join   FILE を指定した順に連結して TARGET に書き出します。\n"
    "         --yes         既存の TARGET を確認せずに置き換えます。\n"
    "\n"
    "確認 (上書きしてよいか、ディスクを入れ替えたか) は端末で尋ねます。標準入力が\n"
    "端末でないときは、--yes がなければ上書きせずに中止し、ディスクの入れ替えが\n"
    "必要になったときも中止します。Ctrl+C を押すか SIGTERM、SIGHUP を受け取ると、\n"
    "書き込み中の分割ファイルまたはファイルを書き終えたところで中止します。\n"
    "メッセージは標準エラー出力に表示します。\n"
    "\n"
    "終了ステータス:\n"
    "  0  分割 (--batch 指定時はバッチファイルの作成まで) または結合が完了した\n"
    "  1  完了しなかった (理由は標準エラー出力に表示)\n"
    "  2  コマンドラインの誤り\n";

const char kUsage[] =
    "使い方: zorvik-cli split [--size SIZE] [--yes] [--batch FILE] SOURCE FOLDER\n"
    "        zorvik-cli join [--yes] TARGET FILE...\n"
    "詳しくは 'zorvik-cli --help' を実行してください。";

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
        return cli::usageError(QStringLiteral("コマンドが指定されていません。"), QString::fromUtf8(kUsage));

    const QString command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        cli::printOut(QString::fromUtf8(kHelp));
        return cli::ExitDone;
    }
    if (command == QLatin1String("--version")) {
        cli::printOut(QStringLiteral("zorvik-cli " ZORVIK_VERSION "\n"));
        return cli::ExitDone;
    }
    if (command == QLatin1String("split"))
        return cli::runSplit(args.mid(1));
    if (command == QLatin1String("join"))
        return cli::runJoin(args.mid(1));
    return cli::usageError(QStringLiteral("'%1' というコマンドはありません。").arg(command), QString::fromUtf8(kUsage));
}
