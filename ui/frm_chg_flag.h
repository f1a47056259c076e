// TFrmChgFlag: the legend window that explains the change flags of the listing. Not modal; the
// viewers show it beside themselves.
#ifndef TRELMOX_UI_FRM_CHG_FLAG_H_
#define TRELMOX_UI_FRM_CHG_FLAG_H_

#include <QDialog>

class QPushButton;

namespace trelmox {

class TFrmChgFlag final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmChgFlag(QWidget* parent);

  // Shows the window over the viewer, which may be modal: it becomes the viewer's child window
  // so that the viewer's modality does not block it.
  void ShowFor(QWidget* viewer);

  QPushButton* ButClose;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_FRM_CHG_FLAG_H_
