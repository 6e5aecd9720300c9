#pragma once

#include "platform/MountTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where the next disk is once the user said it is in, for a run that was using the medium
// mounted at lastMediumRoot (empty when not known). Desktops mount each medium at a path of its
// own: the one medium mounted since before is taken, and so is a disk swapped where the last one
// was (a fixed /mnt/floppy: the same device and mount point, the only medium there). Any other
// medium that was there before may hold someone's files and is only offered.
struct NextMedium {
    QString mountPoint;     // the medium to go on with; empty when it is not clear
    QStringList candidates; // then the media to choose from; empty when none is mounted
};
NextMedium findNextMedium(const QList<platform::MountEntry> &before, const QString &lastMediumRoot);

// Where folder sits on the medium it is on: that medium's mount point (empty when folder is on
// none known) and its place below it, "" for the root itself, else "a/b". A run that follows its
// disks goes on at the same place on the next one.
struct PlaceOnMedium {
    QString mediumRoot;
    QString place;
};
PlaceOnMedium placeOnMedium(const QString &folder);

// Whether folder is on a removable medium now. A disk that was taken out leaves nothing or its
// bare mount point on the internal disk behind, and neither is a place for pieces.
bool isOnRemovableMedium(const QString &folder);
