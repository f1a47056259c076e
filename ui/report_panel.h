// One list of a results viewer: a header line above a virtual list whose rows come from a
// ReportRowModel, in the list font, one fixed-height row per report line.
#ifndef TRELMOX_UI_REPORT_PANEL_H_
#define TRELMOX_UI_REPORT_PANEL_H_

#include <QFrame>
#include <QListView>
#include <QWidget>
#include <vector>

#include "ui/report_model.h"

namespace trelmox {

// The header line of a list: one line of text on the button face that moves sideways with the
// list's rows.
class ReportHeader final : public QFrame {
  Q_OBJECT

 public:
  ReportHeader(const QColor& textColour, QWidget* parent);
  QString text() const { return text_; }
  void setText(const QString& text);
  void SetOffset(int across);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int offset_ = 0;
};

class ReportPanel final : public QWidget {
  Q_OBJECT

 public:
  // headerColour: the header's text colour; it stands on the button face colour.
  ReportPanel(ReportSide side, const QColor& headerColour, QWidget* parent);

  ReportRowModel* Model() { return model_; }
  QListView* List() { return list_; }
  ReportHeader* Header() { return header_; }

  void SetFontSize(int pointSize);
  int FontSize() const;
  // The selected row that has the list's cursor, else the first selected row, or -1.
  int SelectedRow() const;
  // The selected rows in order.
  std::vector<int> SelectedRows() const;
  // Selects the row alone; the list scrolls to show it, with centre in its middle when it was
  // out of view.
  void SelectRow(int row, bool centre = false);
  // Selects the rows that are selected in the other list (as far as this one has them) and puts
  // the cursor on the same row.
  void SelectAsIn(const ReportPanel& other);
  int TopRow() const;
  void SetTopRow(int row);
  // Puts the selected rows' report lines on the clipboard, one line each, in order.
  void CopySelectedLines() const;

 signals:
  void TopRowChanged(int row);
  // The selection or the cursor row changed.
  void SelectionChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Lays out the rest of the rows when row is not laid out yet.
  void LayOutThrough(int row);

  ReportRowModel* model_;
  QListView* list_;
  ReportHeader* header_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_REPORT_PANEL_H_
