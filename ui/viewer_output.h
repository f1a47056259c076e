// Printing and saving of the results viewers: the plain print with page headers and numbers,
// the text, coloured RTF and HTML files, and the colour print. Both viewers hand their lists and
// controls to one ViewerOutput, which runs the print, save and colour buttons.
#ifndef TRELMOX_UI_VIEWER_OUTPUT_H_
#define TRELMOX_UI_VIEWER_OUTPUT_H_

#include <QString>
#include <memory>
#include <vector>

#include "report/row_colour.h"
#include "ui/kept_values.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QWidget;

namespace trelmox {

class DialogService;
class ReportRowModel;
class ReportPanel;

// One list as the plain print takes it.
struct PrintedList {
  const ReportRowModel* rows;
  QString header;  // the header line as printed (already without "Ref#" where asked)
  bool cutHeader;  // a header too long for the line is cut, ending in " . . ."
};

struct PrintLayout {
  int pointSize = 8;
  bool noRefNum = false;      // rows lose their row number (their first 4 characters)
  int pageNumberColumn = 12;  // the page number stands this many bold widths from the end
};

// Prints the lists one after the other, each from a new page, their rows cut at the line width.
// False when the printer could not start or take a page.
bool PrintListingPages(QPrinter& printer, const std::vector<PrintedList>& lists,
                       const PrintLayout& layout);

// One list as the colour print takes it: its header in red, then its rows in their colours.
struct ColouredList {
  const ReportRowModel* rows;
  QString header;
};

// Prints the lists in colour on bare pages filled from the top, each list from a new page, the
// rows with their row numbers unless layout.noRefNum. False when the printer could not start or
// take a page.
bool PrintColouredPages(QPrinter& printer, const std::vector<ColouredList>& lists,
                        const PrintLayout& layout);

// The print font size of the combo text; a text that is not a whole number above 0 gives 8.
int PrintFontSizeOf(const QString& text);

enum class ColouredMode { kPrint, kSaveToFile };

class ViewerOutput {
 public:
  struct Controls {
    QWidget* viewer;
    std::vector<ReportPanel*> lists;  // the single list, or the left and the right list
    QComboBox* printFontSize;
    QCheckBox* noRefNum;
    QLabel* haltMessage;
    QPushButton* returnButton;
  };

  ViewerOutput(DialogService& dialogs, ViewerKeptValues& kept, Controls controls);
  ~ViewerOutput();

  // The main window's new input text, whose directory the save dialog starts in.
  void SetNewInput(const QString& newInput) { newInput_ = newInput; }

  // The Print button: the print dialog, then the plain print.
  void PrintListing();
  // The SaveAs button: the save dialog, then a text, RTF or HTML file by the name's extension.
  void SaveListing();
  // The Color button: the print dialog, then the colour print.
  void ColorPrint();
  // Asks before the long coloured build, then prints on the printer or saves to the file.
  void BuildColoredText(ColouredMode mode, QPrinter* printer, const QString& fileName);

 private:
  bool Split() const { return controls_.lists.size() == 2; }
  int LineCount() const;
  // The lists with their header texts, as the files are written from them.
  std::vector<ViewerList> Lists() const;
  void SaveFile(const QString& fileName, bool html);
  void ShowWriteFailure(const QString& fileName, const std::string& error);
  // The printer both print buttons offer in the print dialog: it keeps what was chosen there
  // from one print to the next.
  QPrinter& Printer();

  DialogService& dialogs_;
  ViewerKeptValues& kept_;
  Controls controls_;
  QString newInput_;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_VIEWER_OUTPUT_H_
