// The message list's windows: the owner-drawn report list, the message
// list view over the model, its frame in the message bar and its printing.
#include "kzchkui/msg_list_view.h"
#include "kzchkui/option_dialogs.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <climits>

#include "kzchk/app.h"
#include "kzchk/messages.h"
#include "kzchkui/frame.h"
#include "kzprint/print.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzchkui {

namespace {

// Fixes the column order name, line, code, text, folder. CMsgListModel::data treats the last
// column as the folder and sizes its field table from this count, so a new column has to be added
// there too.
constexpr int kColumns = 5;
// The header texts have consecutive ids from here, 65272 to 65276, reached by adding the column
// number.
constexpr int kFirstHeader = 65272;

// The row measure of the list: the height the view chose.
class RowDelegate : public QStyledItemDelegate {
 public:
  // The view becomes the delegate's QObject parent and so deletes it; the cast is there because a
  // parent has to be non-const.
  explicit RowDelegate(const CListViewEx* view) : QStyledItemDelegate(const_cast<CListViewEx*>(view)), view_(view) {}
  // The style still decides the width; the height is the view's, read at the moment of layout, so
  // a font change needs a new layout to show.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), view_->row_height()};
  }

 private:
  const CListViewEx* view_;
};

// Columns 1 and 2, the line and the code, stand at the right. Cells and headers both ask here,
// which keeps them lined up.
Qt::Alignment AlignmentOf(int column) {
  return (column == 1 || column == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

// Chops characters from the end until the rest, the dots and the offset fit. With 10 pixels a
// character, dots of 30, width 100 and offset 12, ten characters need 112, so five stay: 50 + 30 +
// 12 = 92. One character is kept even if it does not fit.
QString MakeShortString(const QString& text, int width, int offset, const std::function<int(const QString&)>& extent) {
  static const QString dots = QStringLiteral("...");
  // An empty text has nothing to cut.
  if (text.isEmpty() || extent(text) + offset <= width) return text;
  QString s = text;
  const int dots_width = extent(dots);
  while (s.size() > 1 && extent(s) + dots_width + offset > width) s.chop(1);
  return s + dots;
}

// Reads the face and size from the "Window" section, under JF keys for Japanese resources and EF
// keys otherwise. The 2 is added to the EF size alone: its default 8 gives 10, while the JF
// default stays 9.
ListFont MessageListFont(kzchk::CheckerApp& app, int dpi) {
  const bool ja = app.japanese_resources;
  kzsettings::Profile& p = app.profile();
  ListFont f;
  f.face = kzui::cp932_to_qstring(
      p.get_string_cp932("Window", ja ? "JFNameMsg" : "EFNameMsg", kzui::qstring_to_cp932(T(65139))));
  f.size = ja ? p.get_int("Window", "JFSizeMsg", 9) : p.get_int("Window", "EFSizeMsg", 8) + 2;
  f.pixels = RowHeightOf(f.size, dpi);
  return f;
}

// --- CListViewEx -----------------------------------------------------------------------

CListViewEx::CListViewEx(kzchk::CheckerApp& app, QWidget* parent)
    : QTreeView(parent), app_(app), delegate_(new RowDelegate(this)) {
  // Report form, rows of one height drawn by the view.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Lets the tree measure one row and use its height for the rest, which holds because RowDelegate
  // gives the same height for every index.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::Box);
  setItemDelegate(delegate_);
  setAcceptDrops(true);
  // In a scroll area the pointer is over the viewport, so that has to accept drops as well as the
  // view.
  viewport()->setAcceptDrops(true);
  // DrawItem marks the row under a drag itself, through drop_row_, in place of Qt's indicator.
  setDropIndicatorShown(false);
  const QPalette pal = palette();
  text_ = pal.color(QPalette::Text);
  text_bk_ = pal.color(QPalette::Base);
  bk_ = pal.color(QPalette::Base);
}

CListViewEx::~CListViewEx() = default;

int CListViewEx::dpi() const { return logicalDpiY(); }

// Reads the font settings afresh and applies them. row_height_ has to be set before doItemsLayout,
// because that makes the tree ask the delegate for heights again. The pixel size is held at 1 or
// more since QFont refuses zero and below.
void CListViewEx::MeasureItem() {
  font_ = MessageListFont(app_, dpi());
  QFont f(font_.face);
  f.setPixelSize(std::max(1, font_.pixels));
  f.setWeight(QFont::Normal);
  setFont(f);
  row_height_ = RowHeightOf(font_.size, dpi());
  doItemsLayout();
}

void CListViewEx::SetTextColor(const QColor& c) {
  text_ = c;
  viewport()->update();
}
void CListViewEx::SetTextBkColor(const QColor& c) {
  text_bk_ = c;
  viewport()->update();
}
// Goes through the palette, so Qt fills the area outside the rows with it. The rows keep text_bk_,
// which has its own setter.
void CListViewEx::SetBkColor(const QColor& c) {
  bk_ = c;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, c);
  setPalette(pal);
}

// Notes the width that DrawItem stretches the row bar to when client_width_selection is set.
void CListViewEx::resizeEvent(QResizeEvent* event) {
  client_width_ = viewport()->width();
  QTreeView::resizeEvent(event);
}

// The selection bar and the focus rectangle both depend on hasFocus(), so gaining or losing focus
// repaints the whole viewport.
void CListViewEx::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  viewport()->update();
}
void CListViewEx::focusOutEvent(QFocusEvent* event) {
  QTreeView::focusOutEvent(event);
  viewport()->update();
}

