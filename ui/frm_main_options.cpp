// The Preferences and Dp Options pages of the main window: their controls, snapshots, buttons
// and the options-used text of the Main Panel.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/frm_main.h"

namespace trelmox {
namespace {

// Lays out two option pages from constant tables and gathers their controls into one
// OptionSnapshot. The controls themselves hold the current choice: OptionsFromControls reads them
// afresh on each call, and ShowOptionsUsed puts the resulting text on the Main Panel. Return
// therefore has nothing to store, while Cancel writes PreferenceSnapshot or DpSnapshot back into
// the controls. Table rows are matched to kPreferenceKeywords and kDpCodes by position alone.
// BuildPreferences and BuildDpOptions must both have run before the other methods, since these use
// the control pointers without checking them.
constexpr const char* kSubcDefault = "\".\"";

// Reads one byte as one character, so every label, hint and default in these tables has to be
// written in Latin-1.
QString Text(const char* latin1) { return QString::fromLatin1(latin1); }

// The texts beside each check box, in panel order (that of kPreferenceKeywords).
struct PreferenceRow {
  // The colon at the start of each text separates it from the keyword, which is the check box's
  // own label in the column to the left.
  const char* explanation;  // for Subc, Xtab and Ccol the part before the value control
  const char* after;        // the part after it, or null
};

// Row i describes kPreferenceKeywords[i], so a change of order must be made in both places. The
// array size catches a surplus row at compile time, but a missing one only leaves null texts at
// the end.
const PreferenceRow kPreferenceRows[kPreferenceCount] = {
    {":  Ignore Ascii Case. Use case insensitive compare on text lines.", nullptr},      // Icas
    {":  Reformat overide.  Reclassify reformatted lines as matched.", nullptr},         // Rovr
    {":  Include Not Proc file list in \"All Dir LN File Compare\" Summary.", nullptr},  // Inpn
    {":  Side-by-side results listing. Separate delete and insert lists. ", nullptr},    // Sbsl
    {":  Flag insert moved (IM) and delete moved (DM) matching lines.", nullptr},        // Fmvl
    {":  List old reformat line on next line following new reformat line.", nullptr},    // Lorl
    {":  Exclude individual totals summary. Only list final totals sect.", nullptr},     // Noss
    {":  Exclude Dp and Comments lines from appearing in final listing.", nullptr},      // Xdpl
    {":  Ignore binary EOF character as text file \"end\" character.", nullptr},         // Ieof
    {":  Use a ", "character as the control replacement character."},                    // Subc
    {":  Expand tabs characters mod \" ", "\" spaces."},                                 // Xtab
    {":  Treat all files as CR/LF/EOF text lines. Override binary inspect.", nullptr},   // Txal
    {":  Accept \"=\"  length/file-date stamps as matching  text/bin files.", nullptr},  // Aeqf
    {":  Full source up to 128 cols displayed . Normal ref# cols omitted. ", nullptr},   // Fscl
    {":  Report changed files only in \"Overall Summary\" report.", nullptr},            // Chgo
    {":  Process Only Text Files. Omit files detected as Binary.", nullptr},             // Txfo
    {":  Compare New File", ":  Compare Old File"},                                      // Ccol
};

// In Dp radio group order (that of kDpCodes).
struct DpRow {
  // For the last row this text stands between the tag edit and the Yes/No box, not beside the
  // radio button alone.
  const char* explanation;
  // Null where the row has no tooltip; BuildDpOptions tests for that before setting one.
  const char* hint;
};

// The row's position is also the button id in DpRadioGroup1 and the value DpItemIndex returns, so
// moving a row changes the meaning of the index unless kDpCodes moves with it.
const DpRow kDpRows[kDpItemCount] = {
    {":  Default.  No special processing option required.", nullptr},
    {":  Don't process semicolon (eg. ini files) leading lines.", nullptr},
    {":  Don't process REM (eg. bat files) leading lines.", nullptr},
    {":  Don't process blank lines.", nullptr},
    {":  Don't process Delphi 1/Pascal ( {...} and (*...*) ) comments.", nullptr},
    {":  Don't process Delphi 2/3 ({...}, (*...*) and ...//) comments. ", nullptr},
    {":  Don't process C++ ( // and /*..*/ ) comments.", nullptr},
    {":  Don't process VB-3 comments ( Quote\" ' \" - Leading and Embedded to EOL).", nullptr},
    {":  Don't process HTML Comment Lines- (<!-- -->)", nullptr},
    {":  Don't process Cobol comment lines having \"*\" in Column 7 (Abs.).",
     "Process independent of Compare Columns range."},
    {":                   Leading comment tag. Embedded as tag to EOL.", nullptr},
};

QLineEdit* RangeEdit(const char* hint, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setToolTip(Text(hint));
  edit->setMaximumWidth(64);
  return edit;
}

}  // namespace

// Makes one grid row per keyword and branches on the Preference value, not on the position, for
// the rows that carry a value control. The page is returned without a parent, so the caller has to
// place it in the notebook, which then owns it and all its controls.
QWidget* TFrmMain::BuildPreferences() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(6, 4, 6, 4);
  outer->setSpacing(2);
  auto* title = new QLabel(Text("Preference Options --- Affects Compare and Generated Results"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  outer->addWidget(title, 0, Qt::AlignHCenter);

  auto* body = new QHBoxLayout;
  PrPanPreferences = new QWidget(page);
  PrPanPreferences->setToolTip(Text("Use value when XTAB checked"));
  auto* grid = new QGridLayout(PrPanPreferences);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(0);
  grid->setHorizontalSpacing(2);
  // Kept apart from i because the Ccol entry takes three grid rows while the other entries take
  // one.
  int gridRow = 0;
  for (int i = 0; i < kPreferenceCount; ++i) {
    const PreferenceRow& row = kPreferenceRows[i];
    const PreferenceKeyword& keyword = kPreferenceKeywords[static_cast<std::size_t>(i)];
    auto* box = new QCheckBox(Text(keyword.keyword), PrPanPreferences);
    // Stores the Preference value on the box, so it can be identified without relying on its label
    // or position.
    box->setProperty("tag", static_cast<int>(keyword.preference));
    PreferenceBoxes[static_cast<std::size_t>(i)] = box;
    grid->addWidget(box, gridRow, 0);
    const Preference preference = keyword.preference;
    if (preference == Preference::kSubc || preference == Preference::kXtab) {
      auto* line = new QHBoxLayout;
      line->setSpacing(0);
      line->addWidget(new QLabel(Text(row.explanation), PrPanPreferences));
      if (preference == Preference::kSubc) {
        PrEdSubC = new QLineEdit(Text(kSubcDefault), PrPanPreferences);
        PrEdSubC->setMaximumWidth(36);
        // Routes the edit's events through TFrmMain::eventFilter, as a plain QLineEdit has no
        // handler of its own here.
        PrEdSubC->installEventFilter(this);
        line->addWidget(PrEdSubC);
      } else {
        PrCbXTab = new QComboBox(PrPanPreferences);
        PrCbXTab->setEditable(true);
        // Text typed by the user stays in the edit field and is not added to the list of widths.
        PrCbXTab->setInsertPolicy(QComboBox::NoInsert);
        for (const char* width : {"1", "2", "3", "4", "5", "6", "7", "8"})
          PrCbXTab->addItem(Text(width));
        // Changes only the edit text; the list's current index stays at its first item. That does
        // no harm, because currentText of an editable box returns the edit text, so the width read
        // is 4.
        PrCbXTab->setEditText(Text("4"));
        PrCbXTab->setMinimumContentsLength(2);
        line->addWidget(PrCbXTab);
      }
      line->addWidget(new QLabel(Text(row.after), PrPanPreferences));
      line->addStretch(1);
      grid->addLayout(line, gridRow, 1);
    } else if (preference == Preference::kCcol) {
      // Both first ranges start as 1:eol, the whole line, and both second ranges start empty.
      PrEdCcolNw1 =
          RangeEdit("Allows New file column range to be as line compare set.", PrPanPreferences);
      PrEdCcolNw2 = RangeEdit("Use Stop column value or EOL (End-of-Line) character string.",
                              PrPanPreferences);
      PrEdCcolOd1 =
          RangeEdit("Both New File and Old File ranges must be specified.", PrPanPreferences);
      PrEdCcolOd2 = RangeEdit("Use Stop column value or EOL (End-of-Line) character string.",
                              PrPanPreferences);
      PrEdCcolNw1->setText(Text("1:eol"));
      PrEdCcolOd1->setText(Text("1:eol"));
      auto* ranges = new QGridLayout;
      ranges->setVerticalSpacing(1);
      ranges->addWidget(new QLabel(Text(row.explanation), PrPanPreferences), 0, 0);
      ranges->addWidget(PrEdCcolNw1, 0, 1);
      ranges->addWidget(PrEdCcolNw2, 0, 2);
      ranges->addWidget(new QLabel(Text(row.after), PrPanPreferences), 1, 0);
      ranges->addWidget(PrEdCcolOd1, 1, 1);
      ranges->addWidget(PrEdCcolOd2, 1, 2);
      // The legend sits in the third row of the inner grid and spans the two edit columns, so its
      // headings stand under the first and second ranges.
      ranges->addWidget(
          new QLabel(Text(" St-Col : Sp-Col (1st)                 (2nd)"), PrPanPreferences), 2, 1,
          1, 2);
      ranges->setColumnStretch(3, 1);
      // Spans three rows of the outer grid, matching the New, Old and legend rows inside, so the
      // check box lines up with the first of them.
      grid->addLayout(ranges, gridRow, 1, 3, 1);
      // Together with the increment at the end of the loop this advances by three. An entry
      // starting at grid row 16 fills rows 16 to 18, and a following one would start at 19.
      gridRow += 2;
    } else {
      grid->addWidget(new QLabel(Text(row.explanation), PrPanPreferences), gridRow, 1);
    }
    ++gridRow;
  }
  grid->setColumnStretch(1, 1);
  // Named pointers to the boxes made above, bound by fixed position. They own nothing. If the
  // order of kPreferenceKeywords changes, these indexes must change too, or a name will silently
  // refer to another option; PrCkFmvl, for one, is read by name in OptionsFromControls.
  PrCkIcas = PreferenceBoxes[0];
  PrCkRovr = PreferenceBoxes[1];
  PrINPN = PreferenceBoxes[2];
  PrCkSbsl = PreferenceBoxes[3];
  PrCkFmvl = PreferenceBoxes[4];
  PrCkLorl = PreferenceBoxes[5];
  PrCkNoss = PreferenceBoxes[6];
  PrCkXdpl = PreferenceBoxes[7];
  PrCkIeof = PreferenceBoxes[8];
  PrCkSubC = PreferenceBoxes[9];
  PrCkXTab = PreferenceBoxes[10];
  PrCkOcldt = PreferenceBoxes[11];
  PrCkCkeq = PreferenceBoxes[12];
  PrCkFscl = PreferenceBoxes[13];
  PrCkChgO = PreferenceBoxes[14];
  PrTxfo = PreferenceBoxes[15];
  PrCkCcol = PreferenceBoxes[16];
  body->addWidget(PrPanPreferences, 1);

  auto* side = new QVBoxLayout;
  auto* note = new QGroupBox(Text("Note:"), page);
  note->setToolTip(Text("New definition of Binary Input file"));
  auto* noteLayout = new QVBoxLayout(note);
  auto* noteText =
      new QLabel(Text("A file with up to 9 invalid Ascii char in the first text line is "
                      "considered a binary file when not overriden with TXAL pref."),
                 note);
  noteText->setWordWrap(true);
  noteText->setFixedWidth(96);
  noteLayout->addWidget(noteText);
  side->addWidget(note);
  side->addStretch(1);
  PrButReturn = new QPushButton(Text("&Return"), page);
  PrButReturn->setToolTip(Text("Returns to Main Panel"));
  PrButCancel = new QPushButton(Text("&Cancel"), page);
  PrButCancel->setToolTip(Text("Retains Original Preference Options and Returns"));
  PrButReset = new QPushButton(Text("&Reset"), page);
  PrButReset->setToolTip(Text("Resets all Preferences to Unchecked State"));
  for (QPushButton* button : {PrButReturn, PrButCancel, PrButReset}) side->addWidget(button);
  body->addLayout(side);
  outer->addLayout(body, 1);

  connect(PrButReturn, &QPushButton::clicked, this, &TFrmMain::PrButReturnClick);
  connect(PrButCancel, &QPushButton::clicked, this, &TFrmMain::PrButCancelClick);
  connect(PrButReset, &QPushButton::clicked, this, &TFrmMain::PrButResetClick);
  return page;
}

// Works like BuildPreferences, with radio buttons in place of check boxes. Two rows differ: the
// blank-lines row gets a pointer to the note, and the last row gets the user's comment tag with
// its Yes/No choice. No button is checked here, so DpItemIndex returns -1 until SetDpItemIndex or
// a click selects one.
QWidget* TFrmMain::BuildDpOptions() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(6, 4, 6, 4);
  auto* note = new QGroupBox(Text("Note:"), page);
  auto* noteLayout = new QVBoxLayout(note);
  noteLayout->setContentsMargins(6, 0, 6, 2);
  auto* noteText =
      new QLabel(Text("Most Dp Options include blank lines as comment lines. These blank lines "
                      "are not processed but totaled in the Dp line count."),
                 note);
  noteText->setWordWrap(true);
  noteLayout->addWidget(noteText);
  outer->addWidget(note);

  DpRadioGroup1Box = new QGroupBox(
      Text("Don't Process Options -- Limits Compare Set by Filtering Out Source Lines "), page);
  // The group only manages exclusivity and ids and is not a widget. The window owns it, while the
  // radio buttons belong to the group box.
  DpRadioGroup1 = new QButtonGroup(this);
  auto* grid = new QGridLayout(DpRadioGroup1Box);
  grid->setVerticalSpacing(0);
  for (int i = 0; i < kDpItemCount; ++i) {
    const DpRow& row = kDpRows[i];
    auto* radio = new QRadioButton(Text(kDpCodes[static_cast<std::size_t>(i)]), DpRadioGroup1Box);
    // Passing the row number as the id is what lets checkedId serve directly as the item index.
    DpRadioGroup1->addButton(radio, i);
    grid->addWidget(radio, i, 0);
    auto* explanation = new QLabel(Text(row.explanation), DpRadioGroup1Box);
    explanation->setTextFormat(Qt::PlainText);  // the Dhtm text holds the comment delimiters
    if (row.hint != nullptr) {
      radio->setToolTip(Text(row.hint));
      explanation->setToolTip(Text(row.hint));
    }
    // Index 3 is the fourth row, the blank-lines option, which the note at the top of the page
    // concerns.
    if (i == 3) {
      auto* line = new QHBoxLayout;
      line->addWidget(explanation);
      line->addWidget(new QLabel(Text("(See Note Above)"), DpRadioGroup1Box));
      line->addStretch(1);
      grid->addLayout(line, i, 1);
    } else if (i == kDpItemCount - 1) {
      DpEdUdc = new QLineEdit(Text("#"), DpRadioGroup1Box);
      DpEdUdc->setMaximumWidth(48);
      DpCbUdcYN = new QComboBox(DpRadioGroup1Box);
      DpCbUdcYN->setEditable(true);
      DpCbUdcYN->setInsertPolicy(QComboBox::NoInsert);
      DpCbUdcYN->addItem(Text("Yes"));
      DpCbUdcYN->addItem(Text("No"));
      // Selects "No", the second item, so a tag counts only at the start of a line until the user
      // chooses otherwise.
      DpCbUdcYN->setCurrentIndex(1);
      // Three characters are enough for the longest offered answer, "Yes".
      DpCbUdcYN->lineEdit()->setMaxLength(3);
      DpCbUdcYN->setMinimumContentsLength(3);
      auto* line = new QHBoxLayout;
      line->setSpacing(0);
      line->addWidget(DpEdUdc);
      line->addWidget(explanation);
      line->addWidget(DpCbUdcYN);
      line->addStretch(1);
      grid->addLayout(line, i, 1);
      // Uses the grid row after the last option, which no radio button occupies.
      grid->addWidget(new QLabel(Text("One or More Char(s) as Start/Embedded Tag of Dp Comment"),
                                 DpRadioGroup1Box),
                      i + 1, 1);
    } else {
      grid->addWidget(explanation, i, 1);
    }
  }
  grid->setColumnStretch(1, 1);
  outer->addWidget(DpRadioGroup1Box, 1);

  auto* buttons = new QHBoxLayout;
  DpButReturn = new QPushButton(Text("&Return"), page);
  DpButReturn->setToolTip(Text("Returns to Main Panel"));
  DpButCancel = new QPushButton(Text("&Cancel"), page);
  DpButCancel->setToolTip(Text("Returns to Main Panel with Original Input Option Preserved"));
  buttons->addStretch(1);
  buttons->addWidget(DpButReturn);
  buttons->addWidget(DpButCancel);
  outer->addLayout(buttons);
  connect(DpButReturn, &QPushButton::clicked, this, &TFrmMain::DpButReturnClick);
  connect(DpButCancel, &QPushButton::clicked, this, &TFrmMain::DpButCancelClick);
  return page;
}

// Returns -1 when no button is checked, the same value SetDpItemIndex takes to clear the
// selection.
int TFrmMain::DpItemIndex() const { return DpRadioGroup1->checkedId(); }

// An index from 0 to kDpItemCount - 1 checks that button, and the exclusive group unchecks the
// previous one. Other values, not just -1, clear the selection.
void TFrmMain::SetDpItemIndex(int index) {
  if (index >= 0 && index < kDpItemCount) {
    DpRadioGroup1->button(index)->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its last button.
  DpRadioGroup1->setExclusive(false);
  for (QAbstractButton* button : DpRadioGroup1->buttons()) button->setChecked(false);
  // Exclusivity must be restored after clearing, or later clicks could leave several options
  // checked at once.
  DpRadioGroup1->setExclusive(true);
}

// Copies the live controls into a new snapshot and changes nothing in the window, so changes made
// on either page count at once, without Return being pressed. The values are passed on as typed,
// except the Subc character and the tab width, which are converted here.
OptionSnapshot TFrmMain::OptionsFromControls() const {
  OptionSnapshot options;
  options.dpItemIndex = DpItemIndex();
  options.listType = MnCbListType->currentText().toStdString();
  // Drops whatever entries a new OptionSnapshot starts with, so the list ends up with exactly one
  // entry per box, in panel order.
  options.preferences.clear();
  // The box's label is passed on as the option's keyword, so rewording a label would also change
  // the name the run receives.
  for (const QCheckBox* box : PreferenceBoxes)
    options.preferences.push_back({box->text().toStdString(), box->isChecked()});
  // The run takes the Subc character as one byte, so each character of the edit is one byte.
  options.subcChar = SubcCharOfEditText(PrEdSubC->text().toLatin1().toStdString());
  // Reads the edit text, so a typed width such as 12 is taken even though the list ends at 8.
  options.xtabWidth = IntegerOf(PrCbXTab->currentText().toStdString());
  options.ccolNew1 = PrEdCcolNw1->text().toStdString();
  options.ccolNew2 = PrEdCcolNw2->text().toStdString();
  options.ccolOld1 = PrEdCcolOd1->text().toStdString();
  options.ccolOld2 = PrEdCcolOd2->text().toStdString();
  // Repeats the state of a box already in the preferences list, as a separate flag.
  options.fmvlLive = PrCkFmvl->isChecked();
  options.udcTag = DpEdUdc->text().toStdString();
  options.udcEmbedded = DpCbUdcYN->currentText().toStdString();
  return options;
}

// The label does not follow the controls by itself; code that changes an option has to call this
// afterwards.
void TFrmMain::ShowOptionsUsed() {
  MnlblOptsUsed->setText(QString::fromStdString(OptionsUsedText(OptionsFromControls())));
}

void TFrmMain::PrButReturnClick() {
  ShowPage(0);
  ShowOptionsUsed();
}

// The snapshot holds one check state per box, in the same panel order as PreferenceBoxes. The
// options text is refreshed last so that it shows the restored boxes.
void TFrmMain::PrButCancelClick() {
  ShowPage(0);
  for (int i = 0; i < kPreferenceCount; ++i)
    PreferenceBoxes[static_cast<std::size_t>(i)]->setChecked(
        PreferenceSnapshot[static_cast<std::size_t>(i)]);
  ShowOptionsUsed();
}

// Clears the check marks only; the Subc, Xtab and Ccol values stay. The page remains open and
// PreferenceSnapshot is untouched, so Cancel can still bring the former marks back.
void TFrmMain::PrButResetClick() {
  for (QCheckBox* box : PreferenceBoxes) box->setChecked(false);
}

// Brings the edit to the form of one character between double quotes. Empty text becomes the
// default, a lone x becomes "x", and abc becomes "a", as only the first character is kept. Three
// characters that begin with a quote are left alone, so a second call changes nothing.
void TFrmMain::NormaliseSubc() {
  QString text = PrEdSubC->text();
  if (text.isEmpty()) {
    PrEdSubC->setText(Text(kSubcDefault));
  } else if (!(text.front() == QLatin1Char('"') && text.size() == 3)) {
    PrEdSubC->setText(QLatin1Char('"') + text.front() + QLatin1Char('"'));
  }
}

void TFrmMain::PrEdSubCExit() { NormaliseSubc(); }

void TFrmMain::DpButReturnClick() {
  ShowPage(0);
  ShowOptionsUsed();
}

// A snapshot index of -1 leaves no button selected, just as it was.
void TFrmMain::DpButCancelClick() {
  SetDpItemIndex(DpSnapshot.index);
  DpEdUdc->setText(DpSnapshot.udcTag);
  // Puts the saved text in the edit field without choosing a list item, which also restores an
  // answer that was typed and is not in the list.
  DpCbUdcYN->setEditText(DpSnapshot.udcYesNo);
  ShowPage(0);
}

}  // namespace trelmox
