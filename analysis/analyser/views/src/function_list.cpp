// The function list's document, its report list, the CSV export and the
// ruled printing.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <sys/stat.h>

#include "kzanalyser/function_list.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/graph_painter.h"
#include "kzanalyser/item_views.h"
#include "kzanalyser/paths.h"
#include "kzprint/print.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"

namespace kzanalyser {

namespace {

// The file error cause of an errno (the platform's file exception causes).
int CauseOf(int error) {
  // ExportCsv passes its errno through here before it reports a failure. A write that returns zero
  // bytes is set to ENOSPC there and so arrives as 13. An errno not listed becomes 1.
  switch (error) {
    case ENOENT: return 2;
    case ENAMETOOLONG: case ENOTDIR: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: case EISDIR: return 5;
    case ENOSPC: case EDQUOT: return 13;
    case EIO: return 10;
    default: return 1;
  }
}

std::string Trimmed(std::string s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

QString Q(const std::string& s) { return FromCp932(s); }

}  // namespace

// Both tables are indexed by column, 0 to 6, in the order of the cases in CellText and Sort. A new
// column needs an entry in each and in kMax of Print, and the literal 7s and 6s raised.
const int CFuncListViewEx::kWidths[7] = {90, 150, 90, 90, 90, 90, 90};
const int CFuncListViewEx::kHeaders[7] = {2016, 2194, 2568, 2569, 2878, 2879, 2880};

// ContextMenu keeps its menu on the stack, so the menu must be finished with when this returns;
// exec blocks until then.
void FunctionListHost::RunMenu(QMenu& menu, const QPoint& global) { menu.exec(global); }

// Rebuilds one row for each function that is not external. The call depths are reset before the
// loop, and reached_count is read after ComputeCallDepth has run for the function. The items of a
// view hold indices into rows, so an open view needs Fill after this. False means there is nothing
// to list.
bool CFunclistDoc::Open(AnalysisModel& model) {
  rows.clear();
  ResetCallDepths(model);
  for (auto& f : model.functions()) {
    if (f->flags & AnaFunction::kExternal) continue;
    FunctionRow r;
    r.func = f.get();
    r.callee_count = CountCallees(*f);
    r.caller_count = CountCallers(*f);
    r.is_root = f->callers.empty() ? 1 : 0;
    r.depth = ComputeCallDepth(model, *f);
    f->depth = r.depth;
    r.depth_path_count = f->reached_count;
    r.entry_count = f->item ? items::rd32(std::string_view(f->item, 32), 24) : 0;
    rows.push_back(r);
  }
  return !rows.empty();
}

std::string ShortSourceName(std::string_view name) {
  if (name.size() < 100) return std::string(name);
  // The character starts, so that no cut splits a double-byte character.
  std::vector<size_t> starts;
  for (size_t i = 0; i < name.size();) {
    starts.push_back(i);
    i += kzsys::sjis_is_lead(static_cast<uint8_t>(name[i])) && i + 1 < name.size() ? 2 : 1;
  }
  // A name of 120 bytes keeps bytes 0 to 44 and 75 to 119 around the dots, 93 in all. If a
  // double-byte character starts at 44, the head takes 46 bytes to hold it whole.
  size_t head = 45;
  for (size_t s : starts)
    if (s < 45 && s + 2 > 45 && kzsys::sjis_is_lead(static_cast<uint8_t>(name[s])) && s + 1 < name.size()) head = 46;
  size_t tail = name.size() - 45;
  // A tail that is not a character start is a second byte, so it steps back to its lead byte.
  if (!std::binary_search(starts.begin(), starts.end(), tail)) --tail;
  return std::string(name.substr(0, head)) + "..." + std::string(name.substr(tail));
}

// -1 stands for no value and gives an empty cell, while 0 is printed.
std::string CountText(int32_t n) { return n == -1 ? std::string() : std::to_string(n); }

CFuncListViewEx::CFuncListViewEx(CFunclistDoc& doc, CallGraphState& state, FunctionListHost& host, QWidget* parent)
    : QTreeWidget(parent), doc_(doc), state_(state), host_(host) {
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setUniformRowHeights(true);
  setColumnCount(7);
  QStringList headers;
  for (int id : kHeaders) headers << Q(host_.Text(id));
  setHeaderLabels(headers);
  for (int c = 0; c < 7; ++c) setColumnWidth(c, kWidths[c]);
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(false);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    // Fill and Sort take items out of the tree, which changes the selection. Without this guard a
    // rebuild could publish a selection the user never made.
    if (filling_) return;
    const QList<QTreeWidgetItem*> s = selectedItems();
    if (!s.isEmpty()) Select(s.front());
  });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
    if (state_.selected) host_.Request(32892, state_.selected);
  });
  setWindowTitle(Q(doc_.title));
  Fill();
}

