// The shared drive, directory and file lists of the selection page and panel.
#include "ui/dir_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/dir_list.h"
#include "run/pairing.h"
#include "ui/dialog_service.h"

namespace trelmox {
namespace {

// Long names can be read by scrolling the lists sideways over this width.
constexpr int kListExtent = 1000;

QString Text(const char* latin1) { return QString::fromLatin1(latin1); }

}  // namespace

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // The text's width must not count in the layout, or a long path would widen the window instead
  // of being shortened.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void PathLabel::SetPath(const QString& path) {
  path_ = path;
  setToolTip(path);
  Shorten();
}

void PathLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Shorten();
}

// Always starts from the whole path, not from the text shown, so a label that grows gets its
// letters back. Characters are dropped from the left one at a time until the rest fits. For
// "/home/work/src" the last slash is at 10, so the shortest result is ".../src".
void PathLabel::Shorten() {
  const QFontMetrics metrics = fontMetrics();
  const int room = contentsRect().width();
  QString shown = path_;
  // Without any room the whole path is set, and a later resize shortens it.
  if (room > 0 && metrics.horizontalAdvance(shown) > room) {
    // The last folder's name stays whole even when nothing else fits.
    const qsizetype lastSlash = path_.lastIndexOf(QLatin1Char('/'), path_.size() - 2);
    const qsizetype keepFrom = lastSlash < 0 ? 0 : lastSlash;
    qsizetype cut = 0;
    do {
      ++cut;
      shown = Text("...") + path_.mid(cut);
    } while (cut < keepFrom && metrics.horizontalAdvance(shown) > room);
  }
  setText(shown);
}

FileNameModel::FileNameModel(QObject* parent) : QAbstractListModel(parent) {}

// The reset makes an attached view drop its current row and selection, so no file of the new list
// starts out highlighted. The icons are kept, as they depend on the extension and not on the list.
void FileNameModel::SetNames(const QStringList& names) {
  beginResetModel();
  names_ = names;
  endResetModel();
}

int FileNameModel::rowCount(const QModelIndex& parent) const {
  // A list has no rows below its rows, so a valid parent gives 0.
  return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant FileNameModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= names_.size()) return {};
  const QString& name = names_.at(index.row());
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return name;
  if (role != Qt::DecorationRole) return {};
  // "A.TXT" and "b.txt" share the entry "txt"; only the part after the last dot counts.
  const QString kind = QFileInfo(name).suffix().toLower();
  auto found = icons_.constFind(kind);
  if (found != icons_.constEnd()) return *found;
  static const QMimeDatabase mimes;
  // Matching by extension leaves the file's content unread; the model holds bare names without
  // their folder, so there is no path to open.
  const QMimeType mime = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  // Falls back from the theme's icon for the exact type to its generic one, then to the style's
  // plain file icon.
  QIcon icon = QIcon::fromTheme(
      mime.iconName(), QIcon::fromTheme(mime.genericIconName(),
                                        QApplication::style()->standardIcon(QStyle::SP_FileIcon)));
  icons_.insert(kind, icon);
  return icon;
}

QStringList DriveRoots() {
  QStringList roots{Text("/")};
  const QString home = QDir::homePath();
  // A home directory that is itself a mount point is listed here and skipped in the loop below.
  if (!roots.contains(home)) roots << home;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    if (!roots.contains(volume.rootPath())) roots << volume.rootPath();
  }
  return roots;
}

// Creates the widgets under the parent without laying them out; the models belong to the picker. A
// double click, Return and a choice in the drive list all lead to Open, which is where the current
// directory changes. Until Open first succeeds, the current directory is empty and the file list
// has no names.
DirPicker::DirPicker(QWidget* parent) : QObject(parent) {
  drives = new QComboBox(parent);
  drives->addItems(DriveRoots());
  drives->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  drives->setMinimumContentsLength(8);
  tree_ = new QFileSystemModel(this);
  tree_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  tree_->setReadOnly(true);
  tree_->setRootPath(Text("/"));
  dirs = new QTreeView(parent);
  dirs->setModel(tree_);
  // Column 0 holds the names; the model's other columns are details that this list does not show.
  for (int column = 1; column < tree_->columnCount(); ++column) dirs->hideColumn(column);
  dirs->setHeaderHidden(true);
  // A stretched section would follow the width of the view and leave nothing to scroll sideways.
  dirs->header()->setStretchLastSection(false);
  dirs->header()->setSectionResizeMode(0, QHeaderView::Fixed);
  dirs->setColumnWidth(0, kListExtent);
  // Open expands the folder itself; the view's own toggling on a double click could collapse it
  // again.
  dirs->setExpandsOnDoubleClick(false);
  dirs->setSelectionMode(QAbstractItemView::SingleSelection);
  dirs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  label = new PathLabel(parent);
  fileNames_ = new FileNameModel(this);
  files = new QListView(parent);
  files->setModel(fileNames_);
  // The view may measure one row and use its size for all, which keeps long lists quick.
  files->setUniformItemSizes(true);
  files->setSelectionMode(QAbstractItemView::SingleSelection);
  files->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The windows keep their own sizes; the lists take what room is left.
  for (QAbstractItemView* list :
       {static_cast<QAbstractItemView*>(dirs), static_cast<QAbstractItemView*>(files)})
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);

  // The model reads and sorts folders in the background: until the user takes over the list,
  // the opened folder is brought into view again whenever rows arrive or move.
  auto follow = [this] {
    if (!following_) return;
    // Waits until the model's signal has been fully handled, so the view knows the new rows too.
    // The user may take the list over in the meantime, so the flag is tested again.
    QTimer::singleShot(0, this, [this] {
      if (!following_) return;
      // Looked up again from the path, since an index kept from an earlier call may not outlive
      // changes in the model.
      const QModelIndex index = tree_->index(current_);
      for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) dirs->expand(up);
      ShowOpened(index);
    });
  };
  connect(tree_, &QFileSystemModel::rowsInserted, this, follow);
  connect(tree_, &QFileSystemModel::layoutChanged, this, follow);
  connect(tree_, &QFileSystemModel::directoryLoaded, this, follow);
  // Any move of the user's takes the list over: the wheel, the keys and the scroll bars too, or
  // a folder arriving late would scroll the list under the pointer between the clicks of a
  // double click, which then opened another folder.
  connect(dirs, &QTreeView::pressed, this, [this] { following_ = false; });
  // This signal comes from the user's actions on the bar, not from setValue, so the scrolling done
  // by ShowOpened does not end the following.
  for (QScrollBar* bar : {dirs->verticalScrollBar(), dirs->horizontalScrollBar()})
    connect(bar, &QScrollBar::actionTriggered, this, [this] { following_ = false; });
  // Key presses reach the tree itself but wheel events reach its viewport, so both are watched.
  dirs->installEventFilter(this);
  dirs->viewport()->installEventFilter(this);
  connect(dirs, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& index) { Open(tree_->filePath(index)); });
  connect(drives, &QComboBox::activated, this,
          [this](int index) { Open(drives->itemText(index)); });
  connect(files, &QListView::clicked, this, [this](const QModelIndex& index) {
    emit fileClicked(fileNames_->Names().value(index.row()));
  });
}

