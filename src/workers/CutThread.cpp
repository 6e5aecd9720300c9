#include "CutThread.h"
#include "ChangedFile.h"

#include "common/FileNames.h"
#include "common/FileQueries.h"
#include "common/RunExclusion.h"
#include "common/Texts.h"
#include "platform/Drives.h"
#include "platform/FileCopy.h"
#include "platform/FolderLock.h"
#include "platform/Folders.h"
#include "platform/Files.h"
#include "platform/MediaChooser.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"
#include "platform/WinConsts.h"
#include "platform/WriteWatch.h"

#include <cerrno>

// Error boxes name the file and the system's reason, for failures the user can only fix outside
// the program (a vanished source, a pulled disk, a disk that was fuller than it said).
using platform::Failure;

TCutThread::TCutThread()
{
    FreeOnTerminate = true;
}

TCutThread::~TCutThread() = default;

void TCutThread::ShowError()
{
    platform::askWithFormHidden(FProgressForm, [this] { return showFailureBox(m_failure, m_failureLayout); });
}

void TCutThread::AskOverwrite()
{
    FAnswer = platform::askWithFormHidden(FProgressForm, [] {
        return platform::messageBox(texts::Overwrite, texts::CaptionConfirm,
                                    platform::MB_ICONQUESTION | platform::MB_YESNO);
    });
}

void TCutThread::AskDiskChange()
{
    FAnswer = platform::askWithFormHidden(FProgressForm, [] {
        return platform::messageBox(texts::SwapDisk, texts::CaptionDiskFull,
                                    platform::MB_ICONWARNING | platform::MB_OKCANCEL);
    });
}

void TCutThread::runError(const Failure &failure, BoxLayout layout)
{
    m_failure = failure;
    m_failureLayout = layout;
    Synchronize([this] { ShowError(); });
}

// An exception stopped the split (no memory for the checksums' ring, say): told as any other
// failure; the piece under way went with the stack, unnamed.
void TCutThread::executeFailed(const Failure &why)
{
    Failure failure = why;
    failure.what = texts::WorkStopped;
    failure.path = FSourceFile;
    runError(failure);
}

// Nothing but a folder may stand under the piece's name when the piece is created: anything else
// is replaced only after the user said yes, and never the source itself (a source named like
// its own first piece, or a link to it), since the rest of the split still reads from it.
bool TCutThread::makeRoomForPiece(const QString &piecePath, const platform::FileStatus &source)
{
    platform::FileStatus st;
    if (!platform::linkStatusOf(piecePath, &st) || st.isFolder)
        return true;
    platform::FileStatus target;
    if (platform::statusOf(piecePath, &target) && target.sameFileAs(source)) {
        runError(Failure{texts::CannotReplace, piecePath, 0, texts::CannotReplaceSource});
        return false;
    }
    Synchronize([this] { AskOverwrite(); });
    if (FAnswer == platform::IDNO)
        return false;
    if (!platform::removeFile(piecePath)) {
        runError(Failure{texts::CannotReplace, piecePath, errno}, BoxLayout::FixedText);
        return false;
    }
    return true;
}

void TCutThread::askMount()
{
    FAnswer = platform::askWithFormHidden(FProgressForm, [] {
        return platform::messageBox(texts::DiskNotMounted, texts::CaptionWarning,
                                    platform::MB_ICONWARNING | platform::MB_OKCANCEL);
    });
}

void TCutThread::showNewFolder()
{
    platform::askWithFormHidden(FProgressForm, [this] {
        return platform::messageBox(texts::WritingToNewDisk.arg(platform::shownName(platform::nativePath(FDestFolder))),
                                    texts::CaptionConfirm, platform::MB_ICONINFORMATION);
    });
}

void TCutThread::chooseFolder()
{
    m_chosenFolder = platform::askWithFormHidden(
        FProgressForm, [this] { return platform::chooseMediaFolder(m_candidates, m_placeOnMedium); });
}

void TCutThread::rememberPlaceOnMedium()
{
    const QString folder = platform::canonicalPath(FDestFolder);
    const QString mediumRoot = platform::mediumRoot(FDestFolder);
    m_placeOnMedium.clear();
    m_mediumRoot = mediumRoot;
    if (mediumRoot.isEmpty() || folder.isEmpty())
        return;
    const QString place = platform::relativePath(mediumRoot, folder);
    if (place != QLatin1String(".") && !place.startsWith(QLatin1String("..")))
        m_placeOnMedium = place;
}

// A disk that was taken out leaves either nothing or its bare mount-point folder on the
// internal disk behind; neither may receive pieces.
bool TCutThread::destinationOnMedium() const
{
    return FolderExists(FDestFolder)
        && platform::GetDriveType(platform::driveRoot(FDestFolder)) == platform::DRIVE_REMOVABLE;
}

