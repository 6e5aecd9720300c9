#pragma once

#include "platform/Failure.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The checksum file in the form "sha256sum -c" reads: one line per file, the digest in
// lower-case hex, two blanks, the file name. Written here; read back, with the rules a join
// keeps, by loadChecksumFile (JoinRules.h), one line at a time through parseChecksumLine.

// One line of a checksum file: digest and file name.
using ChecksumEntry = QPair<QString, QString>;

// Writes the entries to path, replacing it only once the new file is whole; durable forces it to
// the disk first (a removable medium about to be taken out). On failure false with *failure set: the
// system's reason, or the program's own where the name is no regular file.
bool writeChecksumFile(const QString &path, const QList<ChecksumEntry> &entries, bool durable,
                       platform::Failure *failure);

// One line of either form sha256sum writes ("HEX  NAME", "HEX *NAME" and the tag form
// "SHA256 (NAME) = HEX"), with its escapes, without the line break; false for anything else.
bool parseChecksumLine(QByteArray line, ChecksumEntry *entry);
