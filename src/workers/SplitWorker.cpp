#include "SplitWorker.h"
#include "ChangedFile.h"

#include "common/FileNames.h"
#include "common/FileQueries.h"
#include "common/Texts.h"
#include "platform/Drives.h"
#include "platform/FileCopy.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"
#include "platform/WriteWatch.h"

#include <cerrno>

// Error boxes name the file and the system's reason, for failures the user can only fix outside
// the program (a vanished source, a pulled disk, a disk that was fuller than it said).
using platform::Failure;

SplitWorker::SplitWorker(const SplitJob &job) : m_job(job)
{
    setDeleteWhenDone(true);
}

SplitWorker::~SplitWorker() = default;

void SplitWorker::showError()
{
    platform::askWithProgressHidden(m_job.progress, [this] { return showFailureBox(m_failure, m_failureLayout); });
}

void SplitWorker::askOverwrite()
{
    m_answer = platform::askWithProgressHidden(m_job.progress, [] {
        return platform::messageBox(texts::Overwrite, texts::CaptionConfirm, platform::Buttons::YesNo,
                                    platform::Icon::Question);
    });
}

void SplitWorker::askDiskChange()
{
    m_answer = platform::askWithProgressHidden(m_job.progress, [] {
        return platform::messageBox(texts::SwapDisk, texts::CaptionDiskFull, platform::Buttons::OkCancel,
                                    platform::Icon::Warning);
    });
}

void SplitWorker::runError(const Failure &failure, BoxLayout layout)
{
    m_failure = failure;
    m_failureLayout = layout;
    runOnMainThread([this] { showError(); });
}

// An exception stopped the split (no memory for the checksums' ring, say): told as any other
// failure; the piece under way went with the stack, unnamed.
void SplitWorker::runFailed(const Failure &why)
{
    m_result.piecesOnEarlierDisks = countPiecesOnEarlierDisks();
    Failure failure = why;
    failure.what = texts::WorkStopped;
    failure.path = m_job.sourceFile;
    runError(failure);
}

// Nothing but a folder may stand under the piece's name when the piece is created: anything else
// is replaced only after the user said yes, and never the source itself (a source named like
// its own first piece, or a link to it), since the rest of the split still reads from it.
bool SplitWorker::makeRoomForPiece(const QString &piecePath, const platform::FileStatus &source)
{
    platform::FileStatus st;
    if (!platform::linkStatusOf(piecePath, &st) || st.isFolder)
        return true;
    platform::FileStatus target;
    if (platform::statusOf(piecePath, &target) && target.sameFileAs(source)) {
        runError(Failure{texts::CannotReplace, piecePath, 0, texts::CannotReplaceSource});
        return false;
    }
    runOnMainThread([this] { askOverwrite(); });
    if (m_answer == platform::Answer::No)
        return false;
    if (!platform::removeFile(piecePath)) {
        runError(Failure{texts::CannotReplace, piecePath, errno}, BoxLayout::FixedText);
        return false;
    }
    return true;
}