std::string CFuncListViewEx::CellText(const FunctionRow& r, int column) const {
  switch (column) {
    case 0: {
      std::string name;
      FormatFunctionDisplayName(name, r.func->name, 100);
      return name;
    }
    case 1: return ShortSourceName(kzsys::shown_path_cp932(r.func->source_name));
    case 2: return CountText(r.callee_count);
    case 3: return CountText(r.depth);
    case 4: return CountText(r.caller_count);
    case 5: return CountText(r.depth_path_count);
    case 6: return CountText(r.entry_count);
    default: return {};
  }
}

// index is the position on screen, which filtering and sorting change; the item's user data holds
// the row's place in the document. The pointer is good only until rows is changed.
const FunctionRow* CFuncListViewEx::RowAt(int index) const {
  QTreeWidgetItem* it = topLevelItem(index);
  if (!it) return nullptr;
  const auto at = it->data(0, Qt::UserRole).toULongLong();
  return at < doc_.rows.size() ? &doc_.rows[at] : nullptr;
}

void CFuncListViewEx::Fill() {
  filling_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  clear();
  const QIcon root_icon = style()->standardIcon(QStyle::SP_ArrowUp);
  const QIcon other_icon = style()->standardIcon(QStyle::SP_FileIcon);
  QList<QTreeWidgetItem*> items;
  for (size_t i = 0; i < doc_.rows.size(); ++i) {
    const FunctionRow& r = doc_.rows[i];
    if (roots_only_ && r.is_root == 0) continue;
    auto* it = new QTreeWidgetItem;
    for (int c = 0; c < 7; ++c) it->setText(c, Q(CellText(r, c)));
    it->setIcon(0, r.is_root ? root_icon : other_icon);
    it->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
    items.push_back(it);
  }
  addTopLevelItems(items);
  Sort();
  QApplication::restoreOverrideCursor();
  filling_ = false;
}

// Callers set filling_ first, because the items leave the tree and return, which drops the
// selection. The key is column * 16, plus 1 for descending: 33 is column 2 descending, while 3
// leaves low at 3 and is not valid.
void CFuncListViewEx::Sort() {
  const int column = sort_key_ / 16, low = sort_key_ % 16;
  const bool valid = column >= 0 && column <= 6 && (low == 0 || low == 1);
  const bool descending = low == 1;
  std::vector<QTreeWidgetItem*> items;
  while (topLevelItemCount() > 0) items.push_back(takeTopLevelItem(0));
  auto row = [this](QTreeWidgetItem* it) -> const FunctionRow& {
    return doc_.rows[it->data(0, Qt::UserRole).toULongLong()];
  };
  auto by_name = [&](const FunctionRow& a, const FunctionRow& b) {
    std::string x = a.func->name, y = b.func->name;
    for (char& ch : x) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : y) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return x.compare(y);
  };
  auto number = [](const FunctionRow& r, int c) {
    switch (c) {
      case 2: return r.callee_count;
      case 3: return r.depth;
      case 4: return r.caller_count;
      case 5: return r.depth_path_count;
      default: return r.entry_count;
    }
  };
  // A stable sort: equal rows (and every row under a key that names no
  // column) keep the document's order.
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* pa, QTreeWidgetItem* pb) {
    if (!valid) return false;
    const FunctionRow &a = row(pa), &b = row(pb);
    int cmp;
    if (column == 0) cmp = by_name(a, b);
    else if (column == 1) {
      std::string x(a.func->source_name), y(b.func->source_name);
      for (char& ch : x) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      for (char& ch : y) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      cmp = x.compare(y);
    } else {
      const int32_t na = number(a, column), nb = number(b, column);
      // Descending turns the numbers round; equal numbers stay by name.
      if (na != nb) return descending ? na > nb : na < nb;
      return by_name(a, b) < 0;
    }
    // Both forms are false when cmp is 0, as stable_sort requires for equal items.
    return descending ? cmp > 0 : cmp < 0;
  });
  for (QTreeWidgetItem* it : items) addTopLevelItem(it);
}

