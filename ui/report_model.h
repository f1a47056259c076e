// The rows of a results viewer, produced on demand from a report list: the row number, the
// report line and its colour. Nothing of the report is copied into the view.
#ifndef TRELMOX_UI_REPORT_MODEL_H_
#define TRELMOX_UI_REPORT_MODEL_H_

#include <QAbstractListModel>
#include <QColor>
#include <QPalette>
#include <string>

#include "engine/report_list.h"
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

 private:
  bool InRange(long long row) const;
  trelmox::RowColour ColourOf(long long row) const;

  ReportSide side_;
  QPalette palette_;
  const ReportList* list_ = nullptr;
  bool chngRun_ = false;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_REPORT_MODEL_H_
