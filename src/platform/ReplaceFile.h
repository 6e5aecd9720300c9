#pragma once

#include "Failure.h"

#include <QByteArray>
#include <QString>

namespace platform {

class PendingFile;

// Puts the finished file result (written, still open) in place of target, so that target is
// never seen half written:
//
// - a new target: the file is linked or renamed in under the target's name;
// - an existing target: the file gets a short hidden name beside it and is renamed over it.
//   Where a rename would break what a plain copy keeps, the result is instead copied over the
//   target in place: when the folder takes no new name (not writable, or sticky and not ours),
//   when the target has other hard links, when its owner and group could not be kept, and when
//   result lies on another file system than the target.
//
// durable: the target is the only copy of data the user could not rebuild (it was one of the
// sources). Then the new file, and the folder that holds its name, are forced to disk before
// the rename, so a power cut leaves the old file or the new one, never an empty one.
//
// - A target that is a symbolic link is replaced where the link points, as writing to it would
//   (WriteThrough); outputs that the program names itself replace the link (ReplaceLink), as
//   the pieces do, so that a link named like one never redirects it onto another file.
// - An existing target that the user may not write is refused (EACCES), not silently swapped;
//   so are folders and anything but a regular file.
// - A renamed result gets ordinary permissions: those of the file it replaces (without set-id
//   bits), or 0666 less the umask for a new one.
//
// Written in place, the old content is gone with the first byte written, so the write starts only
// once the target is known to take the whole result (free space plus the room of the old
// content, reserved beforehand where the file system can) and cuts the old content to length only
// at the end. A write that still fails then (a failing disk, a file size limit) says that the
// target is damaged.
//
// On failure target is untouched except in that one case, and *failure says what failed on
// target and why. result is left to its owner to discard either way.
enum class LinkHandling { WriteThrough, ReplaceLink };
bool replaceFileWith(PendingFile &result, const QString &target, bool durable, Failure *failure = nullptr,
                     LinkHandling links = LinkHandling::WriteThrough);

// A small output written whole (the batch file, the checksum list): built complete, unnamed or
// under a hidden name in path's folder, then put in place by replaceFileWith with ReplaceLink. A
// folder, FIFO or device under the name is refused without being opened. False with *failure
// saying why, on path; the target is left as replaceFileWith leaves it.
bool writeWholeFile(const QString &path, const QByteArray &bytes, bool durable, Failure *failure = nullptr);

} // namespace platform
