// A viewer list with its header.
#include "ui/report_panel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "ui/report_text.h"

namespace trelmox {
namespace {

// Rows are 14 pixels high at the list's first font size; larger fonts get the room they need.
constexpr int kRowHeight = 14;

class FixedRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(qMax(kRowHeight, QFontMetrics(option.font).height()));
    return size;
  }
};

}  // namespace

ReportPanel::ReportPanel(ReportSide side, const QColor& headerColour, QWidget* parent)
    : QWidget(parent) {
  model_ = new ReportRowModel(side, this);
  header_ = new QLabel(this);
  header_->setAutoFillBackground(true);
  header_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  header_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  QPalette palette = header_->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  palette.setColor(QPalette::WindowText, headerColour);
  header_->setPalette(palette);

  list_ = new QListView(this);
  list_->setModel(model_);
  list_->setItemDelegate(new FixedRowDelegate(list_));
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setWordWrap(false);
  list_->setTextElideMode(Qt::ElideNone);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header_);
  layout->addWidget(list_, 1);
  SetFontSize(8);
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPanel::TopRowChanged);
}

void ReportPanel::SetFontSize(int pointSize) {
  QFont font = ListFont(pointSize);
  list_->setFont(font);
  header_->setFont(font);
  // Uniform row sizes are measured once; a new font needs them measured again.
  list_->setUniformItemSizes(false);
  list_->setUniformItemSizes(true);
  list_->doItemsLayout();
}

int ReportPanel::FontSize() const { return list_->font().pointSize(); }

int ReportPanel::SelectedRow() const {
  QModelIndexList selected = list_->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.front().row();
}

void ReportPanel::SelectRow(int row) {
  QModelIndex index = model_->index(row, 0);
  if (!index.isValid()) return;
  list_->setCurrentIndex(index);
  list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  list_->scrollTo(index);
}

int ReportPanel::TopRow() const { return list_->verticalScrollBar()->value(); }

void ReportPanel::SetTopRow(int row) { list_->verticalScrollBar()->setValue(row); }

}  // namespace trelmox
