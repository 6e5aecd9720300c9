#include "SplitRequest.h"

#include "BatchFile.h"
#include "FileNames.h"
#include "FileQueries.h"
#include "Texts.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cerrno>

const QList<SplitPreset> &splitPresets()
{
    static const QList<SplitPreset> presets = {
        {1457664, QStringLiteral("2HD(1.44MB)")},
        {1250304, QStringLiteral("2HD(1.25MB)")},
        {730112, QStringLiteral("2DD(720KB)")},
    };
    return presets;
}

qint64 pieceCount(qint64 size, qint64 splitSize)
{
    if (splitSize < 1 || size <= 0)
        return 0;
    return size / splitSize + (size % splitSize ? 1 : 0);
}

namespace {

// A size in the grammar of GNU split's -b, so that a command line written for one tool means
// the same bytes to the other: optional "+", decimal digits, then at most one unit letter, which
// may be followed by "B" or "D" (powers of 1000) or "iB" (powers of 1024; also the default).
// A unit without digits counts once ("K" is 1024). Upper and lower case are as GNU reads them,
// so "1kb" is no size. Blanks are not skipped.
// Gives false when the text is not in the grammar; otherwise *bytes holds the value, or -1
// when it is larger than any piece may be. The arithmetic saturates instead of wrapping, so
// "17179869185G" is too large, never 1 GiB.
bool parseGnuSize(const QString &text, qint64 *bytes)
{
    int at = 0;
    if (at < text.size() && text.at(at) == QLatin1Char('+'))
        ++at;
    const int digitsStart = at;
    qint64 value = 0;
    bool tooLarge = false;
    for (; at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'); ++at) {
        value = value * 10 + (text.at(at).unicode() - '0');
        if (value > MaxSplitSize) {
            tooLarge = true;
            value = MaxSplitSize + 1; // stays within range however many digits follow
        }
    }
    const bool hasDigits = at > digitsStart;
    if (at == text.size()) {
        *bytes = tooLarge ? -1 : value;
        return hasDigits;
    }
    // The unit letters and the power of the base each stands for; b is a 512-byte block.
    static const QString units = QStringLiteral("bkKmMGTPEZYRQ");
    static const int powers[] = {0, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const int unit = int(units.indexOf(text.at(at)));
    if (unit < 0)
        return false;
    if (!hasDigits) {
        if (digitsStart > 0) // a sign must have digits behind it
            return false;
        value = 1;
    }
    ++at;
    qint64 base = 1024;
    const QStringView rest = QStringView(text).mid(at);
    if (rest == QLatin1String("B") || rest == QLatin1String("D"))
        base = 1000;
    else if (!rest.isEmpty() && rest != QLatin1String("iB"))
        return false;
    const qint64 factor = unit == 0 ? 512 : base;
    for (int i = 0; i < qMax(powers[unit], 1) && !tooLarge; ++i) {
        // value <= MaxSplitSize (below 2^32) and factor <= 1024 here: the product fits.
        value *= factor;
        tooLarge = value > MaxSplitSize;
    }
    *bytes = tooLarge ? -1 : value;
    return true;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

bool parseSplitSize(const QString &text, qint64 *size)
{
    qint64 bytes = 0;
    if (parseGnuSize(text, &bytes)) {
        if (bytes < 1)
            return false;
        *size = bytes;
        return true;
    }
    // The floppies, under the names the menu shows, but only those GNU split does not read:
    // "720KB" is 720000 bytes as it is there. Case does not matter for these names; the text
    // must be ASCII, or a letter like the KELVIN SIGN would fold into a "K".
    if (!isAscii(text))
        return false;
    if (text.compare(QLatin1String("FAT32"), Qt::CaseInsensitive) == 0) {
        *size = Fat32SplitSize;
        return true;
    }
    for (const SplitPreset &preset : splitPresets()) {
        const QString label = preset.label;                                     // 2HD(1.44MB)
        const QString kind = label.section(QLatin1Char('('), 0, 0);             // 2HD
        const QString capacity = label.section(QLatin1Char('('), 1).chopped(1); // 1.44MB
        // "2HD" alone is the 1.44 MB disk, the usual one.
        const bool kindIsUnique = kind != QLatin1String("2HD") || preset.size == DefaultSplitSize;
        QStringList names{label, capacity};
        if (kindIsUnique)
            names << kind;
        for (const QString &name : names) {
            qint64 ignored = 0;
            if (!parseGnuSize(name, &ignored) && text.compare(name, Qt::CaseInsensitive) == 0) {
                *size = preset.size;
                return true;
            }
        }
    }
    return false;
}

platform::Failure checkSourceExists(const QString &path, qint64 *size)
{
    // One look answers both questions: a join asks this of every one of up to 32767 pieces.
    platform::FileStatus st;
    if (!platform::statusOf(path, &st))
        return platform::Failure{texts::SourceGone, path, errno};
    // It is there, so "not found" would send the user looking for the wrong thing.
    if (!st.isRegular)
        return platform::Failure{texts::CannotOpenFile, path, st.isFolder ? EISDIR : 0, texts::NotARegularFile};
    if (size)
        *size = st.size;
    return {};
}

platform::Failure checkSourceNotEmpty(const QString &path)
{
    if (fileSize(path) == 0)
        return platform::Failure{texts::SourceEmpty, path, 0, {}, true};
    return {};
}

platform::Failure checkPieceCount(qint64 sourceSize, qint64 splitSize)
{
    if (splitSize < 1 || pieceCount(sourceSize, splitSize) > MaxPieces)
        return platform::Failure{texts::TooManyPieces};
    return {};
}

platform::Failure checkSplitDestination(const QString &folder, qint64 sourceSize, bool *removable)
{
    // The look's own reason: a folder there may still be out of reach (a path too long).
    platform::FileStatus st;
    const bool seen = !folder.isEmpty() && platform::statusOf(folder, &st);
    const int lookError = seen ? 0 : (folder.isEmpty() ? ENOENT : errno);
    if (!seen || !st.isFolder)
        return platform::Failure{texts::FolderNotReady, folder, seen ? ENOTDIR : lookError};
    const QString root = platform::driveRoot(folder);
    *removable = platform::driveKind(root) == platform::DriveKind::Removable;
    // A removable disk is not tested here: the worker asks for the next disk as each one fills.
    if (!*removable && !hasDiskSpace(root, sourceSize)) {
        // A file system that cannot tell its free space (a path too long to ask about, say) has
        // given no sign of being full: its own reason is the one to give.
        if (const int unknown = diskSpaceUnknownReason(root))
            return platform::Failure{texts::FolderNotReady, folder, unknown};
        return platform::Failure{texts::NoRoom, folder, ENOSPC};
    }
    return {};
}

platform::Failure checkBatchNamesUsable(const QStringList &pieceNames, const QString &sourceFile)
{
    // A name cmd.exe would read as something else must not end up in a file that joins and
    // deletes files on the receiver's machine; say why instead of writing a wrong batch file.
    QString reason;
    if (!checkBatchNames(pieceNames, extractFileName(sourceFile), &reason))
        return platform::Failure{texts::BatchCannotMake, QString(), 0, reason};
    return {};
}

platform::Failure checkBatchTarget(const QString &batchFile, const QString &sourceFile, const QString &destFolder,
                                   const QStringList &pieceNames)
{
    // A batch file that its own commands overwrite runs on into the joined data.
    QString reason;
    if (!checkBatchFileName(batchFile, pieceNames, extractFileName(sourceFile), &reason))
        return platform::Failure{texts::BatchCannotMake, QString(), 0, reason};
    if (isSplitOwnFile(batchFile, sourceFile, destFolder, pieceNames))
        return platform::Failure{texts::BatchCannotMake, QString(), 0,
                                 texts::BatchIsSplitFile.arg(platform::shownName(batchFile))};
    return {};
}

platform::Failure writeBatchFor(const QString &batchFile, const QString &sourceFile, const QStringList &pieceNames)
{
    platform::Failure failure;
    writeBatchFile(batchFile, buildBatchFileText(pieceNames, extractFileName(sourceFile)), &failure);
    return failure;
}

QString piecesLeftText(const QString &destFolder, const QStringList &pieceNames, int onEarlierDisks)
{
    if (pieceNames.isEmpty())
        return QString();
    // In a terminal the names are quoted: a blank in one would blur where it ends.
    const QString folder = platform::shownName(platform::nativePath(destFolder));
    const auto piece = [&pieceNames](int index) { return platform::shownName(pieceNames.at(index)); };
    const int last = int(pieceNames.size()) - 1;
    if (onEarlierDisks <= 0)
        return texts::SplitPiecesLeft.arg(pieceNames.size()).arg(folder, piece(0), piece(last));
    if (onEarlierDisks > last)
        return texts::SplitPiecesOnDisksTakenOut.arg(pieceNames.size()).arg(piece(0), piece(last));
    return texts::SplitPiecesOnDisks.arg(pieceNames.size())
        .arg(piece(onEarlierDisks), piece(last), folder, piece(0), piece(onEarlierDisks - 1));
}

QString namesForBox(const QStringList &names, int most)
{
    if (names.size() <= most)
        return names.join(QStringLiteral("\r\n"));
    // The line that says how many more takes the place of one name.
    const int shown = qMax(0, most - 1);
    return QStringList(names.mid(0, shown)).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")
        + texts::MoreNames.arg(names.size() - shown);
}
