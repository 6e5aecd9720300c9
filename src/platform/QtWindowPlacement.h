#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QScreen;
class QWidget;

namespace platform {

// The program's main window: the boxes and dialogs stand on its screen, and focus goes back to
// it after a box. Not owned; forgotten when the window is destroyed.
void setMainWindow(QWidget *window);
QWidget *mainWindow();
// The screen that holds the main window; the primary screen while there is none.
QScreen *mainScreen();

// The frame a window manager put around a window that is on the screen. None before that: until
// then the system answers with what it has, which is not yet the frame the window gets.
QMargins frameOf(const QWidget *window);

// Where a frame of the given size stands centred on area, moved in as far as it must to stand
// wholly on it; one wider or higher than area starts at its left or top edge.
QPoint centredOn(const QRect &area, const QSize &frame);

// Gives the top-left corner of a window's frame for the frame's size.
using PlacementRule = std::function<QPoint(const QSize &frame)>;

// Puts a window that is being shown where rule says, its frame counted. Called from the window's
// showEvent. A window manager frames a window only once it is on the screen: until then the
// frame of the window's owner (or of the main window) stands in for its own, so that the window
// usually opens where it stays, and once its own frame is known it is placed once more, once
// only, so that where the user moves it afterwards it stays.
void placeFrame(QWidget *window, const PlacementRule &rule);

// The place of every box and dialog of the program: centred on the work area of the main
// window's screen, frame counted, wholly on that screen however large.
void centreOnMainScreen(QWidget *window);

} // namespace platform
