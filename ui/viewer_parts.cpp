// The viewers' shared controls and kept values.
#include "ui/viewer_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <charconv>

#include "ui/elided_label.h"
#include "ui/kept_values.h"
#include "ui/screen_colours.h"

namespace trelmox {

// Builds the bottom panel of a results viewer, binds its shortcut keys, and turns kept texts back
// into numbers and combo box choices. MakeViewerButtons creates and lays out the controls but
// connects no signals, so its caller wires the returned pointers; AddViewerKeys does connect, to
// the functions it is given. Measures go out through KeptMeasure, cut to four characters, and a
// kept text comes back as a number through KeptNumber, which ApplyKeptMeasures runs over a whole
// list. Font sizes travel as text between KeptSize and ShowKeptSize. Nothing here holds state
// between calls.
std::string KeptMeasure(int value) { return std::to_string(value).substr(0, 4); }

namespace {

// The wanted colour passes through ReadableOn together with the label's own window background, so
// the colour shown can differ from the one asked for. The template parameter lets the same code
// build an ElidedLabel.
template <typename Label = QLabel>
Label* ColouredLabel(const QString& text, const QColor& colour, QWidget* parent) {
  auto* label = new Label(text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ReadableOn(colour, palette.color(QPalette::Window)));
  label->setPalette(palette);
  return label;
}

}  // namespace

// Each control is a child of the panel, which deletes it; the returned pointers own nothing. The
// panel must not have a layout yet, since the grid installs itself as its layout.
ViewerButtons MakeViewerButtons(QWidget* panel, const ViewerCaptions& captions) {
  ViewerButtons b{};
  b.Return = new QPushButton(QStringLiteral("&Return"), panel);
  b.Return->setDefault(true);
  b.Top = new QPushButton(QStringLiteral("To &Top"), panel);
  b.Top->setToolTip(QStringLiteral("Return to top of Text List."));
  b.Bottom = new QPushButton(QStringLiteral("To &Btm"), panel);
  b.Bottom->setToolTip(QStringLiteral("Return to Bottom of Text List."));
  b.Find = new QPushButton(QStringLiteral("&Find..."), panel);
  b.Find->setToolTip(QString::fromLatin1(captions.findHint));
  b.Legend = new QPushButton(QString::fromLatin1(captions.legend), panel);
  b.Legend->setToolTip(QStringLiteral("Show listing change flagging"));
  b.ListFontSize = new QComboBox(panel);
  for (const char* size : {"8", "9", "10", "11", "12"})
    b.ListFontSize->addItem(QString::fromLatin1(size));
  auto* fontLabel = new QLabel(QString::fromLatin1(captions.fontLabel), panel);
  fontLabel->setBuddy(b.ListFontSize);

  b.Print = new QPushButton(QStringLiteral("&Print..."), panel);
  b.SaveAs = new QPushButton(QString::fromLatin1(captions.saveAs), panel);
  b.ColorPrint = new QPushButton(QString::fromLatin1(captions.color), panel);
  b.PrintFontSize = new QComboBox(panel);
  for (const char* size : {"6", "8", "9", "10", "11", "12"})
    b.PrintFontSize->addItem(QString::fromLatin1(size));
  auto* printFontLabel = new QLabel(QStringLiteral("Print Font Sz"), panel);
  printFontLabel->setBuddy(b.PrintFontSize);
  b.PrintNoRefNum = new QCheckBox(QStringLiteral("Print No Ref#"), panel);
  b.PrintNoRefNum->setToolTip(QStringLiteral("Omit Reference Numbers in Printer Output"));

  b.HaltMessage = new QLabel(
      QStringLiteral("System is in a disabled state processing a colored RTF request."), panel);
  // A hidden widget takes no room in the grid, so row 4 stays collapsed until the message is
  // shown.
  b.HaltMessage->hide();

  b.NewTitle = ColouredLabel(QStringLiteral("New Dir = "), QColor(0, 0, 255), panel);
  b.OldTitle = ColouredLabel(QStringLiteral("Old Dir = "), QColor(255, 0, 0), panel);
  b.NewName = ColouredLabel<ElidedLabel>(QString(), QColor(0, 0, 255), panel);
  b.OldName = ColouredLabel<ElidedLabel>(QString(), QColor(255, 0, 0), panel);
  for (ElidedLabel* name : {b.NewName, b.OldName}) {
    // The inputs are shown as typed, even a name holding "<".
    name->setTextFormat(Qt::PlainText);
    // With the width ignored, a long path cannot force the panel, and with it the window, to grow
    // wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }

  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(6, 4, 6, 4);
  int column = 0;
  for (QPushButton* button : {b.Return, b.Top, b.Bottom, b.Find, b.Legend})
    grid->addWidget(button, 0, column++);
  grid->addWidget(fontLabel, 0, column++, Qt::AlignRight);
  grid->addWidget(b.ListFontSize, 0, column++);
  column = 0;
  for (QPushButton* button : {b.Print, b.SaveAs, b.ColorPrint})
    grid->addWidget(button, 1, column++);
  grid->addWidget(b.PrintNoRefNum, 1, column++, 1, 2);
  // The check box spans columns 3 and 4, but column++ counted only one of them. This step puts the
  // print font label in column 5 and its box in column 6, under the list font pair of row 0.
  // Column then ends at 7, so the names span 6 columns from column 1 and the halt message all 7.
  ++column;
  grid->addWidget(printFontLabel, 1, column++, Qt::AlignRight);
  grid->addWidget(b.PrintFontSize, 1, column++);
  grid->addWidget(b.NewTitle, 2, 0);
  grid->addWidget(b.NewName, 2, 1, 1, column - 1);
  grid->addWidget(b.OldTitle, 3, 0);
  grid->addWidget(b.OldName, 3, 1, 1, column - 1);
  grid->addWidget(b.HaltMessage, 4, 0, 1, column);
  return b;
}

void AddViewerKeys(QWidget* viewer, const ViewerKeyActions& actions) {
  // Meld's keys for the next and previous change (Alt with the arrows, and Ctrl+D and Ctrl+E);
  // F3 and Shift+F3 as in the editors of every desktop.
  auto add = [viewer](QKeySequence keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, viewer);
    // The keys work whichever control of the viewer's window has the focus.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, viewer, std::move(action));
  };
  for (bool down : {true, false}) {
    // Each lambda copies its function, so the actions struct need not outlive this call.
    add(QKeySequence(Qt::ALT | (down ? Qt::Key_Down : Qt::Key_Up)),
        [change = actions.change, down] { change(down); });
    add(QKeySequence(Qt::CTRL | (down ? Qt::Key_D : Qt::Key_E)),
        [change = actions.change, down] { change(down); });
  }
  add(QKeySequence(Qt::Key_F3), [findAgain = actions.findAgain] { findAgain(true); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_F3), [findAgain = actions.findAgain] { findAgain(false); });
  add(QKeySequence::Find, actions.find);
}

std::optional<int> KeptNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be used up: "12" gives 12 and "-5" gives -5, while "12a", " 12", "+5" and
  // a number too large for int give nothing.
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

void ApplyKeptMeasures(
    const std::vector<std::pair<const std::string*, std::function<void(int)>>>& measures) {
  for (const auto& [text, apply] : measures) {
    if (text->empty()) continue;
    std::optional<int> value = KeptNumber(*text);
    // Values applied before the bad text stay applied: "100", "", "x", "50" applies 100, skips the
    // empty text and stops at "x", so 50 is not reached.
    if (!value) return;
    apply(*value);
  }
}

// Only the space character counts as a blank; tabs stay. In a text of blanks alone, first runs up
// to last and the result is empty.
QString TrimBlanks(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text[first] == QLatin1Char(' ')) ++first;
  while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
  return text.mid(first, last - first);
}

QString HeaderStamp(const QDateTime& now) {
  // MM is the month and mm the minutes; without an AM/PM mark hh runs from 00 to 23, as in
  // "03/07/24 15:05".
  return now.toString(QStringLiteral("MM/dd/yy hh:mm")).left(14);
}

QString DirectoryPart(const QString& path) {
  qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  // "a/b/c" gives "a/b"; both "c" and "/c" give an empty text.
  return slash < 0 ? QString() : path.left(slash);
}

void ShowKeptSize(QComboBox* box, const std::string& size) {
  QString text = QString::fromStdString(size.empty() ? "8" : size);
  int index = box->findText(text);
  // A size the box does not offer, such as "7", leaves the current choice as it is.
  if (index >= 0) box->setCurrentIndex(index);
}

std::string KeptSize(const QComboBox* box) { return box->currentText().toStdString().substr(0, 2); }

}  // namespace trelmox
