// The main window: its pages, the Main Panel's actions, the page change rules and closing.
#include "ui/frm_main.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialog_service.h"
#include "ui/frm_chg_flag.h"
#include "ui/frm_dir_lookup2.h"
#include "ui/frm_lnm.h"
#include "ui/frm_ulnm.h"
#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"
#include "ui/hint_switch.h"
#include "ui/history_box.h"
#include "ui/settings_location.h"
#include "ui/window_fit.h"

namespace trelmox {
namespace {

// Builds the six-page main window and gives the dialogs and the run access to its inputs, options
// and status line. The constructor makes the pages, reads the settings, applies the start
// arguments and then creates the dialogs, in that order. Page changes by tab or by button meet in
// AATabbedNotebook1Change, which takes snapshots on entry and refreshes the option text. File
// drops and the focus leaving an input box arrive through eventFilter. Closing goes through
// closeEvent, which may return to the first page, wait for a run to end or refuse when the
// settings cannot be written.
constexpr int kClientWidth = 498;
constexpr int kClientHeight = 409;
constexpr int kInitialTop = 247;
constexpr int kInitialLeft = 285;
// Limits the rows an input box's drop-down shows at once; a longer history scrolls.
constexpr int kHistoryLines = 10;

constexpr const char* kCaption = "Trelmox - Trelmoza Dir Extended Line Compare Pgm";
constexpr const char* kWaitingStatus = "Waiting for information to be set, verified, and complete.";

// Each byte becomes one character, so the literals passed in must be ASCII or Latin-1. A UTF-8
// letter of two bytes would show as two characters.
QString Text(const char* latin1) { return QString::fromLatin1(latin1); }

QLabel* Label(const char* text, QWidget* parent, const char* hint = nullptr) {
  auto* label = new QLabel(Text(text), parent);
  // Without a hint the label gets no tooltip of its own.
  if (hint != nullptr) label->setToolTip(Text(hint));
  return label;
}

// The two busy pictures: a ring whose dark quarter stands at two different places, so that
// swapping them shows movement.
QPixmap BusyPicture(int phase) {
  QPixmap picture(20, 20);
  // A new pixmap holds undefined pixels, so it is cleared before the ring is drawn.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 0, 128), 1));
  painter.setBrush(QColor(192, 192, 255));
  painter.drawEllipse(2, 2, 16, 16);
  painter.setBrush(QColor(0, 0, 128));
  // Qt counts pie angles in sixteenths of a degree, counterclockwise from three o'clock. Phase 0
  // starts at 90 * 16 = 1440 and fills the upper left quarter; phase 1 starts at 270 * 16 = 4320
  // and fills the lower right one.
  painter.drawPie(2, 2, 16, 16, (phase == 0 ? 90 : 270) * 16, 90 * 16);
  return picture;
}

// A word-wrapping label that never asks its layout for more height: a long text wraps and is cut
// at the bottom edge, where a taller label would push every other control of this fixed-size
// window up.
class FixedHeightLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  bool hasHeightForWidth() const override { return false; }
};

// The status line's place in the panel. A run changes the text many times a second; a label
// inside a layout would make each change lay out and paint the whole panel again, while inside
// this holder a change repaints the label alone.
class StatusHolder final : public QWidget {
 public:
  explicit StatusHolder(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    // An ignored width keeps the holder's size hint out of the row's layout. The height is set by
    // BuildMainPanel.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  QLabel* Label() const { return label_; }

 protected:
  // The holder has no layout, so the label gets its size from here alone.
  void resizeEvent(QResizeEvent*) override { label_->setGeometry(rect()); }

 private:
  QLabel* label_;
};

QStringList DroppedNames(const QMimeData* data) {
  QStringList names;
  for (const QUrl& url : data->urls()) {
    // Links that are not local files are left out, so the list can be shorter than the drop, or
    // empty.
    if (!url.isLocalFile()) continue;
    // Trailing slashes are cut one by one: "/data/in//" becomes "/data/in", while "/" alone stays.
    QString name = url.toLocalFile();
    while (name.size() > 1 && name.endsWith(QLatin1Char('/'))) name.chop(1);
    names.push_back(name);
  }
  return names;
}

}  // namespace

TFrmMain::TFrmMain(const MainWindowSetup& setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(setup.dialogs != nullptr ? *setup.dialogs : DialogService::Desktop()),
      host_(*this) {
  hints_ = new HintSwitch(this);
  AATabbedNotebook1 = new QTabWidget(this);
  // The order of these calls gives the page numbers used by ShowPage and AATabbedNotebook1Change:
  // 0 Main Panel, 1 Dir/File Select, 2 Preferences, 3 Dp Options. Moving a page means changing
  // those numbers too.
  AATabbedNotebook1->addTab(BuildMainPanel(), Text("Main Panel"));
  AATabbedNotebook1->addTab(BuildDirFileSelect(), Text("Dir/File Select"));
  AATabbedNotebook1->addTab(BuildPreferences(), Text("Preferences"));
  AATabbedNotebook1->addTab(BuildDpOptions(), Text("Dp Options"));
  AATabbedNotebook1->addTab(BuildAbout(), Text("About"));
  AATabbedNotebook1->addTab(BuildOverView(), Text("OverView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The pages scroll where the screen is too small for them (a large scale factor).
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  // Measured once all pages are in, and at least the basic client size. As the minimum of the tab
  // widget it makes a smaller window scroll instead of squeezing the controls.
  laidOutSize_ = AATabbedNotebook1->sizeHint().expandedTo(QSize(kClientWidth, kClientHeight));
  AATabbedNotebook1->setMinimumSize(laidOutSize_);
  scroller->setWidget(AATabbedNotebook1);
  layout->addWidget(scroller);
  // Connected after the pages are added, because the first addTab already signals a page change
  // and the handler uses controls of later pages.
  connect(AATabbedNotebook1, &QTabWidget::currentChanged, this, &TFrmMain::AATabbedNotebook1Change);
  move(kInitialLeft, kInitialTop);
  FitOnScreen();

  MnVerNum->setText(Text("Trelmox V1.3 - ") + QLatin1Char(' ') + Text("June 10, 1999"));
  // Trailing slashes go before the settings path is derived from it: "/opt/app/" becomes
  // "/opt/app", and "/" stays.
  ProgramDir = setup.programDir;
  while (ProgramDir.size() > 1 && ProgramDir.back() == '/') ProgramDir.pop_back();
  // A path given in the setup wins over the one derived from the program directory.
  settingsPath_ = setup.settingsPath.empty() ? SettingsFilePath(ProgramDir) : setup.settingsPath;
  // These defaults are set before ReadSettings runs, so they cannot overwrite a value it reads.
  Kept.PrintFontSize = "8";
  Kept.ListFontSize = "8";
  SavedLikeNamedSelection.clear();
  SavedPairSelection.clear();
  MnCbCompareType->setEditText(Text(kCompareTypeItems[0]));

  // IsFile and IsDirectory ask this context's environment, so it must exist before they are
  // called.
  run_ = std::make_unique<RunContext>(host_);
  ReadSettings();
  ShowPage(0);
  // A check box set from code sends no clicked signal, so its state is applied to the hints by
  // hand.
  MnCkTurnOffHintClick();
  MnCurrStatus->setText(Text(kWaitingStatus));

  const std::vector<std::string>& args = setup.arguments;
  // The text an argument replaces is kept in the history first, unless it is there already. One
  // argument sets the new input, a second one the old input, and further ones are ignored.
  if (!args.empty()) {
    if (!InHistory(MnCbNewDirNm, MnCbNewDirNm->currentText()))
      InsertHistoryTop(MnCbNewDirNm, MnCbNewDirNm->currentText());
    MnCbNewDirNm->setEditText(QString::fromStdString(args[0]));
  }
  if (args.size() >= 2) {
    if (!InHistory(MnCbOldDirNm, MnCbOldDirNm->currentText()))
      InsertHistoryTop(MnCbOldDirNm, MnCbOldDirNm->currentText());
    MnCbOldDirNm->setEditText(QString::fromStdString(args[1]));
  }
  setWindowTitle(Text(kCaption));

  // The viewers take their kept values from the settings just read, so they come after.
  FrmLNm = new TFrmLNm(*this, dialogs_);
  FrmULNm = new TFrmULNm(*this, dialogs_);
  FrmDirLookUp2 = new TFrmDirLookUp2(*this, dialogs_);
  FrmChgFlag = new TFrmChgFlag(this);
  FrmVSplit = new TFrmVSplit(dialogs_, *FrmChgFlag, Kept, this);
  FrmVList = new TFrmVList(dialogs_, *FrmChgFlag, Kept, this);
}

TFrmMain::~TFrmMain() = default;

// Maps a side to its box for the other methods; a value other than kNew means the old side.
QComboBox* TFrmMain::InputBox(InputSide side) const {
  return side == InputSide::kNew ? MnCbNewDirNm : MnCbOldDirNm;
}

QString TFrmMain::Input(InputSide side) const { return InputBox(side)->currentText(); }

// Changes the edit text alone; the history entries stay as they are.
void TFrmMain::SetInput(InputSide side, const QString& text) { InputBox(side)->setEditText(text); }

void TFrmMain::PickListType(const QString& text) { MnCbListType->setEditText(text); }

void TFrmMain::PickCompareType(const QString& text) { MnCbCompareType->setEditText(text); }

// Goes through the button, so a disabled Start button does nothing, and otherwise the same handler
// runs as for a mouse click.
void TFrmMain::PressStart() { MnBtnStart->click(); }

void TFrmMain::PressHalt() { MnButStop->click(); }

QString TFrmMain::StatusText() const { return MnCurrStatus->text(); }

void TFrmMain::ShowStatus(const QString& text) { MnCurrStatus->setText(text); }

// Qt counts a widget as visible when its parents are too, so this gives false while another page
// covers the Main Panel.
bool TFrmMain::BusyPictureShown(int which) const {
  return (which == 0 ? MnImage1 : MnImage2)->isVisible();
}

// Adds the present text at the top of that side's history. An empty text or one already listed
// changes nothing, so repeated calls make no duplicates.
void TFrmMain::KeepInHistory(InputSide side) {
  QComboBox* box = InputBox(side);
  const QString text = box->currentText();
  if (!text.isEmpty() && !InHistory(box, text)) InsertHistoryTop(box, text);
}

// Keeps both inputs for SavedInput, which the directory panel's Cancel reads. A later call
// replaces the kept pair.
void TFrmMain::SaveInputsForPanel() {
  SavedNewInput = MnCbNewDirNm->currentText().toStdString();
  SavedOldInput = MnCbOldDirNm->currentText().toStdString();
}

QString TFrmMain::SavedInput(InputSide side) const {
  return QString::fromStdString(side == InputSide::kNew ? SavedNewInput : SavedOldInput);
}

// Writes the pair to the Main Panel and to the Dir/File Select page, so both show the same names,
// and asks for the pairs to be selected again. The history is not touched here.
void TFrmMain::UseChosenDirectories(const QString& newDir, const QString& oldDir) {
  MnCbNewDirNm->setEditText(newDir);
  MnCbOldDirNm->setEditText(oldDir);
  DSInDirN->setText(newDir);
  DSInDirO->setText(oldDir);
  ReselectRequested = true;
}

bool TFrmMain::FmvlChecked() const { return PrCkFmvl->isChecked(); }

QString TFrmMain::UdcTag() const { return DpEdUdc->text(); }

QString TFrmMain::UdcEmbedded() const { return DpCbUdcYN->currentText(); }

// The page is made without a parent, and the tab widget takes ownership when the constructor adds
// it. The handlers are connected last, after the controls have their first values.
QWidget* TFrmMain::BuildMainPanel() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(4);

  auto* directions = new QGroupBox(Text("Directions "), page);
  directions->setToolTip(Text("Operation directions for initiating compare operation."));
  auto* directionsLayout = new QVBoxLayout(directions);
  directionsLayout->setSpacing(0);
  directionsLayout->setContentsMargins(6, 2, 6, 2);
  for (const char* step : {"1. Specify Input Directories/Files  ",
                           "2. Set \"Compare Type\" Combobox ", "3. Press \"Start\" Button"}) {
    directionsLayout->addWidget(
        Label(step, directions, "Operation directions for initiating compare operation."));
  }
  grid->addWidget(directions, 0, 0, 1, 3);
  MnVerNum = new QLabel(page);
  MnVerNum->setToolTip(Text("Version Level and Date of Last Modification"));
  grid->addWidget(MnVerNum, 0, 3, 1, 2, Qt::AlignRight | Qt::AlignTop);

  auto makeInput = [&](const char* hint) {
    auto* box = new QComboBox(page);
    box->setEditable(true);
    // Qt adds no entry by itself; the history changes through the history functions.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(kHistoryLines);
    box->setToolTip(Text(hint));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumContentsLength(30);
    // The width hint follows the 30 characters set above, not the longest entry, so a long path in
    // the history does not widen the window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setAcceptDrops(true);
    // The program completes nothing: a typed name is never changed into a history entry.
    box->setCompleter(nullptr);
    // Both widgets need the filter: a drop on the text lands on the line edit, while the loss of
    // focus is seen on the box.
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
    return box;
  };
  auto labelColumn = [&](std::initializer_list<const char*> lines, const char* hint) {
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    for (const char* line : lines) column->addWidget(Label(line, page, hint));
    return column;
  };
  const char* newHint = "Used as new directory or new file name in comparison";
  const char* oldHint = "Used as old directory name in comparison";
  MnCbNewDirNm = makeInput(newHint);
  MnCbOldDirNm = makeInput(oldHint);
  grid->addLayout(
      labelColumn({"New Directory Name", "or", "New Full File Name:", "(See Note Below)"}, newHint),
      1, 0);
  grid->addWidget(MnCbNewDirNm, 1, 1, 1, 3, Qt::AlignVCenter);
  grid->addLayout(labelColumn({"Old  Directory  Name", "or", "Old  Full  File Name:"}, oldHint), 2,
                  0);
  grid->addWidget(MnCbOldDirNm, 2, 1, 1, 3, Qt::AlignVCenter);
  MnBtnDirLookUp = new QToolButton(page);
  MnBtnDirLookUp->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  MnBtnDirLookUp->setIconSize(QSize(24, 24));
  MnBtnDirLookUp->setToolTip(Text("Directory Select for New and Old Directory/File "));
  grid->addWidget(MnBtnDirLookUp, 1, 4, 2, 1, Qt::AlignCenter);

  auto* typeRow = new QHBoxLayout;
  const char* listHint = "Select listing type for compare listing";
  MnCbListType = new QComboBox(page);
  MnCbListType->setEditable(true);
  MnCbListType->setInsertPolicy(QComboBox::NoInsert);
  MnCbListType->setCompleter(nullptr);
  for (const char* item : {"Chng", "Delta", "Long", "Ovsum"}) MnCbListType->addItem(Text(item));
  // The listing type starts at the first entry, "Chng". The box is editable, so its text can also
  // be something outside the list.
  MnCbListType->setCurrentIndex(0);
  MnCbListType->setToolTip(Text(listHint));
  MnCbListType->setMinimumContentsLength(6);
  typeRow->addWidget(Label("Listing Type:", page, listHint));
  typeRow->addWidget(MnCbListType);
  typeRow->addSpacing(12);
  const char* typeHint = "Used in determining type and number of files to compare";
  MnCbCompareType = new QComboBox(page);
  MnCbCompareType->setEditable(true);
  MnCbCompareType->setInsertPolicy(QComboBox::NoInsert);
  MnCbCompareType->setCompleter(nullptr);
  for (const char* item : kCompareTypeItems) MnCbCompareType->addItem(Text(item));
  MnCbCompareType->setToolTip(Text(typeHint));
  MnCbCompareType->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  typeRow->addWidget(Label("Compare Type:", page, typeHint));
  typeRow->addWidget(MnCbCompareType, 1);
  grid->addLayout(typeRow, 3, 0, 1, 5);

  auto* buttonRow = new QHBoxLayout;
  MnBtnStart = new QPushButton(Text("&Start"), page);
  MnBtnStart->setToolTip(Text("Starts processing of Selected Directories or Files"));
  MnButStop = new QPushButton(Text("&Halt   "), page);
  MnButStop->setToolTip(Text("Stops processing of Selected Files at soonest increment"));
  MnButExit = new QPushButton(Text("&Exit"), page);
  MnButExit->setToolTip(Text("Exit from the Trelmoza Program"));
  MnBtnRshow = new QPushButton(Text("&Re-Show Last Report Panel"), page);
  MnBtnRshow->setToolTip(Text("Re-displays last report if button is not grayed"));
  // Grayed at the start, when there is no report to show again.
  MnBtnRshow->setEnabled(false);
  for (QPushButton* button : {MnBtnStart, MnButStop, MnButExit}) buttonRow->addWidget(button);
  buttonRow->addStretch(1);
  buttonRow->addWidget(MnBtnRshow);
  grid->addLayout(buttonRow, 4, 0, 1, 5);

  auto* checkRow = new QHBoxLayout;
  MnCkViewResults = new QCheckBox(Text("Bypass show of Report Panel"), page);
  MnCkTurnOffHint = new QCheckBox(Text("Turn off \"All\" Panel Hints"), page);
  MnCkTurnOffHint->setToolTip(Text("Turns off display of hints to user"));
  checkRow->addWidget(MnCkViewResults);
  checkRow->addStretch(1);
  checkRow->addWidget(MnCkTurnOffHint);
  grid->addLayout(checkRow, 5, 0, 1, 5);

  MnMemo1 = new QPlainTextEdit(page);
  MnMemo1->setReadOnly(true);
  // The quoted name comes from the same array as the combo box, so a renamed compare type changes
  // here as well.
  MnMemo1->setPlainText(Text("Note: Use Full File Names for:\n\"") + Text(kCompareTypeItems[0]) +
                        Text("\"\n      Compare Type above."));
  // The note has three lines, and 12 pixels are added for the frame and margins: a line spacing of
  // 15 gives 57. With both scroll bars off, a longer note would be cut.
  MnMemo1->setFixedHeight(MnMemo1->fontMetrics().lineSpacing() * 3 + 12);
  MnMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  MnMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MnMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Keeps the Tab key from stopping on a note that cannot be edited.
  MnMemo1->setFocusPolicy(Qt::NoFocus);
  grid->addWidget(MnMemo1, 6, 0, 1, 2);
  auto* optionsGroup =
      new QGroupBox(Text("Preferences and Dp (Don't Process) User Selected Options:"), page);
  optionsGroup->setToolTip(Text("Displays options user selected thru Preferences and Dp Options"));
  auto* optionsLayout = new QVBoxLayout(optionsGroup);
  MnlblOptsUsed = new FixedHeightLabel(Text("None"), optionsGroup);
  // The option text is shown literally, so a character such as "<" is not read as markup.
  MnlblOptsUsed->setTextFormat(Qt::PlainText);
  MnlblOptsUsed->setWordWrap(true);
  // With both directions ignored, the length of the option text has no influence on the size of
  // the page.
  MnlblOptsUsed->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  MnlblOptsUsed->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  optionsLayout->addWidget(MnlblOptsUsed);
  grid->addWidget(optionsGroup, 6, 2, 1, 3);

  auto* statusRow = new QHBoxLayout;
  const char* statusHint = "Status and Progress Messages";
  statusRow->addWidget(Label("Status:", page, statusHint));
  auto* statusHolder = new StatusHolder(page);
  MnCurrStatus = statusHolder->Label();
  // Status texts carry file names, which are shown as they are, never read as markup.
  MnCurrStatus->setTextFormat(Qt::PlainText);
  MnCurrStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  MnCurrStatus->setFocusPolicy(Qt::StrongFocus);
  // The holder has no layout to ask for a height, so it gets one line of the label's font plus 8
  // pixels.
  statusHolder->setFixedHeight(MnCurrStatus->fontMetrics().height() + 8);
  statusRow->addWidget(statusHolder, 1);
  // Both pictures lie at the same spot in a holder of fixed size, so showing, swapping or hiding
  // them does not move the status line.
  auto* pictures = new QWidget(page);
  pictures->setFixedSize(20, 20);
  MnImage1 = new QLabel(pictures);
  MnImage1->setPixmap(BusyPicture(0));
  MnImage2 = new QLabel(pictures);
  MnImage2->setPixmap(BusyPicture(1));
  for (QLabel* picture : {MnImage1, MnImage2}) {
    picture->setGeometry(0, 0, 20, 20);
    picture->hide();
  }
  statusRow->addWidget(pictures);
  grid->addLayout(statusRow, 7, 0, 1, 5);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(6, 1);

  connect(MnBtnStart, &QPushButton::clicked, this, &TFrmMain::MnBtnStartClick);
  connect(MnButStop, &QPushButton::clicked, this, &TFrmMain::MnButStopClick);
  connect(MnButExit, &QPushButton::clicked, this, &TFrmMain::MnButExitClick);
  connect(MnBtnRshow, &QPushButton::clicked, this, &TFrmMain::MnBtnRshowClick);
  connect(MnBtnDirLookUp, &QToolButton::clicked, this, &TFrmMain::MnDirLookUpClick);
  connect(MnCkTurnOffHint, &QCheckBox::clicked, this, &TFrmMain::MnCkTurnOffHintClick);
  return page;
}

QWidget* TFrmMain::BuildAbout() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* text = new QLabel(page);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  text->setText(
      Text("<h2>Trelmox</h2>"
           "<p>Trelmoza Dir Extended Line Compare Pgm</p>"
           "<p>Trelmox V1.3 -  June 10, 1999</p>"
           "<p>Compares text files line by line, singly or as the like-named files of two "
           "directories, and lists inserted, deleted, moved and reformatted lines with their "
           "reference numbers, the totals of each pair and a summary of the run.</p>"
           "<p>Free software, built on Qt.</p>"));
  layout->addWidget(text, 1);
  AbButReturn = new QPushButton(Text("&Return"), page);
  layout->addWidget(AbButReturn, 0, Qt::AlignHCenter);
  connect(AbButReturn, &QPushButton::clicked, this, &TFrmMain::AbButReturnClick);
  return page;
}

QWidget* TFrmMain::BuildOverView() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* text = new QLabel(page);
  text->setWordWrap(true);
  text->setText(
      Text("<p><b>OverView</b></p>"
           "<p>Name a new and an old input on the Main Panel, each a full file name or a "
           "directory, pick the compare type and the listing type, and press Start.</p>"
           "<p>Compare type 1 compares two files. Type 2 compares every pair of like-named files "
           "of two directories. Types 3 and 4 let you choose the pairs.</p>"
           "<p>The Preferences and Dp Options pages hold the options of the compare; the options "
           "in use are shown on the Main Panel. The report opens in a single-panel or, with Sbsl, "
           "a side-by-side viewer.</p>"));
  layout->addWidget(text, 1);
  auto* buttons = new QHBoxLayout;
  OvBtnHelp = new QPushButton(Text("View &Trelmoza Help ..."), page);
  OvBtReturn = new QPushButton(Text("&Return"), page);
  buttons->addStretch(1);
  buttons->addWidget(OvBtnHelp);
  buttons->addWidget(OvBtReturn);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(OvBtReturn, &QPushButton::clicked, this, &TFrmMain::OvBtReturnClick);
  connect(OvBtnHelp, &QPushButton::clicked, this, &TFrmMain::OvBtnHelpClick);
  return page;
}

// The tab widget sends no signal when the page is already current, so the handler is called
// directly. Either way it runs once per call.
void TFrmMain::ShowPage(int index) {
  if (AATabbedNotebook1->currentIndex() == index) {
    AATabbedNotebook1Change(index);
    return;
  }
  AATabbedNotebook1->setCurrentIndex(index);
}

void TFrmMain::AATabbedNotebook1Change(int index) {
  int leaving = currentPage_;
  // Stored before the work below, so a page change made from within it would start from the right
  // page.
  currentPage_ = index;
  if (leaving == index) return;
  // The check boxes are recorded on entry, before the user can change them on this page.
  if (index == 2)
    for (int i = 0; i < kPreferenceCount; ++i)
      PreferenceSnapshot[static_cast<std::size_t>(i)] =
          PreferenceBoxes[static_cast<std::size_t>(i)]->isChecked();
  // The Main Panel's option text is rebuilt on leaving Preferences, so it shows the changes just
  // made.
  if (leaving == 2) ShowOptionsUsed();
  if (index == 3) {
    DpSnapshot.index = DpItemIndex();
    DpSnapshot.udcTag = DpEdUdc->text();
    // Keeps at most three characters: "Yes" and "No" pass whole, and a longer text is cut.
    DpSnapshot.udcYesNo = DpCbUdcYN->currentText().left(3);
    ShowOptionsUsed();
  }
  if (leaving == 3) ShowOptionsUsed();
  // This comes last, when the option text is already up to date.
  if (index == 1) EnterDirFileSelect();
}

// Sets a flag and returns at once; the run stops when it next looks at the flag.
void TFrmMain::MnButStopClick() { HaltRequested = true; }

// Takes the same path as the title bar's close button, so the checks in closeEvent hold here too.
void TFrmMain::MnButExitClick() { close(); }

void TFrmMain::MnDirLookUpClick() { ShowPage(1); }

void TFrmMain::MnBtnRshowClick() {
  const RunConfig& last = *run_->config;
  // A report made with Sbsl or Fscl on needs the same box still checked. With last.Sbsl 1 and the
  // box clear it is refused; with last.Sbsl 0 the state of that box does not matter.
  if ((last.Sbsl == 1 && !PrCkSbsl->isChecked()) || (last.Fscl == 1 && !PrCkFscl->isChecked())) {
    Message(
        Text("Previous report and current preferences have changed. Rerun compare with "
             "newest preferences."));
    // The button goes gray, so the same refusal is not repeated at the next press.
    MnBtnRshow->setEnabled(false);
    return;
  }
  ShowResults();
}

// The box says "turn off", so its state is inverted for the switch.
void TFrmMain::MnCkTurnOffHintClick() { hints_->SetHintsShown(!MnCkTurnOffHint->isChecked()); }

// An empty path gives false without asking the environment, and a path that exists as a directory
// does not count as a file.
bool TFrmMain::IsFile(const QString& path) const {
  return !path.isEmpty() && run_->env->FileExists(path.toStdString()) &&
         !run_->env->DirectoryExists(path.toStdString());
}

bool TFrmMain::IsDirectory(const QString& path) const {
  return !path.isEmpty() && run_->env->DirectoryExists(path.toStdString());
}

// Moves a typed file name to the top of the box's history when the user leaves the box. Text that
// is not an existing file, a directory included, changes nothing.
void TFrmMain::LeaveInputBox(QComboBox* box) {
  QString text = box->currentText();
  if (!IsFile(text)) return;
  int found = -1;
  for (int i = 0; i < box->count(); ++i) {
    // Letter case is ignored, so a name typed in another case replaces its old entry instead of
    // standing beside it.
    if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
      found = i;
      break;
    }
  }
  if (found == 0) return;
  InsertHistoryTop(box, text);
  // The insert has pushed the old entry down by one. With A, B, C listed and "b" typed, B is found
  // at 1, stands at 2 after the insert and is removed there, which leaves b, A, C.
  if (found > 0) box->removeItem(found + 1);
  // Selects the new top entry, so the current index and the text in the box agree.
  box->setCurrentIndex(0);
}

