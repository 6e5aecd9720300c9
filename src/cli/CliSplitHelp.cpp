// zorvik-cli split's usage and help texts, apart from the code that reads the command line: they
// are long, and read for their wording, not with the code.

#include "Cli.h"

namespace cli {

// The split's options, explained once: in 'split --help' and in the program's own help.
const char kSplitOptionsHelp[] = "  -s, --size SIZE   分割ファイル 1 つあたりのバイト数。GNU split の -b と同じく、\n"
                                 "                    数字だけならバイト、b は 512、K (k)、M (m)、G (KiB、MiB、GiB\n"
                                 "                    と同じ) は 1024 の累乗、KB、MB、GB は 1000 の累乗です。空白や\n"
                                 "                    ASCII 以外の文字は使えません。フロッピーのプリセットは\n"
                                 "                    2HD(1.44MB)、2HD、1.44MB、2HD(1.25MB)、1.25MB、2DD(720KB)、\n"
                                 "                    2DD で指定します (720KB は GNU と同じく 720000 バイト)。\n"
                                 "                    FAT32 は FAT32 のディスクに入る最大のファイル、4294967295\n"
                                 "                    バイト (4 GiB - 1) です。1 から 4294967295 バイトまで\n"
                                 "                    (ウィンドウでは 2147483647 バイトまで)。既定値は 1457664\n"
                                 "                    (1.44MB フロッピー 1 枚分) です。\n"
                                 "  -n, --parts N     SOURCE をほぼ同じ大きさの N 個に分割します (最後の 1 つだけ\n"
                                 "                    短くなります。端数の都合で N より少なくなることがあります)。\n"
                                 "                    --size とは同時に指定できません。\n"
                                 "  -y, --yes         既存のファイルを確認せずに上書きします。\n"
                                 "  -b, --batch FILE  分割の完了後、分割ファイルを copy /b で結合するバッチファイル\n"
                                 "                    (コードページ 932、改行は CR LF) を FILE に作成します。分割\n"
                                 "                    ファイルと同じフォルダで実行してください。バッチファイルは\n"
                                 "                    まずすべての分割ファイルがあるか確かめ、足りないものがあれば\n"
                                 "                    その名前を表示して、何も作らずに終了コード 1 で終わります。\n"
                                 "  -c, --checksum    分割ファイルと同じフォルダに NAME.sha256 を作成します。各分割\n"
                                 "                    ファイルと、最後の行に元のファイル全体の SHA-256 を書きます。\n"
                                 "                    結合前に分割ファイルのフォルダで\n"
                                 "                    'sha256sum -c --ignore-missing NAME.sha256' で分割ファイルを、\n"
                                 "                    結合後に 'sha256sum -c NAME.sha256' で全体を確かめられます。\n"
                                 "      --progress    標準エラー出力が端末でなくても進行状況を表示します。\n"
                                 "  -q, --quiet       エラー以外は何も表示しません。\n"
                                 "  -h, --help        この説明を表示します。\n"
                                 "  -V, --version     バージョンを表示します。\n";

// What a mistake on the command line prints below its line.
const char kSplitUsage[] = "使い方: zorvik-cli split [オプション] SOURCE FOLDER\n"
                           "詳しくは 'zorvik-cli split --help' を実行してください。";

// What 'split --help' prints.
const char kSplitHelp[] = // %1: the options, shared with the program's own help

    "使い方: zorvik-cli split [オプション] SOURCE FOLDER\n"
    "\n"
    "SOURCE を SIZE バイトずつに分割し、FOLDER に書き出します。分割ファイルの名前は、\n"
    "SOURCE から最後の拡張子を除いた名前に連番を付けたものです\n"
    "(report.doc -> report.000, report.001, ..., report.999, report.1000, ...)。\n"
    "最後の 1 つを除き、どの分割ファイルもちょうど SIZE バイトです。分割ファイルは\n"
    "32767 個までです。\n"
    "\n"
    "%1"
    "\n"
    "SOURCE は存在して空でないこと、FOLDER は存在することが必要です。FOLDER に同じ\n"
    "名前でこの分割より大きい番号の分割ファイル (以前の分割の残り) があると、NAME.000\n"
    "からの結合で後ろに付け加えられてしまうので、分割を断ります。--batch の FILE に\n"
    "--checksum のチェックサムファイルの名前は使えません。\n"
    "リムーバブルでないディスクには、SOURCE 全体が入る空き容量が必要です。\n"
    "--batch では、Windows で別の名前になる SOURCE (x. のようにピリオドか空白で\n"
    "終わるもの) や cmd.exe で使えない名前を、分割を始める前に断ります。\n"
    "--batch や --checksum のファイルが作れないと分かっているとき (SOURCE 自身や\n"
    "分割ファイルの名前、FIFO、フォルダ、存在しないフォルダの中、長すぎる名前) は、\n"
    "分割を始める前に断ります。端末がなく --yes もないときは、既存の分割ファイル、\n"
    "チェックサムファイル、バッチファイルも置き換えられないので、分割を始める前に\n"
    "断ります。SOURCE、FOLDER、--batch に - は指定できません (- という名前なら ./-)。\n"
    "分割中に SOURCE が書き換えられたり大きさが変わったりしたときは、そのとき書いて\n"
    "いた分割ファイルを残さずに中止します。このマシンでの書き込みはどのファイル\n"
    "システムでも分かります。ネットワークファイルシステムへのほかのマシンからの\n"
    "書き込みとメモリマップを通した書き込みは、大きさか最後に書き込まれた時刻が\n"
    "変わったときだけ分かります。\n"
    "別の zorvik-cli や zorvik の分割か結合が FOLDER を使っている間は、終わるのを\n"
    "待ってから分割します (Ctrl+C で待つのをやめられます)。\n"
    "\n"
    "既存のファイルがあると、その名前を示して上書きしてよいか端末で尋ねます\n"
    "(y/n、はい/いいえ、a = 以降すべて上書き)。リムーバブルディスクがいっぱいになると、\n"
    "別のディスクに入れ替えるよう端末で求めます (Enter で続行、q で中止)。標準入力が\n"
    "端末でないときは、--yes がなければ上書きせずに中止し、ディスクの入れ替えが必要に\n"
    "なったときも中止します。標準エラー出力が端末なら、分割中は進行状況 (何個目か、\n"
    "書き込んだバイト数、速度、残り時間) を 1 行で表示します。\n"
    "\n"
    "Ctrl+C を押すか SIGTERM、SIGHUP を受け取ると、書き込み中の分割ファイルを\n"
    "書き終えたところで中止し、完全な分割ファイルがいくつどこに残っているかを表示して、\n"
    "受け取ったシグナルで終了します (Ctrl+C ならシェルには 130 が返ります)。最後の\n"
    "分割ファイルの途中で受け取ったときは、分割は完了し、終了ステータスは 0 です。\n"
    "\n"
    "終了ステータス:\n"
    "  0  SOURCE 全体を分割した (--checksum、--batch 指定時はその作成まで完了した)\n"
    "  1  完了しなかった (理由は標準エラー出力に表示)\n"
    "  2  コマンドラインの誤り\n";

} // namespace cli
