#pragma once

// The sentences about a failed file that src/platform tells of itself (replacing a file) and that
// common/Texts.h gives the windows and the terminal: written here, below both, so that each is
// said once.
namespace platform::fileTexts {

inline constexpr char CannotCreateFile[] = "ファイルを作成できませんでした。";
inline constexpr char CannotWriteFile[] = "ファイルを書き込めませんでした。";
inline constexpr char CannotReadFile[] = "ファイルを読み込めませんでした。";
inline constexpr char NotARegularFile[] = "通常のファイルではありません。";
// A join target that is a symbolic link to nothing: writing through it would create a file
// wherever the link points, outside the folder the user chose.
inline constexpr char DanglingLink[] = "存在しないファイルを指すシンボリックリンクには書き込みません。";

} // namespace platform::fileTexts
