#include "DiskJoin.h"

#include "FileQueries.h"
#include "JoinRules.h"
#include "PieceOrder.h"
#include "Texts.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"

#include <cerrno>

namespace {

// The first piece of any split in folder, by name, for telling the user what the disk holds.
QString anyPieceIn(const QString &folder)
{
    QString found;
    platform::forEachEntry(folder, [&](const char *name, std::size_t length, platform::EntryKind) {
        const QString entry = platform::escapedName(QByteArray(name, qsizetype(length)));
        QString stem;
        qint64 number = 0;
        if (parsePieceName(entry, &stem, &number) && (found.isEmpty() || compareNumerically(entry, found) < 0))
            found = entry;
    });
    return found;
}

template <typename Path>
quint64 deviceOfFolder(const Path &folder)
{
    platform::FileStatus st;
    return platform::statusOf(folder, &st) ? st.device : ~quint64(0);
}

} // namespace

bool isJoinAcrossDisks(const QStringList &files)
{
    QString stem;
    qint64 number = -1;
    if (files.isEmpty() || !parsePieceName(files.first(), &stem, &number) || number != 0)
        return false;
    const QString folder = platform::absoluteFolderOf(files.first());
    if (platform::driveKind(platform::driveRoot(folder)) != platform::DriveKind::Removable)
        return false;
    // The window lists every piece of the disk when NAME.000 is opened with it.
    return files.size() == 1 || files == findSplitPieces(files.first());
}

platform::Failure checkTargetForDiskJoin(const QString &target, const JoinCheck &check, const QList<qint64> &sizes)
{
    const QString firstPiece = check.files.value(0);
    qint64 knownBytes = 0;
    for (const qint64 size : sizes)
        knownBytes += size;
    // Every listed piece but the last has the first one's size, and the last holds a byte at least.
    const int listed = check.checksumFile.isEmpty() ? 0 : listedFileCount(check.entries);
    if (listed > 0)
        knownBytes = qMax(knownBytes, (listed - 1) * sizes.value(0) + 1);
    // Where the target really goes, links followed as the kernel follows them.
    int err = 0;
    const QByteArray realTarget = platform::resolveLinks(target, &err);
    const QString targetFolder = platform::absoluteFolderOf(target);
    const QString pieceFolder = platform::absoluteFolderOf(firstPiece);
    const quint64 targetDevice =
        realTarget.isEmpty() ? deviceOfFolder(targetFolder) : deviceOfFolder(platform::folderOf(realTarget));
    const QString targetMedium = platform::mediumRoot(targetFolder);
    if ((targetDevice != ~quint64(0) && targetDevice == deviceOfFolder(pieceFolder))
        || (!targetMedium.isEmpty() && targetMedium == platform::mediumRoot(pieceFolder)))
        return platform::Failure{texts::TargetOnPiecesDisk, target, 0, texts::TargetOnPiecesDiskWhy};
    // A disk that cannot say how full it is is not said to be full; the writing will tell.
    const QString root = platform::driveRoot(targetFolder);
    if (!hasDiskSpace(root, knownBytes) && diskSpaceUnknownReason(root) == 0)
        return platform::Failure{texts::NoRoom, target};
    return {};
}

QString whyDiskLacksPiece(const QString &folder, const QString &stem, qint64 number, qint64 pieceSize)
{
    const QString stemPath = platform::joinPath(folder, stem);
    const QString wanted = pieceWithNumber(stemPath, number);
    platform::FileStatus st;
    if (platform::linkStatusOf(wanted, &st)) {
        // Every piece but the last has the first one's size; a larger one is another split's.
        if (platform::statusOf(wanted, &st) && st.isRegular && st.size > pieceSize)
            return texts::PieceOfOtherSize.arg(platform::namePart(wanted), pieceWithNumber(stem, 0));
        return QString();
    }
    const QString ofThisSplit = firstPieceAbove(stemPath, -1);
    if (!ofThisSplit.isEmpty()) {
        QString ignored;
        qint64 found = 0;
        parsePieceName(ofThisSplit, &ignored, &found);
        return (found < number ? texts::DiskHoldsEarlierPiece : texts::DiskHoldsLaterPiece)
            .arg(platform::namePart(ofThisSplit));
    }
    const QString other = folderExists(folder) ? anyPieceIn(folder) : QString();
    return other.isEmpty() ? texts::DiskHoldsNoPiece : texts::DiskHoldsOtherSplit.arg(other);
}

QString joinStoppedText(const QStringList &piecesJoined)
{
    if (piecesJoined.isEmpty())
        return texts::JoinStoppedBeforePieces;
    return texts::JoinStoppedAfterPieces.arg(piecesJoined.size())
        .arg(platform::namePart(piecesJoined.first()), platform::namePart(piecesJoined.last()));
}
