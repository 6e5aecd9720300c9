#pragma once

#include "platform/Failure.h"
#include "platform/FileCopy.h"
#include "platform/WorkerThread.h"

#include <QList>
#include <QString>

namespace platform {
struct FileStatus;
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
};

// What a join did; read in the finished handler.
struct JoinResult {
    bool succeeded = false;
    // Standard output's reader went away (a pipe into head): the join stopped there without an
    // error box, since nobody wants the rest; the caller ends as such a reader expects.
    bool outputGone = false;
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
    void failWith(const platform::Failure &failure);
    // Main thread, while the worker waits.
    void showError();

    JoinJob m_job;
    JoinResult m_result;
    bool m_stoppedEarly = false;      // the stop came with files left to copy
    bool m_resultIsTemporary = false; // the result is built in the temporary folder, not beside the target
    bool m_targetIsSource = false;    // the target is also one of the files joined

    platform::Failure m_failure; // what the next error box tells
};