// Sorts by the stored direction, then flips it for the next click. With directions_[2] at 0, one
// click on column 2 gives key 32 and the next 33. A click on another column sets it back to 0, so
// column 2 starts ascending again.
void CFuncListViewEx::ColumnClick(int c) {
  if (c < 0 || c > 6) return;
  sort_key_ = c * 16 + directions_[c];
  for (int i = 0; i < 7; ++i)
    if (i != c) directions_[i] = 0;
  directions_[c] ^= 1;
  filling_ = true;
  Sort();
  filling_ = false;
}

// Publishes the row's function in the call graph state. All three fields are set before the graph
// is told, so it finds them complete.
void CFuncListViewEx::Select(QTreeWidgetItem* item) {
  const FunctionRow& r = doc_.rows[item->data(0, Qt::UserRole).toULongLong()];
  state_.selected = r.func;
  state_.selection_source = 4;
  state_.selection_changed = true;
  if (host_.GraphOpen()) host_.GraphSelectionChanged();
}

bool CFuncListViewEx::CommandEnabled(uint32_t id) const {
  switch (id) {
    case 33014: case 33015: return host_.GraphOpen() && !selectedItems().isEmpty();
    case 33020: return state_.selected != nullptr;
    case 32892: return !selectedItems().isEmpty();
    default: return true;
  }
}

// True means the id belongs to this view, even when there was nothing to do; false marks an id it
// does not know.
bool CFuncListViewEx::OnCommand(uint32_t id) {
  switch (id) {
    case 33014: case 33015:
      if (host_.GraphOpen()) host_.GraphCommand(id == 33014 ? 32905 : 32904);
      return true;
    case 33016:
      // A repeated choice is ignored, since Fill would drop the current sort and selection only to
      // show the same rows.
      if (roots_only_) {
        roots_only_ = 0;
        sort_key_ = 0;
        Fill();
      }
      return true;
    case 33017:
      if (!roots_only_) {
        roots_only_ = 1;
        sort_key_ = 3;  // names no column: the document's order
        Fill();
      }
      return true;
    case 33020:
      if (state_.selected) host_.Request(33020, state_.selected);
      return true;
    case 32892: {
      const QList<QTreeWidgetItem*> s = selectedItems();
      if (s.isEmpty()) return true;
      host_.Request(32892, doc_.rows[s.front()->data(0, Qt::UserRole).toULongLong()].func);
      return true;
    }
    case 33050: case 57603: {
      // 57603 saves the list too, to the file chosen.
      std::string base = GetFileNameFromPath(host_.ProjectFile());
      const size_t dot = base.rfind('.');
      // Only the last dot counts: demo.prj is offered as demo_list.csv, and a.b.prj as
      // a.b_list.csv.
      if (dot != std::string::npos) base.resize(dot);
      std::string proposed = base + "_list.csv";
      if (proposed.size() > 260) proposed.resize(260);
      std::string path;
      if (!host_.CsvFileName(proposed, path)) return true;
      ExportCsv(Trimmed(path));
      return true;
    }
    default: return false;
  }
}