// DrawItem compares the drawn text with this capped one, so a text that lost characters only to
// the cap does not count as shortened.
QString CListViewEx::ColumnText(int row, int column) const {
  // Item texts are at most 259 characters.
  return model()->index(row, column).data(Qt::DisplayRole).toString().left(259);
}

// Gives one entry per column, which lets DrawItem index it by column, or an empty vector without a
// model or for a row out of range.
std::vector<QString> CListViewEx::DrawnTexts(int row) const {
  std::vector<QString> out;
  if (!model() || row < 0 || row >= model()->rowCount()) return out;
  const QFontMetrics fm(font());
  auto extent = [&fm](const QString& s) { return fm.horizontalAdvance(s); };
  for (int c = 0; c < model()->columnCount(); ++c) {
    const QString t = ColumnText(row, c);
    // The offsets 4 and 12 are twice the insets 2 and 6 that DrawItem leaves beside the text;
    // change them together.
    out.push_back(c > 0 && t.isEmpty() ? t : MakeShortString(t, columnWidth(c), c == 0 ? 4 : 12, extent));
  }
  return out;
}

// A row under a drag looks selected whatever the focus; a really selected one shows it only with
// the focus or with keep_selection.
bool CListViewEx::DrawnSelected(int row) const {
  if (row == drop_row_) return true;
  return selectionModel() && selectionModel()->isRowSelected(row, QModelIndex()) && (hasFocus() || keep_selection);
}

// A row of -1 means no highlight, and rows past the end become -1. An unchanged row returns early,
// so moving a drag within one row repaints nothing.
void CListViewEx::SetDropHighlight(int row) {
  if (!model() || row >= model()->rowCount()) row = -1;
  if (row == drop_row_) return;
  drop_row_ = row;
  viewport()->update();
}

// Only drags carrying URLs are taken. The row is marked for the eye alone: dropEvent passes the
// files on without it.
void CListViewEx::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return event->ignore();
  event->acceptProposedAction();
  const QModelIndex at = indexAt(event->position().toPoint());
  SetDropHighlight(at.isValid() ? at.row() : -1);
}

void CListViewEx::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasUrls()) return event->ignore();
  event->acceptProposedAction();
  const QModelIndex at = indexAt(event->position().toPoint());
  SetDropHighlight(at.isValid() ? at.row() : -1);
}

