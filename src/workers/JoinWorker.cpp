#include "JoinWorker.h"
#include "ChangedFile.h"

#include "common/FailureText.h"
#include "common/FileQueries.h"
#include "common/NumberText.h"
#include "common/Texts.h"
#include "platform/FileCopy.h"
#include "platform/Files.h"
#include "platform/WorkerViews.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ReplaceFile.h"
#include "platform/TempFiles.h"

#include <cerrno>

using platform::Failure;

namespace {

template <typename Path>
quint64 deviceOf(const Path &path)
{
    platform::FileStatus st;
    return platform::statusOf(path, &st) ? st.device : ~quint64(0);
}

} // namespace

JoinWorker::JoinWorker(const JoinJob &job) : m_job(job)
{
    setDeleteWhenDone(true);
}

void JoinWorker::run()
{
    if (m_job.toStandardOutput) {
        m_result.succeeded = joinToStandardOutput();
        return;
    }
    platform::PendingFile result;
    m_result.succeeded = openResult(&result) && joinInto(result);
}

// The result is built where it can become the target without being copied again and needs
// room only where it will stay: in the temporary folder when that lies on the target's file
// system, else unnamed in the target's own folder. Only when that folder takes no new file is the
// temporary folder used across file systems, and only then does its absence stop the join.
bool JoinWorker::openResult(platform::PendingFile *result)
{
    const QString tempFolder = platform::tempFolder();
    const bool tempUsable = !tempFolder.isEmpty() && folderExists(tempFolder);

    // Where writing to the target really writes, links followed as the kernel follows them.
    int err = 0;
    const QByteArray realTarget = platform::resolveLinks(m_job.targetFile, &err);
    if (realTarget.isEmpty()) {
        failWith(Failure{texts::CannotCreateFile, m_job.targetFile, err});
        return false;
    }
    // A link to nothing would lead the result into whatever folder it names; it is refused at the
    // end in any case, so nothing is built there first.
    platform::FileStatus link;
    if (!platform::exists(m_job.targetFile) && platform::linkStatusOf(m_job.targetFile, &link)) {
        failWith(Failure{texts::CannotWriteFile, m_job.targetFile, 0, texts::DanglingLink});
        return false;
    }
    const QByteArray targetFolder = platform::folderOf(realTarget);
    const quint64 targetDevice = deviceOf(targetFolder);
    if (targetDevice == ~quint64(0)) {
        failWith(Failure{texts::CannotCreateFile, m_job.targetFile, errno});
        return false;
    }

    const bool tempFirst = tempUsable && deviceOf(tempFolder) == targetDevice;
    if (tempFirst && openTemporary(result, tempFolder, &err))
        return true;
    m_resultIsTemporary = false;
    if (result->openIn(targetFolder))
        return true;
    if (!tempUsable) {
        failWith(Failure{texts::TempFolderMissing});
        return false;
    }
    if (!tempFirst && openTemporary(result, tempFolder, &err))
        return true;
    failWith(Failure{texts::CannotCreateTemp, tempFolder, err ? err : EIO});
    return false;
}

bool JoinWorker::openTemporary(platform::PendingFile *result, const QString &tempFolder, int *err)
{
    m_resultIsTemporary = true;
    if (result->openUnnamed(tempFolder))
        return true;
    // A temporary folder without unnamed files gets the named temporary file of old.
    errno = 0;
    const QString tempFile = makeTempFileName(tempFolder);
    *err = errno;
    if (tempFile.isEmpty())
        return false;
    if (result->openNamed(tempFile))
        return true;
    *err = errno;
    platform::removeFile(tempFile);
    return false;
}

// Copies every listed file, in list order, to the end of outFd. Empty when all were copied or the
// abort came between two files; otherwise what failed, for the error box. Writing failures name
// outName after writeText. output is what outFd writes to when that is a file some source could
// also be: refused when refuseOutput (nothing could read it back), else remembered in
// m_targetIsSource.
Failure JoinWorker::copySources(int outFd, const QString &writeText, const QString &outName,
                                const platform::FileStatus *output, bool refuseOutput)
{
    if (!m_job.firstPieceOnDisk.isEmpty())
        return copyAcrossDisks(outFd, writeText, outName, output, refuseOutput);
    // The count is taken once: entries added to the list while we run are not ours to join.
    const int count = m_job.sources ? m_job.sources->count() : 0;
    for (int index = 0; index < count; ++index) {
        const qint64 expected = index < m_job.expectedSizes.size() ? m_job.expectedSizes.at(index) : -1;
        qint64 copied = 0;
        const Failure failure =
            copyOne(m_job.sources->at(index), expected, outFd, writeText, outName, output, refuseOutput, &copied);
        if (failure.failed())
            return failure;
        if (stopRequested()) {
            m_stoppedEarly = index + 1 < count;
            break;
        }
    }
    return {};
}

