/*
 * Makes a floppy image with mkfs.fat and mounts it, trying the kernel's driver first and fusefat
 * second. The constructor does everything and stops at the first step that fails, leaving the
 * reason in m_why and m_mounted false. Which mount succeeded is kept in m_kernelDriver, because
 * the destructor must undo it with the matching tool.
 */
#include "FatFloppy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString findTool(const QString &name)
{
    // The PATH of an ordinary user often lacks the sbin folders, where mkfs.fat usually lives, so
    // these are searched second.
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Runs a tool to its end; empty when it succeeded, else what it said.
QString run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    // Also false when the tool could not be started at all. On a timeout the QProcess destructor
    // kills the tool.
    if (!process.waitForFinished(60000))
        return tool + QStringLiteral(" did not finish");
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
    return tool + QStringLiteral(": ") + (said.isEmpty() ? QStringLiteral("failed") : said);
}

} // namespace

FatFloppy::FatFloppy(const QString &folder)
{
    const QString mkfs = findTool(QStringLiteral("mkfs.fat"));
    const QString fusefat = findTool(QStringLiteral("fusefat"));
    if (mkfs.isEmpty()) {
        m_why = QStringLiteral("no FAT floppy here: mkfs.fat (package dosfstools) is missing");
        return;
    }
    const QString image = folder + QStringLiteral("/floppy.img");
    m_mountPoint = folder + QStringLiteral("/floppy");
    // mkfs.fat -C refuses to overwrite an existing file, so an image left by an earlier run has to
    // go first.
    QFile::remove(image);
    QDir().mkpath(m_mountPoint);
    // The size counts blocks of 1024 bytes: 1440 * 1024 = 1474560 bytes, or 2880 sectors of 512.
    QString failed = run(mkfs, {QStringLiteral("-C"), image, QStringLiteral("1440")});
    if (!failed.isEmpty()) {
        m_why = QStringLiteral("no FAT floppy here: ") + failed;
        return;
    }
    // The kernel's own driver first, where there is one and we may mount.
    if (run(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("vfat"), QStringLiteral("-o"), QStringLiteral("loop"), image,
             m_mountPoint})
            .isEmpty()) {
        m_mounted = m_kernelDriver = true;
        return;
    }
    if (fusefat.isEmpty() || !QFile::exists(QStringLiteral("/dev/fuse"))) {
        m_why = QStringLiteral("no FAT floppy here: the kernel cannot mount it, and FUSE or fusefat (package "
                               "fusefat) is missing");
        return;
    }
    // rw+: fusefat mounts read-only unless told to write.
    failed = run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, m_mountPoint});
    m_mounted = failed.isEmpty();
    if (!m_mounted)
        m_why = QStringLiteral("no FAT floppy here (mounting through FUSE needs root or fusermount): ") + failed;
}

FatFloppy::~FatFloppy()
{
    if (!m_mounted)
        return;
    // Both ways detach lazily, so a file still open on the floppy does not keep the mount point in
    // the folder tree.
    if (m_kernelDriver)
        run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
    else
        run(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
}
