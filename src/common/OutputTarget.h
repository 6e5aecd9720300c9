#pragma once

#include "platform/Failure.h"
#include "platform/ReplaceFile.h"

#include <QString>

// Checks on a file that a run is going to write, made before its first byte and before anyone is
// asked whether an old file may be replaced: nobody should be asked about, or wait for pieces
// ahead of, a file that will be refused anyway.

// Why nothing can be written under path, as far as can be told without writing: a folder,
// anything but a regular file (a FIFO, a device: no output of ours is written into those), or a
// folder that is not there. A link counts as the file it leads to, as writing through it would;
// where the output is written through links (links WriteThrough: the join's target), a link that
// leads to nothing is refused too, since writing through it would create a file wherever it
// points.
// Empty when writing may be tried; otherwise in the words the join worker would use at its end
// (the join's target is refused in them before its first byte): a file that could not be
// written when something stands under the name, else one that could not be created.
platform::Failure whyNotWritable(const QString &path,
                                 platform::LinkHandling links = platform::LinkHandling::WriteThrough);
