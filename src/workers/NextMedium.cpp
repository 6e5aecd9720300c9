/*
 * Compares the removable media mounted now with an earlier list to pick the next disk, and works
 * out a folder's place on its medium.
 */
#include "NextMedium.h"

#include "common/FileQueries.h"
#include "platform/Drives.h"
#include "platform/Paths.h"

#include <algorithm>

NextMedium findNextMedium(const QList<platform::MountEntry> &before, const QString &lastMediumRoot)
{
    QStringList fresh, all;
    for (const platform::MountEntry &medium : platform::removableMedia()) {
        all << medium.mountPoint;
        // Both must match: /dev/sdb1 moved from /media/a to /media/b counts as fresh.
        const bool wasThere = std::any_of(before.begin(), before.end(), [&](const platform::MountEntry &m) {
            return m.device == medium.device && m.mountPoint == medium.mountPoint;
        });
        if (!wasThere)
            fresh << medium.mountPoint;
    }
    const bool swappedInPlace =
        fresh.isEmpty() && all.size() == 1 && !lastMediumRoot.isEmpty() && all.first() == lastMediumRoot;
    if (fresh.size() == 1 || swappedInPlace)
        return NextMedium{swappedInPlace ? all.first() : fresh.first(), {}};
    // With two fresh media only those two are offered, not the ones mounted before.
    return NextMedium{QString(), fresh.isEmpty() ? all : fresh};
}

PlaceOnMedium placeOnMedium(const QString &folder)
{
    PlaceOnMedium result{platform::mediumRoot(folder), QString()};
    const QString canonical = platform::canonicalPath(folder);
    // Without a canonical path the root found is still returned, with an empty place.
    if (result.mediumRoot.isEmpty() || canonical.isEmpty())
        return result;
    const QString place = platform::relativePath(result.mediumRoot, canonical);
    // "." is the root itself, ".." leads off the medium; both leave place empty.
    if (place != QLatin1String(".") && !place.startsWith(QLatin1String("..")))
        result.place = place;
    return result;
}

bool isOnRemovableMedium(const QString &folder)
{
    return folderExists(folder) && platform::driveKind(platform::driveRoot(folder)) == platform::DriveKind::Removable;
}
