// Row text and row colour of the results viewers.
#include "ui/report_model.h"

#include <QBrush>
#include <cstdio>
#include <string_view>

#include "ui/report_text.h"

namespace trelmox {
namespace {

// Turns report lines into numbered, coloured rows when a view asks for them. data() hands the text
// role to RowText and the colour role to RowColour; both check the row with InRange before they
// read list_. The colour follows from the first characters of the line and from side_, which picks
// one of three prefix tables.
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kTeal(0, 128, 128);
const QColor kMaroon(128, 0, 0);

// substr stops at the end of a short line, so a line shorter than a prefix compares unequal
// instead of being read past its end.
bool StartsWithAny(std::string_view line, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes)
    if (line.substr(0, prefix.size()) == prefix) return true;
  return false;
}

QColor SingleColour(std::string_view line, bool chngRun) {
  if (StartsWithAny(line, {"D -", "DM-"})) return kRed;
  if (StartsWithAny(line, {"I -", "IM-"})) return kBlue;
  if (StartsWithAny(line, {"RN-"})) return kTeal;
  if (StartsWithAny(line, {"RO-"})) return kMaroon;
  if (StartsWithAny(line, {"New File(2", "New Dir =", "Trelmox "})) return kBlue;
  if (StartsWithAny(line, {"Old File(2", "Old Dir =", "LISTING-TY"})) return kRed;
  // A line of stars is red only after a Chng run; otherwise it falls through to black.
  if (chngRun && StartsWithAny(line, {"   ************* "})) return kRed;
  return kBlack;
}

// Deleted-side flags "D -" and "DM-" are not tested here, so such a line stays black in the left
// list; RightColour in turn leaves "I -", "IM-" and "RN-" black.
QColor LeftColour(std::string_view line) {
  if (StartsWithAny(line, {"I -", "IM-"})) return kBlue;
  if (StartsWithAny(line, {"RN-"})) return kTeal;
  if (StartsWithAny(line, {"New File =", "New Dir ="})) return kBlue;
  if (StartsWithAny(line, {"Old File =", "Old Dir =", "Trelmox ", "LISTING TY"})) return kRed;
  return kBlack;
}

QColor RightColour(std::string_view line) {
  if (StartsWithAny(line, {"D -", "DM-"})) return kRed;
  if (StartsWithAny(line, {"RO-"})) return kMaroon;
  if (StartsWithAny(line, {"New File =", "New Dir ="})) return kBlue;
  if (StartsWithAny(line, {"Old File =", "Old Dir =", "Trelmox ", "LISTING TY"})) return kRed;
  return kBlack;
}

}  // namespace

ReportRowModel::ReportRowModel(ReportSide side, QObject* parent)
    : QAbstractListModel(parent), side_(side) {}

void ReportRowModel::SetReport(const ReportList* list, bool chngRun) {
  // The reset brackets the swap, so attached views drop their old indexes and ask for the row
  // count again.
  beginResetModel();
  list_ = list;
  chngRun_ = chngRun;
  endResetModel();
}

int ReportRowModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent gets 0.
  if (parent.isValid() || list_ == nullptr) return 0;
  return static_cast<int>(list_->size());
}

bool ReportRowModel::InRange(long long row) const {
  return list_ != nullptr && row >= 0 && row < static_cast<long long>(list_->size());
}

std::string ReportRowModel::RowBytes(long long row) const {
  char prefix[64];
  if (InRange(row)) {
    // Rows count from 0 but show from 1: row 0 starts with "   1  ". Four columns are a minimum,
    // so row 12344 shows all of 12345 and its line moves one column right.
    std::snprintf(prefix, sizeof prefix, "%4lld  ", row + 1);
    std::string text = prefix;
    text += list_->Line(static_cast<std::size_t>(row));
    return text;
  }
  // The wording tells which list asked, and the index appears as passed in, without the 1 added
  // above.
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

QColor ReportRowModel::RowColour(long long row) const {
  // Must come before the Line call; green marks the rows that carry the error text.
  if (!InRange(row)) return kGreen;
  std::string_view line = list_->Line(static_cast<std::size_t>(row));
  switch (side_) {
    case ReportSide::kSingle:
      return SingleColour(line, chngRun_);
    case ReportSide::kLeft:
      return LeftColour(line);
    case ReportSide::kRight:
      return RightColour(line);
  }
  return kBlack;
}

QVariant ReportRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return RowText(index.row());
  if (role == Qt::ForegroundRole) return QBrush(RowColour(index.row()));
  // Other roles get an empty value, which leaves the view to its defaults.
  return {};
}

}  // namespace trelmox
