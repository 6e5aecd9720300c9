// The split's removable-disk side: questions about the next disk, following it to wherever it
// was mounted, and forcing each piece out to it before the user may pull it.

#include "SplitWorker.h"
#include "NextMedium.h"

#include "common/FileQueries.h"
#include "common/RunExclusion.h"
#include "common/Texts.h"
#include "platform/Drives.h"
#include "platform/FolderLock.h"
#include "platform/Folders.h"
#include "platform/MediaChooser.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

using platform::Failure;

void SplitWorker::askMount()
{
    m_answer = platform::askWithProgressHidden(m_job.progress, [] {
        return platform::messageBox(texts::DiskNotMounted, texts::CaptionWarning, platform::Buttons::OkCancel,
                                    platform::Icon::Warning);
    });
}

void SplitWorker::showNewFolder()
{
    platform::askWithProgressHidden(m_job.progress, [this] {
        return platform::messageBox(
            texts::WritingToNewDisk.arg(platform::shownName(platform::nativePath(m_result.destinationFolder))),
            texts::CaptionConfirm, platform::Buttons::Ok, platform::Icon::Information);
    });
}

void SplitWorker::chooseFolder()
{
    m_chosenFolder = platform::askWithProgressHidden(
        m_job.progress, [this] { return platform::chooseMediaFolder(m_candidates, m_placeOnMedium); });
}

void SplitWorker::rememberPlaceOnMedium()
{
    const PlaceOnMedium where = placeOnMedium(m_result.destinationFolder);
    m_mediumRoot = where.mediumRoot;
    m_placeOnMedium = where.place;
}

bool SplitWorker::destinationOnMedium() const
{
    return isOnRemovableMedium(m_result.destinationFolder);
}

// After the user said the next disk is in: the folder of the last disk may be gone while the
// new disk sits elsewhere (NextMedium.h says which one is taken); it goes on at the same place on
// it. Between several the user chooses. False only when the split must stop.
bool SplitWorker::followNextDisk(const QList<platform::MountEntry> &mediaBefore)
{
    if (destinationOnMedium())
        return true;
    const NextMedium next = findNextMedium(mediaBefore, m_mediumRoot);
    if (!next.mountPoint.isEmpty())
        return moveTo(platform::folderOnMedium(next.mountPoint, m_placeOnMedium), true);
    m_candidates = next.candidates;
    // With no medium at all the caller asks again and says that none is mounted.
    if (m_candidates.isEmpty())
        return true;
    m_chosenFolder.clear();
    runOnMainThread([this] { chooseFolder(); });
    // No choice leads back to the question, where Cancel stops the split.
    if (m_chosenFolder.isEmpty())
        return true;
    return moveTo(m_chosenFolder, false);
}

// Once the run has ended: the pieces written before the last disk change, or all of them when
// the disk last written to is gone too.
int SplitWorker::countPiecesOnEarlierDisks() const
{
    if (m_job.removable && !m_result.pieceNames.isEmpty() && !destinationOnMedium())
        return int(m_result.pieceNames.size());
    return m_piecesOnEarlierDisks;
}

bool SplitWorker::moveTo(const QString &folder, bool tellUser)
{
    if (const int error = platform::makePath(folder)) {
        runError(Failure{texts::CannotCreatePiece, folder, error});
        return false;
    }
    setDestination(folder);
    rememberPlaceOnMedium();
    if (tellUser)
        runOnMainThread([this] { showNewFolder(); });
    return true;
}

void SplitWorker::releaseFolderForDiskChange()
{
    if (!m_job.folderLock)
        return;
    m_job.folderLock->release();
    m_folderReleased = true;
}

// The folder on the disk now in the drive, before anything is looked at or written there.
bool SplitWorker::lockFolderAfterDiskChange()
{
    if (!m_job.folderLock || !m_folderReleased)
        return true;
    if (m_job.folderLock->tryLock({m_result.destinationFolder}, platform::FolderLock::Mode::Exclusive)
        == platform::FolderLock::Result::Busy) {
        runError(folderInUse(m_job.folderLock->busyFolder()));
        return false;
    }
    m_folderReleased = false;
    return true;
}

int SplitWorker::flushPiece(int fd, const QString &piecePath)
{
    return m_job.removable ? platform::syncFile(fd, piecePath) : 0;
}

int SplitWorker::flushFolder()
{
    return m_job.removable ? platform::syncFolder(m_result.destinationFolder) : 0;
}
