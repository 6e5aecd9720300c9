#include "BatchFile.h"

#include "FileNames.h"
#include "Texts.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/ReplaceFile.h"

#include <QStringView>

#include <cerrno>
#include <iconv.h>

namespace {

const QString WorkFile1 = QStringLiteral("_zvwork1");
const QString WorkFile2 = QStringLiteral("_zvwork2");
const QString CrLf = QStringLiteral("\r\n");

// cmd.exe may start a line of 8191 characters; closing a line once it passes 200 bytes keeps
// every command far below that and below the limits of the old command interpreters too.
constexpr int MaxLineBytes = 200;

// One conversion direction of glibc's iconv, opened once and used for many short strings.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(::iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != iconv_t(-1))
            ::iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool convert(const QByteArray &in, QByteArray *out)
    {
        if (m_cd == iconv_t(-1))
            return false;
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // No character grows past three times its bytes in the other encoding (a half-width
        // katakana takes one byte in code page 932 and three in UTF-8).
        QByteArray buffer(in.size() * 3 + 4, Qt::Uninitialized);
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = size_t(in.size());
        char *dst = buffer.data();
        size_t dstLeft = size_t(buffer.size());
        if (::iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1))
            return false;
        if (::iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1))
            return false;
        buffer.truncate(int(dst - buffer.data()));
        *out = buffer;
        return true;
    }

private:
    iconv_t m_cd;
};

class Cp932 {
public:
    // Some characters have a code only one way: U+00A5 YEN SIGN becomes 0x5C, which cmd.exe
    // reads as a backslash, and U+2212 MINUS SIGN comes back as a full-width hyphen. Such a
    // name would mean another file on the receiving side, so only a faithful round trip counts.
    bool encode(const QString &text, QByteArray *out)
    {
        QByteArray bytes, back;
        if (!m_encoder.convert(text.toUtf8(), &bytes) || !m_decoder.convert(bytes, &back)
            || QString::fromUtf8(back) != text)
            return false;
        *out = bytes;
        return true;
    }

    int length(const QString &text)
    {
        QByteArray bytes;
        if (encode(text, &bytes))
            return int(bytes.size());
        int count = 0;
        for (int i = 0; i < text.size(); ++i) {
            int units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString one = text.mid(i, units);
            count += encode(one, &bytes) ? int(bytes.size()) : 2;
            i += units - 1;
        }
        return count;
    }

    // The first character of text without a faithful code, or an empty string.
    QString firstUnencodable(const QString &text)
    {
        QByteArray bytes;
        for (int i = 0; i < text.size(); ++i) {
            int units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString one = text.mid(i, units);
            if (!encode(one, &bytes))
                return one;
            i += units - 1;
        }
        return QString();
    }

private:
    Converter m_encoder{"CP932", "UTF-8"};
    Converter m_decoder{"UTF-8", "CP932"};
};