// The boxes and the terminal show the folder with its trailing '/', so it is kept so, and given
// it here only: at the start and on each disk the split moves to.
void SplitWorker::setDestination(const QString &folder)
{
    m_result.destinationFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Finds the folder the next piece (of bytes) goes into and makes room for it there: the
// overwrite question, the wait for room, and on a removable drive the disk changes with their
// checks. False when the split stops; the user has been told why where there is something to tell.
bool SplitWorker::prepareDestination(const QString &pieceName, qint64 bytes, const platform::FileStatus &source,
                                     QString *piecePath)
{
    // Cancel ends the split only if the disk still lacks room: a user who put in a disk with room
    // and then pressed Cancel still gets the piece written, after one more look.
    bool cancelled = false;
    for (;;) {
        if (m_job.removable && !destinationOnMedium()) {
            if (cancelled)
                return false;
            const QList<platform::MountEntry> before = platform::removableMedia();
            releaseFolderForDiskChange();
            runOnMainThread([this] { askMount(); });
            m_sweptFolders = platform::SweptFolders();
            if (m_answer == platform::Answer::Cancel || !followNextDisk(before))
                return false;
            continue;
        }
        // After a disk change the disk is another one, and a file of the piece's name on it
        // deserves the same question as on the first disk.
        *piecePath = platform::joinPath(m_result.destinationFolder, pieceName);
        if (!lockFolderAfterDiskChange() || !makeRoomForPiece(*piecePath, source))
            return false;
        const QString root = platform::driveRoot(m_result.destinationFolder);
        if (hasDiskSpace(root, bytes)) {
            // Cancelled, yet room: the user did put in another disk.
            if (cancelled)
                m_piecesOnEarlierDisks = int(m_result.pieceNames.size());
            return true;
        }
        if (!m_job.removable) {
            // A disk that cannot say how full it is (a folder path too long to ask about) is not
            // said to be full: the system's reason is given instead.
            if (const int unknown = diskSpaceUnknownReason(root)) {
                runError(Failure{texts::CannotCreatePiece, *piecePath, unknown}, BoxLayout::FixedText);
                return false;
            }
            runError(Failure{texts::NoRoom});
            return hasDiskSpace(root, bytes);
        }
        if (cancelled)
            return false;
        const QList<platform::MountEntry> before = platform::removableMedia();
        releaseFolderForDiskChange();
        runOnMainThread([this] { askDiskChange(); });
        m_sweptFolders = platform::SweptFolders();
        if (m_answer == platform::Answer::Cancel)
            cancelled = true;
        else if (!followNextDisk(before))
            return false;
        else
            m_piecesOnEarlierDisks = int(m_result.pieceNames.size());
    }
}

// A piece is built where it will stay but gets its name only when it is whole, so that after a
// kill or a power cut every file with a piece's name is complete and nothing else is left. Where
// the file system has no unnamed files (FAT: floppies, most USB sticks) the piece is written
// under a short hidden name and renamed: the rename moves the directory entry and no data, so
// a full 1457664-byte piece still fits an empty 1.44 MB disk, whose root folder has its own
// fixed room for the hidden name's entries.
bool SplitWorker::openPiece(platform::PendingFile *piece)
{
    return piece->openIn(m_result.destinationFolder, &m_sweptFolders);
}

// Gives a finished piece its name, never over a file that appeared there since the question.
bool SplitWorker::commitPiece(platform::PendingFile *piece, const QString &piecePath, int *err)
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

bool SplitWorker::writePiece(const platform::FileDescriptor &source, const platform::FileStatus &sourceStatus,
                             platform::WriteWatch *sourceWrites, qint64 bytes)
{
    const QString pieceName = pieceNameFor(m_job.sourceFile, int(m_result.pieceNames.size()));
    QString piecePath;
    if (!prepareDestination(pieceName, bytes, sourceStatus, &piecePath))
        return false;

    platform::PendingFile piece;
    if (!openPiece(&piece)) {
        runError(Failure{texts::CannotCreatePiece, piecePath, errno}, BoxLayout::FixedText);
        return false;
    }
    const platform::CopyResult copied = platform::copyBytes(source.fd(), piece.fd(), bytes, m_job.copyObserver);
    const int copyErrno = errno;
    // Looked at after every piece, so that the piece that took in a change never gets its
    // name. A source cut short meanwhile ends the copy early: that is a change too.
    if (copied != platform::CopyResult::WriteFailed) {
        const Failure change = changeWhileRead(source, sourceStatus, m_job.sourceFile, sourceWrites);
        if (change.failed()) {
            piece.discard();
            runError(change);
            return false;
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
            runError(Failure{texts::CannotReadSource, m_job.sourceFile, copyError});
        else
            runError(Failure{texts::CannotWriteToFile, piecePath, copyError});
        return false;
    }
    return finishPiece(&piece, piecePath, pieceName);
}

bool SplitWorker::finishPiece(platform::PendingFile *piece, const QString &piecePath, const QString &pieceName)
{
    int commitError = 0;
    if (!commitPiece(piece, piecePath, &commitError)) {
        // A piece still without its name could not take it (too long, or EEXIST: something
        // took it since the question and is not replaced unasked); a named one failed to close.
        if (piece->kind() != platform::PendingFile::Kind::Named)
            runError(Failure{texts::CannotCreatePiece, piecePath, commitError}, BoxLayout::FixedText);
        else
            runError(Failure{texts::CannotWriteToFile, piecePath, commitError});
        return false;
    }
    // A removable disk may be pulled as soon as the next question comes up: the piece's name
    // must be on it as well as its bytes, so the folder goes out after the piece is named.
    if (const int folderError = flushFolder()) {
        platform::removeFile(piecePath);
        runError(Failure{texts::CannotWriteToFile, piecePath, folderError});
        return false;
    }
    m_result.pieceNames.append(pieceName);
    return true;
}

void SplitWorker::run()
{
    m_result = SplitResult();
    setDestination(m_job.destinationFolder);
    // A piece size below 1 would write empty pieces forever; the commands never pass one.
    if (m_job.pieceSize < 1)
        return;
    if (m_job.fromStandardInput) {
        runStream();
        return;
    }

    const platform::FileDescriptor source = platform::openForReading(m_job.sourceFile);
    if (!source.isOpen()) {
        runError(Failure{texts::CannotOpenSource, m_job.sourceFile, errno});
        return;
    }
    // Set before the source is looked at, so that every write after that look is reported.
    platform::WriteWatch sourceWrites(source);
    platform::FileStatus sourceStatus;
    if (!platform::statusOf(source, &sourceStatus) || sourceStatus.isFolder) {
        runError(Failure{texts::CannotOpenSource, m_job.sourceFile, sourceStatus.isFolder ? EISDIR : errno});
        return;
    }
    const qint64 size = sourceStatus.size;
    qint64 position = 0;
    m_piecesOnEarlierDisks = 0;
    if (m_job.removable)
        rememberPlaceOnMedium();
    while (position < size && !stopRequested()) {
        const qint64 bytes = qMin(m_job.pieceSize, size - position);
        if (!writePiece(source, sourceStatus, &sourceWrites, bytes))
            break;
        position += bytes;
    }
    m_result.allWritten = position == size;
    m_result.piecesOnEarlierDisks = countPiecesOnEarlierDisks();
}
