#pragma once

#include <QString>

// Names made from names, as text: nothing here looks at the disk.

// The part of a path after its last '/'.
QString extractFileName(const QString &path);

// name with everything from its last '.' replaced by suffix ("report.doc", ".bat" ->
// "report.bat"); a name without '.' gets suffix appended.
QString replaceSuffix(const QString &name, const QString &suffix);

// Name of piece index of a split of sourceFile: the source's file name without its last
// extension, then ".%.3d" (report.doc -> report.000, data.tar.gz -> data.tar.000).
QString pieceNameFor(const QString &sourceFile, int index);
