// The split of standard input: the same pieces, questions and disk changes as a file's, for
// bytes whose length is known only once they end.

#include "SplitWorker.h"

#include "common/FileNames.h"
#include "common/Texts.h"
#include "platform/Files.h"
#include "platform/StreamInput.h"

#include <cerrno>

using platform::Failure;

namespace {

// Read ahead before each piece, so that no empty piece follows the last and the room a piece
// needs is known when the stream ends within this much; a whole floppy's piece fits. Fixed, so
// memory stays the same however long the stream.
constexpr qint64 kLookahead = 2 * 1024 * 1024;

// How failures name the source: what the user typed for it.
const QString kStandardInput = QStringLiteral("-");

} // namespace

bool SplitWorker::writeStreamPiece(platform::StreamInput &stream, const platform::FileStatus &streamStatus)
{
    const QString pieceName = pieceNameFor(m_job.sourceFile, int(m_result.pieceNames.size()));
    // The room a piece needs, as far as it can be known before its bytes are taken: what is left
    // when the end is in sight. Otherwise a removable disk must hold a whole piece, since bytes
    // taken from the stream cannot be taken again for the next disk; a fixed disk is not asked
    // (a split of a file asks for the whole file's room before it starts, which a stream cannot
    // tell), and a disk that fills shows as the write's failure.
    const qint64 left = stream.knownLeft();
    const qint64 room = left >= 0 ? qMin(left, m_job.pieceSize) : (m_job.removable ? m_job.pieceSize : 1);
    QString piecePath;
    if (!prepareDestination(pieceName, room, streamStatus, &piecePath))
        return false;

    platform::PendingFile piece;
    if (!openPiece(&piece)) {
        runError(Failure{texts::CannotCreatePiece, piecePath, errno}, BoxLayout::FixedText);
        return false;
    }
    qint64 copied = 0;
    const platform::CopyResult result = stream.copyTo(piece.fd(), m_job.pieceSize, &copied, m_job.copyObserver);
    const int copyErrno = errno;
    // A stop while the stream kept us waiting ends the split here. So does a stop that came as
    // the stream ended: Ctrl+C reaches every program of the pipeline, and the end of a writer
    // that was stopped with us is not the end of its data. Either way the piece is not whole.
    const bool stoppedWaiting = result == platform::CopyResult::ReadFailed && copyErrno == EINTR && stopRequested();
    if (stoppedWaiting || (result == platform::CopyResult::Ok && stream.ended() && stopRequested())) {
        piece.discard();
        return false;
    }
    int copyError = result == platform::CopyResult::Ok ? 0 : (copyErrno != 0 ? copyErrno : EIO);
    if (copyError == 0)
        copyError = flushPiece(piece.fd(), piecePath);
    if (copyError != 0) {
        piece.discard();
        if (result == platform::CopyResult::ReadFailed)
            runError(Failure{texts::CannotReadSource, kStandardInput, copyError});
        else
            runError(Failure{texts::CannotWriteToFile, piecePath, copyError});
        return false;
    }
    return finishPiece(&piece, piecePath, pieceName);
}

void SplitWorker::runStream()
{
    platform::FileStatus streamStatus;
    if (!platform::statusOf(platform::StandardStream::Input, &streamStatus) || streamStatus.isFolder) {
        runError(Failure{texts::CannotReadSource, kStandardInput, streamStatus.isFolder ? EISDIR : errno});
        return;
    }
    platform::StreamInput stream(int(platform::StandardStream::Input), qMin(m_job.pieceSize, kLookahead),
                                 [this] { return stopRequested(); });
    m_piecesOnEarlierDisks = 0;
    if (m_job.removable)
        rememberPlaceOnMedium();
    bool whole = false;
    while (!stopRequested()) {
        const platform::StreamInput::State state = stream.lookAhead();
        if (state == platform::StreamInput::State::Ended) {
            whole = !stopRequested();
            break;
        }
        if (state == platform::StreamInput::State::Stopped)
            break;
        if (state == platform::StreamInput::State::Failed) {
            runError(Failure{texts::CannotReadSource, kStandardInput, errno});
            break;
        }
        // More bytes than the pieces may hold: the pieces so far stay, whole.
        if (m_job.mostPieces > 0 && m_result.pieceNames.size() >= m_job.mostPieces) {
            runError(Failure{texts::TooManyPieces});
            break;
        }
        if (!writeStreamPiece(stream, streamStatus))
            break;
    }
    m_result.allWritten = whole;
    m_result.piecesOnEarlierDisks = countPiecesOnEarlierDisks();
}