// After the user said the next disk is in. Desktops mount each medium at a path of its own, so
// the folder of the last disk may be gone while the new disk sits elsewhere: one medium mounted
// since the question is taken at once, at the same place on it, and so is a disk swapped where
// the last one was (same device and mount point, without the folder); between several the user
// chooses. False only when the split must stop.
bool TCutThread::followNextDisk(const QList<platform::MountEntry> &mediaBefore)
{
    if (destinationOnMedium())
        return true;
    QStringList fresh, all;
    for (const platform::MountEntry &medium : platform::removableMedia()) {
        all << medium.mountPoint;
        const bool wasThere = std::any_of(mediaBefore.begin(), mediaBefore.end(), [&](const platform::MountEntry &m) {
            return m.device == medium.device && m.mountPoint == medium.mountPoint;
        });
        if (!wasThere)
            fresh << medium.mountPoint;
    }
    // A fixed /mnt/floppy with another disk in it looks like no change at all; it is the one
    // medium there, where the split was writing. Any other medium that was there before may hold
    // someone's files and is only offered.
    const bool swappedInPlace = fresh.isEmpty() && all.size() == 1 && !m_mediumRoot.isEmpty()
        && all.first() == m_mediumRoot;
    if (fresh.size() == 1 || swappedInPlace)
        return moveTo(platform::folderOnMedium(swappedInPlace ? all.first() : fresh.first(), m_placeOnMedium), true);
    m_candidates = fresh.isEmpty() ? all : fresh;
    // With no medium at all the caller asks again and says that none is mounted.
    if (m_candidates.isEmpty())
        return true;
    m_chosenFolder.clear();
    Synchronize([this] { chooseFolder(); });
    // No choice leads back to the question, where Cancel stops the split.
    if (m_chosenFolder.isEmpty())
        return true;
    return moveTo(m_chosenFolder, false);
}

int TCutThread::piecesOnEarlierDisks() const
{
    if (FRemovable && !FPieceNames.isEmpty() && !destinationOnMedium())
        return int(FPieceNames.size());
    return m_piecesOnEarlierDisks;
}

bool TCutThread::moveTo(const QString &folder, bool tellUser)
{
    if (const int error = platform::makePath(folder)) {
        runError(Failure{texts::CannotCreatePiece, folder, error});
        return false;
    }
    FDestFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    rememberPlaceOnMedium();
    if (tellUser)
        Synchronize([this] { showNewFolder(); });
    return true;
}

void TCutThread::releaseFolderForDiskChange()
{
    if (!m_folderLock)
        return;
    m_folderLock->release();
    m_folderReleased = true;
}

// The folder on the disk now in the drive, before anything is looked at or written there.
bool TCutThread::lockFolderAfterDiskChange()
{
    if (!m_folderLock || !m_folderReleased)
        return true;
    if (m_folderLock->tryLock({FDestFolder}, platform::FolderLock::Mode::Exclusive)
        == platform::FolderLock::Result::Busy) {
        runError(folderInUse(m_folderLock->busyFolder()));
        return false;
    }
    m_folderReleased = false;
    return true;
}

// Finds the folder the next piece goes into and makes room for it there: the overwrite question,
// the wait for room, and on a removable drive the disk changes with their checks. False when the
// split stops; the user has been told why where there is something to tell.
bool TCutThread::prepareDestination(const QString &pieceName, const platform::FileStatus &source, QString *piecePath)
{
    // Cancel ends the split only if the disk still lacks room: a user who put in a disk with room
    // and then pressed Cancel still gets the piece written, after one more look.
    bool cancelled = false;
    for (;;) {
        if (FRemovable && !destinationOnMedium()) {
            if (cancelled)
                return false;
            const QList<platform::MountEntry> before = platform::removableMedia();
            releaseFolderForDiskChange();
            Synchronize([this] { askMount(); });
            m_sweptFolders = platform::SweptFolders();
            if (FAnswer == platform::IDCANCEL || !followNextDisk(before))
                return false;
            continue;
        }
        // After a disk change the disk is another one, and a file of the piece's name on it
        // deserves the same question as on the first disk.
        *piecePath = FDestFolder + pieceName;
        if (!lockFolderAfterDiskChange())
            return false;
        if (!makeRoomForPiece(*piecePath, source))
            return false;
        const QString root = platform::driveRoot(FDestFolder);
        if (HasDiskSpace(root, FSplitSize)) {
            // Cancelled, yet room: the user did put in another disk.
            if (cancelled)
                m_piecesOnEarlierDisks = int(FPieceNames.size());
            return true;
        }
        if (!FRemovable) {
            // A disk that cannot say how full it is (a folder path too long to ask about) is not
            // said to be full: the system's reason is given instead.
            if (const int unknown = diskSpaceUnknownReason(root)) {
                runError(Failure{texts::CannotCreatePiece, *piecePath, unknown}, BoxLayout::FixedText);
                return false;
            }
            runError(Failure{texts::NoRoom});
            return HasDiskSpace(root, FSplitSize);
        }
        if (cancelled)
            return false;
        const QList<platform::MountEntry> before = platform::removableMedia();
        releaseFolderForDiskChange();
        Synchronize([this] { AskDiskChange(); });
        m_sweptFolders = platform::SweptFolders();
        if (FAnswer == platform::IDCANCEL)
            cancelled = true;
        else if (!followNextDisk(before))
            return false;
        else
            m_piecesOnEarlierDisks = int(FPieceNames.size());
    }
}

