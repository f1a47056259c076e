// Tool tips on and off for all windows.
#include "ui/hint_switch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QToolTip>

namespace trelmox {

// Hooks this object into the application as an event filter, so eventFilter sees events before
// their receivers do and swallows tool tip events while shown_ is false.
HintSwitch::HintSwitch(QObject* parent) : QObject(parent) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

HintSwitch::~HintSwitch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void HintSwitch::SetHintsShown(bool shown) {
  shown_ = shown;
  // The filter only stops new tips, so one already on screen is taken down here.
  if (!shown) QToolTip::hideText();
}

bool HintSwitch::eventFilter(QObject* watched, QEvent* event) {
  if (!shown_ && event->type() == QEvent::ToolTip) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace trelmox
