// A viewer list with its header.
#include "ui/report_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <memory>
#include <utility>

#include "ui/column_glyphs.h"
#include "ui/report_text.h"
#include "ui/screen_colours.h"
#include "ui/viewer_parts.h"

namespace trelmox {
namespace {

// Rows are 14 pixels high at the list's first font size; larger fonts get the room they need.
constexpr int kRowHeight = 14;
// All rows share the first row's size, so each is made as wide as the widest row can be: the
// row number, two blanks and a report line of at most 132 characters with room to spare.
constexpr int kWidestRowCharacters = 150;
// The list lays out its rows in batches between events, so the first screens show before a
// report of millions of rows is laid out (about 25 ns a row, all of it before the first paint
// otherwise). A batch is far more rows than a screen holds, and few enough to keep the window
// answering while the rest is laid out.
constexpr int kRowsPerLayoutBatch = 50000;

// The changed characters stand on a stronger shade of the colour the row is drawn in: its text
// colour laid over the row's ground, so a palette that changes the one changes the other.
QColor MarkShade(const QColor& ink, const QColor& ground) {
  constexpr qreal kInk = 0.3;
  return QColor::fromRgbF(ground.redF() + (ink.redF() - ground.redF()) * kInk,
                          ground.greenF() + (ink.greenF() - ground.greenF()) * kInk,
                          ground.blueF() + (ink.blueF() - ground.blueF()) * kInk);
}

// Fills the marked columns; cell: the first column's box (its left, the row's top, one column's
// width, the row's height).
void DrawMarks(QPainter& painter, const ColumnMarks& marks, const QColor& shade, QRectF cell) {
  for (const MarkedColumns& mark : marks)
    painter.fillRect(QRectF(cell.left() + mark.first * cell.width(), cell.top(),
                            (mark.end - mark.first) * cell.width(), cell.height()),
                     shade);
}

// Rows are drawn as the style draws an item without its text (background, selection, focus),
// and then the text at the list font's columns, where the style's text layout would give each
// character the advance of whatever font it came from.
class FixedRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QFontMetrics metrics(option.font);
    size.setHeight(qMax(kRowHeight, metrics.height()));
    size.setWidth(
        qMax(size.width(), metrics.horizontalAdvance(QLatin1Char('X')) * kWidestRowCharacters));
    return size;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = std::exchange(item.text, QString());
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (text.isEmpty()) return;

    if (!glyphs_ || !glyphs_->Draws(item.font, *painter->device()))
      glyphs_ = std::make_unique<ColumnGlyphs>(item.font, *painter->device());
    // The text stands where the style puts an item's single line: inside the focus frame's
    // margin, centred in the row's height.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget)
                         .adjusted(margin, 0, -margin, 0);
    QFontMetricsF metrics(item.font, painter->device());
    const QRect line =
        QStyle::alignedRect(item.direction, item.displayAlignment,
                            QSize(textRect.width(), qCeil(metrics.height())), textRect);
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled)  ? QPalette::Disabled
                                       : !(item.state & QStyle::State_Active) ? QPalette::Inactive
                                                                              : QPalette::Normal;
    const bool selected = item.state & QStyle::State_Selected;
    const QColor ink =
        item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    painter->setClipRect(textRect, Qt::IntersectClip);
    if (const auto* rows = qobject_cast<const ReportRowModel*>(index.model())) {
      const QColor ground =
          item.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
      DrawMarks(*painter, rows->RowMarks(index.row()), MarkShade(ink, ground),
                QRectF(line.left(), item.rect.top(), glyphs_->Advance(), item.rect.height()));
    }
    painter->setPen(ink);
    glyphs_->Draw(*painter, QPointF(line.left(), line.top() + metrics.ascent()), text);
    painter->restore();
  }

 private:
  // Made again when the font size combo or the screen changes the font.
  mutable std::unique_ptr<ColumnGlyphs> glyphs_;
};

}  // namespace

ReportHeader::ReportHeader(const QColor& textColour, QWidget* parent) : QFrame(parent) {
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  colours.setColor(QPalette::WindowText, textColour);
  setPalette(colours);
}

void ReportHeader::setText(const QString& text) {
  text_ = text;
  update();
}

void ReportHeader::SetOffset(int across) {
  offset_ = across;
  update();
}

QSize ReportHeader::sizeHint() const {
  return {100, fontMetrics().height() + 2 * frameWidth() + 2};
}