// A piece is built where it will stay but gets its name only when it is whole, so that after a
// kill or a power cut every file with a piece's name is complete and nothing else is left. Where
// the file system has no unnamed files (FAT: floppies, most USB sticks) the piece is written
// under a short hidden name and renamed: the rename moves the directory entry and no data, so
// a full 1457664-byte piece still fits an empty 1.44 MB disk, whose root folder has its own
// fixed room for the hidden name's entries.
bool TCutThread::openPiece(platform::PendingFile *piece)
{
    return piece->openIn(FDestFolder, &m_sweptFolders);
}

// Gives a finished piece its name, never over a file that appeared there since the question.
bool TCutThread::commitPiece(platform::PendingFile *piece, const QString &piecePath, int *err)
{
    if (!piece->commitAs(piecePath)) {
        *err = errno;
        return false;
    }
    // A delayed write error shows at the close; the piece is then not whole after all.
    if (!piece->close()) {
        *err = errno;
        platform::removeFile(piecePath);
        return false;
    }
    return true;
}

int TCutThread::flushPiece(int fd, const QString &piecePath)
{
    return FRemovable ? platform::syncFile(fd, piecePath) : 0;
}

int TCutThread::flushFolder()
{
    return FRemovable ? platform::syncFolder(FDestFolder) : 0;
}

void TCutThread::Execute()
{
    FAllWritten = false;
    if (!FDestFolder.endsWith(QLatin1Char('/')))
        FDestFolder += QLatin1Char('/');
    // A piece size below 1 would write empty pieces forever; the commands never pass one.
    if (FSplitSize < 1)
        return;

    const platform::FileDescriptor source = platform::openForReading(FSourceFile);
    if (!source.isOpen()) {
        runError(Failure{texts::CannotOpenSource, FSourceFile, errno});
        return;
    }
    // Set before the source is looked at, so that every write after that look is reported.
    platform::WriteWatch sourceWrites(source);
    platform::FileStatus sourceStat;
    if (!platform::statusOf(source, &sourceStat) || sourceStat.isFolder) {
        runError(Failure{texts::CannotOpenSource, FSourceFile, sourceStat.isFolder ? EISDIR : errno});
        return;
    }
    const qint64 size = sourceStat.size;
    qint64 position = 0;

    FPieceNames.clear();
    m_piecesOnEarlierDisks = 0;
    if (FRemovable)
        rememberPlaceOnMedium();
    int index = 0;
    while (position < size) {
        if (Terminated())
            break;
        const QString pieceName = pieceNameFor(FSourceFile, index);
        if (size - position < FSplitSize)
            FSplitSize = qint32(size - position);
        QString piecePath;
        if (!prepareDestination(pieceName, sourceStat, &piecePath))
            break;

        platform::PendingFile piece;
        if (!openPiece(&piece)) {
            runError(Failure{texts::CannotCreatePiece, piecePath, errno}, BoxLayout::FixedText);
            break;
        }
        const platform::CopyResult copied = platform::copyBytes(source.fd(), piece.fd(), FSplitSize, m_copyObserver);
        const int copyErrno = errno;
        // Looked at after every piece, so that the piece that took in a change never gets its
        // name. A source cut short meanwhile ends the copy early: that is a change too.
        if (copied != platform::CopyResult::WriteFailed) {
            const Failure change = changeWhileRead(source, sourceStat, FSourceFile, &sourceWrites);
            if (change.failed()) {
                piece.discard();
                runError(change);
                break;
            }
        }
        int copyError = copied == platform::CopyResult::Ok ? 0 : (copyErrno != 0 ? copyErrno : EIO);
        // A removable disk may be pulled as soon as the question comes up: the piece must be on it
        // before it gets its name, and a write-back error is this piece's failure.
        if (copyError == 0)
            copyError = flushPiece(piece.fd(), piecePath);
        if (copyError != 0) {
            // The folder keeps only complete pieces: a later join must not take a short one.
            piece.discard();
            if (copied == platform::CopyResult::ReadFailed)
                runError(Failure{texts::CannotReadSource, FSourceFile, copyError});
            else
                runError(Failure{texts::CannotWriteToFile, piecePath, copyError});
            break;
        }
        int commitError = 0;
        if (!commitPiece(&piece, piecePath, &commitError)) {
            // A piece still without its name could not take it (too long, or EEXIST: something
            // took it since the question and is not replaced unasked); a named one failed to close.
            if (piece.kind() != platform::PendingFile::Kind::Named)
                runError(Failure{texts::CannotCreatePiece, piecePath, commitError}, BoxLayout::FixedText);
            else
                runError(Failure{texts::CannotWriteToFile, piecePath, commitError});
            break;
        }
        // ...and so must its name: the folder goes out after the piece is named.
        if (const int folderError = flushFolder()) {
            platform::removeFile(piecePath);
            runError(Failure{texts::CannotWriteToFile, piecePath, folderError});
            break;
        }
        position += FSplitSize;
        FPieceNames.append(pieceName);
        ++index;
    }
    FAllWritten = position == size;
}
