#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Pieces are numbered name.000 to name.999, then name.1000 on: a shell glob or a plain sort
// puts name.1000 before name.101, and a join in that order gives a corrupt file. These helpers
// find the pieces of a split in a list and in a folder by their numbers.

// True when path ends in "." and a piece number as a split writes it (three digits zero-padded,
// or more digits without a leading zero); *stem is path without that suffix.
bool parsePieceName(const QString &path, QString *stem, qint64 *number);

// The first place in files where a piece follows a piece of the same split with a higher
// number: true with *earlier and *later set to their indexes. Other files do not count.
bool findPiecesOutOfOrder(const QStringList &files, int *earlier, int *later);

// Puts the pieces of each split in files into number order within the places they hold; every
// other file keeps its place. For names that arrive together (a glob, a drop, a dialog), whose
// order is the shell's or the file manager's, not the user's.
void putPiecesInOrder(QStringList *files);

// Given the first piece of a split (name.000), every piece of that split in its folder, in
// order, up to the first missing number. Empty when firstPiece is no first piece. A gap is no
// end when a piece with a higher number follows it, or when something that is no file holds the
// missing name: then *gap is the missing piece and *after the first piece found behind it (the
// gap itself when it is there but no file), since stopping there would join a shorter file.
QStringList findSplitPieces(const QString &firstPiece, QString *gap = nullptr, QString *after = nullptr);

// The piece of stem (a path without its ".NNN") numbered number, as a split names it.
QString pieceWithNumber(const QString &stem, qint64 number);

// The piece of stem (a path without its ".NNN") with the lowest number above `above` in stem's
// folder, whatever kind of file it is; empty when there is none.
QString firstPieceAbove(const QString &stem, qint64 above);

// Compares as a person reads: runs of decimal digits of any script by their value ("a.1000"
// after "a.999", "写真２" before "写真１０"), everything else character by character without
// regard to case, the same in every locale. A strict weak order: names that differ only in
// case or leading zeros compare equal. The join page, the terminal's order checks and the
// folder chooser all sort by it, so the three never disagree.
int compareNumerically(const QString &a, const QString &b);

// Orders names as a person reads them: numbers by their value ("a.1000" after "a.999"),
// letters without regard to case. The sort is stable.
void sortNumerically(QStringList *names);
