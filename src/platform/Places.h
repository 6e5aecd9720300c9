#pragma once

#include "MountTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The user's special places and the mounted volumes, as the folder chooser offers them. Each
// query has a pure form that takes what the system said, so the rules can be checked without
// the machine they run on.
namespace platform {

// The special places, in the order of the chooser's selection and root enumerations.
enum class SpecialPlace : quint8 {
    Desktop,
    Manual,
    Drives,
    DesktopDir,
    Favorites,
    Programs,
    Recent,
    SendTo,
    StartMenu,
    Startup,
    Templates
};

// The folders the special places stand for, as the freedesktop conventions name them (they may
// not exist).
struct PlaceFolders {
    QString home;         // the home folder, clean and absolute
    QString desktop;      // XDG_DESKTOP_DIR
    QString applications; // $XDG_DATA_HOME/applications
    QString dataHome;     // XDG_DATA_HOME
    QString configHome;   // XDG_CONFIG_HOME
    QString templates;    // XDG_TEMPLATES_DIR
};
PlaceFolders userPlaceFolders();

// What a special place is here. Desktop is the namespace root: it stands for the desktop folder,
// or for the home folder where there is none. Drives is the list of mounted volumes and has no
// path. Nothing is a place this system does not have.
struct Place {
    enum Kind { Nothing, Desktop, Drives, Folder };
    Kind kind = Nothing;
    QString path; // clean and absolute; empty for Drives and Nothing
};

// The table of special places. Manual is the namespace root here; Favorites is nothing, since
// the desktops keep bookmarks in a file, not in a folder. A folder place that does not exist is
// nothing.
Place specialPlace(SpecialPlace place, const PlaceFolders &folders);

// The place a chooser starts from: the folder manualName names when place is Manual and it is an
// existing folder, otherwise the table's entry.
Place placeOf(SpecialPlace place, const QString &manualName, const PlaceFolders &folders);

// path as an existing folder, clean and absolute; empty when it is not one.
QString existingFolder(const QString &path);

// A mounted volume: where it is, and the name its file system gives it (the mount point's own
// name when it has none; empty for "/").
struct Volume {
    QString path;
    QString label;
};

// The mount points a user mounts volumes at: below /media, /mnt and /run/media/userName. System
// mounts (/proc, /sys, /boot, ...) are folders under "/" like any other and need no place of
// their own. Each point once, in path order.
QStringList volumeMountPoints(const QList<MountEntry> &mounts, const QString &userName);

// "/", then the volumes at the mount points above that are mounted and ready now.
QList<Volume> mountedVolumes();

} // namespace platform