// One file whole to the end of outFd, as copySources says; expectedSize -1 when any size will do.
// *copied: its size.
Failure JoinWorker::copyOne(const QString &source, qint64 expectedSize, int outFd, const QString &writeText,
                            const QString &outName, const platform::FileStatus *output, bool refuseOutput,
                            qint64 *copied)
{
    // Non-blocking, so that a FIFO among the names cannot hold the join forever.
    const platform::FileDescriptor in = platform::openForReadingNoWait(source);
    platform::FileStatus st;
    if (!in.isOpen() || !platform::statusOf(in, &st))
        return Failure{texts::CannotOpenFile, source, errno};
    if (st.isFolder)
        return Failure{texts::CannotOpenFile, source, EISDIR};
    if (!st.isRegular)
        return Failure{texts::CannotOpenFile, source, 0, texts::NotARegularFile};
    if (expectedSize >= 0 && st.size != expectedSize)
        return Failure{texts::FileChangedWhileRead, source, 0,
                       texts::FileSizeChangedSinceCheck.arg(groupDigits(expectedSize), groupDigits(st.size))};
    if (output && st.sameFileAs(*output)) {
        // Appending a file to itself while reading it never ends, or ends in garbage.
        if (refuseOutput)
            return Failure{texts::CannotOpenFile, source, 0, texts::SourceIsTarget};
        m_targetIsSource = true;
    }
    *copied = st.size;
    // The descriptor stays non-blocking: the flag means nothing to a regular file, whose reads
    // wait for the disk either way, and clearing it would cost a call for each of 32767 pieces.
    const platform::CopyResult result = platform::copyBytes(in.fd(), outFd, st.size, m_job.copyObserver, &st);
    const int copyError = errno;
    // A file cut short meanwhile ends the copy early, which is a change too.
    if (result != platform::CopyResult::WriteFailed) {
        const Failure change = changeWhileRead(in, st, source);
        if (change.failed())
            return change;
    }
    if (result == platform::CopyResult::ReadFailed)
        return Failure{texts::CannotReadFile, source, copyError};
    if (result == platform::CopyResult::WriteFailed)
        return Failure{writeText, outName, copyError};
    return {};
}

bool JoinWorker::joinInto(platform::PendingFile &result)
{
    // A result built beside the target is, to the user, the target being written.
    const QString resultText = m_resultIsTemporary ? texts::CannotWriteTemp : texts::CannotWriteFile;
    const QString resultName = !m_resultIsTemporary ? m_job.targetFile
        : result.path().isEmpty()                   ? result.folder()
                                                    : result.path();
    platform::FileStatus targetStat;
    const bool targetExists = platform::statusOf(m_job.targetFile, &targetStat);
    // Failures are reported after the result is gone, so that nothing of a failed join is left on
    // the disk while the user reads about it.
    Failure failure = copySources(result.fd(), resultText, resultName, targetExists ? &targetStat : nullptr, false);

    // A checksum that follows the copy may still be summing its last blocks; what it finds can
    // stop the join, so it must have seen every byte before the target is touched.
    if (m_job.copyObserver)
        m_job.copyObserver->settle();
    bool replaced = false;
    // The last look at the abort: after this the target is written whatever the user presses.
    if (!failure.failed() && !stopRequested())
        replaced = platform::replaceFileWith(result, m_job.targetFile, m_targetIsSource, &failure);
    // A committed result belongs to the target now; anything else goes before any error box
    // comes up. The descriptor's close is where a delayed write error would show.
    const bool closed = result.close();
    if (replaced && !closed && !failure.failed())
        failure = Failure{texts::CannotWriteFile, m_job.targetFile, errno};
    result.discard();
    if (failure.failed())
        failWith(failure);
    return replaced && !failure.failed();
}

// The bytes go out as they are read: there is nothing to replace and nothing to take back, so a
// failure or a checksum that does not match shows only in the result, after what was written.
bool JoinWorker::joinToStandardOutput()
{
    platform::FileStatus output;
    // Only a regular file that standard output was sent to can also be a source.
    const bool outputIsFile = platform::statusOf(platform::StandardStream::Output, &output) && output.isRegular;
    const Failure failure = copySources(int(platform::StandardStream::Output), texts::CannotWriteStandardOutput,
                                        QString(), outputIsFile ? &output : nullptr, true);
    if (m_job.copyObserver)
        m_job.copyObserver->settle();
    m_result.outputGone = failure.what == texts::CannotWriteStandardOutput && failure.errorNumber == EPIPE;
    if (failure.failed() && !m_result.outputGone)
        failWith(failure);
    // A stop that came during the last file stopped nothing: every byte has gone out.
    return !failure.failed() && !m_stoppedEarly;
}

// An exception stopped the join: told as any other failure; the target was not replaced.
void JoinWorker::runFailed(const Failure &why)
{
    Failure failure = why;
    failure.what = texts::WorkStopped;
    failure.path = m_job.targetFile;
    failWith(failure);
}

void JoinWorker::failWith(const Failure &failure)
{
    m_failure = failure;
    runOnMainThread([this] { showError(); });
}

void JoinWorker::showError()
{
    platform::askWithProgressHidden(m_job.progress, [this] {
        // The join's boxes name the file beside what failed on it.
        return showFailureBox(m_failure, BoxLayout::FileBesideWhat);
    });
}
