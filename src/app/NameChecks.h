#pragma once

#include <QString>
#include <QStringList>

class FileDropList;

// What both pages and the window check in the names they are given, before they act on one.

// A folder, a special file or a name that is gone by now is nothing either page can use.
bool isExistingFile(const QString &name);

// Shows the error box for the first name that may stand for a file whose name is not UTF-8
// (see platform/Paths.h) and returns true; such a name is never acted on.
bool refuseLookAlike(const QStringList &names);
// The error box for a name whose bytes are not UTF-8, shown in \xNN form.
void showUndecodableName(const QString &shown);

// The files of the list's last drop that a page may take: existing files named by their exact
// bytes, in drop order. A name whose bytes are not UTF-8 is skipped, since the text the drop gave
// for it is a look-alike; the first one is told of in an error box, and *refused says so.
QStringList usableDroppedFiles(const FileDropList &list, bool *refused);
