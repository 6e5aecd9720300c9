#pragma once

#include "platform/Failure.h"

#include <QString>
#include <QStringList>

// Two runs on the same pieces exclude each other (platform/FolderLock.h): a split holds the
// folder it writes its pieces, checksum file and batch file into for as long as it writes them, a
// join holds the folders it reads from, from before it looks for its pieces or reads its
// checksum file until its target is written. The terminal waits for the other run; a window,
// which cannot wait without freezing, says which folder is in use and starts nothing.

// The folders a join reads from: those of its files and of its checksum file (empty when none),
// each named once. Taken from the names alone, so that a join of many pieces costs no look at
// each.
QStringList foldersReadByJoin(const QStringList &files, const QString &checksumFile);

// Why a run does not start (or a split does not go on onto another disk): another run holds
// folder.
platform::Failure folderInUse(const QString &folder);