void CListViewEx::dragLeaveEvent(QDragLeaveEvent* event) {
  SetDropHighlight(-1);
  event->accept();
}

// Qt sends no leave event after a drop, so the highlight has to be cleared here too.
void CListViewEx::dropEvent(QDropEvent* event) {
  SetDropHighlight(-1);
  event->acceptProposedAction();
  // The files are the main frame's, as if dropped on it.
  if (CMainFrame* f = main_frame()) f->DropFiles(DroppedFilePaths(*event->mimeData()));
}

// Replaces the tree's own row painting entirely; the delegate is left with measuring.
void CListViewEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  DrawItem(painter, option, index);
}

void CListViewEx::DrawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row();
  const bool selected = DrawnSelected(row);
  const int columns = model()->columnCount();
  const int left = columnViewportPosition(0);
  int right = columnViewportPosition(columns - 1) + columnWidth(columns - 1);
  // Widens the bar but does not narrow it: columns ending at 500 in a viewport of 640 give 640,
  // columns ending at 900 stay at 900.
  if (client_width_selection) right = std::max(right, client_width_);
  const QRect labels(left, option.rect.top(), right - left, option.rect.height());
  const QPalette& pal = palette();
  painter->save();
  painter->setFont(font());
  if (selected) {
    painter->fillRect(labels, pal.color(QPalette::Highlight));
    painter->setPen(pal.color(QPalette::HighlightedText));
  } else {
    painter->fillRect(labels, text_bk_);
    painter->setPen(text_);
  }
  const std::vector<QString> texts = DrawnTexts(row);
  for (int c = 0; c < columns; ++c) {
    const QString& t = texts[static_cast<size_t>(c)];
    if (c > 0 && t.isEmpty()) continue;
    const int x = columnViewportPosition(c), w = columnWidth(c);
    // A shortened text is drawn from the left, whatever its column's alignment, so that its
    // beginning stays in place.
    const bool cut = t != ColumnText(row, c);
    const int inset = c == 0 ? 2 : 6;
    const QRect r(x + inset, option.rect.top(), w - 2 * inset, option.rect.height());
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    if (c > 0 && !cut) align = Qt::Alignment(model()->index(row, c).data(Qt::TextAlignmentRole).toInt());
    painter->drawText(r, static_cast<int>(align) | Qt::TextSingleLine | Qt::TextDontClip, t);
  }
  // The focus rectangle follows the current index, not the selection, and surrounds the whole bar.
  if (hasFocus() && currentIndex().isValid() && currentIndex().row() == row) {
    QStyleOptionFocusRect fr;
    fr.initFrom(this);
    fr.rect = labels;
    fr.backgroundColor = selected ? pal.color(QPalette::Highlight) : text_bk_;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, painter, this);
  }
  painter->restore();
}

// --- the model -------------------------------------------------------------------------

CMsgListModel::CMsgListModel(kzchk::MessageList& list, std::function<QString(int)> header)
    : list_(list), header_(std::move(header)) {}

// Rows have no children; a valid parent has to give 0, or the tree would find the list again below
// each row.
int CMsgListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.count(); }
int CMsgListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant CMsgListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= list_.count()) return {};
  if (role == Qt::TextAlignmentRole) return static_cast<int>(AlignmentOf(index.column()));
  if (role != Qt::DisplayRole) return {};
  const kzchk::MessageRecord& r = list_.rows()[static_cast<size_t>(index.row())];
  // The folder as the person's path; the message file keeps its stored form.
  if (index.column() == kColumns - 1) return kzui::stored_path_to_qstring(r.folder);
  // In column order; the folder has already returned above, so the index stays within these four.
  const std::string* fields[kColumns - 1] = {&r.name, &r.line, &r.code, &r.text};
  return kzui::cp932_to_qstring(*fields[index.column()]);
}

QVariant CMsgListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole) return header_(kFirstHeader + section);
  if (role == Qt::TextAlignmentRole) return static_cast<int>(AlignmentOf(section));
  return {};
}

