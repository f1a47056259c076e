// The drive, directory and file lists that the Dir/File Select page and the directory selection
// panel share, with the "Use As" test of whether the highlighted folder is the opened one, and
// the file-name list model that the pair dialog's file lists use too.
#ifndef TRELMOX_UI_DIR_PICKER_H_
#define TRELMOX_UI_DIR_PICKER_H_

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QObject>
#include <QStringList>

class QComboBox;
class QFileSystemModel;
class QListView;
class QTreeView;

namespace trelmox {

class DialogService;

// A label that shows a path shortened from the left with "...", so that it always ends with the
// last folder's name, and keeps the whole path as its text.
class PathLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit PathLabel(QWidget* parent = nullptr);
  void SetPath(const QString& path);
  const QString& Path() const { return path_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Shorten();
  QString path_;
};

// File names with the system's file-type icons, looked up only for the rows shown and once per
// kind of name, so that a directory of many thousand files fills at once.
class FileNameModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit FileNameModel(QObject* parent = nullptr);
  void SetNames(const QStringList& names);
  const QStringList& Names() const { return names_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QStringList names_;
  mutable QHash<QString, QIcon> icons_;  // by lower-cased extension
};

// The three lists and the directory label. A single click in the directory tree highlights a
// folder; a double click, or Return, opens it, which makes it the current directory shown by the
// label and listed by the file list.
class DirPicker final : public QObject {
  Q_OBJECT

 public:
  explicit DirPicker(QWidget* parent);

  QComboBox* drives;
  QTreeView* dirs;
  PathLabel* label;
  QListView* files;

  // Opens an existing directory; anything else changes nothing.
  void Open(const QString& dir);
  const QString& CurrentDir() const { return current_; }
  // The text of the highlighted folder entry: its name, or "/" for the root.
  QString HighlightedEntry() const;
  // The highlighted file's name; empty when none is highlighted.
  QString HighlightedFile() const;
  void HighlightFile(const QString& name);

  // The check of Use As: true when the highlighted folder is the opened one, or the user
  // agrees, when asked, to take the opened one instead.
  bool ConfirmOpenedDir(DialogService& dialogs, QWidget* parent) const;

 signals:
  void fileClicked(const QString& name);
  // Another directory was opened; no file of it is highlighted yet.
  void opened(const QString& dir);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillFiles();
  void ShowOpened(const QModelIndex& index);
  QFileSystemModel* tree_;
  FileNameModel* fileNames_;
  QString current_;
  bool following_ = false;  // the list keeps the opened folder in view
};

// The mounted file systems for the drive list: "/" and the home directory first, then the other
// mount points in the system's order, each once.
QStringList DriveRoots();

}  // namespace trelmox

#endif  // TRELMOX_UI_DIR_PICKER_H_
