#pragma once

#include "platform/Failure.h"
#include "platform/FileCopy.h"
#include "platform/Thread.h"

#include <QList>
#include <QString>

namespace platform {
struct FileStatus;
class PendingFile;
class ProgressForm;
class StringRows;
} // namespace platform

// Joins the files of the join list, in list order, into FDestFile. The content goes into a file
// of its own first (unnamed where the file system allows), so the target may be one of the listed
// files and is never left half written: it is replaced only when every file was copied and no
// abort came, and a killed run leaves nothing behind.
//
// Created suspended with FreeOnTerminate set; the creator fills FDestFile, FSourceFiles,
// FProgressForm and OnTerminate, then calls Resume. FSucceeded is read in OnTerminate.
class TPasteThread : public platform::TThread {
public:
    TPasteThread();

    QString FDestFile;
    // The join list itself, not a copy; each count/at call is served on the main thread.
    platform::StringRows *FSourceFiles = nullptr;
    bool FSucceeded = false;
    platform::ProgressForm *FProgressForm = nullptr;
    // Not owned, may be null: follows every byte copied from the sources, in list order.
    void setCopyObserver(platform::CopyObserver *observer) { m_copyObserver = observer; }
    // The joined bytes go to standard output as they are read, and FDestFile is not used.
    // Nothing is built aside first, so what was written before a failure stays written.
    void setToStandardOutput(bool toStandardOutput) { m_toStandardOutput = toStandardOutput; }
    // Standard output's reader went away (a pipe into head): the join stopped there without an
    // error box, since nobody wants the rest; the caller ends as such a reader expects.
    bool outputGone() const { return m_outputGone; }
    // The sizes the files had when they were checked, in list order, where the run depends on them:
    // a checksum list's sums divide the bytes by them, so a file that has grown since would pass
    // its extra bytes to the next file, and the next, untouched file would be blamed. A file of
    // another size when opened is refused by its own name instead.
    void setExpectedSizes(const QList<qint64> &sizes) { m_expectedSizes = sizes; }

protected:
    void Execute() override;
    void executeFailed(const platform::Failure &why) override;

private:
    bool openResult(platform::PendingFile *result);
    bool openTemporary(platform::PendingFile *result, const QString &tempFolder, int *err);
    bool joinInto(platform::PendingFile &result);
    bool joinToStandardOutput();
    platform::Failure copySources(int outFd, const QString &writeText, const QString &outName,
                                  const platform::FileStatus *output, bool refuseOutput);
    void failWith(const platform::Failure &failure);

    platform::CopyObserver *m_copyObserver = nullptr;
    bool m_toStandardOutput = false;
    bool m_outputGone = false;
    bool m_stoppedEarly = false; // the abort came with files left to copy
    QList<qint64> m_expectedSizes;
    bool m_resultIsTemporary = false; // the result is built in the temporary folder, not beside the target
    bool m_targetIsSource = false;    // the target is also one of the files joined
    void ShowError();

    platform::Failure m_failure; // what the next error box tells
};
