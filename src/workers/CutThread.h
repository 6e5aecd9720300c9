#pragma once

#include "common/FailureText.h"
#include "platform/FileCopy.h"
#include "platform/Forms.h"
#include "platform/MountTable.h"
#include "platform/TempFiles.h"
#include "platform/Thread.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace platform {
struct FileStatus;
class FolderLock;
} // namespace platform

// Writes the pieces of one split on a worker thread: source.000, source.001, ... into the
// destination folder, each FSplitSize bytes but the last. It asks before it replaces a file, asks
// for another disk when a removable one is full, and stops before the next piece once Terminate
// was called. The split command fills the inputs, sets OnTerminate and calls Resume; the
// completion handler reads the results. A worker runs once.
// On a removable drive every piece and its folder are forced out to the disk before the next
// question, and a piece goes onto a mounted removable medium or nowhere: when the next disk is
// mounted at another path the split follows it there, keeping the folder's place on the disk.
class TCutThread : public platform::TThread {
public:
    TCutThread();
    ~TCutThread() override;

    int FAnswer = 0;         // answer of the last question box
    QString FSourceFile;     // input: the file to split
    qint32 FSplitSize = 0;   // input: bytes per piece, 1..2147483647; lowered for the last piece
    QString FDestFolder;     // input: never empty; ends in '/' once the run has begun
    bool FRemovable = false; // input: the destination's disk can be swapped
    platform::ProgressForm *FProgressForm = nullptr; // input, not owned, may be null
    // input, not owned, may be null: follows every byte copied into the pieces, in order
    void setCopyObserver(platform::CopyObserver *observer) { m_copyObserver = observer; }
    // input, not owned, may be null: the front end's lock on FDestFolder. Let go of before the
    // user is asked for another disk (an open folder would keep the disk from being taken out)
    // and taken again on the next disk's folder.
    void setFolderLock(platform::FolderLock *lock) { m_folderLock = lock; }
    bool FAllWritten = false; // result: every byte of the source went into pieces
    QStringList FPieceNames;  // result: names, without folder, of the pieces written
    // result: how many of FPieceNames went onto disks that were taken out; the rest are on the
    // disk last written to. All of them once that disk is gone too (pulled during a piece).
    int piecesOnEarlierDisks() const;

protected:
    void Execute() override;
    void executeFailed(const platform::Failure &why) override;

private:
    // Main-thread halves, run through Synchronize.
    void ShowError();
    void AskOverwrite();
    void AskDiskChange();
    void askMount();
    void showNewFolder();
    void chooseFolder();

    // Tells failure in an error box, laid out as layout says; the window keeps the box of a piece
    // that could not be created or replaced to its fixed text, the terminal names the file.
    void runError(const platform::Failure &failure, BoxLayout layout = BoxLayout::OwnLines);
    bool openPiece(platform::PendingFile *piece);
    bool commitPiece(platform::PendingFile *piece, const QString &piecePath, int *err);
    bool makeRoomForPiece(const QString &piecePath, const platform::FileStatus &source);
    bool prepareDestination(const QString &pieceName, const platform::FileStatus &source, QString *piecePath);

    // The removable-disk side: where the folder sits on its medium, whether a medium holds it
    // now, and moving on to the next disk wherever it was mounted.
    void rememberPlaceOnMedium();
    bool destinationOnMedium() const;
    bool followNextDisk(const QList<platform::MountEntry> &mediaBefore);
    void releaseFolderForDiskChange();
    bool lockFolderAfterDiskChange();
    bool moveTo(const QString &folder, bool tellUser);

    // Forcing a finished piece out to a removable disk before the user may pull it: 0 or errno.
    int flushPiece(int fd, const QString &piecePath);
    int flushFolder();

    platform::CopyObserver *m_copyObserver = nullptr;
    platform::FolderLock *m_folderLock = nullptr;
    bool m_folderReleased = false; // m_folderLock was let go of for a disk change
    int m_piecesOnEarlierDisks = 0;
    QString m_placeOnMedium;  // FDestFolder below its medium's mount point: "" or "a/b"
    QString m_mediumRoot;     // that mount point; empty when not known
    QStringList m_candidates; // for chooseFolder
    QString m_chosenFolder;   // chooseFolder's answer; empty: none
    // Where this run looked for hidden pieces of killed runs: on the disk in the drive now.
    platform::SweptFolders m_sweptFolders;

    platform::Failure m_failure; // what the next error box tells
    BoxLayout m_failureLayout = BoxLayout::OwnLines;
};
