#include "Cli.h"

#include "Progress.h"
#include "TerminalMessageBox.h"
#include "common/DiskJoin.h"
#include "common/FailureText.h"
#include "common/JoinRules.h"
#include "common/OutputTarget.h"
#include "common/PieceOrder.h"
#include "common/RunExclusion.h"
#include "common/SplitRequest.h"
#include "common/Texts.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/WorkerViews.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "workers/JoinWorker.h"

#include <cerrno>
#include <memory>
#include <optional>

namespace cli {

namespace {

const char kJoinUsage[] = "使い方: zorvik-cli join [オプション] TARGET FILE...\n"
                          "詳しくは 'zorvik-cli join --help' を実行してください。";

const char kJoinHelp[] = "使い方: zorvik-cli join [オプション] TARGET FILE...\n"
                         "\n"
                         "FILE を指定した順に連結して TARGET に書き出します。同じ FILE を何度指定しても\n"
                         "かまいません。TARGET 自身を FILE に含めることもできます。\n"
                         "\n"
                         "FILE に分割ファイルの先頭 (NAME.000) を 1 つだけ指定すると、同じフォルダの\n"
                         "NAME.001、NAME.002、... を番号順に探して結合し、見つけた数を表示します。\n"
                         "探すのは最初に欠けている番号の手前までですが、その後の番号の分割ファイルが\n"
                         "あるときは、欠けている番号を示して結合を断ります。チェックサムファイルが\n"
                         "あっても同じように探し、見つけた分割ファイルがそれに載っていなければ、その\n"
                         "名前を示して結合を断ります。\n"
                         "\n"
                         "NAME.000 がリムーバブルディスクにあるときは、そのディスクの分割ファイルを結合した\n"
                         "後、次の分割ファイルの入ったディスクを端末で求めます (Enter で続け、q で中止)。\n"
                         "ディスクは同じマウントポイントでも別のマウントポイントでもかまいません。新しい\n"
                         "ディスクが複数あるときは番号で選びます。別の分割ファイルのディスクを入れると、\n"
                         "そのことを示してもう一度求めます。最後のディスクは分割のときに書いたチェック\n"
                         "サムファイル (NAME.sha256) で分かり、各分割ファイルをそれで確かめます。ない\n"
                         "ときは、ディスクに次の分割ファイルがなくなるたびに、それで全部かどうかを尋ねます\n"
                         "(--yes はこの問いには答えません)。TARGET を分割ファイルのディスクに置くことは\n"
                         "できず、TARGET のディスクには結合結果の分の空きが必要です。途中で中止すると\n"
                         "TARGET は作らず、どの分割ファイルまで読んだかを示します。進行状況は表示しません。\n"
                         "\n"
                         "NAME.999 の次は NAME.1000 なので、シェルのワイルドカード (NAME.*) や ls の順では\n"
                         "NAME.1000 が NAME.101 より前に来ます。同じ分割の分割ファイルが番号順に並んで\n"
                         "いないときは、最初に順序の乱れた 2 つを示して結合を断ります (終了ステータス 2)。\n"
                         "\n"
                         "  -y, --yes         既存の TARGET を確認せずに置き換えます。\n"
                         "      --as-given    分割ファイルが番号順でなくても、指定した順に結合します。\n"
                         "      --verify FILE チェックサムファイル FILE ('sha256sum' の形式、--tag の\n"
                         "                    形式も可) で SHA-256 を結合しながら確かめます。指定しなくても、\n"
                         "                    先頭の分割ファイルと同じフォルダに NAME.sha256 があれば使います。\n"
                         "      --progress    標準エラー出力が端末でなくても進行状況を表示します。\n"
                         "  -q, --quiet       エラー以外は何も表示しません。\n"
                         "  -h, --help        この説明を表示します。\n"
                         "  -V, --version     バージョンを表示します。\n"
                         "\n"
                         "TARGET に - を指定すると、結合結果を標準出力に書き出します\n"
                         "(zorvik-cli join - NAME.000 | tar x)。このときも SHA-256 を確かめ、一致しない\n"
                         "ファイルがあれば、それまでを書き出したところで終了ステータス 1 で終わります。\n"
                         "標準出力が閉じているかいっぱいなら終了ステータス 1、読み手がいなくなったら\n"
                         "(| head) cat と同じく SIGPIPE で終わります。\n"
                         "- という名前のファイルは ./- と指定してください。FILE に - (標準入力) は\n"
                         "指定できません。\n"
                         "\n"
                         "結合中に FILE が書き換えられたり大きさが変わったりしたときは、その FILE の\n"
                         "名前を示して TARGET を置き換えずに終わります (終了ステータス 1)。書き換えは\n"
                         "大きさか最後に書き込まれた時刻で知るので、その時刻を変えない fusefat の FAT\n"
                         "ディスクや、2 秒単位で変えるカーネルの FAT ドライバでは、大きさの変わらない\n"
                         "書き換えに気付かないことがあります。\n"
                         "\n"
                         "チェックサムファイルを使うときは、FILE はそれに載っているファイルを載っている\n"
                         "順にすべて並べたものでなければなりません (名前はチェックサムファイルのある\n"
                         "フォルダからのパスとして比べます)。最後の行が元のファイル全体の行なら、結合した\n"
                         "全体も確かめます。最後の行が分割ファイルの行なら全体の行はないので、全体は\n"
                         "確かめていないことを結合の後に示します。載っていないファイルや順序の違う\n"
                         "ファイル、結合しないファイルがあるとき、一致しないファイルがあるとき、\n"
                         "チェックサムファイルが通常のファイルでないか読めないか SHA-256 の行を 1 つも\n"
                         "含まないときは、最初に外れたファイルを示して TARGET に手を付けずに終わります。\n"
                         "--as-given でもこの規則は同じです。\n"
                         "\n"
                         "FILE はすべて存在している必要があります。結合結果はまず名前のない一時\n"
                         "ファイルに書き込み、完成してから TARGET に置き換えます。一時ファイルは\n"
                         "環境変数 TMP (なければ TEMP、TMPDIR、どれもなければ /tmp) のフォルダが\n"
                         "TARGET と同じファイルシステムにあればそこに、なければ TARGET のフォルダに\n"
                         "作るので、空き容量は TARGET の側にだけ必要です。結合が失敗したり中止\n"
                         "されたり、強制終了されたりしても、既存の TARGET は元のまま残り (次の上書きを\n"
                         "除きます)、途中のファイルも残りません。置き換えた TARGET は、元のアクセス権\n"
                         "のビット、所有者、ACL、読める拡張属性を保ちます。TARGET のフォルダに新しい\n"
                         "ファイルを作れないとき、TARGET にほかのハードリンクがあるとき、所有者や ACL、\n"
                         "拡張属性を新しいファイルに付けられないときは、完成した結果を cp と同じように\n"
                         "TARGET に上書きします。この上書きは SIGTERM、SIGINT、SIGHUP を受けても最後\n"
                         "まで書きますが、その途中で SIGKILL や停電で止まると、TARGET は新旧の混ざった\n"
                         "壊れたファイルになります。\n"
                         "\n"
                         "TARGET がシンボリックリンクなら、リンク先に書き込みます。リンク先が存在しない\n"
                         "リンクには、cp と同じく書き込まずに終わります (終了ステータス 1)。\n"
                         "\n"
                         "別の zorvik-cli や zorvik の分割が FILE のフォルダに書き込んでいる間は、\n"
                         "終わるのを待ってから結合します (Ctrl+C で待つのをやめられます)。\n"
                         "\n"
                         "既存の TARGET があると、置き換えてよいか端末で尋ねます。標準入力が端末でない\n"
                         "ときは、--yes がなければ置き換えずに中止します。Ctrl+C を押すか SIGTERM、\n"
                         "SIGHUP を受け取ると、書き込み中のファイルを書き終えたところで中止し、受け取った\n"
                         "シグナルで終了します。最後のファイルを書き終えた後 (TARGET に名前を付けている\n"
                         "間) や、- への結合で最後のファイルの途中に受け取ったときは、結合は完了し、\n"
                         "終了ステータスは 0 です。\n"
                         "\n"
                         "終了ステータス:\n"
                         "  0  TARGET を書き出した\n"
                         "  1  書き出さなかった (理由は標準エラー出力に表示)\n"
                         "  2  コマンドラインの誤り、または分割ファイルの順序の乱れ\n";

// The join list of a terminal is just the names on the command line.
class ArgumentList : public platform::StringRows {
public:
    explicit ArgumentList(const QStringList &items) : m_items(items) {}
    int count() const override { return int(m_items.size()); }
    QString at(int index) const override { return m_items.at(index); }
    void clear() override { m_items.clear(); }

private:
    QStringList m_items;
};

// What the command line asks for.
struct JoinRequest {
    QString target;            // "-": standard output
    QStringList files;         // as given; after discovery, every piece found
    QString namedChecksumFile; // --verify's file; empty without it
    bool toStandardOutput = false;
    bool acrossDisks = false; // a lone NAME.000 on a removable disk: the later disks are asked for
    bool asGiven = false;
    bool assumeYes = false;
    bool showProgress = false; // a progress line: on a terminal, or where --progress asks for it
};

// Reads the command line into *request. The exit code when the run ends here (help, version, a
// mistake), nothing when the join goes on.
std::optional<int> readJoinCommand(const QStringList &args, JoinRequest *request)
{
    const QString usage = QString::fromUtf8(kJoinUsage);
    Options options;
    QString problem;
    const QList<OptionSpec> specs = {
        {QStringLiteral("--yes"), QLatin1Char('y'), false},   {QStringLiteral("--as-given"), QChar(), false},
        {QStringLiteral("--verify"), QChar(), true},          {QStringLiteral("--progress"), QChar(), false},
        {QStringLiteral("--quiet"), QLatin1Char('q'), false},
    };
    if (!parseOptions(args, specs, &options, &problem))
        return usageError(problem, usage);
    if (options.help) {
        return printOut(QString::fromUtf8(kJoinHelp));
    }
    if (options.version) {
        return printOut(versionText());
    }
    if (options.positional.size() < 2)
        return usageError(QStringLiteral("join には TARGET と 1 つ以上の FILE を指定してください。"), usage);
    request->target = options.positional.first();
    if (request->target.isEmpty())
        return usageError(QStringLiteral("TARGET に空の名前は指定できません。"), usage);
    request->files = options.positional.mid(1);
    // "-" as the target is standard output, as in the standard tools. As a file to join it would
    // be standard input, which has no size to check a piece against and cannot be read twice; a
    // file of that name is written "./-".
    request->toStandardOutput = request->target == QLatin1String("-");
    if (request->files.contains(QStringLiteral("-"))
        || options.values.value(QStringLiteral("--verify")) == QLatin1String("-"))
        return usageError(QStringLiteral("標準入力 (-) からは結合できません。"
                                         "- という名前のファイルは ./- と指定してください。"),
                          usage);
    setQuiet(options.flags.contains(QStringLiteral("--quiet")));

    // A named checksum file that is empty would check nothing while the user believes it does.
    request->namedChecksumFile = options.values.value(QStringLiteral("--verify"));
    if (options.values.contains(QStringLiteral("--verify")) && request->namedChecksumFile.isEmpty())
        return usageError(QStringLiteral("--verify にはチェックサムファイルの名前を指定してください。"), usage);
    request->asGiven = options.flags.contains(QStringLiteral("--as-given"));
    request->assumeYes = options.flags.contains(QStringLiteral("--yes"));
    request->showProgress = !quiet()
        && (options.flags.contains(QStringLiteral("--progress"))
            || platform::isTerminal(platform::StandardStream::Error));
    return std::nullopt;
}

// The files to join, found and checked before the first byte: the split's pieces for a lone
// NAME.000, their order, that each is a file (with its size, for the progress line and the
// checksums) and the checksum file's rules. The exit code when one is refused.
std::optional<int> checkJoinFiles(JoinRequest *request, JoinCheck *check, QList<qint64> *sizes)
{
    // The first piece alone stands for the whole split, found in its folder in number order (as
    // far as the checksum file lists it, when there is one).
    request->acrossDisks = isJoinAcrossDisks(request->files);
    if (request->acrossDisks)
        request->files = request->files.mid(0, 1);
    platform::Failure refusal = findJoinFiles(request->files, request->namedChecksumFile, true, check);
    if (refusal.failed()) {
        printError(lineText(refusal));
        return ExitNotDone;
    }
    QStringList &files = request->files;
    if (check->discovered) {
        files = check->files;
        printInfo(texts::PiecesFound.arg(files.size())
                      .arg(platform::shownName(files.first()), platform::shownName(files.last())));
    }

    // A glob puts name.1000 before name.101; joined in that order the result is garbage that
    // nothing would report. Only a user who says the order is meant gets it.
    int earlier = 0;
    int later = 0;
    // Pieces found from NAME.000 are in number order already.
    if (!check->discovered && !request->asGiven && findPiecesOutOfOrder(files, &earlier, &later)) {
        printError(
            texts::PiecesOutOfOrder.arg(platform::shownName(files.at(earlier)), platform::shownName(files.at(later)))
            + QLatin1Char('\n') + texts::PiecesOutOfOrderAsGiven);
        return ExitUsage;
    }

    // The window's check, in its words: the first listed name that is not a file stops it. The same
    // look gives the sizes that the progress line and the checksums need. Pieces found from
    // NAME.000 without a checksum file were files in the listing that found them; unless their
    // sizes are wanted, a second look at each would only cost time.
    const bool piecesKnown =
        check->discovered && check->checksumFile.isEmpty() && !request->showProgress && !request->acrossDisks;
    sizes->reserve(piecesKnown ? 0 : files.size());
    for (qsizetype i = 0; !piecesKnown && i < files.size(); ++i) {
        *sizes << 0;
        refusal = checkSourceExists(files.at(i), &sizes->last());
        if (refusal.failed()) {
            if (refusal.what == texts::SourceGone)
                refusal = platform::Failure{texts::JoinFileMissing, files.at(i), refusal.errorNumber};
            printError(lineText(refusal));
            return ExitNotDone;
        }
    }

    // A checksum file in use holds the join to exactly what it lists, --as-given or not. Across
    // disks it lists pieces still to come, and holds each to it as it comes.
    if (!request->acrossDisks)
        refusal = checkJoinAgainstChecksums(check);
    if (refusal.failed()) {
        printError(lineText(refusal));
        return ExitNotDone;
    }
    return std::nullopt;
}

// A target that can only be refused is refused before anyone is asked about it and before a
// byte is joined; an existing one is replaced only after the question the window's save dialog
// asks. The exit code when the join does not go on.
std::optional<int> confirmTarget(const JoinRequest &request, const JoinCheck &check, const QList<qint64> &sizes)
{
    if (request.toStandardOutput) {
        // Bytes written to a stopgap /dev/null would be a join that reached nobody.
        if (!standardOutputClosed())
            return std::nullopt;
        printError(lineText(platform::Failure{texts::CannotWriteStandardOutput, QString(), EBADF}));
        printError(texts::JoinNotDone);
        return ExitNotDone;
    }
    platform::Failure refusal = whyNotWritable(request.target);
    if (!refusal.failed() && request.acrossDisks)
        refusal = checkTargetForDiskJoin(request.target, check, sizes);
    if (refusal.failed()) {
        printError(lineText(refusal));
        printError(texts::JoinNotDone);
        return ExitNotDone;
    }
    platform::FileStatus target;
    if (platform::statusOf(request.target, &target) && !target.isFolder) {
        if (platform::messageBox(texts::Overwrite, texts::CaptionConfirm, platform::Buttons::YesNo,
                                 platform::Icon::Question)
            != platform::Answer::Yes)
            return ExitNotDone;
    }
    return std::nullopt;
}

// Runs the join worker with the progress line and the checksums following its copy, and tells
// how it ended.
int joinFiles(const JoinRequest &request, const JoinCheck &check, const QList<qint64> &sizes,
              platform::FolderLock *folders)
{
    ArgumentList list(request.files);
    // Across disks the pieces still to come are not known: no line could say how far it is.
    const bool acrossDisks = request.acrossDisks;
    const bool showProgress = request.showProgress && !acrossDisks;
    const bool verify = !check.checksumFile.isEmpty() || acrossDisks;
    Progress progress(QStringLiteral("結合"), sizes);
    const std::unique_ptr<JoinVerifier> verifier = acrossDisks ? std::make_unique<JoinVerifier>(check, sizes.value(0))
                                                               : std::make_unique<JoinVerifier>(check, sizes);
    ObserverPair observers(showProgress ? &progress : nullptr, verify ? verifier->observer() : nullptr);
    JoinJob job;
    job.targetFile = request.toStandardOutput ? QString() : request.target;
    job.toStandardOutput = request.toStandardOutput;
    job.sources = &list;
    if (showProgress || verify)
        job.copyObserver = &observers;
    if (acrossDisks) {
        job.firstPieceOnDisk = request.files.first();
        job.diskVerifier = verifier.get();
        job.folderLock = folders;
    } else if (verify) {
        job.expectedSizes = sizes;
    }
    JoinWorker worker(job);
    worker.setDeleteWhenDone(false);
    // On the copying thread: a file that does not match stops the join before the target is
    // replaced, as the abort button does.
    verifier->onMismatch = [&worker] { worker.requestStop(); };
    if (showProgress)
        progress.start();
    runWorker(&worker);
    progress.stop();
    if (worker.result().outputGone)
        dieByBrokenPipe();

    const bool failed = verifier->failed() || !worker.result().succeeded;
    if (verifier->failed())
        printError(lineText(verifier->mismatch()));
    if (failed && acrossDisks)
        printError(joinStoppedText(worker.result().piecesJoined));
    if (failed) {
        printError(texts::JoinNotDone);
        return ExitNotDone;
    }
    platform::ignoreStopSignals();
    printInfo(texts::JoinDone);
    const JoinCheck &used = verifier->check();
    if (!used.checksumFile.isEmpty())
        printInfo(texts::ChecksumVerified.arg(acrossDisks ? worker.result().piecesJoined.size() : request.files.size()));
    if (used.checksPiecesOnly())
        printInfo(texts::WholeNotChecked.arg(platform::shownName(used.checksumFile)));
    return ExitDone;
}

} // namespace

int runJoin(const QStringList &args)
{
    JoinRequest request;
    if (const std::optional<int> end = readJoinCommand(args, &request))
        return *end;
    // From before the pieces are looked for until the target is written: a split that writes
    // into these folders meanwhile would hand us some of its pieces and some of an earlier one's.
    platform::FolderLock folders;
    if (!folders.lock(foldersReadByJoin(request.files, request.namedChecksumFile), platform::FolderLock::Mode::Shared,
                      [](const QString &folder) { printInfo(texts::WaitingForFolder.arg(platform::shownName(folder))); })) {
        printError(texts::JoinNotDone);
        return ExitNotDone;
    }
    JoinCheck check;
    QList<qint64> sizes;
    if (const std::optional<int> end = checkJoinFiles(&request, &check, &sizes))
        return *end;
    TerminalMessageBox boxes(request.assumeYes);
    boxes.setSubject([target = request.target] { return target; });
    if (const std::optional<int> end = confirmTarget(request, check, sizes))
        return *end;
    return joinFiles(request, check, sizes, &folders);
}

} // namespace cli
