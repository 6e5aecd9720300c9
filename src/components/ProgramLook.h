#pragma once

#include <QFont>
#include <QIcon>

// What every window of the program shares in its looks. The dialogs take these from here rather
// than from the main window, so a dialog can be built and tested on its own.

// "ＭＳ Ｐゴシック" at 12 pixels, falling back to the Japanese UI fonts a Linux desktop has.
QFont programFont();

// The program's icon, from pictures drawn for each common size.
QIcon programIcon();

// The pictures (icon sizes, list glyphs) are linked into a static library; nothing would pull
// them into the program unless someone asks for them by name. Safe to call any number of times.
void loadProgramPictures();
