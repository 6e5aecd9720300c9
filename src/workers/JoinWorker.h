#pragma once

#include "platform/Failure.h"
#include "platform/FileCopy.h"
#include "platform/MessageBox.h"
#include "platform/MountTable.h"
#include "platform/WorkerThread.h"

#include <QList>
#include <QString>
#include <QStringList>

class JoinVerifier;

namespace platform {
struct FileStatus;
class FolderLock;
class PendingFile;
class ProgressView;
class StringRows;
} // namespace platform

// What a join is to do. The pointers are not owned and may be null.
struct JoinJob {
    QString targetFile; // not used when toStandardOutput
    // The join list itself, not a copy; each count/at call is served on the main thread.
    platform::StringRows *sources = nullptr;
    platform::ProgressView *progress = nullptr;
    // Follows every byte copied from the sources, in list order.
    platform::CopyObserver *copyObserver = nullptr;
    // The joined bytes go to standard output as they are read, and targetFile is not used.
    // Nothing is built aside first, so what was written before a failure stays written.
    bool toStandardOutput = false;
    // The sizes the files had when they were checked, in list order, where the run depends on
    // them: a checksum list's sums divide the bytes by them, so a file that has grown since would
    // pass its extra bytes to the next file, and the next, untouched file would be blamed. A file
    // of another size when opened is refused by its own name instead.
    QList<qint64> expectedSizes;
    // The pieces of one split on removable disks: NAME.000 on the disk in the drive. The join
    // takes NAME.000, NAME.001, ... from it and asks for the next disk whenever the next piece is
    // not there, following the disk to wherever it is mounted; sources is not read. Empty for
    // any other join.
    QString firstPieceOnDisk;
    // Across disks: holds the pieces to their checksum list, which may turn up only beside the
    // last of them. Not owned; may be null.
    JoinVerifier *diskVerifier = nullptr;
    // Across disks: the front end's shared lock on the pieces' folder. Let go of before the user
    // is asked for another disk (an open folder keeps a disk from being taken out) and taken
    // again on the next disk's folder. Not owned; may be null.
    platform::FolderLock *folderLock = nullptr;
};

// What a join did; read in the finished handler.
struct JoinResult {
    bool succeeded = false;
    // Standard output's reader went away (a pipe into head): the join stopped there without an
    // error box, since nobody wants the rest; the caller ends as such a reader expects.
    bool outputGone = false;
    // Across disks: the pieces read, in order, however the run ended.
    QStringList piecesJoined;
};

// Joins the files of the join list, in list order, into the target. The content goes into a file
// of its own first (unnamed where the file system allows), so the target may be one of the listed
// files and is never left half written: it is replaced only when every file was copied and no
// stop came, and a killed run leaves nothing behind.
//
// Made to delete itself when done; the creator gives it its job, sets the finished handler and
// calls start. The handler reads the result.
class JoinWorker : public platform::WorkerThread {
public:
    explicit JoinWorker(const JoinJob &job);

    // The progress window stops the worker, so a front end makes it after the worker and hands
    // it over here, before start.
    void setProgress(platform::ProgressView *progress) { m_job.progress = progress; }

    const JoinJob &job() const { return m_job; }
    const JoinResult &result() const { return m_result; }

protected:
    void run() override;
    void runFailed(const platform::Failure &why) override;

private:
    bool openResult(platform::PendingFile *result);
    bool openTemporary(platform::PendingFile *result, const QString &tempFolder, int *err);
    bool joinInto(platform::PendingFile &result);
    bool joinToStandardOutput();
    platform::Failure copySources(int outFd, const QString &writeText, const QString &outName,
                                  const platform::FileStatus *output, bool refuseOutput);
    platform::Failure copyOne(const QString &source, qint64 expectedSize, int outFd, const QString &writeText,
                              const QString &outName, const platform::FileStatus *output, bool refuseOutput,
                              qint64 *copied);

    // Across removable disks (JoinWorkerDisks.cpp).
    enum class NextDisk { In, SetComplete, Stop };
    platform::Failure copyAcrossDisks(int outFd, const QString &writeText, const QString &outName,
                                      const platform::FileStatus *output, bool refuseOutput);
    NextDisk waitForDiskWith(qint64 number, platform::Failure *failure);
    platform::Failure lookForList();
    bool followDisk(const QList<platform::MountEntry> &before);
    bool folderOnMedium() const;
    void rememberPlace(const QString &folder);
    QString pieceAt(qint64 number) const;
    // Main thread, while the worker waits.
    void askNextDisk();
    void askSetComplete();
    void chooseDisk();
    void failWith(const platform::Failure &failure);
    // Main thread, while the worker waits.
    void showError();

    JoinJob m_job;
    JoinResult m_result;
    bool m_stoppedEarly = false;      // the stop came with files left to copy
    bool m_resultIsTemporary = false; // the result is built in the temporary folder, not beside the target
    bool m_targetIsSource = false;    // the target is also one of the files joined

    platform::Failure m_failure; // what the next error box tells

    // Where a join across disks stands.
    struct DiskState {
        QString folder;          // where the pieces are read now
        QString stem;            // NAME, without folder
        QString placeOnMedium;   // the folder below its medium's mount point: "" or "a/b"
        QString mediumRoot;      // that mount point; empty when not known
        qint64 pieceSize = 0;    // NAME.000's: every piece's but the last
        qint64 lastPiece = -1;   // from the checksum list; -1 while none is known
        QString question;        // the text of the next question
        QStringList candidates;  // for chooseDisk
        QString chosen;          // its answer; empty: none
    } m_disk;
    platform::Answer m_answer = platform::Answer::Ok; // of the last question
};