void TFrmMain::MnCbNewDirNmExit() { LeaveInputBox(MnCbNewDirNm); }

void TFrmMain::MnCbOldDirNmExit() { LeaveInputBox(MnCbOldDirNm); }

// Dropped names keep their letter case: they are opened on a case-sensitive file system.
void TFrmMain::MnStDropFiles1DropFiles(const QStringList& names) {
  if (names.isEmpty()) return;
  MnCbNewDirNm->setEditText(names[0]);
  // One name dropped on the new box leaves the old input alone. A second name fills it, and any
  // further names are ignored.
  if (names.size() >= 2) MnCbOldDirNm->setEditText(names[1]);
}

// A single name goes to the old input, where it was dropped. Two or more fill new and old in the
// order of the drop, just as on the new box.
void TFrmMain::MnStDropFiles2DropFiles(const QStringList& names) {
  if (names.isEmpty()) return;
  if (names.size() == 1) {
    MnCbOldDirNm->setEditText(names[0]);
    return;
  }
  MnCbNewDirNm->setEditText(names[0]);
  MnCbOldDirNm->setEditText(names[1]);
}

void TFrmMain::AbButReturnClick() { ShowPage(0); }

void TFrmMain::OvBtReturnClick() { ShowPage(0); }

void TFrmMain::OvBtnHelpClick() {
  // The viewer is made at first use and kept for later calls. It is a child of the main window and
  // is deleted with it.
  if (HelpViewer == nullptr) {
    HelpViewer = new QTextBrowser(this);
    // The window flag gives it a frame and a place of its own, although it has a parent.
    HelpViewer->setWindowFlags(Qt::Window);
    HelpViewer->setWindowTitle(Text("Trelmoza Help"));
    HelpViewer->setOpenExternalLinks(true);
    HelpViewer->setSource(QUrl(QStringLiteral("qrc:/help/trelmoza.html")));
  }
  // The user may have followed links since the last opening, so it returns to the first page
  // before the anchor is looked up there.
  HelpViewer->home();
  HelpViewer->scrollToAnchor(QStringLiteral("contents"));
  PlaceHelpViewer();
  HelpViewer->show();
  // A viewer that is already open may lie behind other windows, and show alone would leave it
  // there.
  HelpViewer->raise();
}

