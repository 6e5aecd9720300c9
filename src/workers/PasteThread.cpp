#include "PasteThread.h"

#include "common/MyData.h"
#include "platform/FileCopy.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceFile.h"
#include "platform/TempFiles.h"
#include "platform/WinConsts.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString describe(const QString &what, const QString &path, const QString &reason)
{
    return what + QStringLiteral(" : ") + path + QStringLiteral("\r\n") + reason;
}

QString describe(const QString &what, const QString &path, int err)
{
    return describe(what, path, platform::SystemErrorText(err));
}

// Removes the temporary file on every way out of a run, an escaping exception included, unless
// it has become the target.
class TempFileGuard {
public:
    explicit TempFileGuard(const QString &path) : m_path(QFile::encodeName(path)) {}
    ~TempFileGuard() { removeNow(); }
    void release() { m_released = true; }
    void removeNow()
    {
        if (!m_released)
            ::unlink(m_path.constData());
        m_released = true;
    }

private:
    QByteArray m_path;
    bool m_released = false;
};

class FdGuard {
public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    ~FdGuard() { close(); }
    int get() const { return m_fd; }
    // The result of close counts for the file we wrote: a delayed write error shows here.
    bool close()
    {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

} // namespace

TPasteThread::TPasteThread()
{
    FreeOnTerminate = true;
}

void TPasteThread::Execute()
{
    bool result = false;
    const QString tempFolder = platform::GetTempPath();
    if (tempFolder.isEmpty() || !FolderExists(tempFolder)) {
        Fail(QStringLiteral("一時ファイル作成フォルダを確認できませんでした。\r\n"
                            "環境変数に'TMP'と'TEMP'が存在していることを確認してください。"));
    } else {
        errno = 0;
        const QString tempFile = MakeTempFileName(tempFolder);
        const int err = errno;
        if (tempFile.isEmpty())
            Fail(describe(QStringLiteral("一時ファイルを作成できませんでした。"), tempFolder, err ? err : EIO));
        else
            result = JoinInto(tempFile);
    }
    FSucceeded = result;
}

bool TPasteThread::JoinInto(const QString &tempFile)
{
    TempFileGuard tempGuard(tempFile);
    // Failures are reported after the temporary file is gone, so that nothing of a failed join
    // is left on the disk while the user reads about it.
    QString failure;

    {
        FdGuard out(::open(QFile::encodeName(tempFile).constData(), O_WRONLY | O_CLOEXEC));
        if (out.get() < 0)
            failure = describe(QStringLiteral("一時ファイルを作成できませんでした。"), tempFile, errno);

        // The count is taken once: entries added to the list while we run are not ours to join.
        const int count = failure.isEmpty() && FSourceFiles ? FSourceFiles->Count() : 0;
        for (int index = 0; index < count; ++index) {
            const QString source = FSourceFiles->Strings(index);
            // Non-blocking, so that a FIFO among the names cannot hold the join forever.
            FdGuard in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            struct stat st {};
            if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
                failure = describe(QStringLiteral("ファイルを開けませんでした。"), source, errno);
                break;
            }
            if (S_ISDIR(st.st_mode)) {
                failure = describe(QStringLiteral("ファイルを開けませんでした。"), source, EISDIR);
                break;
            }
            if (!S_ISREG(st.st_mode)) {
                failure = describe(QStringLiteral("ファイルを開けませんでした。"), source,
                                   QStringLiteral("通常のファイルではありません。"));
                break;
            }
            ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
            const platform::CopyResult copied = platform::CopyBytes(in.get(), out.get(), qint64(st.st_size), FCopyObserver);
            if (copied == platform::CopyResult::ReadFailed) {
                failure = describe(QStringLiteral("ファイルを読み込めませんでした。"), source, errno);
                break;
            }
            if (copied == platform::CopyResult::WriteFailed) {
                failure = describe(QStringLiteral("一時ファイルを書き込めませんでした。"), tempFile, errno);
                break;
            }
            if (Terminated())
                break;
        }
        if (!out.close() && failure.isEmpty())
            failure = describe(QStringLiteral("一時ファイルを書き込めませんでした。"), tempFile, errno);
    }

    bool replaced = false;
    // The last look at the abort: after this the target is written whatever the user presses.
    if (failure.isEmpty() && !Terminated()) {
        replaced = platform::ReplaceFileWith(tempFile, FDestFile, &failure);
        if (replaced)
            tempGuard.release();
    }
    // Gone before any error box comes up, not only when this function returns.
    if (!replaced)
        tempGuard.removeNow();
    if (!failure.isEmpty())
        Fail(failure);
    return replaced;
}

void TPasteThread::Fail(const QString &message)
{
    FErrorMessage = message;
    Synchronize([this] { ShowError(); });
}

// Main thread, while the worker waits.
void TPasteThread::ShowError()
{
    if (FProgressForm)
        FProgressForm->Hide();
    platform::AppMessageBox(FErrorMessage, QStringLiteral("エラー"), platform::MB_ICONERROR | platform::MB_OK);
    if (FProgressForm)
        FProgressForm->Show();
}
