#pragma once

#include <QByteArray>
#include <QString>

// Names are bytes on Linux, while the program holds them as QString, which Qt decodes as UTF-8
// and where every byte that is not UTF-8 turns into U+FFFD for good. A name that went through
// such a conversion names another file, or none; these helpers make sure the program acts on
// exactly the bytes the user gave or refuses the name, saying which and why.
namespace platform {

// True when raw is valid UTF-8, that is when QString holds it without loss.
bool isExactName(const QByteArray &raw);

// raw as a person can read it: the valid UTF-8 parts as text, every other byte as \xNN.
QString escapedName(const QByteArray &raw);

// How a name appears in the program's messages. The windows show it as it is; a terminal shows
// it as GNU tools do, quoted for the shell when it holds blanks, quotes, shell characters or
// control characters, so that a name can neither steer the terminal (ESC) nor split a message
// line (a newline), and an empty name still shows as ''. Set once, before any worker starts.
enum class NameStyle { AsIs, ShellQuoted };
void setNameStyle(NameStyle style);
// name in the style set; a null QString (no name at all) stays null.
QString shownName(const QString &name);
// name quoted for a POSIX shell: as it is when nothing in it needs quoting, "it's" for a single
// quote alone, otherwise in single quotes, with control characters as $'\n' or $'\033'.
QString shellQuoted(const QString &name);

// The reason shown when a name is refused for its bytes.
QString undecodableNameReason();

// Whether path, as a dialog or a list decoded it, may stand for a name whose bytes are not
// UTF-8: a component holding U+FFFD beside an entry of its folder that decodes to the same text
// but has other bytes. Then the program cannot tell which file the user meant; returns true with
// *shown set to that entry's path in \xNN form. Paths without U+FFFD cost nothing.
bool hasLookAlike(const QString &path, QString *shown);

// Resolves every symbolic link in path the way the kernel does when it opens or creates the file:
// the folders through their real location (so ".." in a link's target counts from where the link
// really lies), then the last component as long as it is a link. A dangling link resolves to the
// file that creating through it would make. Relative paths count from the current folder.
// Returns the resolved absolute path as bytes (a link's target may hold any bytes, and those are
// the file meant), or an empty array with *err set (ELOOP, ENOENT, ...).
QByteArray resolveLinks(const QString &path, int *err);
// The same for the folders only: the last component is kept as it is, a link included, for
// callers that replace a link rather than write through it.
QByteArray resolveFolders(const QString &path, int *err);

// Paths as strings, as Qt reads them: none of these looks at the disk. A relative path counts
// from the current folder.
// path absolute, with "." and ".." folded away and no doubled "/".
QString absolutePath(const QString &path);
// The folder part of absolutePath(path).
QString absoluteFolderOf(const QString &path);
// The folder part of path as written: "." for a bare name, "/" for a name in "/".
QString folderPart(const QString &path);
// The name part of path as written: what follows its last "/" (nothing after a trailing one).
QString namePart(const QString &path);
// name inside folder; an absolute name stays as it is, an empty folder adds nothing.
QString joinPath(const QString &folder, const QString &name);
bool isAbsolutePath(const QString &path);
// path as seen from the folder base ("." for base itself, "../x" for a path beside it).
QString relativePath(const QString &base, const QString &path);
// path with the separators the system shows.
QString nativePath(const QString &path);
QString currentFolder();

// path with every link resolved, clean and absolute; empty when nothing is there.
QString canonicalPath(const QString &path);

// The folder that holds path, cut as bytes so that no byte of it is lost; relative paths count
// from the current folder.
QByteArray folderOf(const QByteArray &path);

} // namespace platform