// A bare name as cmd.exe must see it: in double quotes, with '%' doubled so that a batch file
// does not take it for the start of a variable.
QString quotedName(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Names shown in an error box: control characters would garble the box, so they show as '?'.
QString printableName(const QString &name)
{
    QString shown = name;
    for (QChar &c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return shown;
}

bool isDeviceName(const QString &name)
{
    // Windows opens the device whatever extension follows and whatever blanks end the stem, so
    // "nul.doc" as the target would throw the joined file away.
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                      QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9');
}

// A name as Windows looks it up: without its trailing dots and blanks, in one letter case. The
// names reaching here have a faithful code in code page 932 (checkOneName saw to that), so the
// text compared is the text the receiving side reads.
QString windowsKey(const QString &name)
{
    QString key = name;
    while (!key.isEmpty() && (key.endsWith(QLatin1Char('.')) || key.endsWith(QLatin1Char(' '))))
        key.chop(1);
    // Windows folds case for every letter that has two cases, the full-width and Greek and
    // Cyrillic letters of code page 932 included, not only for ASCII.
    return key.toCaseFolded();
}

bool checkOneName(Cp932 &codec, const QString &name, QString *reason)
{
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (name.isEmpty())
        return fail(texts::BatchNameEmpty);
    const QString shown = printableName(name);
    if (name.contains(QLatin1Char('"')))
        return fail(texts::BatchNameQuote.arg(shown));
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return fail(texts::BatchNameControl.arg(shown).arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
    static const QString forbidden = QStringLiteral("<>:/\\|?*");
    for (const QChar c : name) {
        if (forbidden.contains(c))
            return fail(texts::BatchNameForbidden.arg(shown, c));
    }
    const QString bad = codec.firstUnencodable(name);
    if (!bad.isEmpty())
        return fail(texts::BatchNameNotCp932.arg(shown, bad));
    if (isDeviceName(name))
        return fail(texts::BatchNameDevice.arg(shown));
    if (windowsNamesEqual(name, WorkFile1) || windowsNamesEqual(name, WorkFile2))
        return fail(texts::BatchNameWorkFile.arg(shown));
    return true;
}

} // namespace

QString buildBatchText(const QStringList &pieceNames, const QString &targetName)
{
    Cp932 codec;
    QString text;
    QString line = QStringLiteral("copy /b ");
    int lineBytes = codec.length(line);
    bool workFilesUsed = false;

    for (int i = 0; i < pieceNames.size(); ++i) {
        const QString quoted = quotedName(pieceNames.at(i));
        line += quoted;
        lineBytes += codec.length(quoted);
        if (i == pieceNames.size() - 1) {
            // The last name never closes a line, so the final command may pass 200 bytes.
            text += line + QLatin1Char(' ') + quotedName(targetName);
            break;
        }
        if (lineBytes > MaxLineBytes) {
            line += QLatin1Char(' ') + quotedName(WorkFile1) + CrLf;
            // The next line starts from the second work file, so what was joined so far is
            // carried forward and the same two work files serve every step.
            text += line + QStringLiteral("copy ") + quotedName(WorkFile1) + QLatin1Char(' ') + quotedName(WorkFile2)
                + CrLf;
            line = QStringLiteral("copy /b ") + quotedName(WorkFile2) + QLatin1Char('+');
            lineBytes = codec.length(line);
            workFilesUsed = true;
        } else {
            line += QLatin1Char('+');
            lineBytes += 1;
        }
    }

    if (workFilesUsed)
        text += CrLf + QStringLiteral("Del ") + quotedName(WorkFile1) + CrLf + QStringLiteral("Del ")
            + quotedName(WorkFile2);
    return text;
}

QString buildPieceChecks(const QStringList &pieceNames)
{
    QString text;
    for (const QString &name : pieceNames) {
        // The name stays in double quotes in the message too, where '&', '^', '(' and ')' mean
        // nothing to cmd.exe, also inside the parenthesised block.
        const QString quoted = quotedName(name);
        text += QStringLiteral("@if not exist ") + quoted + QStringLiteral(" (echo ")
            + texts::BatchPieceMissing.arg(quoted) + QStringLiteral("& pause& exit /b 1)") + CrLf;
    }
    return text;
}

QString buildBatchFileText(const QStringList &pieceNames, const QString &targetName)
{
    return buildPieceChecks(pieceNames) + buildBatchText(pieceNames, targetName);
}

bool checkBatchNames(const QStringList &pieceNames, const QString &targetName, QString *reason)
{
    Cp932 codec;
    for (const QString &name : pieceNames)
        if (!checkOneName(codec, name, reason))
            return false;
    if (!checkOneName(codec, targetName, reason))
        return false;
    // A target named like a later piece, as Windows compares names, is overwritten before
    // "copy /b" reads it, and the pieces would be joined wrongly.
    for (const QString &name : pieceNames) {
        if (windowsNamesEqual(name, targetName)) {
            if (reason)
                *reason = texts::BatchTargetIsPiece.arg(printableName(targetName));
            return false;
        }
    }
    // "copy /b" would write "x" for a source "x.", and "if exist" would look for the wrong name.
    for (const QString &name : pieceNames + QStringList{targetName}) {
        if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) {
            if (reason)
                *reason = texts::BatchNameTrailing.arg(printableName(name));
            return false;
        }
    }
    return true;
}

bool windowsNamesEqual(const QString &a, const QString &b)
{
    return windowsKey(a) == windowsKey(b);
}

bool checkBatchFileName(const QString &batchName, const QStringList &pieceNames, const QString &targetName,
                        QString *reason)
{
    const QString name = extractFileName(batchName);
    QStringList written = pieceNames;
    written << targetName << WorkFile1 << WorkFile2;
    for (const QString &other : written) {
        if (windowsNamesEqual(name, other)) {
            if (reason)
                *reason = texts::BatchNameTaken.arg(printableName(name), printableName(other));
            return false;
        }
    }
    return true;
}

QString defaultBatchName(const QString &sourceFile)
{
    return replaceSuffix(extractFileName(sourceFile), QStringLiteral(".bat"));
}

bool encodeCp932(const QString &text, QByteArray *out)
{
    Cp932 codec;
    return codec.encode(text, out);
}

int cp932Length(const QString &text)
{
    Cp932 codec;
    return codec.length(text);
}

bool writeBatchFile(const QString &path, const QString &text, platform::Failure *failure)
{
    QByteArray bytes;
    if (!encodeCp932(text + CrLf, &bytes)) {
        if (failure)
            *failure = platform::Failure{texts::BatchWriteFailed, path, 0, texts::BatchTextNotCp932};
        return false;
    }

    // Complete under a hidden name, then renamed over the old one: a failed write (a full disk,
    // a pulled stick) leaves an old batch file as it was, and a cut-off one would run half its
    // commands. Forced to disk first: some file systems report a full disk only then.
    if (platform::writeWholeFile(path, bytes, true, failure))
        return true;
    if (failure)
        failure->what = texts::BatchWriteFailed;
    return false;
}

bool isSplitOwnFile(const QString &path, const QString &sourceFile, const QString &destFolder,
                    const QStringList &pieceNames)
{
    if (platform::isSameFile(path, sourceFile))
        return true;
    for (const QString &piece : pieceNames)
        if (platform::isSameFile(path, destFolder + piece))
            return true;
    return false;
}