void CFuncListViewEx::ContextMenu(const QPoint& global) {
  QMenu menu(this);
  const bool graph = host_.GraphOpen();
  const QList<QTreeWidgetItem*> s = selectedItems();
  auto add = [&](uint32_t id) {
    std::string t = host_.Text(static_cast<int>(id));
    const size_t nl = t.find('\n');
    // Of a text in two parts, split by a newline, the menu takes the second.
    if (nl != std::string::npos) t = t.substr(nl + 1);
    QAction* a = menu.addAction(Q(t));
    // The id travels with the action; the triggered connection below reads it back for OnCommand.
    a->setData(id);
    return a;
  };
  if (graph) {
    for (uint32_t id : {33014u, 33015u}) {
      QAction* a = add(id);
      if (s.isEmpty()) {
        a->setEnabled(false);
      } else {
        std::string name;
        FormatFunctionDisplayName(name, doc_.rows[s.front()->data(0, Qt::UserRole).toULongLong()].func->name, 100);
        a->setText(a->text() + "(" + Q(name) + ")");
      }
    }
    menu.addSeparator();
  }
  QAction* all = add(33016);
  all->setCheckable(true);
  all->setChecked(!roots_only_);
  QAction* roots = add(33017);
  roots->setCheckable(true);
  roots->setChecked(roots_only_ != 0);
  menu.addSeparator();
  add(33020)->setEnabled(!s.isEmpty());
  add(32892)->setEnabled(!s.isEmpty());
  menu.addSeparator();
  add(33050);
  connect(&menu, &QMenu::triggered, this, [this](QAction* a) { OnCommand(a->data().toUInt()); });
  host_.RunMenu(menu, global);
}

void CFuncListViewEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    QTreeWidgetItem* it = itemAt(event->position().toPoint());
    right_item_ = it ? indexOfTopLevelItem(it) : -1;
  }
  QTreeWidget::mousePressEvent(event);
}

void CFuncListViewEx::contextMenuEvent(QContextMenuEvent* event) { ContextMenu(event->globalPos()); }

// Writes what is on screen: the rows left by the filter, in their sorted order. Each line starts
// with an extra column that holds * for a root and is otherwise empty; its heading is text 2886.
std::string CFuncListViewEx::CsvText() const {
  std::string t = doc_.title + "\n" + host_.Text(2886) + ",";
  for (int c = 0; c < 7; ++c) t += host_.Text(kHeaders[c]) + (c < 6 ? "," : "");
  t += "\n";
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const FunctionRow* r = RowAt(i);
    if (!r) continue;
    t += std::string(r->is_root == 1 ? "*" : "") + ",";
    const std::string name = CellText(*r, 0);
    // A comma in the name would split the cell, so f(a,b) is written as "f(a,b)".
    t += (name.find(',') != std::string::npos ? "\"" + name + "\"" : name) + ",";
    for (int c = 1; c < 7; ++c) t += CellText(*r, c) + (c < 6 ? "," : "");
    t += "\n";
  }
  return t;
}

