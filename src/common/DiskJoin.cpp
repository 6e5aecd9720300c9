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

// The checks of a join across disks, whose pieces come one by one and whose list may come last.

JoinVerifier::JoinVerifier(const JoinCheck &check, qint64 pieceSize) : m_check(check), m_sums(pieceSize)
{
    m_check.files.clear();
    useList();
    // The last piece is known only at the end: the whole is checked by finishPieces.
    m_sums.onFileDone = [this](int index, const QString &digest) {
        if (m_badFile < 0 && index < m_check.expected.size() && m_check.expected.at(index) != digest)
            markBad(index);
    };
}

void JoinVerifier::useList()
{
    if (m_check.checksumFile.isEmpty())
        return;
    const int listed = listedFileCount(m_check.entries);
    m_check.expected.clear();
    for (int i = 0; i < listed; ++i)
        m_check.expected << m_check.entries.at(i).first;
    m_check.whole = listed < m_check.entries.size() ? m_check.entries.last() : ChecksumEntry();
}

void JoinVerifier::markBad(int bad)
{
    m_badFile = bad;
    if (onMismatch)
        onMismatch();
}

// The list names pieces as bare names beside it; the pieces are wherever their disk is mounted.
platform::Failure JoinVerifier::takePiece(const QString &piece)
{
    const int index = int(m_check.files.size());
    if (!m_check.checksumFile.isEmpty()) {
        const QString where = texts::ChecksumFileIs.arg(m_check.checksumFile);
        if (index >= m_check.expected.size())
            return platform::Failure{texts::ChecksumNotListed, piece, 0, where};
        const QString listed = m_check.entries.at(index).second;
        if (platform::namePart(listed) != platform::namePart(piece))
            return platform::Failure{texts::ChecksumOtherFile, piece, 0,
                                     texts::ChecksumLineNames.arg(m_check.checksumFile)
                                         .arg(m_check.entryLines.value(index, index + 1))
                                         .arg(checksumEntryPath(m_check.checksumFile, listed))};
    }
    m_check.files << piece;
    return {};
}

platform::Failure JoinVerifier::takeList(const QString &checksumFile)
{
    const platform::Failure refusal = loadChecksumFile(checksumFile, &m_check.entries, &m_check.entryLines);
    if (refusal.failed())
        return refusal;
    m_check.checksumFile = checksumFile;
    useList();
    const QStringList pieces = m_check.files;
    m_check.files.clear();
    for (const QString &piece : pieces) {
        const platform::Failure wrong = takePiece(piece);
        if (wrong.failed())
            return wrong;
    }
    // The sums of the pieces copied so far were made before there was anything to hold them to.
    m_sums.settle();
    const QStringList &digests = m_sums.fileDigests();
    for (int i = 0; m_badFile < 0 && i < digests.size() && i < m_check.expected.size(); ++i)
        if (digests.at(i) != m_check.expected.at(i))
            markBad(i);
    return {};
}

void JoinVerifier::finishPieces()
{
    m_sums.finish();
    if (m_badFile < 0 && !m_check.whole.first.isEmpty() && m_check.files.size() == m_check.expected.size()
        && m_sums.wholeDigest() != m_check.whole.first)
        markBad(int(m_check.files.size()));
}