// The help window opens over the main window, on the screen that holds it, and never reaches
// past that screen's edges, whatever the sizes of the screen and of the window frame.
void TFrmMain::PlaceHelpViewer() {
  constexpr QSize kHelpSize(560, 480);
  QScreen* screen = this->screen();
  // With no screen known, the viewer keeps the place and size it has.
  if (screen == nullptr) return;
  HelpViewer->setScreen(screen);
  const QRect area = screen->availableGeometry();
  // Before the help window is first shown its frame is unknown; the main window's is a fair guess.
  const QMargins frame(
      geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
      frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
  // The room left for the contents once the frame is taken off: an area of 1920 by 1040 with
  // margins 1, 30, 1, 1 leaves 1918 by 1009.
  const QSize room = area.size().shrunkBy(frame);
  // An open viewer keeps the size the user gave it, and a hidden one starts at 560 by 480. Both
  // are cut to the room.
  const QSize size = (HelpViewer->isVisible() ? HelpViewer->size() : kHelpSize).boundedTo(room);
  QRect outer(QPoint(0, 0), size.grownBy(frame));
  outer.moveCenter(frameGeometry().center());
  // A QRect's right edge is left + width - 1, hence the + 1. In an area from 0 to 1919 an outer
  // width of 562 may start at 1358 at most. The lower bound must not pass the upper one, which the
  // cut to the room above ensures.
  outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() - outer.width() + 1));
  outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() - outer.height() + 1));
  // Qt's resize takes the size without the frame and move takes the frame's corner, so the inner
  // size goes with the outer position.
  HelpViewer->resize(size);
  HelpViewer->move(outer.topLeft());
}