// Writes to a temporary file and renames it over the target only when writing and closing went
// well, so a failed write leaves an existing file as it was. Returns 1 on success and 0 after
// reporting an error.
int CFuncListViewEx::ExportCsv(const std::string& native_path) {
  const std::string text = CsvText();
  const size_t slash = native_path.rfind('/');
  // The temporary file sits in the target's directory because rename does not work across file
  // systems. A bare file name uses the current directory.
  std::string temp = (slash == std::string::npos ? std::string(".") : native_path.substr(0, slash)) + "/.csvXXXXXX";
  int error = 0;
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = errno;
  } else {
    for (size_t at = 0; at < text.size() && error == 0;) {
      // write may take only part of the text, so the loop goes on from at. A return of 0 becomes
      // an error, or the loop might never end.
      const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
      if (n <= 0) error = n < 0 ? errno : ENOSPC;
      else at += static_cast<size_t>(n);
    }
    // close can report a write error that was held back until now. An earlier error is kept, as it
    // came first.
    if (::close(fd) != 0 && error == 0) error = errno;
    // mkstemp gives access to the owner only; 0644 lets others read the file.
    if (error == 0) ::chmod(temp.c_str(), 0644);
    if (error == 0 && std::rename(temp.c_str(), native_path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temp.c_str());
  }
  if (error == 0) return 1;
  struct Prompts : AnaPrompts {
    FunctionListHost& h;
    explicit Prompts(FunctionListHost& host) : h(host) {}
    int Box(int kind, int id, const std::string& text) override { return h.Box(kind, id, text); }
  } prompts(host_);
  ReportFileException(CauseOf(error), native_path, prompts, [this](int id) { return host_.Text(id); }, true);
  return 0;
}

