// The logic chart window.
#include "kzanalyser/logic_view.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <ctime>

#include "kzanalyser/graph_painter.h"
#include "kzprint/print.h"
#include "kzsys/text.h"
#include "kzui/strings.h"

namespace kzanalyser {

namespace {

QString Ui(const char* english, const char* japanese) {
  return kzui::ui_language() == kzui::Language::japanese ? QString::fromUtf8(japanese) : QString::fromUtf8(english);
}

// The chart on the window: texts in code page 932.
class QtLogicPainter : public LogicPainter {
 public:
  // The painter is held by reference, so it must outlive this object; paintEvent keeps both on its
  // stack for one paint.
  explicit QtLogicPainter(QPainter& p) : p_(p) {}
  void Text(int32_t x, int32_t y, std::string_view text, uint32_t rgb) override {
    p_.setPen(QColor::fromRgb(rgb));
    // The chart gives the top of the text cell while drawText wants the baseline, so the ascent is
    // added: y 16 with an ascent of 11 draws at 27.
    p_.drawText(x, y + p_.fontMetrics().ascent(), FromCp932(text));
  }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width) override {
    p_.setPen(QPen(QColor(0, 0, 255), width));
    p_.drawLine(x1, y1, x2, y2);
  }
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b, int width) override {
    p_.setPen(QPen(QColor(0, 0, 255), width));
    p_.setBrush(Qt::NoBrush);
    // A QRect built from two points includes both corners, so r and b are lowered by one: l 10 and
    // r 20 give a box 10 wide.
    p_.drawEllipse(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
  }

 private:
  QPainter& p_;
};

// The chart on a printed page, moved down by the head's 72 units.
class PrintLogicPainter : public LogicPainter {
 public:
  // The head's text sits at y 0 in a font 48 high, so a dy of 72 leaves 24 units between it and
  // the chart.
  PrintLogicPainter(kzprint::PrintSurface& s, int dy) : s_(s), dy_(dy) {}
  void Text(int32_t x, int32_t y, std::string_view text, uint32_t rgb) override {
    s_.text_color(rgb);
    s_.text(x, y + dy_, text);
  }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width) override {
    s_.select_pen(0, width, 0x0000FF);
    s_.line(x1, y1 + dy_, x2, y2 + dy_);
  }
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b, int width) override {
    // Drawn as its box's outline on the surfaces without ellipses.
    s_.select_pen(0, width, 0x0000FF);
    s_.rectangle(l, t + dy_, r, b + dy_);
  }

 private:
  kzprint::PrintSurface& s_;
  int dy_;
};

// The pitch must be fixed, as the view turns columns into pixels with a single cell width. The
// size is in pixels, not points, so the screen's DPI doesn't scale it.
QFont ChartFont() {
  QFont f(kzui::ui_language() == kzui::Language::japanese ? QString::fromUtf8("ＭＳ 明朝") : QStringLiteral("Courier New"));
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPixelSize(13);
  return f;
}

}  // namespace

CLogicFindDlg::CLogicFindDlg(QWidget* parent) : kzui::Dialog(parent) {
  setObjectName("704");
  setWindowTitle(Ui("Find in the Logic Chart", "ロジックチャートの検索"));
}

// The ids 825, 831 and 830 tie these controls to Rules and do_data_exchange, which look them up by
// number; change them in all three places.
void CLogicFindDlg::build() {
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(Ui("Fi&nd what:", "検索する文字列(&N):"), this), 0, 0);
  auto* edit = new QLineEdit(this);
  kzui::set_control_id(edit, 825);
  edit->setMinimumWidth(220);
  layout->addWidget(edit, 0, 1);
  auto* ident = new QCheckBox(Ui("As an &identifier", "識別子として検索(&I)"), this);
  kzui::set_control_id(ident, 831);
  layout->addWidget(ident, 1, 1);
  auto* mc = new QCheckBox(Ui("Match &case", "大文字と小文字を区別する(&C)"), this);
  kzui::set_control_id(mc, 830);
  layout->addWidget(mc, 2, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  buttons->addStretch();
  layout->addLayout(buttons, 0, 2, 3, 1);
  connect(ident, &QCheckBox::toggled, this, [this] { Rules(); });
}