// The rows live in list_, so nothing happens between the two calls. They make attached views drop
// their indexes and selection and read the counts again.
void CMsgListModel::Reset() {
  beginResetModel();
  endResetModel();
}

// --- CMsgListView ----------------------------------------------------------------------

CMsgListView::CMsgListView(kzchk::CheckerApp& app, QWidget* parent)
    : CListViewEx(app, parent), model_(new CMsgListModel(app.messages, [](int id) { return T(id); })) {
  model_->setParent(this);
  setObjectName(QString::number(kMsgListViewId));
  kzui::set_control_id(this, kMsgListViewId);
  setModel(model_);
  header()->setSectionsClickable(false);
  header()->setSortIndicatorShown(false);
  // A stretched last column would follow the window's width, and SaveColumnWidths would store that
  // instead of the chosen width.
  header()->setStretchLastSection(false);
  // The callback holds this view, so the destructor has to take it back: the list belongs to the
  // app.
  app_.messages.changed = [this] { ListChanged(); };
  MeasureItem();
  // Has to follow setModel, since the header has no sections to size before that.
  OnInitialUpdate();
}

CMsgListView::~CMsgListView() {
  SaveColumnWidths();
  app_.messages.changed = nullptr;
}

void CMsgListView::OnInitialUpdate() {
  const QFontMetrics fm(header()->font());
  for (int i = 0; i < kColumns; ++i) {
    // Keys run from MsgColumn1 to MsgColumn5. A 0, stored or by default, means the header text's
    // width plus 30.
    int w = app_.profile().get_int("Window", "MsgColumn" + std::to_string(i + 1), 0);
    if (w == 0) w = fm.horizontalAdvance(T(kFirstHeader + i)) + 30;
    setColumnWidth(i, w);
  }
  initialised_ = true;
}

// Writes nothing until OnInitialUpdate has set the widths, so stored values are not replaced by
// Qt's defaults.
void CMsgListView::SaveColumnWidths() {
  if (!initialised_) return;
  for (int i = 0; i < kColumns; ++i)
    app_.profile().write_int("Window", "MsgColumn" + std::to_string(i + 1), columnWidth(i));
}

// The highlight goes first because its row number refers to the old rows; the parent fits the view
// after the model has been reset.
void CMsgListView::ListChanged() {
  SetDropHighlight(-1);
  model_->Reset();
  if (fit_parent) fit_parent();
  viewport()->update();
}

void CMsgListView::ReloadFont() {
  MeasureItem();
  if (fit_parent) fit_parent();
}

// A point off the rows gives -1, which the message list and the callback are told as well.
int CMsgListView::SelectAt(const QPoint& point) {
  const QModelIndex at = indexAt(point);
  const int row = at.isValid() ? at.row() : -1;
  app_.messages.SelectRow(row);
  if (selected) selected(row);
  return row;
}

void CMsgListView::JumpAt(const QPoint& point) {
  const int row = SelectAt(point);
  if (row >= 0) app_.messages.JumpToRow(row);
}

// Runs for the right button too, so the message list knows the row before a context menu opens on
// it.
void CMsgListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) SelectAt(event->position().toPoint());
  CListViewEx::mousePressEvent(event);
}

void CMsgListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) JumpAt(event->position().toPoint());
  CListViewEx::mouseDoubleClickEvent(event);
}

std::vector<uint32_t> CMsgListView::MenuCommands(int submenu) {
  // On a row: its number's commands first; the bar's own always.
  if (submenu == 0) return {32905, 0, 57607, 57609, 0, 32842, 32888};
  return {32845, 32906, 32907, 32905, 0, 57607, 57609, 0, 32842, 32888};
}

// Takes the position back to viewport coordinates, which indexAt expects, and passes 1 for a row
// or 0 for empty space, the numbers MenuCommands distinguishes.
void CMsgListView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex at = indexAt(viewport()->mapFromGlobal(event->globalPos()));
  if (context_menu) context_menu(at.isValid() ? 1 : 0, event->globalPos());
}