void ReportHeader::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  QRect inside = contentsRect().adjusted(2, 0, 0, 0);
  painter.setClipRect(inside);
  painter.setPen(
      ReadableOn(palette().color(QPalette::WindowText), palette().color(QPalette::Window)));
  painter.drawText(inside.translated(-offset_, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

ReportPanel::ReportPanel(ReportSide side, const QColor& headerColour, QWidget* parent)
    : QWidget(parent) {
  model_ = new ReportRowModel(side, this);
  header_ = new ReportHeader(headerColour, this);

  list_ = new QListView(this);
  list_->setModel(model_);
  list_->setItemDelegate(new FixedRowDelegate(list_));
  list_->setUniformItemSizes(true);
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(kRowsPerLayoutBatch);
  // Shift with a click or the arrows, and Ctrl+A, select several rows for copying.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setToolTip(QString::fromLatin1(kRowListKeysHint));
  list_->installEventFilter(this);
  model_->SetPalette(list_->palette());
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
  // The header belongs to the list: it moves sideways with the rows.
  connect(list_->horizontalScrollBar(), &QScrollBar::valueChanged, header_,
          &ReportHeader::SetOffset);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ReportPanel::SelectionChanged);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &ReportPanel::SelectionChanged);
}

bool ReportPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_) {
    // The list's own copy takes the cursor row alone.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
      CopySelectedLines();
      return true;
    }
    // The list hears of a new palette after its parents, once it holds the new colours.
    if (event->type() == QEvent::PaletteChange) {
      model_->SetPalette(list_->palette());
      list_->viewport()->update();
    }
  }
  return QWidget::eventFilter(watched, event);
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
  const QItemSelectionModel* selection = list_->selectionModel();
  const QModelIndex current = selection->currentIndex();
  if (current.isValid() && selection->isSelected(current)) return current.row();
  int first = -1;
  for (const QItemSelectionRange& range : selection->selection())
    if (first < 0 || range.top() < first) first = range.top();
  return first;
}

std::vector<int> ReportPanel::SelectedRows() const {
  std::vector<std::pair<int, int>> ranges;
  for (const QItemSelectionRange& range : list_->selectionModel()->selection())
    ranges.emplace_back(range.top(), range.bottom());
  std::sort(ranges.begin(), ranges.end());
  std::vector<int> rows;
  for (auto [top, bottom] : ranges)
    for (int row = std::max(top, rows.empty() ? top : rows.back() + 1); row <= bottom; ++row)
      rows.push_back(row);
  return rows;
}

void ReportPanel::LayOutThrough(int row) {
  const QModelIndex index = model_->index(row, 0);
  if (!index.isValid() || list_->visualRect(index).isValid()) return;
  // The rows beyond the batches laid out so far have no place yet: the rest is laid out now.
  list_->setLayoutMode(QListView::SinglePass);
  list_->doItemsLayout();
  list_->setLayoutMode(QListView::Batched);
}

void ReportPanel::SelectRow(int row, bool centre) {
  QModelIndex index = model_->index(row, 0);
  if (!index.isValid()) return;
  LayOutThrough(row);
  // Rows are wider than the list, so only their height tells whether one is in view: the view's
  // own test takes the row's width and would scroll a row already in view. The list is
  // scrolled before the cursor moves, whose own scrolling then finds the row in view.
  const QRect shown = list_->visualRect(index);
  if (shown.top() < 0 || shown.bottom() >= list_->viewport()->height())
    list_->scrollTo(
        index, centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
  // The view's own setting of the cursor also starts the range that Shift extends; the row is
  // then selected alone even while Shift is held (Shift+F3).
  list_->setCurrentIndex(index);
  list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

void ReportPanel::SelectAsIn(const ReportPanel& other) {
  const int rows = model_->rowCount();
  QItemSelection selection;
  for (const QItemSelectionRange& range : other.list_->selectionModel()->selection()) {
    const int bottom = std::min(range.bottom(), rows - 1);
    if (range.top() <= bottom)
      selection.select(model_->index(range.top(), 0), model_->index(bottom, 0));
  }
  // The view's own setting of the cursor starts the range that a later Shift extends here, as
  // the click or the key in the other list started it there.
  const QModelIndex current = model_->index(other.list_->currentIndex().row(), 0);
  if (current.isValid()) {
    LayOutThrough(current.row());
    list_->setCurrentIndex(current);
  }
  list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ReportPanel::CopySelectedLines() const {
  const ReportList* report = model_->Report();
  if (report == nullptr) return;
  QString text;
  for (int row : SelectedRows()) {
    text += DecodeReportBytes(report->Line(static_cast<std::size_t>(row)));
    text += QLatin1Char('\n');
  }
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

int ReportPanel::TopRow() const { return list_->verticalScrollBar()->value(); }

void ReportPanel::SetTopRow(int row) {
  if (row > list_->verticalScrollBar()->maximum()) LayOutThrough(model_->rowCount() - 1);
  list_->verticalScrollBar()->setValue(row);
}

}  // namespace trelmox
