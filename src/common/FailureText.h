#pragma once

#include "platform/Failure.h"
#include "platform/MessageBox.h"

#include <QString>

// How the front ends word a failure (platform/Failure.h): the windows in a box, the terminal in
// one line. A part that is empty is left out with its separator; the file is shown as
// platform::shownName shows names.

// The layouts of a window's box:
// - FixedText: the fixed text, then the program's own reason, for boxes whose text stays the
//   same whichever file it is about (the file is plain from what the user just did);
// - OwnLines: the text, the file and the reasons each on a line of its own (the split's boxes);
// - FileBesideWhat: "text : file", then the reasons on the lines below (the join's boxes); a text
//   that ends its sentence has the file on the line below it instead, as OwnLines.
enum class BoxLayout { FixedText, OwnLines, FileBesideWhat };
QString boxText(const platform::Failure &failure, BoxLayout layout);

// Shows failure in the window's error box, or in its warning box for a warning. The terminal
// takes the failure itself and words it as lineText does.
platform::Answer showFailureBox(const platform::Failure &failure, BoxLayout layout);

// One terminal line, as the standard tools write one: "text: file: reasons", a line break in
// any of them made a separator.
QString lineText(const platform::Failure &failure);
