// Keeping windows on their screens.
#include "ui/window_fit.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace trelmox {
namespace {

QRect AvailableArea(const QWidget& window) {
  QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

QMargins MarginsOf(const QWidget& window) {
  const QRect inner = window.geometry(), outer = window.frameGeometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// Before a window first shows, its frame is unknown; the frame of the window it belongs to is a
// fair guess.
QMargins FrameOf(const QWidget& window) {
  const QMargins frame = MarginsOf(window);
  const QWidget* owner =
      window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
  if (frame.isNull() && !window.isVisible() && owner != nullptr && owner->isVisible())
    return MarginsOf(*owner);
  return frame;
}

}  // namespace

QSize RoomOnScreen(const QWidget& window) {
  const QRect area = AvailableArea(window);
  if (area.isEmpty()) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  return area.size().shrunkBy(FrameOf(window));
}

void MoveOnScreen(QWidget& window) {
  const QRect area = AvailableArea(window);
  if (area.isEmpty()) return;
  // The window's place is that of its frame; its size is the frame's.
  const QRect outer(window.frameGeometry().topLeft(), window.size().grownBy(FrameOf(window)));
  const int left = std::max(area.left(), std::min(outer.left(), area.right() - outer.width() + 1));
  const int top = std::max(area.top(), std::min(outer.top(), area.bottom() - outer.height() + 1));
  if (left != outer.left() || top != outer.top()) window.move(left, top);
}

void KeepOnScreen(QWidget& window) {
  const QSize room = RoomOnScreen(window);
  if (window.width() > room.width() || window.height() > room.height())
    window.resize(window.size().boundedTo(room).expandedTo(window.minimumSize()));
  MoveOnScreen(window);
}

QWidget* ScrollingContents(QWidget& window) {
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scroller = new QScrollArea(&window);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  // The focus goes to the window's first control as ever; tabbing to a control scrolls it into
  // view.
  scroller->setFocusPolicy(Qt::NoFocus);
  auto* contents = new QWidget(scroller);
  scroller->setWidget(contents);
  layout->addWidget(scroller);
  return contents;
}

void FitFixedWindow(QWidget& window, QSize laidOut, QSize smallest) {
  const QSize room = RoomOnScreen(window);
  if (laidOut.width() <= room.width() && laidOut.height() <= room.height()) {
    window.setFixedSize(laidOut);
  } else {
    window.setMinimumSize(smallest.boundedTo(room));
    window.setMaximumSize(laidOut);
    window.resize(laidOut.boundedTo(room));
  }
}

void FitResizableWindow(QWidget& window, QSize smallestLaidOut) {
  const QSize room = RoomOnScreen(window);
  window.setMinimumSize(smallestLaidOut.boundedTo(room));
  window.resize(window.size().expandedTo(window.minimumSize()).boundedTo(room));
}

}  // namespace trelmox
