// Row text and row colour of the results viewers.
#include "ui/report_model.h"

#include <QBrush>
#include <cstdio>
#include <string_view>

#include "ui/report_text.h"
#include "ui/screen_colours.h"

namespace trelmox {

ReportRowModel::ReportRowModel(ReportSide side, QObject* parent)
    : QAbstractListModel(parent), side_(side) {}

void ReportRowModel::SetReport(const ReportList* list, bool chngRun) {
  beginResetModel();
  list_ = list;
  chngRun_ = chngRun;
  endResetModel();
}

int ReportRowModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || list_ == nullptr) return 0;
  return static_cast<int>(list_->size());
}

bool ReportRowModel::InRange(long long row) const {
  return list_ != nullptr && row >= 0 && row < static_cast<long long>(list_->size());
}

std::string ReportRowModel::RowBytes(long long row) const {
  if (InRange(row)) {
    std::string text;
    AppendRowNumber(static_cast<std::size_t>(row), &text);
    text += list_->Line(static_cast<std::size_t>(row));
    return text;
  }
  const char* format =
      side_ == ReportSide::kSingle
          ? "*** Orpheus VCL Program Error  - Negative index\" %lld\" to GetItem*** "
      : side_ == ReportSide::kLeft
          ? "*** Orpheus VCL Program Error  - Invalid index\" %lld\" to GetItem*** "
          : "*** Orpheus VCL Program Error  - Improper index\" %lld\" to GetItem*** ";
  char error[160];
  std::snprintf(error, sizeof error, format, row);
  return error;
}

QString ReportRowModel::RowText(long long row) const { return DecodeReportBytes(RowBytes(row)); }

RowColour ReportRowModel::ColourOf(long long row) const {
  if (!InRange(row)) return trelmox::RowColour::kGreen;
  return LineColour(side_, list_->Line(static_cast<std::size_t>(row)), chngRun_);
}

QColor ReportRowModel::RowColour(long long row) const {
  Rgb rgb = RgbOf(ColourOf(row));
  return QColor(rgb.red, rgb.green, rgb.blue);
}

QColor ReportRowModel::ScreenColour(long long row) const {
  return ScreenRowColour(ColourOf(row), palette_);
}

QVariant ReportRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return RowText(index.row());
  if (role == Qt::ForegroundRole) return QBrush(ScreenColour(index.row()));
  return {};
}

}  // namespace trelmox