bool CLogicFindDlg::on_init_dialog() {
  const bool ok = kzui::Dialog::on_init_dialog();
  // toggled fires only on a change, so a box that starts unchecked would never run Rules by
  // itself.
  Rules();
  kzui::find_control(this, 825)->setFocus();
  return ok;
}

void CLogicFindDlg::Rules() {
  auto* ident = kzui::find_control_as<QCheckBox>(this, 831);
  auto* mc = kzui::find_control_as<QCheckBox>(this, 830);
  // With language 0 the case box is left alone; with 1 an identifier search disables it but keeps
  // its check mark.
  if (ident && mc && language == 1) mc->setEnabled(!ident->isChecked());
}

void CLogicFindDlg::do_data_exchange(kzui::DataExchange& dx) {
  kzui::ddx_text(dx, 825, text);
  kzui::ddx_check(dx, 831, identifier);
  kzui::ddx_check(dx, 830, match_case);
}

// The view owns the document but only refers to the host, which must outlive it. The font has to
// be on the viewport before Loaded, which measures it.
CLogicView::CLogicView(std::unique_ptr<CLogicDoc> doc, const std::string& database, LogicHost& host, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(std::move(doc)), database_(database), host_(host) {
  viewport()->setFont(ChartFont());
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  Loaded();
}

void CLogicView::Loaded() {
  // The cell size is measured once and kept over later reloads; both values are at least 1, so the
  // divisions by them hold.
  if (cw_ == 0) {
    const QFontMetrics m(viewport()->font());
    cw_ = std::max(1, m.averageCharWidth());
    lh_ = m.height() + 1;
  }
  left_ = 0;
  top_ = 0;
  visible_ = lh_ > 0 ? viewport()->height() / lh_ : 0;
  // A start line within the first screen leaves the chart at its top, else it becomes the top row:
  // with 30 rows visible, row 12 gives 0 and row 45 gives 45, which Ranges may still lower.
  if (const LogicLine* s = doc_->start_line()) top_ = s->row < visible_ ? 0 : s->row;
  Ranges();
  viewport()->update();
}

void CLogicView::Ranges() {
  if (lh_ == 0) return;
  visible_ = viewport()->height() / lh_;
  // Four rows past the end may be scrolled in: 100 rows with 30 visible give a highest top row of
  // 74. The columns get 28 to spare in the same way.
  max_top_ = std::max(0, doc_->row_count() - visible_ + 4);
  top_ = std::min(top_, max_top_);
  max_left_ = std::max(0, doc_->max_width() - viewport()->width() / cw_ + 28);
  left_ = std::min(left_, max_left_);
  // Setting a range or value calls scrollContentsBy. Without this flag it would read back the
  // shifted value and lose the low bits: top row 21 at shift 1 is stored as 10 and would come back
  // as 20.
  moving_bars_ = true;
  const int shift = doc_->scroll_shift();
  verticalScrollBar()->setRange(0, max_top_ >> shift);
  verticalScrollBar()->setPageStep(std::max(1, visible_ >> shift));
  verticalScrollBar()->setValue(top_ >> shift);
  horizontalScrollBar()->setRange(0, max_left_);
  horizontalScrollBar()->setPageStep(8);
  horizontalScrollBar()->setValue(left_);
  moving_bars_ = false;
}

void CLogicView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Ranges();
}

void CLogicView::ScrollRows(int32_t step) {
  // The step is cut to what is left in its direction, so top_ stays within 0 and max_top_: a step
  // of -30 from row 3 moves by -3.
  if (step < 0) step = -std::min(-step, top_);
  else step = std::min(step, max_top_ - top_);
  if (step == 0) return;
  top_ += step;
  moving_bars_ = true;
  verticalScrollBar()->setValue(top_ >> doc_->scroll_shift());
  moving_bars_ = false;
  viewport()->update();
}

