/*
 * Works out which folder each special place stands for and which mounted volumes a chooser can
 * list. userPlaceFolders and mountedVolumes ask the system, while specialPlace and
 * volumeMountPoints apply the rules to what they are handed; specialPlace still checks the disk
 * through existingFolder. No state is kept between calls, so a folder created or a volume mounted
 * later shows up on the next call.
 */
#include "Places.h"
#include "SystemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

namespace platform {

namespace {

QString cleanAbsolute(const QString &path)
{
    // The folding works on the text alone and links stay unresolved: "/a/link/../b" becomes "/a/b"
    // wherever link points.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

Place folderPlace(const QString &path)
{
    const QString folder = existingFolder(path);
    return folder.isEmpty() ? Place{} : Place{Place::Folder, folder};
}

} // namespace

QString existingFolder(const QString &path)
{
    // isDir follows links, so a link to a folder passes and keeps its own path.
    return !path.isEmpty() && QFileInfo(path).isDir() ? cleanAbsolute(path) : QString();
}

PlaceFolders userPlaceFolders()
{
    PlaceFolders folders;
    folders.home = cleanAbsolute(QDir::homePath());
    folders.desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    folders.applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    folders.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    folders.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    folders.templates = QStandardPaths::writableLocation(QStandardPaths::TemplatesLocation);
    return folders;
}

Place specialPlace(SpecialPlace place, const PlaceFolders &folders)
{
    switch (place) {
    case SpecialPlace::Desktop:
    case SpecialPlace::Manual: {
        const QString desktop = existingFolder(folders.desktop);
        // The home folder is the last resort and is not checked for existence.
        return Place{Place::Desktop, desktop.isEmpty() ? folders.home : desktop};
    }
    case SpecialPlace::Drives:
        return Place{Place::Drives, QString()};
    case SpecialPlace::DesktopDir:
        return folderPlace(folders.desktop);
    case SpecialPlace::Favorites:
        return Place{};
    case SpecialPlace::Programs:
    case SpecialPlace::StartMenu:
        return folderPlace(folders.applications);
    case SpecialPlace::Recent:
        // The folder of links to recent documents; the recently-used list itself is a file.
        return folderPlace(folders.dataHome + QStringLiteral("/RecentDocuments"));
    case SpecialPlace::SendTo:
        // The file manager's scripts for the selected files.
        return folderPlace(folders.dataHome + QStringLiteral("/nautilus/scripts"));
    case SpecialPlace::Startup:
        return folderPlace(folders.configHome + QStringLiteral("/autostart"));
    case SpecialPlace::Templates:
        return folderPlace(folders.templates);
    }
    return Place{};
}

Place placeOf(SpecialPlace place, const QString &manualName, const PlaceFolders &folders)
{
    // An empty, missing or non-folder manualName falls through to the table, where Manual shares
    // the Desktop entry.
    if (place == SpecialPlace::Manual) {
        const QString folder = existingFolder(manualName);
        if (!folder.isEmpty())
            return Place{Place::Folder, folder};
    }
    return specialPlace(place, folders);
}

QStringList volumeMountPoints(const QList<MountEntry> &mounts, const QString &userName)
{
    // The closing slash keeps out the parents and their namesakes: "/mnt/usb" matches, "/mnt" and
    // "/mntold" do not.
    const QStringList places{QStringLiteral("/media/"), QStringLiteral("/mnt/"),
                             QStringLiteral("/run/media/") + userName + QLatin1Char('/')};
    QStringList points;
    for (const MountEntry &mount : mounts) {
        const QString &point = mount.mountPoint;
        if (std::none_of(places.begin(), places.end(), [&](const QString &p) { return point.startsWith(p); }))
            continue;
        // Mounts can be stacked on one point, which would otherwise be listed twice.
        if (!points.contains(point))
            points << point;
    }
    std::sort(points.begin(), points.end());
    return points;
}

QList<Volume> mountedVolumes()
{
    QList<MountEntry> mounts = currentMounts();
    if (mounts.isEmpty()) {
        // No kernel list to read: ask Qt, which finds the mounts its own way.
        for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
            // Only mountPoint is filled in, the one field volumeMountPoints reads.
            MountEntry entry;
            entry.mountPoint = storage.rootPath();
            mounts << entry;
        }
    }
    QString user = userName();
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");

    // The root goes in first by hand, since the prefixes in volumeMountPoints never match it.
    QList<Volume> volumes{Volume{QStringLiteral("/"), QString()}};
    for (const QString &point : volumeMountPoints(mounts, user)) {
        // Only the volumes a user mounts are asked about themselves, never every mount.
        const QStorageInfo storage(point);
        // QStorageInfo describes the volume that holds the path. If "/mnt/usb" was unmounted after
        // the list was read, rootPath gives "/" instead, and the point is dropped.
        if (!storage.isValid() || !storage.isReady() || storage.rootPath() != point)
            continue;
        const QString label = storage.name();
        // An unlabelled volume at "/mnt/backup" shows as "backup".
        volumes << Volume{point, label.isEmpty() ? QFileInfo(point).fileName() : label};
    }
    return volumes;
}

} // namespace platform
