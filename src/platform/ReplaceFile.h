#pragma once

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
// - A target that is a symbolic link is replaced where the link points, as writing to it would.
// - An existing target that the user may not write is refused (EACCES), not silently swapped;
//   so are folders and anything but a regular file.
// - A renamed result gets ordinary permissions: those of the file it replaces (without set-id
//   bits), or 0666 less the umask for a new one.
//
// On failure target is untouched (or, written in place, as a failed copy leaves it), and
// errorText names what failed, on which file, and the system's reason. result is left to its
// owner to discard either way.
bool replaceFileWith(PendingFile &result, const QString &target, bool durable, QString *errorText = nullptr);

} // namespace platform
