#include "NextMedium.h"

#include "platform/Drives.h"

#include <algorithm>

NextMedium findNextMedium(const QList<platform::MountEntry> &before, const QString &lastMediumRoot)
{
    QStringList fresh, all;
    for (const platform::MountEntry &medium : platform::removableMedia()) {
        all << medium.mountPoint;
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
    return NextMedium{QString(), fresh.isEmpty() ? all : fresh};
}