// Used by the constructor and again at each showing, when the frame widths are known. Integer
// division makes the last argument 249 by 204.
void TFrmMain::FitOnScreen() {
  FitFixedWindow(*this, laidOutSize_, QSize(kClientWidth / 2, kClientHeight / 2));
}

void TFrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The frame is known once the window is shown; the kept place may be on a larger screen.
  FitOnScreen();
  MoveOnScreen(*this);
}

void TFrmMain::Message(const QString& text) { dialogs_.ShowMessage(this, text); }

// Two false values hide both pictures; during a run, swapping the values gives the movement.
void TFrmMain::SetBusy(bool firstVisible, bool secondVisible) {
  MnImage1->setVisible(firstVisible);
  MnImage2->setVisible(secondVisible);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
  // From another page the first attempt to close just returns to the Main Panel, which also runs
  // that page's leaving step. A second attempt is needed to close.
  if (AATabbedNotebook1->currentIndex() != 0) {
    ShowPage(0);
    event->ignore();
    return;
  }
  if (startInProgress_) {
    // The run still holds the report and pair lists: halt it and close once it has ended.
    HaltRequested = true;
    closeAfterRun_ = true;
    event->ignore();
    return;
  }
  // If the settings cannot be written the window stays open, so the user can put the cause right
  // and close again.
  if (!WriteSettings()) {
    Message(QString::fromStdString("Unable to write to " + settingsPath_));
    event->ignore();
    return;
  }
  // The reports are cleared after the last check that can refuse the close, so a window that stays
  // open still has them.
  run_->MainReport.Clear();
  run_->OldSideReport.Clear();
  // The help window is a window of its own; left open it would keep the program running.
  if (HelpViewer != nullptr) HelpViewer->close();
  event->accept();
}