// True means the command was dealt with, even when there is no printer or the dialog was
// cancelled; false leaves it to the caller. 57607 asks first, 57608 prints straight to the default
// printer.
bool CMsgListView::Command(uint32_t id) {
  if (id == 57607 || id == 57608) {
    std::unique_ptr<kzprint::PrinterSurface> surface = kzprint::PrinterSurface::default_printer();
    if (!surface) {
      kzui::message_box(T(65344), T(57344), kzui::kMbOk, this);
      return true;
    }
    if (id == 57607) {
      kzprint::PrintRequest request;
      request.english = !app_.japanese_resources;
      const std::optional<kzprint::PrintChoice> choice = kzprint::print_dialogs().run(this, request, &surface->printer());
      if (!choice) return true;
      // A page range prints only those pages (their numbers as in the whole).
      if (choice->range == kzprint::PrintChoice::kPages) {
        // A negative end leaves the range open: from 3 to -1 prints page 3 and everything after
        // it.
        Print(*surface, choice->from, choice->to < 0 ? INT_MAX : choice->to);
        return true;
      }
    }
    Print(*surface);
    return true;
  }
  if (id == 57609) {
    std::unique_ptr<QPrintPreviewDialog> preview = MakePreview();
    kzui::run_modal(preview.get());
    return true;
  }
  return false;
}

// The dialog asks for its pages through paintRequested, and Print lays the list out anew at each
// request. The handler uses this view, which therefore has to outlive the dialog.
std::unique_ptr<QPrintPreviewDialog> CMsgListView::MakePreview() {
  auto preview = std::make_unique<QPrintPreviewDialog>(this);
  preview->setObjectName("57609");
  preview->setWindowTitle(T(65343));
  QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(), [this](QPrinter* printer) {
    std::unique_ptr<kzprint::PrinterSurface> surface = kzprint::PrinterSurface::attached(*printer);
    Print(*surface);
  });
  return preview;
}

int CMsgListView::PrintToFile(const std::string& path) {
  std::unique_ptr<kzprint::PrinterSurface> surface = kzprint::PrinterSurface::pdf(path, 300);
  return Print(*surface);
}

namespace {
// A print line cut into pieces no wider than width, character by
// character (a code page 932 pair stays whole).
std::vector<std::string> BreakLine(const std::string& text, int width, const kzprint::PrintSurface& s) {
  // With 10 units a character and a width of 35, "ABCDE" becomes "ABC" and "DE". An empty text
  // still gives one empty piece.
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // Bytes 0x81 to 0x9F and 0xE0 to 0xFC lead a pair; one at the very end of the text is taken
    // alone.
    const size_t n = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < text.size() ? 2 : 1;
    const std::string next = cur + text.substr(i, n);
    // A character wider than the width gets a piece of its own, so no empty pieces arise and the
    // loop always advances.
    if (!cur.empty() && s.extent(next) > width) {
      out.push_back(cur);
      cur = text.substr(i, n);
    } else {
      cur = next;
    }
    i += n;
  }
  out.push_back(cur);
  return out;
}
}  // namespace

