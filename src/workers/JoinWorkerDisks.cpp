// The join's removable-disk side: the pieces of one split read disk by disk, a question for each
// next disk naming the piece it needs, and the disk followed to wherever it was mounted.

#include "JoinWorker.h"
#include "NextMedium.h"

#include "common/DiskJoin.h"
#include "common/FileQueries.h"
#include "common/JoinRules.h"
#include "common/PieceOrder.h"
#include "common/RunExclusion.h"
#include "common/Texts.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/MediaChooser.h"
#include "platform/Paths.h"
#include "platform/WorkerViews.h"

using platform::Failure;

QString JoinWorker::pieceAt(qint64 number) const
{
    return pieceWithNumber(platform::joinPath(m_disk.folder, m_disk.stem), number);
}

void JoinWorker::rememberPlace(const QString &folder)
{
    m_disk.folder = folder;
    const PlaceOnMedium where = placeOnMedium(folder);
    m_disk.mediumRoot = where.mediumRoot;
    m_disk.placeOnMedium = where.place;
}

bool JoinWorker::folderOnMedium() const
{
    return isOnRemovableMedium(m_disk.folder);
}

void JoinWorker::askNextDisk()
{
    m_answer = platform::askWithProgressHidden(m_job.progress, [this] {
        return platform::messageBox(m_disk.question, texts::CaptionNextDisk, platform::Buttons::OkCancel,
                                    platform::Icon::Warning);
    });
}

// Enter pressed by habit, or a box nobody can answer, must not end the join short: No asks for
// the next disk, where Cancel stops.
void JoinWorker::askSetComplete()
{
    m_answer = platform::askWithProgressHidden(m_job.progress, [this] {
        return platform::messageBox(m_disk.question, texts::CaptionConfirm, platform::Buttons::YesNo,
                                    platform::Icon::Question, platform::DefaultButton::Second);
    });
}

void JoinWorker::chooseDisk()
{
    m_disk.chosen = platform::askWithProgressHidden(
        m_job.progress, [this] { return platform::chooseMediaFolder(m_disk.candidates, m_disk.placeOnMedium); });
}

// After the user said the next disk is in, as the split follows its disks: the same folder when
// it is on a medium again (a disk swapped under a fixed mount point, or the old one left in), the
// medium NextMedium.h takes, or the one the user picks among several. The folder need not exist
// there: the disk is then judged to hold no piece. False when no medium is there.
bool JoinWorker::followDisk(const QList<platform::MountEntry> &before)
{
    if (folderOnMedium())
        return true;
    const NextMedium next = findNextMedium(before, m_disk.mediumRoot);
    if (!next.mountPoint.isEmpty()) {
        m_disk.mediumRoot = next.mountPoint;
        m_disk.folder = platform::folderOnMedium(m_disk.mediumRoot, m_disk.placeOnMedium);
        return true;
    }
    m_disk.candidates = next.candidates;
    if (m_disk.candidates.isEmpty())
        return false;
    m_disk.chosen.clear();
    runOnMainThread([this] { chooseDisk(); });
    if (m_disk.chosen.isEmpty())
        return folderOnMedium();
    rememberPlace(m_disk.chosen);
    return true;
}

// The list beside the pieces of the disk in the drive: the split writes it onto its last disk.
Failure JoinWorker::lookForList()
{
    const QString list = platform::joinPath(m_disk.folder, m_disk.stem + QStringLiteral(".sha256"));
    platform::FileStatus st;
    if (!m_job.diskVerifier || m_job.diskVerifier->listedPieces() >= 0 || !platform::linkStatusOf(list, &st))
        return {};
    const Failure refusal = m_job.diskVerifier->takeList(list);
    if (!refusal.failed())
        m_disk.lastPiece = m_job.diskVerifier->listedPieces() - 1;
    return refusal;
}

