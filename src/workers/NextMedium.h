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