void CLogicView::ScrollColumns(int32_t step) {
  if (step < 0) step = -std::min(-step, left_);
  else step = std::min(step, max_left_ - left_);
  if (step == 0) return;
  left_ += step;
  moving_bars_ = true;
  horizontalScrollBar()->setValue(left_);
  moving_bars_ = false;
  viewport()->update();
}

// The pixel deltas are ignored and the base isn't called; the new position is read from the bars,
// and the scroll methods repaint if it differs.
void CLogicView::scrollContentsBy(int, int) {
  if (moving_bars_) return;
  // The thumb: whole rows (the value shifted back) and columns.
  ScrollRows((verticalScrollBar()->value() << doc_->scroll_shift()) - top_);
  ScrollColumns(horizontalScrollBar()->value() - left_);
}

void CLogicView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp: ScrollRows(-visible_); return;
    case Qt::Key_PageDown: ScrollRows(visible_); return;
    case Qt::Key_Up: ScrollRows(-1); return;
    case Qt::Key_Down: ScrollRows(1); return;
    case Qt::Key_Left: ScrollColumns(-1); return;
    case Qt::Key_Right: ScrollColumns(1); return;
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

// Draws the window's current rows with another painter and cell size. The extra row covers one cut
// off at the lower edge.
void CLogicView::DrawRows(LogicPainter& p, int32_t cw, int32_t lh) const {
  const int32_t rows = lh > 0 ? viewport()->height() / lh : 0;
  doc_->Draw(p, cw, lh, top_, top_ + rows + 1, left_, top_);
}

void CLogicView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.setFont(viewport()->font());
  QtLogicPainter painter(p);
  const QRect clip = event->rect();
  // Only the rows touching the clip are asked for: with a row height of 16, a clip from 40 to 79
  // gives top_ + 2 to top_ + 5.
  doc_->Draw(painter, cw_, lh_, top_ + clip.top() / lh_, top_ + clip.bottom() / lh_ + 1, left_, top_);
}

void CLogicView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    RightPress(event->pos(), event->globalPosition().toPoint());
    return;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void CLogicView::RightPress(const QPoint& at, const QPoint& global) {
  // Stored before the menu call, since a command chosen there may reach SearchCommand, which turns
  // this point into a row and column.
  click_x_ = at.x();
  click_y_ = at.y();
  host_.ContextMenu(global);
}

void CLogicView::mouseDoubleClickEvent(QMouseEvent* event) {
  // SearchCommand proposes search_text when no word lies under the last right press, so a double
  // click brings back the text last found.
  doc_->search_text = doc_->last_found_text;
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}

bool CLogicView::CommandEnabled(uint32_t id) const {
  if (id == 32923 || id == 32924) return doc_->hit_group_count() > 0;
  return true;
}

bool CLogicView::CommandChecked(uint32_t id) const {
  switch (id) {
    case 32918: return doc_->show_plain != 0;
    // The mask holds what is hidden, so a set bit means unchecked; OnCommand flips the same bits.
    case 32917: return !(doc_->hide_mask & 0x02);
    case 32922: return !(doc_->hide_mask & 0x01);
    default: return false;
  }
}

void CLogicView::ShowCurrentHit() {
  const int32_t row = doc_->current_row();
  // A hit already on screen doesn't move the chart. With top row 20 and 30 visible, rows 20 to 49
  // stay put and row 50 becomes the new top; Ranges then brings the bars in line.
  if (row >= 0 && (row < top_ || row > top_ + visible_ - 1)) {
    top_ = std::min(row, max_top_);
    Ranges();
  }
  viewport()->update();
}