// Returning true ends the handling of an event, which keeps the line edit from inserting a dropped
// file's link as text. Other events go on to the widget.
bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
  QComboBox* box = nullptr;
  if (watched == MnCbNewDirNm || watched == MnCbNewDirNm->lineEdit()) box = MnCbNewDirNm;
  if (watched == MnCbOldDirNm || watched == MnCbOldDirNm->lineEdit()) box = MnCbOldDirNm;
  if (box != nullptr) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // A drag enter event is derived from the drag move event, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A drag without links, such as marked text, gets the box's normal handling.
        if (!drag->mimeData()->hasUrls()) break;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) break;
        QStringList names = DroppedNames(drop->mimeData());
        // The box under the drop chooses the rule, which matters when a single name is dropped.
        if (box == MnCbNewDirNm)
          MnStDropFiles1DropFiles(names);
        else
          MnStDropFiles2DropFiles(names);
        drop->acceptProposedAction();
        return true;
      }
      case QEvent::FocusOut: {
        // Only a move to another control leaves the box; its own drop-down list or another
        // window taking the focus does not. The combo box holds the focus and hands its focus
        // events to the line edit directly, so the leaving is seen on the box itself.
        Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == box && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
          LeaveInputBox(box);
        }
        // The event is watched but not consumed, so the box still does its own work on losing the
        // focus.
        break;
      }
      default:
        break;
    }
  }
  if (watched == PrEdSubC && event->type() == QEvent::FocusOut) PrEdSubCExit();
  return QWidget::eventFilter(watched, event);
}

}  // namespace trelmox
