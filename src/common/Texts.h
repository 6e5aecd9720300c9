#pragma once

#include "platform/FileTexts.h"

#include <QString>

// Every text the windows, the split and join commands and their checks show, for the window's
// boxes and the terminal alike: one place to change a word, so the two front ends cannot drift
// apart again. A sentence stands here once; a longer message is built from the sentences it
// repeats (tests/layers/check-texts.sh holds both rules).
namespace texts {

inline const QString CaptionError = QStringLiteral("エラー");
inline const QString CaptionWarning = QStringLiteral("注意");
inline const QString CaptionConfirm = QStringLiteral("確認");
// The split worker's request for another disk has a caption of its own.
inline const QString CaptionDiskFull = QStringLiteral("容量不足");

// Failures on one file, the file named beside them. Those that src/platform says too are written
// there (platform/FileTexts.h).
inline const QString CannotCreateFile = QString::fromUtf8(platform::fileTexts::CannotCreateFile);
inline const QString CannotWriteFile = QString::fromUtf8(platform::fileTexts::CannotWriteFile);
inline const QString CannotWriteToFile = QStringLiteral("ファイルに書き込めませんでした。");
inline const QString CannotOpenFile = QStringLiteral("ファイルを開けませんでした。");
inline const QString CannotReadFile = QString::fromUtf8(platform::fileTexts::CannotReadFile);
inline const QString NotARegularFile = QString::fromUtf8(platform::fileTexts::NotARegularFile);
inline const QString DanglingLink = QString::fromUtf8(platform::fileTexts::DanglingLink);
// A name the program cannot take as it is; %1: the name as shown, its reason on the next line.
inline const QString NameLine = QStringLiteral("「%1」\r\n");

// The main window.
// The page with this caption is the join page; any other is the split page.
inline const QString JoinPage = QStringLiteral("結合");
inline const QString MenuFile = QStringLiteral("ファイル(&F)");
inline const QString MenuSplitSize = QStringLiteral("分割サイズ(&C)");
inline const QString MenuSort = QStringLiteral("並び換え(&R)");
inline const QString MenuHelp = QStringLiteral("ヘルプ(&H)");
inline const QString AllFilesFilter = QStringLiteral("すべてのファイル(*.*)|*.*");
inline const QString BatchFilesFilter = QStringLiteral("バッチファイル(*.bat)|*.bat|") + AllFilesFilter;
inline const QString OpenSourceTitle = QStringLiteral("分割するファイルを選択する");
inline const QString AddFilesTitle = QStringLiteral("結合するファイルを追加する");
inline const QString DestFolderCaption = QStringLiteral("分割したファイルの保存先フォルダを指定してください。");
inline const QString NextDiskFolderCaption = QStringLiteral("次のディスクの保存先フォルダを指定してください。");
// The status bar; %1: a number, digits grouped.
inline const QString StatusFiles = QStringLiteral("%1 ファイル");
inline const QString StatusJoinSize = QStringLiteral("ファイルサイズ : %1");
inline const QString StatusSplitSize = QStringLiteral("分割サイズ : %1");
inline const QString StatusSource = QStringLiteral("元ファイル : %1");
inline const QString Bytes = QStringLiteral("%1バイト");
inline const QString CannotCloseWhileWorking = QStringLiteral("処理を行っている間は終了できません。");
inline const QString SizeDialogPrompt =
    QStringLiteral("分割するサイズを指定してください。\r\r   参考:\r     1,024バイト = 1KB\r     1,024KB = 1MB");
inline const QString SplitAborting = QStringLiteral("ファイルの分割を中断しています...");
inline const QString JoinAborting = QStringLiteral("ファイルの結合を中断しています...");

// The About window. %1: the version.
inline const QString AboutProductName = QStringLiteral("ゾルビック   \rVersion %1 ");
inline const QString AboutNotice = QStringLiteral("このソフトウェアはフリーソフトウェアです。\r"
                                                  "MIT ライセンスで、自由に使用・変更・再配布できます。\r"
                                                  "再配布の際は著作権表示とライセンス文を添えてください。\r"
                                                  "このソフトウェアは無保証です。使用によって生じた\r"
                                                  "いかなる損害についても、製作者は責任を負いません。\r"
                                                  "ご意見・ご要望は下記のアドレスまでお寄せください。");
// The sign sits in a gap between the word and the rest, as wide as the sign needs.
inline const QString AboutCopyrightWord = QStringLiteral("Copyright");
inline const QString AboutCopyrightSign = QStringLiteral("©");
inline const QString AboutCopyrightRest = QStringLiteral("2026 Zorvik developers");
// Shown when the kernel cannot be asked for its name and version.
inline const QString AboutPlatform = QStringLiteral("Linux");
inline const QString AboutMailto = QStringLiteral("mailto:zorvik@example.org");
inline const QString AboutMailtoHint = QStringLiteral("製作者へメールを送ります。");
inline const QString AboutUrl = QStringLiteral("https://zorvik.example.org/");
inline const QString AboutUrlHint = QStringLiteral("最新バージョンのダウンロードができます。");
inline const QString NoBrowser = QStringLiteral("標準のブラウザが設定してありません。");

// The folder chooser.
inline const QString BrowseTitle = QStringLiteral("フォルダの参照");
inline const QString NewFolderButton = QStringLiteral("新しいフォルダ(&M)");
inline const QString ButtonOk = QStringLiteral("OK");
inline const QString ButtonCancel = QStringLiteral("キャンセル");
inline const QString DesktopName = QStringLiteral("デスクトップ");
inline const QString DrivesName = QStringLiteral("コンピュータ");
inline const QString HomeName = QStringLiteral("ホーム");
inline const QString RootVolumeName = QStringLiteral("ファイルシステム (/)");
// Numbered " (2)", " (3)", … when the name is taken.
inline const QString NewFolderName = QStringLiteral("新しいフォルダ");
inline const QString FolderNameRule =
    QStringLiteral("フォルダ名に「/」は使えません。また「.」と「..」は名前にできません。");
inline const QString CannotRenameFolder = QStringLiteral("フォルダの名前を変更できませんでした。");
inline const QString CannotCreateFolder = QStringLiteral("フォルダを作成できませんでした。");

// Split: source and plan.
inline const QString SourceEmpty = QStringLiteral("ファイルサイズが0バイトなので分割することができません。");
inline const QString TooManyPieces = QStringLiteral("32768以上には分割できません。");
inline const QString DropInvalid = QStringLiteral("ドロップしたオブジェクトが不正です。");
inline const QString DropNotSplittable = DropInvalid + QStringLiteral("分割することができません。");

// Split: the command.
inline const QString SourceGone = QStringLiteral("指定したファイルが見つかりません。");
inline const QString FolderNotReady = QStringLiteral("指定したフォルダの準備ができていません。");
inline const QString NoRoom = QStringLiteral("ディスク容量が足りません。");
inline const QString SplitDone = QStringLiteral("ファイルの分割か完了しました。");
inline const QString SplitDoneAskBatch =
    SplitDone + QStringLiteral("\r\n分割したファイルを結合するためにバッチファイルを作成しますか。");
inline const QString SplitNotDone = QStringLiteral("ファイルの分割を行いませんでした。");
// %1 pieces, %2 folder, %3 first piece, %4 last piece.
inline const QString SplitPiecesLeft =
    QStringLiteral("完全な分割ファイル %1 個 (%3 から %4 まで) が %2 に残っています。");
inline const QString SplitAborted = QStringLiteral("ファイルの分割を中止しました。");

// Split: while the pieces are written.
inline const QString CannotReplace = QStringLiteral("上書きできませんでした。");
inline const QString CannotCreatePiece =
    CannotCreateFile + QStringLiteral("\r\n分割先のフォルダの属性や容量を確認してください。");
inline const QString CannotReplaceSource = QStringLiteral("分割するファイル自身を上書きすることはできません。");
inline const QString CannotOpenSource = QStringLiteral("分割するファイルを開けませんでした。");
inline const QString CannotReadSource = QStringLiteral("分割するファイルを読み込めませんでした。");
inline const QString SwapDisk = NoRoom + QStringLiteral("ディスクを入れ替て[OK]を押してください。");
inline const QString DiskNotMounted =
    QStringLiteral("分割先のディスクがマウントされていません。ディスクを入れて[OK]を押してください。");
// %1: the folder on the new disk.
inline const QString WritingToNewDisk = QStringLiteral("新しいディスクに分割ファイルを書き込みます。\r\n%1");

// Split and join: a file read from start to end that someone wrote to meanwhile. What was made
// of it holds neither the old content nor the new, so it never gets its name.
inline const QString FileChangedWhileRead = QStringLiteral("読み込み中にファイルが変更されました。");
// %1 and %2: the sizes, digits grouped.
inline const QString FileSizeChanged = QStringLiteral("読み始めたときは %1 バイト、読み終えたときは %2 バイトでした。");
inline const QString FileRewritten = QStringLiteral("大きさは同じですが、内容が書き換えられました。");
inline const QString FileSizeChangedSinceCheck =
    QStringLiteral("確かめたときは %1 バイト、開いたときは %2 バイトでした。");

// Split: the batch file.
inline const QString BatchCannotMake = QStringLiteral("バッチファイルを作成できません。");
inline const QString BatchIsSplitFile = QStringLiteral("「%1」は分割したファイルか分割でできたファイルです。");
inline const QString BatchWriteFailed = QStringLiteral("バッチファイルを作成できませんでした。");
inline const QString BatchDone = QStringLiteral("バッチファイルを作成しました。\r\n作成したバッチファイルと分割したファ"
                                                "イルを同じフォルダに置いて実行すればファイルを結合できます。");
// Why a name cannot stand in the batch file; %1: the name as shown.
inline const QString BatchNameEmpty = QStringLiteral("ファイル名が空です。");
inline const QString BatchNameQuote =
    QStringLiteral("ファイル名「%1」にはダブルクォーテーション「\"」が含まれています。");
// %2: the character's code, four hex digits.
inline const QString BatchNameControl = QStringLiteral("ファイル名「%1」には制御文字 (U+%2) が含まれています。");
// %2: the character.
inline const QString BatchNameForbidden =
    QStringLiteral("ファイル名「%1」には Windows のファイル名に使えない文字「%2」が含まれています。");
inline const QString BatchNameNotCp932 =
    QStringLiteral("ファイル名「%1」にはシフト JIS (コード ページ 932) で表せない文字「%2」が含まれています。");
inline const QString BatchNameDevice = QStringLiteral("ファイル名「%1」は Windows のデバイス名なので使えません。");
inline const QString BatchNameWorkFile =
    QStringLiteral("ファイル名「%1」はバッチファイルの作業ファイルと同じ名前です。");
inline const QString BatchTargetIsPiece =
    QStringLiteral("結合後のファイル名「%1」が分割したファイルの名前と同じです。");
// %1 the batch file's name, %2 the name it equals.
inline const QString BatchNameTaken =
    QStringLiteral("バッチファイルの名前「%1」が、バッチファイルで結合するファイルか作成するファイル「%2」と"
                   "同じです (Windows では大文字と小文字、末尾のピリオドと空白を区別しません)。");
// Windows drops dots and blanks at the end of a name: the batch file would make another file.
inline const QString BatchNameTrailing =
    QStringLiteral("ファイル名「%1」はピリオドか空白で終わっています (Windows では末尾のピリオドと空白が"
                   "取り除かれ、別の名前になります)。");
// Shown by the batch file itself when a piece is not beside it; %1: the piece's name in double
// quotes, as cmd.exe reads it. Written in code page 932 into the file.
inline const QString BatchPieceMissing = QStringLiteral("%1 がありません。ファイルを結合しませんでした。分割したファイル"
                                                        "をすべてこのバッチファイルと同じフォルダに置いてください。");
inline const QString BatchTextNotCp932 =
    QStringLiteral("シフト JIS (コード ページ 932) で表せない文字が含まれています。");
inline const QString Overwrite = QStringLiteral("既に同じ名前でファイルが存在しています。上書きしてもよろしいですか。");

// Split: the checksum file.
inline const QString ChecksumWriteFailed = QStringLiteral("チェックサムファイルを作成できませんでした。");
inline const QString RemoveOrOtherFolder = QStringLiteral("削除するか、別のフォルダを指定してください。");
// %1: the first piece of this split.
inline const QString LeftoverPieces = QStringLiteral("以前の分割で残った分割ファイルがあります。");
inline const QString LeftoverPiecesWhy =
    QStringLiteral("%1 から結合すると、この分割のファイルの後に付け加えられてしまいます。\r\n") + RemoveOrOtherFolder;
// %1: the first piece of this split.
inline const QString LeftoverChecksum = QStringLiteral("以前の分割で作成したチェックサムファイルがあります。");
inline const QString LeftoverChecksumWhy =
    QStringLiteral("%1 から結合すると、この分割のファイルはこのチェックサムファイルと照合され、結合できません。\r\n")
    + RemoveOrOtherFolder;
inline const QString ChecksumNameTaken = QStringLiteral("チェックサムファイルと同じ名前のファイルは作成できません。");
// A source named like a piece (x.003); %1: its first piece, %2: its name.
inline const QString SourceNamedLikePiece = QStringLiteral("分割ファイルと同じ形の名前のファイルは分割できません。");
inline const QString SourceNamedLikePieceWhy =
    QStringLiteral("分割ファイルは %1 から始まる番号付きの名前になり、元のファイルの名前 %2 もその並びに入るので、"
                   "結合するときに分割ファイルの 1 つと取り違えられます。名前を変えてから分割してください。");

// Join.
inline const QString JoinFileMissing = QStringLiteral("結合しようとしているファイルで、存在しないファイルがあります。");
inline const QString TempFolderMissing =
    QStringLiteral("一時ファイル作成フォルダを確認できませんでした。\r\n"
                   "環境変数に'TMP'と'TEMP'が存在していることを確認してください。");
inline const QString CannotCreateTemp = QStringLiteral("一時ファイルを作成できませんでした。");
inline const QString CannotWriteTemp = QStringLiteral("一時ファイルを書き込めませんでした。");
inline const QString SourceIsTarget = QStringLiteral("結合先と同じファイルです。");
inline const QString CannotWriteStandardOutput = QStringLiteral("標準出力に書き込めませんでした。");
inline const QString JoinDone = QStringLiteral("ファイルの結合か完了しました。");
inline const QString JoinNotDone = QStringLiteral("ファイルの結合を行いませんでした。");
inline const QString DropNotJoinable = DropInvalid + QStringLiteral("結合することができません。");
// %1 and %2: the two pieces, %2 standing after %1 though its number is smaller.
inline const QString PiecesOutOfOrder = QStringLiteral("分割ファイルの順序が番号順ではありません: %1 の後に %2 があります。");
// The terminal's way out, then the window's question.
inline const QString PiecesOutOfOrderAsGiven =
    QStringLiteral("番号順に並べ直すか、この順序で結合するなら --as-given を指定してください。");
inline const QString JoinAsListed = QStringLiteral("一覧の順序のまま結合しますか。");
// %1 count, %2 first, %3 last.
inline const QString PiecesFound = QStringLiteral("分割ファイルを %1 個見つけました (%2 から %3 まで)。");
// %1: the first piece behind the gap (or the gap itself when it is there but no file).
inline const QString PieceMissing = QStringLiteral("分割ファイルが欠けています。");
inline const QString PieceAfterGap =
    QStringLiteral("この後に %1 があるので、ここまでで結合すると短いファイルになります。");
inline const QString ChecksumMismatch = QStringLiteral("チェックサムが一致しません。");
inline const QString WorkStopped = QStringLiteral("予期しないエラーのため中断しました。");
inline const QString ChecksumNotChecked = QStringLiteral("チェックサムを確認できませんでした。");
inline const QString Sha256Failed = QStringLiteral("SHA-256 を計算できませんでした (OpenSSL のエラー)。");
inline const QString ChecksumUnreadable = QStringLiteral("チェックサムファイルを読み込めませんでした。");
inline const QString ChecksumFileBad = QStringLiteral("チェックサムファイルの形式が正しくありません。");
// %1: bytes.
inline const QString ChecksumFileTooLarge = QStringLiteral("チェックサムファイルは %1 バイトまでです。");
// %1: a line number.
inline const QString ChecksumBadLine = QStringLiteral("%1 行目が SHA-256 の行 ('sha256sum' の形式) ではありません。");
inline const QString ChecksumLineTooLong = QStringLiteral("%1 行目が長すぎます。");
inline const QString ChecksumTooManyEntries = QStringLiteral("載っているファイルが %1 個を超えています。");
inline const QString ChecksumNoEntries = QStringLiteral("SHA-256 の行が 1 つもありません。");
// The rules of a checksum file in use: %1 the checksum file, %2 a line, %3 the file it names.
inline const QString ChecksumNotListed = QStringLiteral("チェックサムファイルに載っていないファイルは結合できません。");
inline const QString ChecksumOtherFile =
    QStringLiteral("チェックサムファイルに載っている順序と違うファイルは結合できません。");
inline const QString ChecksumFileLeftOut =
    QStringLiteral("チェックサムファイルに載っているファイルを結合しないことはできません。");
inline const QString ChecksumFileIs = QStringLiteral("チェックサムファイル %1");
inline const QString ChecksumLineNames = QStringLiteral("チェックサムファイル %1 の %2 行目は %3 です。");
inline const QString ChecksumLineOf = QStringLiteral("チェックサムファイル %1 の %2 行目");
inline const QString ChecksumWholeLine =
    QStringLiteral("結合した全体が元のファイル (チェックサムファイル %1 の %2 行目) と違います。");
inline const QString ChecksumVerified = QStringLiteral("%1 個のファイルをチェックサムで確認しました。");
// %1: the checksum file, whose last line is a piece's (or which lists any files, not a split).
inline const QString WholeNotChecked =
    QStringLiteral("チェックサムファイル %1 には元のファイル全体の行がないので、結合した全体は確かめていません。");

// Join across removable disks. The question for the next disk has a caption of its own; %1 is
// always the piece it needs, without folder.
inline const QString CaptionNextDisk = QStringLiteral("ディスクの入れ替え");
inline const QString InsertDiskWithPiece = QStringLiteral("%1 の入ったディスクを入れて[OK]を押してください。");
// Why the disk in the drive is not the one asked for, said before the question is asked again.
// %1: the piece found there.
inline const QString DiskHoldsEarlierPiece = QStringLiteral("このディスクの %1 は結合済みです。");
inline const QString DiskHoldsLaterPiece = QStringLiteral("このディスクにあるのは %1 で、その前の分割ファイルがまだです。");
inline const QString DiskHoldsOtherSplit = QStringLiteral("このディスクにあるのは別の分割の %1 です。");
// %1: the piece, %2: the first piece, whose size every piece but the last has.
inline const QString PieceOfOtherSize = QStringLiteral("このディスクの %1 は %2 と大きさが違うので、別の分割のものです。");
inline const QString DiskHoldsNoPiece = QStringLiteral("このディスクには分割ファイルがありません。");
inline const QString NoDiskMounted = QStringLiteral("ディスクがマウントされていません。");
// Without a checksum file only the user knows where the pieces end. %1: the next piece, %2 the
// last one joined.
inline const QString AskPiecesComplete =
    QStringLiteral("このディスクには次の %1 がありません。\r\n分割ファイルは %2 までで全部ですか。");
// The target on the drive whose disks are swapped would go with the first disk taken out.
inline const QString TargetOnPiecesDisk = QStringLiteral("分割ファイルのディスクには結合できません。");
inline const QString TargetOnPiecesDiskWhy =
    QStringLiteral("ディスクを入れ替えると結合先も取り出されてしまいます。結合先には別のディスクのフォルダを指定してください。");
// How far a join across disks came before it stopped; %1 count, %2 first, %3 last.
inline const QString JoinStoppedAfterPieces =
    QStringLiteral("分割ファイル %1 個 (%2 から %3 まで) を読んだところで中止しました。結合先は作成していません。");
inline const QString JoinStoppedBeforePieces = QStringLiteral("分割ファイルを 1 つも読まずに中止しました。");

// Two runs on the same pieces: the window's refusal (folder on a line of its own) and the
// terminal's line while it waits; %1: the folder.
inline const QString FolderInUse = QStringLiteral("別の分割か結合がこのフォルダを使っています。");
inline const QString TryAgainLater = QStringLiteral("終わってから、もう一度実行してください。");
inline const QString WaitingForFolder =
    QStringLiteral("別の分割か結合がフォルダ %1 を使い終わるのを待っています...");

// A list of names cut short in a box, after the names shown; %1: how many more.
inline const QString MoreNames = QStringLiteral("…ほか %1 個");

// Split: where the pieces are after a split over several disks stopped. %1 pieces in all, %2 and
// %3 the first and last on the disk last written to, %4 its folder; %5 and %6 the first and last
// on the disks taken out. That disk may have been pulled meanwhile: "in the drive" would not hold.
inline const QString SplitPiecesOnDisks =
    QStringLiteral("完全な分割ファイル %1 個のうち、%2 から %3 までが最後に書き込んだディスクの %4 に、"
                   "それより前の %5 から %6 までは取り出したディスクに残っています。");
// %1 pieces, %2 first piece, %3 last piece: all of them on disks already taken out.
inline const QString SplitPiecesOnDisksTakenOut =
    QStringLiteral("完全な分割ファイル %1 個 (%2 から %3 まで) は取り出したディスクに残っています。");

// The window program's own command line (zorvik --help).
inline const QString WindowHelp =
    QStringLiteral("使い方: zorvik [FILE]...\n"
                   "        zorvik --split FILE\n"
                   "        zorvik --join FILE...\n"
                   "ファイルを連番の付いた複数のファイルに分割し、また複数のファイルを 1 つに結合する\n"
                   "ウィンドウを開きます。\n"
                   "\n"
                   "FILE を 1 つ指定すると分割するファイルとして開き、複数指定すると結合するファイルの\n"
                   "一覧に加えます。1 つだけ指定した FILE が分割ファイルの最初のもの (NAME.000) なら、\n"
                   "同じフォルダにあるその分割ファイルをすべて番号順に結合するファイルの一覧に加えます。\n"
                   "'-' で始まる名前のファイルは -- の後に指定してください。-- の後はすべてファイルの\n"
                   "名前です (Qt のオプションと同じ -platform や -reverse も)。\n"
                   "\n"
                   "  --split        FILE を分割するファイルとして開きます (NAME.000 でも)\n"
                   "  --join         FILE を 1 つでも結合するファイルの一覧に加えます\n"
                   "  -h, --help     この説明を表示して終了します\n"
                   "  -V, --version  バージョンを表示して終了します\n"
                   "\n"
                   "SIGTERM、SIGINT、SIGHUP を受け取ると、分割または結合の途中なら書き込み中の分割\n"
                   "ファイルまたはファイルを書き終えたところで中止し、開いているメッセージボックスや\n"
                   "ダイアログを閉じ、受け取ったシグナルで終了します。\n"
                   "端末からは zorvik-cli で同じ分割と結合ができます。\n");
inline const QString WindowHelpHint = QStringLiteral("詳しくは 'zorvik --help' を実行してください。\n");
// %1: the option that is not known.
inline const QString WindowUnknownOption = QStringLiteral("zorvik: '%1' というオプションはありません。\n") + WindowHelpHint;
inline const QString WindowSplitTakesOneFile =
    QStringLiteral("zorvik: --split には分割するファイルを 1 つだけ指定してください。\n") + WindowHelpHint;
inline const QString WindowSplitOrJoin =
    QStringLiteral("zorvik: --split と --join は一緒に指定できません。\n") + WindowHelpHint;

} // namespace texts
