#pragma once

#include "platform/Failure.h"

#include <QList>

#include <QString>
#include <QStringList>
#include <QtGlobal>

// A join whose pieces lie on several removable disks: NAME.000 on the disk in the drive, the
// later pieces on disks the user puts in one after another. The rules here are shared by the
// window, the terminal and the join worker.

// True when files is a first piece (NAME.000) on a removable disk, alone or followed by every
// piece of its split on that disk in order: the join then reads the pieces disk by disk and asks
// for each next one.
bool isJoinAcrossDisks(const QStringList &files);

// The target of a join across disks, before the first byte: refused when it would go onto the
// disk that is swapped (the first one taken out would take it along), or when the disk it goes
// onto lacks room for the bytes known to be joined: those of every piece a list names, or of the
// pieces on the first disk when there is none.
// check and sizes: the pieces found on the first disk with their sizes, and the list in use.
struct JoinCheck;
platform::Failure checkTargetForDiskJoin(const QString &target, const JoinCheck &check, const QList<qint64> &sizes);

// How far a join across disks came before it stopped: the pieces it read, without folders.
QString joinStoppedText(const QStringList &piecesJoined);

// Why folder, on the disk now in the drive, does not hold piece number of the split whose pieces
// are stem.000, stem.001, ... (stem: NAME without folder) with every piece but the last
// pieceSize bytes: empty when it holds it, else a sentence that names what the disk holds
// instead (an earlier or later piece of this split, a piece of another one, or nothing).
QString whyDiskLacksPiece(const QString &folder, const QString &stem, qint64 number, qint64 pieceSize);