void CLogicView::SearchCommand() {
  // The word under the last right press, else the last search text.
  const int32_t column = click_x_ / std::max(1, cw_) + left_, row = click_y_ / std::max(1, lh_) + top_;
  std::string word = doc_->WordAt(row, column);
  if (word.empty()) word = doc_->search_text;
  CLogicFindDlg d(this);
  d.text = FromCp932(word);
  d.identifier = doc_->identifier_mode;
  d.match_case = doc_->match_case;
  d.language = doc_->language_mark == 'C' ? 0 : 1;
  if (d.do_modal() != kzui::kIdOk) return;
  std::string text;
  // Text that can't be converted to code page 932 is searched as its UTF-8 bytes instead.
  if (!kzsys::utf8_to_sjis(d.text.toStdString(), text)) text = d.text.toStdString();
  doc_->search_text = text;
  doc_->identifier_mode = d.identifier;
  doc_->match_case = d.match_case;
  if (doc_->Search(row) > 0) ShowCurrentHit();
  else viewport()->update();
}

int CLogicView::Print(kzprint::PrintSurface& surface, bool japanese) {
  kzprint::FontSpec font;
  font.face = japanese ? "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E" : "Courier New";  // ＭＳ ゴシック
  font.height = 48;
  const kzprint::FontSpec old = surface.select_font(font);
  const int cw = std::max(1, surface.metrics().ave_width);
  // Three rows a page are kept back for the head and foot: a height of 6600 gives 137 - 3 = 134
  // chart rows, so 300 rows take 3 pages. An empty chart still prints one.
  const int per_page = std::max(1, surface.caps(kzprint::kVertRes) / 48 - 3);
  const int pages = doc_->row_count() / per_page + 1;
  const int right = surface.caps(kzprint::kHorzRes), bottom = surface.caps(kzprint::kVertRes);
  // A job that doesn't start returns 0 pages, with the surface's former font put back as on the
  // normal way out.
  if (!surface.start_doc(windowTitle().toStdString())) {
    surface.select_font(old);
    return 0;
  }
  char stamp[32];
  const time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%a %b %d %H:%M:%S %Y", std::localtime(&now));
  for (int p = 1; p <= pages; ++p) {
    surface.start_page();
    char page[16];
    // Even a ten-digit number fits: 4 letters, 10 digits and the end byte make 15 of the 16.
    std::snprintf(page, sizeof page, "page%4d", p);
    surface.text(right - surface.extent(page), 0, page);
    surface.text(right - surface.extent(stamp), bottom - 48, stamp);
    if (p == 1) surface.text(0, 0, doc_->function_name() + "(" + doc_->source_path() + ")");
    surface.text(0, bottom - 48, host_.Text(2000));
    PrintLogicPainter painter(surface, 72);
    const int32_t first = (p - 1) * per_page;
    // The page's first row is also the drawing origin, so each page starts at the top; column 0
    // ignores the window's sideways scrolling.
    doc_->Draw(painter, cw, 48, first, p * per_page - 1, 0, first);
    surface.end_page();
  }
  surface.end_doc();
  surface.select_font(old);
  return pages;
}

// False means the id isn't handled here. The three display switches break out to the reload below,
// while the others return at once and so keep the scroll position.
bool CLogicView::OnCommand(uint32_t id) {
  switch (id) {
    case 57607: case 57608: case 57609:
      return kzprint::RunPrintCommand(
          id, window(), kzui::ui_language() != kzui::Language::japanese, [this](kzprint::PrintSurface& s) { Print(s, kzui::ui_language() == kzui::Language::japanese); },
          [this](bool on) { host_.FramePrinting(on); });
    case 32918: doc_->show_plain = !doc_->show_plain; break;
    case 32917: doc_->hide_mask ^= 0x02; break;
    case 32922: doc_->hide_mask ^= 0x01; break;
    case 32889: case 32896: SearchCommand(); return true;
    case 32923: case 32924:
      if (doc_->NextGroup(id == 32924) >= 0) ShowCurrentHit();
      return true;
    default: return false;
  }
  // The lines must be rebuilt before Loaded, which takes the row count, width and start line from
  // the document and resets the scroll position.
  doc_->LoadLogicLines();
  Loaded();
  return true;
}

}  // namespace kzanalyser
