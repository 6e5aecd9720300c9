#include "ChecksumFile.h"

#include "platform/ReplaceFile.h"

#include <cerrno>

namespace {

// sha256sum marks a line whose name holds a backslash or a line break with a leading
// backslash and escapes both; the same here, so "sha256sum -c" reads every name back.
QString escapedLine(const ChecksumEntry &entry)
{
    QString name = entry.second;
    if (!name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('\n')))
        return entry.first + QStringLiteral("  ") + name + QLatin1Char('\n');
    name.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('\\') + entry.first + QStringLiteral("  ") + name + QLatin1Char('\n');
}

bool isHexDigest(const QByteArray &text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// sha256sum marks a line whose name it escaped with a leading backslash: "\\" and "\n" (and in
// newer versions "\r") stand for the characters. Any other escape is no line it wrote.
bool unescapeName(const QByteArray &escaped, QByteArray *name)
{
    name->clear();
    for (int i = 0; i < escaped.size(); ++i) {
        if (escaped.at(i) != '\\') {
            name->append(escaped.at(i));
            continue;
        }
        if (++i == escaped.size())
            return false;
        switch (escaped.at(i)) {
        case '\\':
            name->append('\\');
            break;
        case 'n':
            name->append('\n');
            break;
        case 'r':
            name->append('\r');
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

// Names are the bytes a name has on the disk; one that is no UTF-8 could only be matched to a
// look-alike, so it is no line we can use.
bool parseChecksumLine(QByteArray line, ChecksumEntry *entry)
{
    const bool escaped = line.startsWith('\\');
    if (escaped)
        line.remove(0, 1);
    QByteArray digest;
    QByteArray rawName;
    static const QByteArray tagStart("SHA256 (");
    static const QByteArray tagEnd(") = ");
    if (line.startsWith(tagStart)) {
        digest = line.right(64);
        const qsizetype nameEnd = line.size() - 64 - tagEnd.size();
        if (nameEnd <= tagStart.size() || line.mid(nameEnd, tagEnd.size()) != tagEnd)
            return false;
        rawName = line.mid(tagStart.size(), nameEnd - tagStart.size());
    } else {
        if (line.size() < 67 || line.at(64) != ' ' || (line.at(65) != ' ' && line.at(65) != '*'))
            return false;
        digest = line.left(64);
        rawName = line.mid(66);
    }
    if (!isHexDigest(digest) || rawName.isEmpty())
        return false;
    QByteArray name = rawName;
    if (escaped && !unescapeName(rawName, &name))
        return false;
    if (name.contains('\0'))
        return false;
    const QString text = QString::fromUtf8(name);
    if (text.toUtf8() != name)
        return false;
    *entry = {QString::fromLatin1(digest).toLower(), text};
    return true;
}

bool writeChecksumFile(const QString &path, const QList<ChecksumEntry> &entries, bool durable,
                       platform::Failure *failure)
{
    QByteArray bytes;
    for (const ChecksumEntry &entry : entries)
        bytes += escapedLine(entry).toLocal8Bit();
    // Written like every other output: whole under no name or a hidden one, then put in place,
    // so an old list stays until the new one is complete; a link named like the list is
    // replaced, as the pieces replace one, never followed onto the file it points at.
    return platform::writeWholeFile(path, bytes, durable, failure);
}
