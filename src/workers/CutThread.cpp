#include "CutThread.h"

#include "common/MyData.h"
#include "platform/Drives.h"
#include "platform/FileCopy.h"
#include "platform/MessageBox.h"
#include "platform/WinConsts.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCaptionError = QStringLiteral("エラー");
const QString kCannotReplace = QStringLiteral("上書きできませんでした。");
const QString kNoRoom = QStringLiteral("ディスク容量が足りません。");
const QString kCannotCreate =
    QStringLiteral("ファイルを作成できませんでした。\r\n分割先のフォルダの属性や容量を確認してください。");

// An error box that names the file and the system's reason, for failures the user can only fix
// outside the program (a vanished source, a pulled disk, a disk that was fuller than it said).
QString describeFailure(const QString &what, const QString &path, int errorNumber)
{
    return what + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") + platform::SystemErrorText(errorNumber);
}

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int m_fd;
};

} // namespace

TCutThread::TCutThread() { FreeOnTerminate = true; }

TCutThread::~TCutThread() = default;

void TCutThread::ShowError()
{
    if (FProgressForm)
        FProgressForm->Hide();
    platform::AppMessageBox(FErrorMessage, kCaptionError, platform::MB_ICONERROR);
    if (FProgressForm)
        FProgressForm->Show();
}

void TCutThread::AskOverwrite()
{
    if (FProgressForm)
        FProgressForm->Hide();
    FAnswer = platform::AppMessageBox(
        QStringLiteral("既に同じ名前でファイルが存在しています。上書きしてもよろしいですか。"),
        QStringLiteral("確認"), platform::MB_ICONQUESTION | platform::MB_YESNO);
    if (FProgressForm)
        FProgressForm->Show();
}

void TCutThread::AskDiskChange()
{
    if (FProgressForm)
        FProgressForm->Hide();
    FAnswer = platform::AppMessageBox(
        QStringLiteral("ディスク容量が足りません。ディスクを入れ替て[OK]を押してください。"),
        QStringLiteral("容量不足"), platform::MB_ICONWARNING | platform::MB_OKCANCEL);
    if (FProgressForm)
        FProgressForm->Show();
}

void TCutThread::runError(const QString &message)
{
    FErrorMessage = message;
    Synchronize([this] { ShowError(); });
}

void TCutThread::runFileError(const QString &message, const QString &file, int errorNumber)
{
    m_errorFile = file;
    m_errorReason = platform::SystemErrorText(errorNumber);
    runError(message);
}

// Nothing but a folder may stand under the piece's name when the piece is created: anything else
// is replaced only after the user said yes, and never the source itself (a source named like
// its own first piece, or a link to it), since the rest of the split still reads from it.
bool TCutThread::makeRoomForPiece(const QString &piecePath, quint64 sourceDevice, quint64 sourceInode)
{
    const QByteArray native = nativePath(piecePath);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return true;
    struct stat target {};
    if (::stat(native.constData(), &target) == 0 && quint64(target.st_dev) == sourceDevice
        && quint64(target.st_ino) == sourceInode) {
        runError(kCannotReplace + QStringLiteral("\r\n") + piecePath
                 + QStringLiteral("\r\n分割するファイル自身を上書きすることはできません。"));
        return false;
    }
    Synchronize([this] { AskOverwrite(); });
    if (FAnswer == platform::IDNO)
        return false;
    if (::unlink(native.constData()) != 0) {
        runFileError(kCannotReplace, piecePath, errno);
        return false;
    }
    return true;
}

// True when the piece fits on the disk now in the drive. diskChangeAsked tells the caller that
// another disk may have been put in meanwhile.
bool TCutThread::waitForRoom(const QString &root, bool *diskChangeAsked)
{
    while (!HasDiskSpace(root, FSplitSize)) {
        if (!FRemovable) {
            runError(kNoRoom);
            break;
        }
        Synchronize([this] { AskDiskChange(); });
        *diskChangeAsked = true;
        if (FAnswer == platform::IDCANCEL)
            break;
    }
    // A user who put in a disk with room and then pressed Cancel still gets the piece written.
    return HasDiskSpace(root, FSplitSize);
}

void TCutThread::Execute()
{
    FAllWritten = false;
    if (!FDestFolder.endsWith(QLatin1Char('/')))
        FDestFolder += QLatin1Char('/');
    // A piece size below 1 would write empty pieces forever; the commands never pass one.
    if (FSplitSize < 1)
        return;

    const int source = ::open(nativePath(FSourceFile).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        runError(describeFailure(QStringLiteral("分割するファイルを開けませんでした。"), FSourceFile, errno));
        return;
    }
    FdCloser closeSource(source);
    struct stat sourceStat {};
    if (::fstat(source, &sourceStat) != 0 || S_ISDIR(sourceStat.st_mode)) {
        runError(describeFailure(QStringLiteral("分割するファイルを開けませんでした。"), FSourceFile,
                                 S_ISDIR(sourceStat.st_mode) ? EISDIR : errno));
        return;
    }
    const qint64 size = sourceStat.st_size;
    qint64 position = 0;

    FPieceNames.clear();
    const QString root = platform::DriveRoot(FDestFolder);
    int index = 0;
    while (position < size) {
        if (Terminated())
            break;
        const QString pieceName = PieceName(FSourceFile, index);
        const QString piecePath = FDestFolder + pieceName;
        if (size - position < FSplitSize)
            FSplitSize = qint32(size - position);

        // After a disk change the disk in the drive is another one, and a file of the piece's
        // name on it deserves the same question as on the first disk.
        bool ready = false;
        for (;;) {
            if (!makeRoomForPiece(piecePath, quint64(sourceStat.st_dev), quint64(sourceStat.st_ino)))
                break;
            bool diskChangeAsked = false;
            if (!waitForRoom(root, &diskChangeAsked))
                break;
            if (!diskChangeAsked) {
                ready = true;
                break;
            }
        }
        if (!ready)
            break;

        // O_EXCL: whatever appeared under the name since the question is not overwritten unasked,
        // and a dangling link is not followed out of the folder.
        const QByteArray nativePiece = nativePath(piecePath);
        const int piece = ::open(nativePiece.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (piece < 0) {
            runFileError(kCannotCreate, piecePath, errno);
            break;
        }
        const platform::CopyResult copied = platform::CopyBytes(source, piece, FSplitSize, FCopyObserver);
        int copyError = errno;
        bool closed = ::close(piece) == 0;
        if (copied == platform::CopyResult::Ok && !closed) {
            copyError = errno;
        }
        if (copied != platform::CopyResult::Ok || !closed) {
            // The folder keeps only complete pieces: a later join must not take a short one.
            ::unlink(nativePiece.constData());
            if (copied == platform::CopyResult::ReadFailed)
                runError(describeFailure(QStringLiteral("分割するファイルを読み込めませんでした。"), FSourceFile,
                                         copyError));
            else
                runError(describeFailure(QStringLiteral("ファイルに書き込めませんでした。"), piecePath, copyError));
            break;
        }
        position += FSplitSize;
        FPieceNames.append(pieceName);
        ++index;
    }
    FAllWritten = position == size;
}
