#include "Cli.h"

#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/WinConsts.h"
#include "workers/PasteThread.h"

#include <QFileInfo>

namespace cli {

namespace {

const char kJoinUsage[] =
    "使い方: zorvik-cli join [--yes] TARGET FILE...\n"
    "詳しくは 'zorvik-cli join --help' を実行してください。";

const char kJoinHelp[] =
    "使い方: zorvik-cli join [--yes] TARGET FILE...\n"
    "\n"
    "FILE を指定した順に連結して TARGET に書き出します。同じ FILE を何度指定しても\n"
    "かまいません。TARGET 自身を FILE に含めることもできます。\n"
    "\n"
    "  --yes   既存の TARGET を確認せずに置き換えます。\n"
    "\n"
    "FILE はすべて存在している必要があります。結合結果はまず名前のない一時\n"
    "ファイルに書き込み、完成してから TARGET に置き換えます。一時ファイルは\n"
    "環境変数 TMP (なければ TEMP、TMPDIR、どれもなければ /tmp) のフォルダが\n"
    "TARGET と同じファイルシステムにあればそこに、なければ TARGET のフォルダに\n"
    "作るので、空き容量は TARGET の側にだけ必要です。結合が失敗したり中止\n"
    "されたり、強制終了されたりしても、既存の TARGET は元のまま残り、途中の\n"
    "ファイルも残りません。TARGET のフォルダに新しいファイルを作れないとき、\n"
    "TARGET にほかのハードリンクがあるとき、所有者を保てないときは、完成した\n"
    "結果を cp と同じように TARGET に上書きします。\n"
    "\n"
    "既存の TARGET があると、置き換えてよいか端末で尋ねます (y/n)。標準入力が\n"
    "端末でないときは、--yes がなければ置き換えずに中止します。Ctrl+C を押すか\n"
    "SIGTERM、SIGHUP を受け取ると、書き込み中のファイルを書き終えたところで\n"
    "中止します。\n"
    "\n"
    "終了ステータス:\n"
    "  0  TARGET を書き出した\n"
    "  1  書き出さなかった (理由は標準エラー出力に表示)\n"
    "  2  コマンドラインの誤り\n";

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
    const QString usage = QString::fromUtf8(kJoinUsage);
    Options options;
    QString problem;
    if (!parseOptions(args, {QStringLiteral("--yes")}, {}, &options, &problem))
        return usageError(problem, usage);
    if (options.help) {
        printOut(QString::fromUtf8(kJoinHelp));
        return ExitDone;
    }
    if (options.positional.size() < 2)
        return usageError(QStringLiteral("join には TARGET と 1 つ以上の FILE を指定してください。"), usage);
    const QString destFile = options.positional.first();
    if (destFile.isEmpty())
        return usageError(QStringLiteral("TARGET に空の名前は指定できません。"), usage);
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
