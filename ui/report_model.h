// The rows of a results viewer, produced on demand from a report list: the row number, the
// report line and its colour. Nothing of the report is copied into the view.
#ifndef TRELMOX_UI_REPORT_MODEL_H_
#define TRELMOX_UI_REPORT_MODEL_H_

#include <QAbstractListModel>
#include <QColor>
#include <QPalette>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/report_list.h"
#include "report/char_marks.h"
#include "report/paired_rows.h"
#include "report/row_colour.h"

namespace trelmox {

class ReportRowModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  ReportRowModel(ReportSide side, QObject* parent = nullptr);

  // Points the rows at a report list. chngRun: the last run's listing type was Chng.
  // REQUIRES: the list outlives the model or is replaced before it goes.
  void SetReport(const ReportList* list, bool chngRun);
  const ReportList* Report() const { return list_; }
  ReportSide Side() const { return side_; }
  bool ChngRun() const { return chngRun_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The row number in four columns, two blanks and the line; an error text for an index
  // outside the list.
  std::string RowBytes(long long row) const;
  QString RowText(long long row) const;
  // The row's colour in the report, as the print and the saved files have it.
  QColor RowColour(long long row) const;
  // The row's colour as the list draws it (the foreground role): readable on the palette.
  QColor ScreenColour(long long row) const;
  // The palette of the list the rows are drawn in.
  void SetPalette(const QPalette& palette) { palette_ = palette; }
  // The columns of the row text (row number included) whose characters differ from the line
  // the row is put together with: the facing row of the other list side by side, else the
  // row the listing pairs it with. Found for the rows asked for only.
  ColumnMarks RowMarks(long long row) const;
  // The other list of the side-by-side viewer; null for the single list. When the other list
  // is empty (a report made without Sbsl), the rows pair as in a single list.
  void SetFacing(const ReportRowModel* other) { facing_ = other; }

 private:
  bool InRange(long long row) const;
  trelmox::RowColour ColourOf(long long row) const;

  ReportSide side_;
  QPalette palette_;
  const ReportList* list_ = nullptr;
  bool chngRun_ = false;
  const ReportRowModel* facing_ = nullptr;
  // Made for each report; keeps the block of runs last looked at.
  mutable std::unique_ptr<ListingPartners> partners_;
  // The marks of rows painted lately: a row is painted again at every scroll step.
  mutable std::unordered_map<long long, ColumnMarks> marks_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_REPORT_MODEL_H_
