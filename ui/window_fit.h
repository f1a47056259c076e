// Windows on screens smaller than they are: at a large scale factor a window laid out for a
// desktop screen can be larger than the screen it opens on.
#ifndef TRELMOX_UI_WINDOW_FIT_H_
#define TRELMOX_UI_WINDOW_FIT_H_

#include <QSize>

class QWidget;

namespace trelmox {

// The room for the window's client area on its screen: the screen's available area less the
// window's frame (before the window first shows, the frame of the window it belongs to).
QSize RoomOnScreen(const QWidget& window);

// Moves the window, frame included, inside the available area of its screen, or as far inside as
// its size lets it. A window larger than the area stands at the area's top left corner.
void MoveOnScreen(QWidget& window);

// A resizable window larger than the room is made as large as the room, then moved on screen.
void KeepOnScreen(QWidget& window);

// Fills the window with a scrolling area and gives the widget to lay the window's contents out
// on. Given a minimum size (their laid-out size), the contents keep it: a window made smaller
// than that scrolls them.
QWidget* ScrollingContents(QWidget& window);

// A window of fixed size: it keeps its laid-out size where its screen has room for it; on a
// smaller screen it is as large as the room, resizable from smallest up to the laid-out size.
void FitFixedWindow(QWidget& window, QSize laidOut, QSize smallest);
// A resizable window: its smallest size is that of its laid-out contents, or the room where the
// screen is smaller, and it is no larger than the room.
void FitResizableWindow(QWidget& window, QSize smallestLaidOut);

}  // namespace trelmox

#endif  // TRELMOX_UI_WINDOW_FIT_H_
