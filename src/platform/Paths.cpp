/*
 * Works on paths in two forms: as QString for text operations, most of them handed to Qt, and as
 * the system's bytes where links are resolved or a name may not be valid UTF-8. The resolving
 * functions build on inRealFolder, which runs realpath on the folder part only, and report failure
 * as an empty result with the errno in *err. For showing names, shellQuoted quotes text for a
 * shell and escapedName spells out bytes that do not decode; setNameStyle decides, for the whole
 * process, whether shownName quotes.
 */
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Decoding puts this character in place of bytes that are not valid UTF-8, so a path that holds it
// may stand for a name with other bytes on disk.
constexpr QChar kReplacement(0xfffd);

// The kernel's own limit on links followed while opening one path.
constexpr int kMaxLinks = 40;

// An empty folder is what is left of "/name" once it is cut at its only slash, so it stands for
// the root.
QByteArray realFolder(const QByteArray &folder, int *err)
{
    char buffer[PATH_MAX];
    if (!::realpath(folder.isEmpty() ? "/" : folder.constData(), buffer)) {
        *err = errno;
        return QByteArray();
    }
    return QByteArray(buffer);
}

// Length of the well-formed UTF-8 sequence at raw[at], or 0 when the byte there starts none
// (a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF).
int sequenceLength(const QByteArray &raw, int at)
{
    // Past the end this reads 0, which is no continuation byte, so a sequence cut off by the end
    // of the name counts as malformed.
    const auto byte = [&](int i) { return at + i < raw.size() ? uchar(raw.at(at + i)) : 0u; };
    const uint lead = byte(0);
    const auto continuation = [&](int i, uint low = 0x80, uint high = 0xbf) {
        return byte(i) >= low && byte(i) <= high;
    };
    if (lead < 0x80)
        return 1;
    // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xc2 && lead <= 0xdf)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        // After 0xe0 a second byte below 0xa0 would be an overlong form; after 0xed one above 0x9f
        // would be a surrogate.
        const uint low = lead == 0xe0 ? 0xa0 : 0x80;
        const uint high = lead == 0xed ? 0x9f : 0xbf;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // After 0xf0 a second byte below 0x90 would be overlong; after 0xf4 one above 0x8f would
        // pass U+10FFFF.
        const uint low = lead == 0xf0 ? 0x90 : 0x80;
        const uint high = lead == 0xf4 ? 0x8f : 0xbf;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

NameStyle g_nameStyle = NameStyle::AsIs;

// Format characters and the Unicode line and paragraph separators count too, since they can alter
// how a line looks without being seen themselves.
bool isControl(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || category == QChar::Other_Format || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// A character the shell would take as more than itself; '#' and '~' only where a word starts.
bool needsQuote(char32_t c, bool first)
{
    static const QString special = QStringLiteral(" \t!\"$&'()*;<=>?[\\]^`{|}");
    return isControl(c) || (c < 0x80 && special.contains(QChar(char16_t(c)))) || (first && (c == '#' || c == '~'));
}

// One control character inside $'...': the shell's short escapes, otherwise octal bytes.
QString escapedControl(char32_t c)
{
    // Pairs of a control character and the letter that stands for it, hence the step of 2.
    static const QString shortNames = QStringLiteral("\aa\bb\ff\nn\rr\tt\vv");
    for (int i = 0; i < shortNames.size() && c < 0x80; i += 2)
        if (shortNames.at(i) == QChar(char16_t(c)))
            return QLatin1Char('\\') + shortNames.at(i + 1);
    QString out;
    // U+0085 is the bytes c2 85 and becomes \302\205. Padding to three digits keeps a digit that
    // follows in the name out of the escape.
    for (const char byte : QString::fromUcs4(&c, 1).toUtf8())
        out += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    return out;
}

} // namespace

void setNameStyle(NameStyle style)
{
    g_nameStyle = style;
}

QString shownName(const QString &name)
{
    // A null name stays null, while an empty one that is not null would be quoted as ''.
    if (name.isNull() || g_nameStyle == NameStyle::AsIs)
        return name;
    return shellQuoted(name);
}

QString shellQuoted(const QString &name)
{
    const QList<uint> chars = name.toUcs4();
    // An empty name needs quotes, or the shell would see no word at all.
    bool quote = chars.isEmpty();
    bool control = false;
    bool special = false; // a character that double quotes would not keep as it is
    for (int i = 0; i < chars.size(); ++i) {
        const char32_t c = chars.at(i);
        quote = quote || needsQuote(c, i == 0);
        control = control || isControl(c);
        special = special || (c < 0x80 && QStringLiteral("$`\\\"!").contains(QChar(char16_t(c))));
    }
    if (!quote)
        return name;
    // The easier reading for a name like it's, which becomes "it's"; it is open only to names in
    // which double quotes leave everything alone.
    if (!control && !special && name.contains(QLatin1Char('\'')))
        return QLatin1Char('"') + name + QLatin1Char('"');
    // Plain runs in '...', control characters in $'...' between them: 'a'$'\n''b'.
    QString out = QStringLiteral("'");
    // True while out ends inside $'...', so that neighbouring control characters share one such
    // run.
    bool inEscape = false;
    for (const uint c : chars) {
        if (isControl(c)) {
            if (!inEscape)
                out += QStringLiteral("'$'");
            out += escapedControl(c);
            inEscape = true;
            continue;
        }
        // The first quote ends $'...' and the second opens a plain run again.
        if (inEscape)
            out += QStringLiteral("''");
        inEscape = false;
        const char32_t ch = c;
        // A single quote cannot stand inside '...', so the run is closed, an escaped quote added
        // and a new run opened: it's $5 becomes 'it'\''s $5'.
        out += ch == '\'' ? QStringLiteral("'\\''") : QString::fromUcs4(&ch, 1);
    }
    return out + QLatin1Char('\'');
}

bool isExactName(const QByteArray &raw)
{
    for (int at = 0; at < raw.size();) {
        const int length = sequenceLength(raw, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

QString escapedName(const QByteArray &raw)
{
    QString shown;
    int start = 0;
    while (start < raw.size()) {
        // A bad byte is escaped alone and decoding resumes at the next one: the bytes 61 ff 62
        // give a\xffb. A real backslash is not doubled, so the result is for showing and cannot be
        // turned back.
        const int length = sequenceLength(raw, start);
        if (length > 0) {
            shown += QString::fromUtf8(raw.constData() + start, length);
            start += length;
        } else {
            shown += QStringLiteral("\\x%1").arg(uchar(raw.at(start)), 2, 16, QLatin1Char('0'));
            ++start;
        }
    }
    return shown;
}

QString undecodableNameReason()
{
    return QStringLiteral("ファイル名に UTF-8 として正しくないバイトが含まれているため扱えません。");
}

// Walks the path from the top and, for each component holding the replacement character, lists its
// folder for an entry that decodes to the same text from other bytes. A folder that cannot be
// listed is passed over.
bool hasLookAlike(const QString &path, QString *shown)
{
    if (!path.contains(kReplacement))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString folder = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral(".");
    QString prefix = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        if (part.contains(kReplacement)) {
            const QByteArray exact = QFile::encodeName(part);
            if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
                QByteArray found;
                while (const dirent *entry = ::readdir(dir)) {
                    const QByteArray raw(entry->d_name);
                    // A file whose name really contains U+FFFD encodes back to its own bytes and
                    // is no look-alike.
                    if (raw != exact && QFile::decodeName(raw) == part) {
                        found = raw;
                        break;
                    }
                }
                ::closedir(dir);
                if (!found.isEmpty()) {
                    if (shown)
                        *shown = escapedName(QFile::encodeName(prefix) + found);
                    return true;
                }
            }
        }
        folder = prefix + part;
        prefix = folder + QLatin1Char('/');
    }
    return false;
}

namespace {

// current with its folders resolved to where they really lie, its last component as it is.
// Sets *parent to that folder.
QByteArray inRealFolder(QByteArray current, QByteArray *parent, int *err)
{
    if (!current.startsWith('/'))
        current = QFile::encodeName(QDir::currentPath()) + '/' + current;
    // With slashes left at the end the last component would be empty; "/" itself stays.
    while (current.size() > 1 && current.endsWith('/'))
        current.chop(1);
    const int slash = current.lastIndexOf('/');
    const QByteArray name = current.mid(slash + 1);
    // "." and ".." are no names of their own; the folder they stand for is resolved whole.
    if (name == "." || name == "..") {
        *parent = QByteArray();
        // The empty parent tells resolveLinks to stop here: realpath leaves no link to follow.
        return realFolder(current, err);
    }
    *parent = realFolder(current.left(slash), err);
    if (parent->isEmpty())
        return QByteArray();
    // A parent of "/" is dropped, so that the result does not start with two slashes.
    return (*parent == "/" ? QByteArray() : *parent) + '/' + name;
}

} // namespace

QByteArray resolveLinks(const QString &path, int *err)
{
    QByteArray current = QFile::encodeName(path);
    if (current.isEmpty()) {
        *err = ENOENT;
        return QByteArray();
    }
    // The extra pass lets the target of the fortieth link be looked at; if that is a link too, the
    // result is ELOOP.
    for (int links = 0; links <= kMaxLinks; ++links) {
        QByteArray parent;
        const QByteArray full = inRealFolder(current, &parent, err);
        struct stat st {};
        // A failing lstat is no error here: a name that does not exist yet, or a link's missing
        // target, still gives its path. When full is empty, inRealFolder has set *err.
        if (full.isEmpty() || parent.isEmpty() || ::lstat(full.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return full;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(full.constData(), target.data(), size_t(target.size()));
        if (length < 0) {
            *err = errno;
            return QByteArray();
        }
        // readlink adds no NUL; only its length tells where the target ends.
        target.truncate(int(length));
        // A relative target counts from the folder the link really lies in, not from the text
        // of the path that led to it.
        current = target.startsWith('/') ? target : (parent == "/" ? QByteArray() : parent) + '/' + target;
    }
    *err = ELOOP;
    return QByteArray();
}

QByteArray resolveFolders(const QString &path, int *err)
{
    const QByteArray current = QFile::encodeName(path);
    if (current.isEmpty()) {
        *err = ENOENT;
        return QByteArray();
    }
    QByteArray parent;
    // Unlike resolveLinks, this leaves a link in the last component unfollowed, so the result
    // names the link itself.
    return inRealFolder(current, &parent, err);
}

QByteArray folderOf(const QByteArray &path)
{
    const QByteArray full = path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
    const int slash = full.lastIndexOf('/');
    // "/a/b" gives "/a", and "/a" gives "/" rather than an empty name. Links are not resolved.
    return slash > 0 ? full.left(slash) : QByteArray("/");
}

QString absolutePath(const QString &path)
{
    // cleanPath takes out "." and ".." by text alone, without regard to links.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString absoluteFolderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString folderPart(const QString &path)
{
    return QFileInfo(path).path();
}

QString namePart(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString joinPath(const QString &folder, const QString &name)
{
    // A name that is already absolute comes back unchanged, without the folder.
    return QDir(folder).filePath(name);
}

bool isAbsolutePath(const QString &path)
{
    return QDir::isAbsolutePath(path);
}

QString relativePath(const QString &base, const QString &path)
{
    // From base "/a/b" the path "/a/c" is "../c".
    return QDir(base).relativeFilePath(path);
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString currentFolder()
{
    return QDir::currentPath();
}

QString canonicalPath(const QString &path)
{
    // Resolves links on disk, and gives an empty string when the file does not exist.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace platform
