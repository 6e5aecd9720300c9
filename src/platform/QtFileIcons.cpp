/*
 * Fetches desktop icons for a folder tree through one shared icon provider, by kind of place or by
 * actual path.
 */
#include "QtFileIcons.h"

#include <QFileIconProvider>
#include <QFileInfo>

namespace platform {

namespace {

// Built on first use, on the main thread that shows the icons.
const QFileIconProvider &provider()
{
    // A local static waits for the first call, so nothing is built while the program is still
    // loading.
    static const QFileIconProvider icons;
    return icons;
}

} // namespace

QIcon placeIcon(PlaceIcon kind)
{
    switch (kind) {
    case PlaceIcon::Desktop:
        return provider().icon(QAbstractFileIconProvider::Desktop);
    case PlaceIcon::Computer:
        return provider().icon(QAbstractFileIconProvider::Computer);
    case PlaceIcon::Drive:
        return provider().icon(QAbstractFileIconProvider::Drive);
    case PlaceIcon::Folder:
        // Leaves the switch for the plain folder icon below.
        break;
    }
    return provider().icon(QAbstractFileIconProvider::Folder);
}

QIcon folderIcon(const QString &path)
{
    return provider().icon(QFileInfo(path));
}

} // namespace platform
