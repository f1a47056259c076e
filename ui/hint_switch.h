// The "All" panel hints switch: while it is off no window of the program shows a tool tip.
#ifndef TRELMOX_UI_HINT_SWITCH_H_
#define TRELMOX_UI_HINT_SWITCH_H_

#include <QObject>

namespace trelmox {

class HintSwitch final : public QObject {
  Q_OBJECT

 public:
  // Watches every tool tip of the application.
  explicit HintSwitch(QObject* parent);
  ~HintSwitch() override;

  void SetHintsShown(bool shown);
  bool HintsShown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool shown_ = true;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_HINT_SWITCH_H_
