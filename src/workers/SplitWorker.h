#pragma once

#include "common/FailureText.h"
#include "platform/FileCopy.h"
#include "platform/MessageBox.h"
#include "platform/MountTable.h"
#include "platform/TempFiles.h"
#include "platform/WorkerThread.h"
#include "platform/WorkerViews.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace platform {
class FileDescriptor;
struct FileStatus;
class StreamInput;
class FolderLock;
class WriteWatch;
} // namespace platform

// What a split is to do. The pointers are not owned and may be null.
struct SplitJob {
    QString sourceFile;        // the file to split; with fromStandardInput only the name for the pieces
    qint64 pieceSize = 0;      // bytes per piece, 1..4294967295; the last piece takes what is left
    // The bytes come from standard input (a pipe, say), whose length is known only at its end:
    // each piece is written as the bytes come, and the split ends where they do.
    bool fromStandardInput = false;
    // At most this many pieces; 0: no limit. More bytes than they hold stop the split with an
    // error, after the last whole piece. A file's pieces are counted before the split starts.
    qint64 mostPieces = 0;
    QString destinationFolder; // where the pieces go; never empty
    bool removable = false;    // the destination's disk can be swapped
    platform::ProgressView *progress = nullptr;
    // Follows every byte copied into the pieces, in order.
    platform::CopyObserver *copyObserver = nullptr;
    // The front end's lock on destinationFolder. Let go of before the user is asked for another
    // disk (an open folder would keep the disk from being taken out) and taken again on the
    // next disk's folder.
    platform::FolderLock *folderLock = nullptr;
};

// What a split did. Filled as the run goes (a question names the piece it is about by the
// folder and the pieces so far); whole once the finished handler runs.
struct SplitResult {
    bool allWritten = false; // every byte of the source went into pieces
    QStringList pieceNames;  // names, without folder, of the pieces written
    // How many of pieceNames went onto disks that were taken out; the rest are on the disk last
    // written to. All of them once that disk is gone too (pulled during a piece).
    int piecesOnEarlierDisks = 0;
    // The folder the pieces went to last, ending in '/': after a disk change the next disk's.
    QString destinationFolder;
};

// Writes the pieces of one split on a worker thread: source.000, source.001, ... into the
// destination folder, each of the job's piece size but the last. It asks before it replaces a
// file, asks for another disk when a removable one is full, and stops before the next piece once
// a stop was requested. The split command gives it its job, sets the finished handler and calls
// start; the handler reads the result. A worker runs once, and deletes itself when done unless
// told otherwise.
// On a removable drive every piece and its folder are forced out to the disk before the next
// question, and a piece goes onto a mounted removable medium or nowhere: when the next disk is
// mounted at another path the split follows it there, keeping the folder's place on the disk.
class SplitWorker : public platform::WorkerThread {
public:
    explicit SplitWorker(const SplitJob &job);
    ~SplitWorker() override;

    // The progress window stops the worker, so a front end makes it after the worker and hands
    // it over here, before start.
    void setProgress(platform::ProgressView *progress) { m_job.progress = progress; }

    const SplitJob &job() const { return m_job; }
    const SplitResult &result() const { return m_result; }

protected:
    void run() override;
    void runFailed(const platform::Failure &why) override;

private:
    // Main-thread halves, run through runOnMainThread.
    void showError();
    void askOverwrite();
    void askDiskChange();
    void askMount();
    void showNewFolder();
    void chooseFolder();

    // Tells failure in an error box, laid out as layout says; the window keeps the box of a piece
    // that could not be created or replaced to its fixed text, the terminal names the file.
    void runError(const platform::Failure &failure, BoxLayout layout = BoxLayout::OwnLines);
    // One piece of bytes from source, named after the pieces so far: false when the split stops.
    bool writePiece(const platform::FileDescriptor &source, const platform::FileStatus &sourceStatus,
                    platform::WriteWatch *sourceWrites, qint64 bytes);
    bool openPiece(platform::PendingFile *piece);
    bool commitPiece(platform::PendingFile *piece, const QString &piecePath, int *err);
    // Names a piece whose bytes are all in and forced out as the disk needs: false when it failed.
    bool finishPiece(platform::PendingFile *piece, const QString &piecePath, const QString &pieceName);

    // Standard input instead of a file (SplitWorkerStream.cpp).
    void runStream();
    bool writeStreamPiece(platform::StreamInput &stream, const platform::FileStatus &streamStatus);
    bool makeRoomForPiece(const QString &piecePath, const platform::FileStatus &source);
    bool prepareDestination(const QString &pieceName, qint64 bytes, const platform::FileStatus &source,
                            QString *piecePath);
    void setDestination(const QString &folder);

    // The removable-disk side (SplitWorkerDisks.cpp): where the folder sits on its medium,
    // whether a medium holds it now, and moving on to the next disk wherever it was mounted.
    void rememberPlaceOnMedium();
    bool destinationOnMedium() const;
    bool followNextDisk(const QList<platform::MountEntry> &mediaBefore);
    void releaseFolderForDiskChange();
    bool lockFolderAfterDiskChange();
    bool moveTo(const QString &folder, bool tellUser);
    int countPiecesOnEarlierDisks() const;

    // Forcing a finished piece out to a removable disk before the user may pull it: 0 or errno.
    int flushPiece(int fd, const QString &piecePath);
    int flushFolder();

    SplitJob m_job;
    SplitResult m_result;
    platform::Answer m_answer = platform::Answer::Ok; // of the last question box
    bool m_folderReleased = false;                    // the folder lock was let go of for a disk change
    int m_piecesOnEarlierDisks = 0;                   // pieces written before the last disk change the user made
    QString m_placeOnMedium;                          // the destination below its medium's mount point: "" or "a/b"
    QString m_mediumRoot;                             // that mount point; empty when not known
    QStringList m_candidates;                         // for chooseFolder
    QString m_chosenFolder;                           // chooseFolder's answer; empty: none
    // Where this run looked for hidden pieces of killed runs: on the disk in the drive now.
    platform::SweptFolders m_sweptFolders;

    platform::Failure m_failure; // what the next error box tells
    BoxLayout m_failureLayout = BoxLayout::OwnLines;
};