// The path is stored first because the tree lookup, the label and the file list all work from it.
// Folders not read yet arrive later, and the following set up in the constructor then brings the
// opened one into view.
void DirPicker::Open(const QString& dir) {
  QFileInfo info(dir);
  if (dir.isEmpty() || !info.isDir()) return;
  // Makes the path absolute and tidy: "/usr/../etc/" becomes "/etc".
  current_ = QDir::cleanPath(info.absoluteFilePath());
  const QModelIndex index = tree_->index(current_);
  for (QModelIndex up = index; up.isValid(); up = up.parent()) dirs->expand(up);
  dirs->setCurrentIndex(index);
  ShowOpened(index);
  // Turned on again for each opened folder; the press that began a double click had turned it off.
  following_ = true;
  label->SetPath(current_);
  FillFiles();
  // Comes last, so that receivers find the current directory, the label and the file list already
  // changed.
  emit opened(current_);
}

// Only notes the user's moves and lets the events through, except Return or Enter on a highlighted
// folder, which is used up here.
bool DirPicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched == dirs->viewport()) following_ = false;
  if (event->type() == QEvent::KeyPress && watched == dirs) {
    following_ = false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return opens the highlighted folder, as a double click does; the window's default button
    // does not see it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && dirs->currentIndex().isValid()) {
      Open(tree_->filePath(dirs->currentIndex()));
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void DirPicker::ShowOpened(const QModelIndex& index) {
  // scrollTo may shift the list sideways as well, so the horizontal bar is set back after it and
  // not before.
  dirs->scrollTo(index, QAbstractItemView::PositionAtCenter);
  // The names start at the left edge; only the user scrolls sideways.
  dirs->horizontalScrollBar()->setValue(0);
}

QString DirPicker::HighlightedEntry() const {
  const QModelIndex index = dirs->currentIndex();
  if (!index.isValid()) return QString();
  const QString path = tree_->filePath(index);
  // The file name part of "/" is empty, so the root is returned as it is.
  return path == QLatin1String("/") ? path : QFileInfo(path).fileName();
}

QString DirPicker::HighlightedFile() const {
  const QModelIndex index = files->currentIndex();
  // A view can have a current row that is not selected; such a row does not count as highlighted.
  if (!index.isValid() || !files->selectionModel()->isSelected(index)) return QString();
  return fileNames_->Names().value(index.row());
}

// A name that is not in the list leaves the highlight alone. fileClicked is not emitted, as it
// follows mouse clicks only.
void DirPicker::HighlightFile(const QString& name) {
  const qsizetype row = fileNames_->Names().indexOf(name);
  if (row < 0) return;
  files->setCurrentIndex(fileNames_->index(static_cast<int>(row)));
  files->scrollTo(files->currentIndex());
}

bool DirPicker::ConfirmOpenedDir(DialogService& dialogs, QWidget* parent) const {
  const QString entry = HighlightedEntry();
  // This is the whole path, not the shortened text that the label shows.
  const QString shown = label->Path();
  const qsizetype at = entry.isEmpty() ? -1 : shown.indexOf(entry);
  if (at >= 0 && at + entry.size() == shown.size()) return true;
  return dialogs.AskYesNo(
      parent, Text("Directory  \"") + entry + Text("\" not double-clicked since \"") + shown +
                  Text("\" is shown as expanded. Use \"") + shown +
                  Text("\"? (Yes) or Return to reselect \"") + entry + Text("\" ? (No)"));
}

void DirPicker::FillFiles() {
  std::vector<std::string> names;
  // A folder that cannot be listed shows no files, as a file dialog does.
  ListFilesByMask(Env::Default(), current_.toStdString(), kDefaultMask, &names).IgnoreError();
  // The model keeps the order it is given, so the names are sorted before they reach it.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& name : names) shown << QString::fromStdString(name);
  fileNames_->SetNames(shown);
}

}  // namespace trelmox