// Returns the page count of the whole list, even if only a range was printed, or 0 if the document
// could not be started.
int CMsgListView::Print(kzprint::PrintSurface& s, int from, int to) {
  const int dpi = s.caps(kzprint::kLogPixelsY), horz = s.caps(kzprint::kHorzRes), vert = s.caps(kzprint::kVertRes);
  // Millimetres to device units, 25.4 to the inch, in whole numbers: 15 mm at 300 dpi is 45000 /
  // 254 = 177.
  auto mm = [dpi](int n) { return n * dpi * 10 / 254; };
  const int left = mm(15), right = mm(10), top = mm(10), bottom = mm(20);
  const int width = std::max(1, horz - left - right), height = std::max(1, vert - top - bottom);
  const int fh = dpi / 9;  // 8 points
  kzprint::FontSpec heading{kzui::qstring_to_cp932(T(65347)), fh, 0, 700, false};
  kzprint::FontSpec body{kzui::qstring_to_cp932(T(65342)), fh, 0, 400, false};
  if (!s.start_doc(kzui::qstring_to_cp932(T(65343)))) return 0;
  // Has to come before measuring: the line height and the widths in BreakLine are taken from the
  // selected font.
  s.select_font(body);
  const int lh = std::max(1, s.metrics().height);
  // Every row's five texts joined by blanks, cut at the printable width.
  std::vector<std::string> lines;
  const kzchk::MessageList& list = app_.messages;
  for (const kzchk::MessageRecord& r : list.rows()) {
    const std::string native = kzsys::to_native(r.folder);
    // A folder without a native form is printed as stored.
    const std::string folder = native.empty() ? r.folder : kzsys::message_form(native);
    const std::string joined = r.name + " " + r.line + " " + r.code + " " + r.text + " " + folder;
    for (std::string& piece : BreakLine(joined, width, s)) lines.push_back(std::move(piece));
  }
  // The body below the heading's five lines and above the footer's two.
  const int per_page = std::max(1, height / lh - 7);
  // Rounds up: height 2000 and line height 40 leave 50 - 7 = 43 lines a page, so 100 lines take 3
  // pages. An empty list still prints one page with heading and footer.
  const int pages = std::max(1, (static_cast<int>(lines.size()) + per_page - 1) / per_page);
  size_t next = 0;
  for (int page = 1; page <= pages; ++page) {
    if (page < from || page > to) {
      // Skipped pages use up their lines too, so a range shows the same text and numbers as in the
      // full print.
      next = std::min(lines.size(), next + static_cast<size_t>(per_page));
      continue;
    }
    s.start_page();
    s.rectangle(30, 30, horz - 30, vert - 30);
    s.select_font(heading);
    s.text(left, top + 2 * lh, kzui::qstring_to_cp932(T(65343)));
    const std::string number = kzui::qstring_to_cp932(T(65345).arg(page).arg(pages));
    s.text(horz - right - s.extent(number), top + 2 * lh, number);
    s.line(left, top + 4 * lh, horz - right, top + 4 * lh);
    // Back to the font the lines were broken with; in the bold heading font they could run past
    // the margin.
    s.select_font(body);
    for (int n = 0; n < per_page && next < lines.size(); ++n, ++next) s.text(left, top + (5 + n) * lh, lines[next]);
    // Placed by the page's capacity, not by the lines printed, so the footer keeps its place on a
    // short last page.
    const int rule = top + lh * (per_page + 5);
    s.line(left, rule, horz - right, rule);
    const std::string footer = kzui::qstring_to_cp932(T(65348));
    s.text(horz - right - s.extent(footer), rule + lh, footer);
    s.end_page();
  }
  s.end_doc();
  return pages;
}

// --- CMsgFrame ------------------------------------------------------------------------

CMsgFrame::CMsgFrame(kzchk::CheckerApp& app, QWidget* parent)
    : QFrame(parent), app_(app), view_(new CMsgListView(app, this)) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // Set only after the view is built, which is why the view tests fit_parent before calling it.
  view_->fit_parent = [this] { Fit(); };
}

void CMsgFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // No layout is used: the view is placed by hand, 2 pixels inside the frame's edge, and Fit has
  // to use the same margins.
  view_->setGeometry(rect().adjusted(2, 2, -2, -2));
}

bool CMsgFrame::event(QEvent* event) {
  if (event->type() == kReloadFontEvent) {
    ReloadFont();
    return true;
  }
  return QFrame::event(event);
}

// An empty list leaves the view as it is, and fits_ counts only the calls that got past that test.
void CMsgFrame::Fit() {
  if (!app_.messages.has_items()) return;
  ++fits_;
  view_->viewport()->update();
  view_->setGeometry(rect().adjusted(2, 2, -2, -2));
}

}  // namespace kzchkui
