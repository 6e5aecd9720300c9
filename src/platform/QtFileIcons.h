#pragma once

#include <QIcon>
#include <QString>

namespace platform {

// The icons the desktop shows for the places of a folder tree.
enum class PlaceIcon { Desktop, Computer, Drive, Folder };
QIcon placeIcon(PlaceIcon kind);
// The desktop's own icon for the folder at path (the home folder has one of its own).
QIcon folderIcon(const QString &path);

} // namespace platform