// The piece numbered number is not on the disk in the drive. Whether the split has more pieces
// comes from its list, or from the user when there is none; then the next disk is asked for
// until one holds the piece. A disk that holds another is named and nothing is read from it.
JoinWorker::NextDisk JoinWorker::waitForDiskWith(qint64 number, Failure *failure)
{
    // A piece that did not match its sum stops the join here, before a question could hide it.
    if (m_job.copyObserver)
        m_job.copyObserver->settle();
    if (stopRequested())
        return NextDisk::Stop;
    *failure = lookForList();
    if (failure->failed() || stopRequested())
        return NextDisk::Stop;
    if (m_disk.lastPiece >= 0 && number > m_disk.lastPiece)
        return NextDisk::SetComplete;
    const QString needed = platform::namePart(pieceAt(number));
    if (m_disk.lastPiece < 0) {
        m_disk.question = texts::AskPiecesComplete.arg(needed, platform::namePart(pieceAt(number - 1)));
        runOnMainThread([this] { askSetComplete(); });
        if (stopRequested())
            return NextDisk::Stop;
        if (m_answer == platform::Answer::Yes)
            return NextDisk::SetComplete;
    }
    if (m_job.folderLock)
        m_job.folderLock->release();
    QString reason;
    for (;;) {
        m_disk.question = (reason.isEmpty() ? QString() : reason + QStringLiteral("\r\n"))
            + texts::InsertDiskWithPiece.arg(needed);
        const QList<platform::MountEntry> before = platform::removableMedia();
        runOnMainThread([this] { askNextDisk(); });
        if (m_answer == platform::Answer::Cancel || stopRequested())
            return NextDisk::Stop;
        if (!followDisk(before)) {
            reason = texts::NoDiskMounted;
            continue;
        }
        reason = folderOnMedium() ? whyDiskLacksPiece(m_disk.folder, m_disk.stem, number, m_disk.pieceSize)
                                  : texts::DiskHoldsNoPiece;
        if (!reason.isEmpty())
            continue;
        // No split may write there while its pieces are read.
        if (m_job.folderLock
            && m_job.folderLock->tryLock({m_disk.folder}, platform::FolderLock::Mode::Shared)
                == platform::FolderLock::Result::Busy) {
            *failure = folderInUse(m_job.folderLock->busyFolder());
            return NextDisk::Stop;
        }
        return NextDisk::In;
    }
}

Failure JoinWorker::copyAcrossDisks(int outFd, const QString &writeText, const QString &outName,
                                    const platform::FileStatus *output, bool refuseOutput)
{
    QString stem;
    qint64 first = 0;
    parsePieceName(m_job.firstPieceOnDisk, &stem, &first);
    m_disk.stem = platform::namePart(stem);
    m_disk.pieceSize = fileSize(m_job.firstPieceOnDisk);
    m_disk.lastPiece = m_job.diskVerifier ? m_job.diskVerifier->listedPieces() - 1 : -1;
    rememberPlace(platform::folderPart(m_job.firstPieceOnDisk));
    for (qint64 number = 0; m_disk.lastPiece < 0 || number <= m_disk.lastPiece; ++number) {
        // Every piece of the disk in the drive, then the next disk.
        if (number > 0
            && !whyDiskLacksPiece(m_disk.folder, m_disk.stem, number, m_disk.pieceSize).isEmpty()) {
            Failure failure;
            const NextDisk next = waitForDiskWith(number, &failure);
            if (next == NextDisk::SetComplete)
                break;
            if (next == NextDisk::Stop) {
                m_stoppedEarly = true;
                // The question's stop is the abort button's: nothing is written.
                requestStop();
                return failure;
            }
        }
        const QString piece = pieceAt(number);
        if (m_job.diskVerifier) {
            const Failure refusal = m_job.diskVerifier->takePiece(piece);
            if (refusal.failed())
                return refusal;
        }
        qint64 copied = 0;
        const Failure failure = copyOne(piece, -1, outFd, writeText, outName, output, refuseOutput, &copied);
        if (failure.failed())
            return failure;
        m_result.piecesJoined << piece;
        if (stopRequested()) {
            m_stoppedEarly = true;
            return {};
        }
        // Only a split's last piece is shorter than its first: without a list that ends it. The
        // list, when there is one, lies beside it.
        if (m_disk.lastPiece < 0 && copied < m_disk.pieceSize) {
            const Failure refusal = lookForList();
            if (refusal.failed())
                return refusal;
            if (m_disk.lastPiece < 0)
                break;
        }
    }
    if (m_job.diskVerifier)
        m_job.diskVerifier->finishPieces();
    return {};
}
