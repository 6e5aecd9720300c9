#include "ReplaceFile.h"
#include "FileCopy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

QString describe(const QString &what, const QString &path, int err)
{
    return what + QStringLiteral(" : ") + path + QStringLiteral("\r\n") + SystemErrorText(err);
}

} // namespace

bool ReplaceFileWith(const QString &source, const QString &target, QString *errorText)
{
    const QByteArray src = QFile::encodeName(source);
    const QByteArray dst = QFile::encodeName(target);

    struct stat targetStat {};
    const bool targetExists = ::stat(dst.constData(), &targetStat) == 0;
    const mode_t mode = targetExists ? (targetStat.st_mode & 07777) : (0666 & ~currentUmask());

    if (::chmod(src.constData(), mode) != 0 || ::rename(src.constData(), dst.constData()) != 0) {
        const int err = errno;
        if (err != EXDEV) {
            // The rename failed for a reason a copy would hit as well (read-only folder, ...).
            if (errorText)
                *errorText = describe(QStringLiteral("ファイルを作成できませんでした。"), target, err);
            return false;
        }
    } else {
        return true;
    }

    // Another file system: copy into a hidden neighbour of the target, then rename that over it.
    const QFileInfo info(target);
    QByteArray hidden;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        hidden = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                   + QStringLiteral(".zv") + QString::number(::getpid()) + QLatin1Char('-')
                                   + QString::number(attempt));
        out = ::open(hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int err = errno;
        if (errorText)
            *errorText = describe(QStringLiteral("ファイルを作成できませんでした。"), target, err);
        return false;
    }
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    struct stat srcStat {};
    bool ok = in >= 0 && ::fstat(in, &srcStat) == 0;
    int err = ok ? 0 : errno;
    QString what = QStringLiteral("ファイルを読み込めませんでした。");
    QString where = source;
    if (ok) {
        const CopyResult r = CopyBytes(in, out, srcStat.st_size);
        if (r != CopyResult::Ok) {
            ok = false;
            err = errno;
            if (r == CopyResult::WriteFailed) {
                what = QStringLiteral("ファイルを書き込めませんでした。");
                where = target;
            }
        }
    }
    if (ok && (::fchmod(out, mode) != 0 || ::fsync(out) != 0)) {
        ok = false;
        err = errno;
        what = QStringLiteral("ファイルを書き込めませんでした。");
        where = target;
    }
    if (in >= 0)
        ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
        what = QStringLiteral("ファイルを書き込めませんでした。");
        where = target;
    }
    if (ok && ::rename(hidden.constData(), dst.constData()) != 0) {
        ok = false;
        err = errno;
        what = QStringLiteral("ファイルを作成できませんでした。");
        where = target;
    }
    if (!ok) {
        ::unlink(hidden.constData());
        if (errorText)
            *errorText = describe(what, where, err);
        return false;
    }
    ::unlink(src.constData());
    return true;
}

} // namespace platform
