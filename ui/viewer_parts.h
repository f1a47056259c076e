// What the two results viewers share: the bottom panel's buttons and boxes, the restoring of
// kept geometry, and the header text of the lists.
#ifndef TRELMOX_UI_VIEWER_PARTS_H_
#define TRELMOX_UI_VIEWER_PARTS_H_

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/elided_label.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace trelmox {

struct ViewerButtons {
  QPushButton* Return;
  QPushButton* Top;
  QPushButton* Bottom;
  QPushButton* Find;
  QPushButton* Legend;
  QComboBox* ListFontSize;
  QPushButton* Print;
  QPushButton* SaveAs;
  QPushButton* ColorPrint;
  QComboBox* PrintFontSize;
  QCheckBox* PrintNoRefNum;
  QLabel* HaltMessage;  // hidden but while a coloured build runs
  QLabel* NewTitle;
  QLabel* OldTitle;
  ElidedLabel* NewName;
  ElidedLabel* OldName;
};

struct ViewerCaptions {
  const char* legend;     // "&Legend..." or "&Legend ..."
  const char* findHint;   // hint of the Find button
  const char* fontLabel;  // label of the list font box
  const char* saveAs;     // "&SaveAs..." or "&SaveAs ..."
  const char* color;      // "&Color..." or "&Color ..."
};

// Builds the bottom panel's controls into the panel.
ViewerButtons MakeViewerButtons(QWidget* panel, const ViewerCaptions& captions);

// The keys of the viewers' rows, as the row lists' tool tip names them.
inline constexpr const char* kRowListKeysHint =
    "Next change: Alt+Down or Ctrl+D.  Previous change: Alt+Up or Ctrl+E.\n"
    "Find: Ctrl+F.  Find Next: F3.  Find Previous: Shift+F3.\n"
    "Select rows: Shift+click, Shift+arrows, Ctrl+click, Ctrl+A.  Copy their lines: Ctrl+C.";

// What the viewer does for its keys; each takes the direction, true for down.
struct ViewerKeyActions {
  std::function<void(bool)> change;     // to the next or previous block of changed rows
  std::function<void(bool)> findAgain;  // the last Find's text once more
  std::function<void()> find;           // the Find button
};

// Gives the viewer window its keys: Alt+Down and Ctrl+D, Alt+Up and Ctrl+E, F3, Shift+F3, Ctrl+F.
void AddViewerKeys(QWidget* viewer, const ViewerKeyActions& actions);

// A kept text as a whole number, or nothing when it is not one.
std::optional<int> KeptNumber(const std::string& text);

// Applies the kept texts in order; an empty text is passed over, and the first text that is not
// a number ends the restoring.
void ApplyKeptMeasures(
    const std::vector<std::pair<const std::string*, std::function<void(int)>>>& measures);

// The text without the blanks before and after it.
QString TrimBlanks(const QString& text);

// "mm/dd/yy hh:nn" of the moment.
QString HeaderStamp(const QDateTime& now);

// The text before the last path separator.
QString DirectoryPart(const QString& path);

// Sets the combo box text to the kept size ("8" when empty).
void ShowKeptSize(QComboBox* box, const std::string& size);
// The combo box text as kept: at most 2 characters.
std::string KeptSize(const QComboBox* box);

}  // namespace trelmox

#endif  // TRELMOX_UI_VIEWER_PARTS_H_