// Prints the rows on screen as a ruled table in three stages: measure the columns in bytes, cut
// each row into lines, then draw page by page. Returns the number of pages, or 0 when the document
// cannot be started.
int CFuncListViewEx::Print(kzprint::PrintSurface& surface, bool japanese) {
  static const size_t kMax[7] = {30, 30, 20, 15, 15, 15, 15};
  struct Line {
    std::string cells[7];
    int count = 0;  // lines of the row, on its first line
    int image = -1;
    bool header = false;
  };
  // The cells of each row as printed: Name and SourceName whole, the
  // counts as shown.
  std::vector<std::array<std::string, 7>> table;
  std::vector<int> images;
  std::array<std::string, 7> head;
  for (int c = 0; c < 7; ++c) head[static_cast<size_t>(c)] = host_.Text(kHeaders[c]);
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const FunctionRow* r = RowAt(i);
    if (!r) continue;
    std::array<std::string, 7> cells;
    cells[0] = r->func->name;
    cells[1] = kzsys::shown_path_cp932(r->func->source_name);
    for (int c = 2; c < 7; ++c) cells[static_cast<size_t>(c)] = CellText(*r, c);
    table.push_back(cells);
    images.push_back(r->is_root ? 0 : 1);
  }
  size_t width[7];
  for (size_t c = 0; c < 7; ++c) {
    width[c] = head[c].size();
    for (auto& cells : table) width[c] = std::max(width[c], cells[c].size());
    // If the longest name has 48 bytes, column 0 is still only 30 wide and the name is split over
    // lines. The minimum of 1 covers a column whose cells are all empty.
    width[c] = std::max<size_t>(1, std::min(width[c], kMax[c]));
  }
  std::vector<Line> lines;
  auto add_row = [&](const std::array<std::string, 7>& cells, int image, bool header) {
    std::vector<std::string> pieces[7];
    size_t tall = 1;
    for (size_t c = 0; c < 7; ++c) {
      pieces[c] = SplitTextToWidth(cells[c], static_cast<int>(width[c]) + 1);
      tall = std::max(tall, pieces[c].size());
    }
    for (size_t k = 0; k < tall; ++k) {
      Line l;
      for (size_t c = 0; c < 7; ++c) {
        std::string t = k < pieces[c].size() ? pieces[c][k] : std::string();
        if (t.size() > 100) t.resize(100);
        // Pads each cell with blanks to its column's width. The heading cells depend on this,
        // because the borders are measured from them.
        t.resize(std::max(t.size(), width[c]), ' ');
        l.cells[c] = t;
      }
      if (k == 0) {
        l.count = static_cast<int>(tall);
        l.image = image;
      }
      l.header = header;
      lines.push_back(l);
    }
  };
  // The heading goes in first, so lines is never empty and lines[0] can serve to measure the
  // borders.
  add_row(head, -1, true);
  for (size_t i = 0; i < table.size(); ++i) add_row(table[i], images[i], false);

  const int dpi = surface.caps(kzprint::kLogPixelsY);
  std::string face = host_.Text(2525);
  // Points to pixels: 9 points at 600 dpi are 75 pixels, and 8 points give 66, rounded down.
  const int height = japanese ? (9 * dpi) / 72 : (8 * dpi) / 72;
  if (!surface.start_doc(doc_.title)) return 0;
  const kzprint::FontSpec regular{face, height, 0, 400, false}, bold{face, height, 0, 700, false};
  const kzprint::FontSpec old = surface.select_font(regular);
  const kzprint::Metrics m = surface.metrics();
  const int H = m.height, W = std::max(1, m.ave_width);
  const int left = 5 * W, per_line = surface.caps(kzprint::kHorzRes) / W, top = 3 * H;
  // Each line takes H + 5 pixels, and 5 lines are kept back for the title, top margin and page
  // number. With 6600 pixels and H = 75 that is 82 - 5 = 77. The minimum of 1 avoids a division by
  // zero below.
  const int L = std::max(1, surface.caps(kzprint::kVertRes) / (H + 5) - 5);
  const int pages = static_cast<int>(lines.size()) / L + 1;
  const std::string title = "[" + doc_.title + "]";
  std::vector<int> borders{left};
  // Each border is the last one plus the measured cell and two average characters, which makes 8
  // borders for 7 columns. The regular font must be selected by now, as the measured width depends
  // on it.
  for (size_t c = 0; c < 7; ++c) borders.push_back(borders.back() + surface.extent(lines[0].cells[c]) + 2 * W);
  for (int page = 1; page <= pages; ++page) {
    surface.start_page();
    surface.select_font(regular);
    surface.text(std::max(0, (per_line / 2 - static_cast<int>(title.size()) / 2) * W), H, title);
    const std::string number = "page" + std::to_string(page);
    const int digits = static_cast<int>(std::to_string(pages).size());
    surface.text((per_line / 2 - (digits + 5) / 2) * W, (L + 1) * (H + 5) + 3 * H + 4, number);
    const size_t from = static_cast<size_t>(L) * static_cast<size_t>(page - 1);
    const size_t to = std::min(lines.size(), static_cast<size_t>(L) * static_cast<size_t>(page));
    for (size_t i = from; i < to; ++i) {
      const Line& l = lines[i];
      const int y = top + static_cast<int>(i - from) * (H + 5);
      if (l.count > 0) {
        // Rules above and below the row, as far as the page allows.
        const int rows = std::min<int>(l.count, static_cast<int>(to - i));
        // A row of 3 lines that starts on the last line of a page has rows = 1, so its lower rule
        // is drawn at the end of that page.
        surface.line(borders.front(), y, borders.back(), y);
        surface.line(borders.front(), y + rows * (H + 5), borders.back(), y + rows * (H + 5));
      }
      for (int b : borders) surface.line(b, y, b, y + H + 5);
      surface.select_font(l.header && page == 1 ? bold : regular);
      for (size_t c = 0; c < 7; ++c) {
        const int x = borders[c] + 4 + (c == 0 ? 2 * W + 4 : 0);
        surface.text(x, y + 2, l.cells[c]);
      }
      // Only the first line of a data row has an image: 0 for a root, 1 for the rest. The marker
      // is 2 * W high unless that would pass the line, and then it stops 2 pixels short of the
      // line's end.
      if (l.image >= 0) surface.fill_rect(left + 4, y + 2, left + 4 + 2 * W, y + 2 + 2 * W > y + H + 5 ? y + H + 3 : y + 2 + 2 * W,
                                          l.image == 0 ? 0x00C000 : 0x808080);
    }
    surface.end_page();
  }
  surface.select_font(old);
  surface.end_doc();
  return pages;
}

}  // namespace kzanalyser
