#pragma once

#include <QString>

// Every text the split and join commands show, for the window's boxes and the terminal alike:
// one place to change a word, so the two front ends cannot drift apart again.
namespace texts {

inline const QString CaptionError = QStringLiteral("エラー");
inline const QString CaptionWarning = QStringLiteral("注意");
inline const QString CaptionConfirm = QStringLiteral("確認");

// Split: source and plan.
inline const QString SourceEmpty = QStringLiteral("ファイルサイズが0バイトなので分割することができません。");
inline const QString TooManyPieces = QStringLiteral("32768以上には分割できません。");
inline const QString DropNotSplittable =
    QStringLiteral("ドロップしたオブジェクトが不正です。分割することができません。");

// Split: the command.
inline const QString SourceGone = QStringLiteral("指定したファイルが見つかりません。");
inline const QString FolderNotReady = QStringLiteral("指定したフォルダの準備ができていません。");
inline const QString NoRoom = QStringLiteral("ディスク容量が足りません。");
inline const QString SplitDoneAskBatch =
    QStringLiteral("ファイルの分割か完了しました。\r\n分割したファイルを結合するためにバッチファイルを作成しますか。");
inline const QString SplitDone = QStringLiteral("ファイルの分割か完了しました。");
inline const QString SplitNotDone = QStringLiteral("ファイルの分割を行いませんでした。");
// %1 pieces, %2 folder, %3 first piece, %4 last piece.
inline const QString SplitPiecesLeft =
    QStringLiteral("完全な分割ファイル %1 個 (%3 から %4 まで) が %2 に残っています。");
inline const QString SplitAborted = QStringLiteral("ファイルの分割を中止しました。");

// Split: while the pieces are written.
inline const QString CannotReplace = QStringLiteral("上書きできませんでした。");
inline const QString CannotCreatePiece =
    QStringLiteral("ファイルを作成できませんでした。\r\n分割先のフォルダの属性や容量を確認してください。");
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

// Split: the batch file.
inline const QString BatchCannotMake = QStringLiteral("バッチファイルを作成できません。");
inline const QString BatchIsSplitFile = QStringLiteral("「%1」は分割したファイルか分割でできたファイルです。");
inline const QString BatchWriteFailed = QStringLiteral("バッチファイルを作成できませんでした。");
inline const QString BatchDone = QStringLiteral("バッチファイルを作成しました。\r\n作成したバッチファイルと分割したファ"
                                                "イルを同じフォルダに置いて実行すればファイルを結合できます。");
inline const QString Overwrite = QStringLiteral("既に同じ名前でファイルが存在しています。上書きしてもよろしいですか。");

// Split: the checksum file.
inline const QString ChecksumWriteFailed = QStringLiteral("チェックサムファイルを作成できませんでした。");
// %1: the first piece of this split.
inline const QString LeftoverPieces = QStringLiteral("以前の分割で残った分割ファイルがあります。");
inline const QString LeftoverPiecesWhy =
    QStringLiteral("%1 から結合すると、この分割のファイルの後に付け加えられてしまいます。"
                   "削除するか、別のフォルダを指定してください。");
// %1: the first piece of this split.
inline const QString LeftoverChecksum = QStringLiteral("以前の分割で作成したチェックサムファイルがあります。");
inline const QString LeftoverChecksumWhy =
    QStringLiteral("%1 から結合すると、この分割のファイルはこのチェックサムファイルと照合され、結合できません。"
                   "削除するか、別のフォルダを指定してください。");
inline const QString ChecksumNameTaken = QStringLiteral("チェックサムファイルと同じ名前のファイルは作成できません。");

// Join.
inline const QString JoinFileMissing = QStringLiteral("結合しようとしているファイルで、存在しないファイルがあります。");
inline const QString JoinDone = QStringLiteral("ファイルの結合か完了しました。");
inline const QString JoinNotDone = QStringLiteral("ファイルの結合を行いませんでした。");
inline const QString DropNotJoinable = QStringLiteral("ドロップしたオブジェクトが不正です。結合することができません。");
// %1 and %2: the two pieces, %2 standing after %1 though its number is smaller.
inline const QString PiecesOutOfOrder =
    QStringLiteral("分割ファイルの順序が番号順ではありません: %1 の後に %2 があります。\n"
                   "番号順に並べ直すか、この順序で結合するなら --as-given を指定してください。");
// %1 count, %2 first, %3 last.
inline const QString PiecesFound = QStringLiteral("分割ファイルを %1 個見つけました (%2 から %3 まで)。");
// %1: the first piece behind the gap (or the gap itself when it is there but no file).
inline const QString PieceMissing = QStringLiteral("分割ファイルが欠けています。");
inline const QString PieceAfterGap =
    QStringLiteral("この後に %1 があるので、ここまでで結合すると短いファイルになります。");
inline const QString ChecksumMismatch = QStringLiteral("チェックサムが一致しません。");
inline const QString ChecksumUnreadable = QStringLiteral("チェックサムファイルを読み込めませんでした。");
inline const QString ChecksumFileBad = QStringLiteral("チェックサムファイルの形式が正しくありません。");
inline const QString NotARegularFile = QStringLiteral("通常のファイルではありません。");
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

// A list of names cut short in a box, after the names shown; %1: how many more.
inline const QString MoreNames = QStringLiteral("…ほか %1 個");

// Split: where the pieces are after a split over several disks stopped. %1 pieces in all, %2 and
// %3 the first and last on the disk in the drive, %4 its folder; %5 and %6 the first and last on
// the disks taken out.
inline const QString SplitPiecesOnDisks =
    QStringLiteral("完全な分割ファイル %1 個のうち、%2 から %3 までがドライブのディスクの %4 に、"
                   "それより前の %5 から %6 までは取り出したディスクに残っています。");
// %1 pieces, %2 first piece, %3 last piece: all of them on disks already taken out.
inline const QString SplitPiecesOnDisksTakenOut =
    QStringLiteral("完全な分割ファイル %1 個 (%2 から %3 まで) は取り出したディスクに残っています。");

// The window program's own command line (zorvik --help).
inline const QString WindowHelp =
    QStringLiteral("使い方: zorvik [FILE]...\n"
                   "ファイルを連番の付いた複数のファイルに分割し、また複数のファイルを 1 つに結合する\n"
                   "ウィンドウを開きます。\n"
                   "\n"
                   "FILE を 1 つ指定すると分割するファイルとして開き、複数指定すると結合するファイルの\n"
                   "一覧に加えます。'-' で始まる名前のファイルは -- の後に指定してください。\n"
                   "\n"
                   "  -h, --help     この説明を表示して終了します\n"
                   "  -V, --version  バージョンを表示して終了します\n"
                   "\n"
                   "SIGTERM、SIGINT、SIGHUP を受け取ると、分割または結合の途中なら書き込み中の分割\n"
                   "ファイルまたはファイルを書き終えたところで中止し、開いているメッセージボックスや\n"
                   "ダイアログを閉じ、受け取ったシグナルで終了します。\n"
                   "端末からは zorvik-cli で同じ分割と結合ができます。\n");
// %1: the option that is not known.
inline const QString WindowUnknownOption =
    QStringLiteral("zorvik: '%1' というオプションはありません。\n詳しくは 'zorvik --help' を実行してください。\n");

} // namespace texts
