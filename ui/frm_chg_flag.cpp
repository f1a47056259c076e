// The change-flag legend.
#include "ui/frm_chg_flag.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/screen_colours.h"

namespace trelmox {

// Lays out a fixed table of flags and their meanings in a window that does not block the others.
// Each row becomes two labels in a grid, the flag in its colour and the explanation beside it.
// Colours are adapted to the palette while the window is built. One window can serve several
// viewers in turn, because ShowFor moves it to the viewer that asks.
TFrmChgFlag::TFrmChgFlag(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint) {
  setWindowTitle(QStringLiteral("Trelmoxia Change Flagging Legend"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Change Flagging ID Column  Keys :"), this);
  QFont titleFont = title->font();
  titleFont.setBold(true);
  title->setFont(titleFont);
  layout->addWidget(title);

  struct Row {
    const char* flag;
    QColor colour;
    const char* text;
  };
  // Blue marks lines of the new file and red those of the old one; black is a marker handled in
  // the loop below.
  const Row rows[] = {
      {"\"Blank\"", QColor(0, 0, 0), "Matched line. Both new and old file lines compare equal. "},
      {" I -", QColor(0, 0, 255),
       "Inserted line in new file.  Absent (sequentially) from \"old\" file."},
      {" D -", QColor(255, 0, 0),
       "Deleted line in old file.  Absent (sequentially ) from \"new\" file."},
      {" IM-", QColor(0, 0, 255),
       "Inserted new file moved line.  Matched but out of sequence. See Ref# @Eol."},
      {" DM-", QColor(255, 0, 0),
       "Deleted old file moved line.  Matched but out of sequence. See Ref# @Eol."},
      {" RN-", QColor(0, 0, 255),
       "Reformatted new file line.  Same data content as old line. Blank pos. differ."},
      {" RO-", QColor(255, 0, 0),
       "Reformatted old file line. Same data content as new line. Blank pos. differ."},
  };
  QFont flagFont(QStringLiteral("Arial"), 13);
  flagFont.setBold(true);
  QFont textFont(QStringLiteral("Arial"), 11);
  textFont.setBold(true);
  auto* grid = new QGridLayout;
  int r = 0;
  for (const Row& row : rows) {
    auto* flag = new QLabel(QString::fromLatin1(row.flag), this);
    flag->setFont(flagFont);
    QPalette palette = flag->palette();
    // Black stands for the palette's own text colour, which a dark palette makes light.
    palette.setColor(QPalette::WindowText,
                     row.colour == QColor(0, 0, 0)
                         ? palette.color(QPalette::WindowText)
                         : ReadableOn(row.colour, palette.color(QPalette::Window)));
    flag->setPalette(palette);
    auto* text = new QLabel(QString::fromLatin1(row.text), this);
    text->setFont(textFont);
    grid->addWidget(flag, r, 0);
    grid->addWidget(text, r, 1);
    ++r;
  }
  layout->addLayout(grid);
  ButClose = new QPushButton(QStringLiteral("&Close"), this);
  layout->addWidget(ButClose, 0, Qt::AlignHCenter);
  // Nothing here asks for deletion on closing, so the window is only hidden and ShowFor can show
  // it again.
  connect(ButClose, &QPushButton::clicked, this, &QDialog::close);
  // Keeps the window at the size its contents need, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmChgFlag::ShowFor(QWidget* viewer) {
  // The flags are passed along because setParent without them would turn the dialog into a plain
  // widget inside the viewer. Changing the parent also hides the window, so show must follow. From
  // then on the viewer owns it and deletes it when destroyed.
  if (parentWidget() != viewer) setParent(viewer, windowFlags());
  show();
  // A legend that is already open may lie behind other windows, where show alone changes nothing.
  raise();
  activateWindow();
}

}  // namespace trelmox
