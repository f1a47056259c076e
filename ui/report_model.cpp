// Row text and row colour of the results viewers.
#include "ui/report_model.h"

#include <QBrush>
#include <cstdio>
#include <string_view>

#include "ui/report_text.h"
#include "ui/screen_colours.h"

namespace trelmox {

// Serves report rows to a list view on demand: the view asks data for text and colour, the row
// painter asks RowMarks for changed columns, and each is worked out from the report line at that
// moment. The model only points at the report, and SetReport must be called when it is replaced.
// Marks are the one costly result, so they are cached by row number until then.
ReportRowModel::ReportRowModel(ReportSide side, QObject* parent)
    : QAbstractListModel(parent), side_(side) {}

void ReportRowModel::SetReport(const ReportList* list, bool chngRun) {
  beginResetModel();
  list_ = list;
  chngRun_ = chngRun;
  // Both caches belong to the old list: the partners read its lines through a stored pointer, and
  // the marks are keyed by row number alone.
  partners_.reset();
  marks_.clear();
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
  // Rows outside the list carry the error text of RowBytes and have no line to take a colour from.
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

ColumnMarks ReportRowModel::RowMarks(long long row) const {
  if (!InRange(row)) return {};
  // Enough for a few screens of rows.
  constexpr std::size_t kKeptMarks = 2048;
  auto kept = marks_.find(row);
  if (kept != marks_.end()) return kept->second;
  // The whole cache is dropped when full; rows still on screen are worked out again at their next
  // painting.
  if (marks_.size() >= kKeptMarks) marks_.clear();
  const auto at = static_cast<std::size_t>(row);
  ColumnMarks marks;
  const ReportList* other = facing_ != nullptr ? facing_->Report() : nullptr;
  if (other != nullptr && !other->empty()) {
    // A row past the other side's end has no line to compare with and gets no marks.
    if (at < other->size()) marks = MarksAgainst(list_->Line(at), other->Line(at));
  } else {
    if (!partners_) {
      const ReportList* list = list_;
      partners_ = std::make_unique<ListingPartners>([list](std::size_t i) { return list->Line(i); },
                                                    list->size());
    }
    marks = partners_->MarksOf(at);
  }
  // Marks count from the start of the line, but the row text begins with its number. Measuring the
  // same prefix that RowBytes writes keeps them aligned: with six characters, column 3 becomes 9.
  if (!marks.empty()) {
    std::string number;
    AppendRowNumber(at, &number);
    ShiftMarks(static_cast<int>(number.size()), &marks);
  }
  return marks_.emplace(row, std::move(marks)).first->second;
}

QVariant ReportRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return RowText(index.row());
  if (role == Qt::ForegroundRole) return QBrush(ScreenColour(index.row()));
  return {};
}

}  // namespace trelmox
