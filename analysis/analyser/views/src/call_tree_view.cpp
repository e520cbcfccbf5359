// The call tree window over the call tree's entries.
#include "kzanalyser/call_tree_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "kzanalyser/globals.h"
#include "kzanalyser/graph_painter.h"
#include "kzanalyser/resource_pictures.h"
#include "kzprint/print.h"
#include "kzui/strings.h"
#include "kzsys/text.h"

namespace kzanalyser {

namespace {

// The item's data: its index in the tree's entries, its picture number, and its text as CP932
// bytes. The bytes are kept because the visible text has been converted and the rest of the
// program compares CP932.
constexpr int kRoleEntry = Qt::UserRole, kRoleImage = Qt::UserRole + 1, kRoleText = Qt::UserRole + 2;

std::string ItemCp932(const QTreeWidgetItem* item) {
  std::string t = item->data(0, kRoleText).toByteArray().toStdString();
  if (t.size() > 260) t.resize(260);
  return t;
}

// A printf-style message with its texts in place of the "%s" holes.
std::string Filled(std::string msg, std::initializer_list<std::string> args) {
  // The search goes on after the inserted text, so a "%s" inside a function name is not filled.
  // Extra texts are ignored and extra holes stay as they are.
  size_t from = 0;
  for (const std::string& a : args) {
    const size_t at = msg.find("%s", from);
    if (at == std::string::npos) break;
    msg.replace(at, 2, a);
    from = at + a.size();
  }
  return msg;
}

bool Calls(const AnaFunction* a, const AnaFunction* b) {
  for (const AnaFunction* c : a->callees)
    if (c == b) return true;
  return false;
}

// Changes ASCII letters byte by byte, without a locale. FindNext treats both the item text and the
// search text this way, so equal bytes stay equal.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

QIcon CallTreeImage(int index) {
  // The image list's bitmaps in the order of its images.
  static const int kBitmaps[8] = {304, 303, 302, 301, 307, 306, 308, 310};
  // The mask keeps the index within the eight entries. Picture 6 is used by the top item;
  // CallTree::Image does not return it.
  return ResourceIcon(kBitmaps[index & 7]);
}

CGraphTView::CGraphTView(AnalysisModel& model, CallLevelLayout& layout, CallGraphState& state, CallTreeHost& host,
                         QWidget* parent)
    : QTreeWidget(parent), model_(model), layout_(layout), state_(state), host_(host) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setIconSize(QSize(16, 16));
  show_external_ = state_.show_external;
  connect(this, &QTreeWidget::currentItemChanged, this, [this] {
    // Filling or clearing the tree also changes the current item. The flag keeps those changes
    // from being taken for a selection by the user.
    if (!filling_) Selected();
  });
}

bool CGraphTView::OnInitialUpdate() {
  // On -1 the user gets the message and the tree is not filled, so top_ may be unset in the other
  // methods, which test for it.
  if (layout_.LayoutCallTree(nullptr, target_, 0, show_external_) == -1) {
    host_.Box(0x40, kMsgNoAnalysisLoaded, host_.Text(kMsgNoAnalysisLoaded));
    return false;
  }
  Fill();
  return true;
}

// The layout has to run first, because Fill reads the levels it leaves in target_.
void CGraphTView::Rebuild() {
  layout_.LayoutCallTree(nullptr, target_, 0, show_external_);
  Fill();
}

void CGraphTView::Fill() {
  // Set before clear(), which can change the current item, and released only once the new tree
  // stands.
  filling_ = true;
  clear();
  items_.clear();
  top_ = nullptr;
  right_flag_ = false;
  pressed_ = nullptr;
  // clear() deletes the items, so every pointer kept to one must be dropped with them, including
  // the targets of the last right click.
  pressed_item_ = recursion_target_ = detail_target_ = last_found_ = nullptr;
  // Static, because first is a reference and needs a list to refer to when the layout gave no
  // callee level.
  static const std::vector<AnaLevelEntry> kNone;
  const std::vector<AnaLevelEntry>& first =
      target_.callee_levels && !target_.callee_levels->empty() ? target_.callee_levels->front().entries : kNone;
  tree_.Build(first, show_external_);
  const std::string top_text = host_.Text(kTextCallTreeTop);
  top_ = new QTreeWidgetItem(this);
  top_->setText(0, FromCp932(top_text));
  // The top item has no entry behind it; -1 tells it apart from the others.
  top_->setData(0, kRoleEntry, -1);
  top_->setData(0, kRoleImage, 6);
  top_->setData(0, kRoleText, QByteArray::fromStdString(top_text));
  top_->setIcon(0, CallTreeImage(6));
  QFont bold = font();
  bold.setBold(true);
  top_->setFont(0, bold);
  items_.assign(tree_.entries().size(), nullptr);
  // The order lists a parent before its children, so the parent's item already exists when a child
  // asks for it. items_ is indexed by entry, not by serial.
  for (int32_t e : tree_.order()) {
    const CallTreeEntry& entry = tree_.entries()[static_cast<size_t>(e)];
    QTreeWidgetItem* parent = entry.parent < 0 ? top_ : items_[static_cast<size_t>(entry.parent)];
    auto* item = new QTreeWidgetItem(parent);
    const std::string text = tree_.ItemText(entry);
    const int image = CallTree::Image(entry);
    item->setText(0, FromCp932(text));
    item->setIcon(0, CallTreeImage(image));
    item->setData(0, kRoleEntry, e);
    item->setData(0, kRoleImage, image);
    item->setData(0, kRoleText, QByteArray::fromStdString(text));
    items_[static_cast<size_t>(e)] = item;
  }
  top_->setExpanded(true);
  filling_ = false;
  viewport()->update();
}

int32_t CGraphTView::EntryOf(const QTreeWidgetItem* item) const {
  return item ? item->data(0, kRoleEntry).toInt() : -1;
}

int CGraphTView::ImageOf(const QTreeWidgetItem* item) const { return item ? item->data(0, kRoleImage).toInt() : 0; }

void CGraphTView::Selected() {
  QTreeWidgetItem* item = currentItem();
  if (!item) return;
  // The function is found through the item's text. The top item, or a name the model doesn't have,
  // leaves the state unchanged.
  AnaFunction* f = FunctionOfItemText(model_, ItemCp932(item));
  if (!f) return;
  state_.selected = f;
  state_.highlight_mode = 4;
  state_.pending_scroll = true;
  // Comes after the state is set, so whoever reacts to the change reads the new function.
  host_.SelectionChanged();
}

void CGraphTView::SetShowExternal(bool show) {
  // Without a change nothing is rebuilt. A rebuild deletes the items and with them the last right
  // click and find position.
  if (show == show_external_) return;
  show_external_ = show;
  // Written to the shared state as well, so the comparison in UpdateCommand finds both equal and
  // does not rebuild again.
  state_.show_external = show;
  Rebuild();
  if (top_) setCurrentItem(top_);
}

void CGraphTView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    QTreeWidgetItem* item = itemAt(event->pos());
    // The press does not go on to the base class; RightPress handles the selection and the menu
    // itself.
    RightPress(item, event->globalPosition().toPoint());
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

// The menu was already shown by the press, so the event is taken here without a second one.
void CGraphTView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// Stores what the menu's commands will work on. ContextMenu comes last, since the enabled states
// depend on these fields.
void CGraphTView::RightPress(QTreeWidgetItem* item, const QPoint& global) {
  if (item && item != top_) {
    setCurrentItem(item);
    const int32_t e = EntryOf(item);
    // Any item but the top one carries a valid index, so no test for -1 is needed here.
    const CallTreeEntry& entry = tree_.entries()[static_cast<size_t>(e)];
    pressed_ = entry.func;
    pressed_item_ = item;
    recursion_target_ = entry.recursive_of >= 0 ? items_[static_cast<size_t>(entry.recursive_of)] : nullptr;
    detail_target_ = entry.detail_of >= 0 ? items_[static_cast<size_t>(entry.detail_of)] : nullptr;
    right_flag_ = true;
    host_.ContextMenu(11, global);
  } else {
    // pressed_ keeps its old value here; the cleared flag is what turns off the commands for a
    // pressed function.
    right_flag_ = false;
    filling_ = true;
    setCurrentItem(nullptr);
    clearSelection();
    filling_ = false;
    host_.ContextMenu(12, global);
  }
}

// Keep these numbers equal to the cases of OnCommand.
bool CGraphTView::HandlesCommand(uint32_t id) {
  switch (id) {
    case 32892: case 32908: case 32910: case 32983: case 33005: case 33006: case 33007: case 33008: case 32896:
    case 32923: case 32924: case 33011: case 33012: case 33020: case 32912: case 33029: case 33030: case 57607:
    case 57608: case 57609:
      return true;
    default: return false;
  }
}

// Not a pure query: for the externals switch it may rebuild the tree. OnCommand calls it first, so
// pointers to items must not be held across either.
CGraphTView::CmdState CGraphTView::UpdateCommand(uint32_t id) {
  CmdState s;
  const bool internal = right_flag_ && pressed_ && !(pressed_->flags & AnaFunction::kExternal);
  switch (id) {
    case 32892: case 32908: case 32910: case 32983: case 33011: case 33012: s.enabled = internal; break;
    case 33007: s.enabled = recursion_target_ != nullptr; break;
    case 33008: s.enabled = detail_target_ != nullptr; break;
    case 32923: case 32924: s.enabled = !search_text.empty(); break;
    case 33020: s.enabled = state_.selected && !(state_.selected->flags & AnaFunction::kExternal); break;
    case 32912: case 33029:
      // The program-wide value wins: the tree follows it at once.
      if (show_external_ != state_.show_external) SetShowExternal(state_.show_external);
      s.checked = show_external_;
      break;
    case 33030: s.enabled = topLevelItemCount() > 0; break;
    default: break;
  }
  return s;
}

void CGraphTView::ExpandAll(bool expand) {
  setUpdatesEnabled(false);
  std::vector<QTreeWidgetItem*> stack;
  // Pushed last to first, here and for the children below, so that items come off the stack in
  // display order.
  for (int i = topLevelItemCount(); i-- > 0;) stack.push_back(topLevelItem(i));
  while (!stack.empty()) {
    QTreeWidgetItem* it = stack.back();
    stack.pop_back();
    if (it->childCount() > 0) it->setExpanded(expand);
    for (int i = it->childCount(); i-- > 0;) stack.push_back(it->child(i));
  }
  setUpdatesEnabled(true);
  if (expand) {
    // After a right click the pressed item is kept in view; otherwise the top item is selected and
    // scrolled to.
    QTreeWidgetItem* to = right_flag_ && pressed_item_ ? pressed_item_ : top_;
    if (!right_flag_ && top_) setCurrentItem(top_);
    if (to) scrollToItem(to, QAbstractItemView::PositionAtTop);
  } else if (top_) {
    // The top item is opened again so that the first level stays visible after everything is
    // closed.
    top_->setExpanded(true);
    setCurrentItem(top_);
  }
}

// The next or previous item in display order, whether or not its branch is open. With a (holding c
// and d) and b under the top item, down from d climbs to a and gives b, and up from b gives d.
QTreeWidgetItem* CGraphTView::Step(QTreeWidgetItem* item, bool down) const {
  if (down) {
    if (item->childCount() > 0) return item->child(0);
    // Climbs until some ancestor has a next sibling. Reaching the top item means the tree is at
    // its end.
    for (QTreeWidgetItem* at = item; at && at != top_; at = at->parent()) {
      QTreeWidgetItem* parent = at->parent();
      if (!parent) return nullptr;
      const int i = parent->indexOfChild(at);
      if (i + 1 < parent->childCount()) return parent->child(i + 1);
    }
    return nullptr;
  }
  if (item == top_) return nullptr;
  QTreeWidgetItem* parent = item->parent();
  if (!parent) return nullptr;
  const int i = parent->indexOfChild(item);
  // The item shown just before is the last one deep inside the previous sibling, not that sibling
  // itself.
  if (i > 0) {
    QTreeWidgetItem* at = parent->child(i - 1);
    while (at->childCount() > 0) at = at->child(at->childCount() - 1);
    return at;
  }
  // The top item is never a result going up, so a search can't land on it.
  return parent == top_ ? nullptr : parent;
}

int CGraphTView::FindNext(bool down) {
  QTreeWidgetItem* selected = currentItem();
  QTreeWidgetItem* start = selected;
  // The current item is the start only while last_found_ is set; otherwise the search begins at
  // the top item. The start itself is not tested, so repeating a search moves on.
  if (!start || start == top_ || last_found_ == nullptr) start = top_;
  if (!start) return 0;
  const std::string wanted = match_case ? search_text : Upper(search_text);
  for (QTreeWidgetItem* at = Step(start, down); at; at = Step(at, down)) {
    // The whole item text is compared, so marks and sizes such as "(120)" can be found too.
    const std::string text = match_case ? ItemCp932(at) : Upper(ItemCp932(at));
    if (text.find(wanted) != std::string::npos) {
      setCurrentItem(at);
      last_found_ = at;
      return 1;
    }
  }
  host_.Box(0x40, kMsgTreeNotFound, Filled(host_.Text(kMsgTreeNotFound), {search_text}));
  if (selected) setCurrentItem(selected);
  // After a miss the next search starts from the top item again; this one does not wrap around.
  last_found_ = nullptr;
  return 0;
}

void CGraphTView::GoTo() {
  AnaFunction* chosen = host_.GoToFunction(pressed_);
  if (!chosen) return;
  // In each sibling list its first entry of the function; the last such
  // in depth-first order is selected.
  QTreeWidgetItem* pick = nullptr;
  std::vector<char> seen(tree_.entries().size() + 1, 0);
  for (int32_t e : tree_.order()) {
    const CallTreeEntry& entry = tree_.entries()[static_cast<size_t>(e)];
    if (entry.func != chosen) continue;
    // Sibling lists are numbered by their parent entry plus one, so the roots, with parent -1, use
    // place 0.
    const size_t list = static_cast<size_t>(entry.parent + 1);
    if (seen[list]) continue;
    seen[list] = 1;
    int32_t target = e;
    // A detail entry has no children of its own, so the selection goes to the entry where the
    // function is expanded.
    while (tree_.entries()[static_cast<size_t>(target)].detail_of >= 0)
      target = tree_.entries()[static_cast<size_t>(target)].detail_of;
    pick = items_[static_cast<size_t>(target)];
  }
  if (pick) {
    setCurrentItem(pick);
    scrollToItem(pick);
  }
}

// Needs two functions of which one calls the other directly, neither external. Each failed
// condition ends in a message and leaves the selection alone.
void CGraphTView::ArgumentCheck() {
  AnaFunction* pressed = pressed_;
  if (!pressed) return;
  AnaFunction* chosen = host_.SecondFunction(pressed, show_external_);
  if (!chosen) return;
  if (!Calls(pressed, chosen) && !Calls(chosen, pressed)) {
    host_.Box(0x40, kMsgNoDirectCall, Filled(host_.Text(kMsgNoDirectCall), {pressed->name, chosen->name}));
    return;
  }
  for (AnaFunction* f : {pressed, chosen})
    if (f->flags & AnaFunction::kExternal) {
      host_.Box(0x40, kMsgExternalInCheck, Filled(host_.Text(kMsgExternalInCheck), {f->name}));
      return;
    }
  // The caller first.
  AnaFunction* caller = Calls(pressed, chosen) ? pressed : chosen;
  AnaFunction* callee = caller == pressed ? chosen : pressed;
  // The request carries only the callee, so the caller is put into the shared state before it.
  state_.selected = caller;
  host_.Request(33012, callee);
}

// Returns false only for numbers it doesn't know. A disabled command does nothing but still counts
// as handled.
bool CGraphTView::OnCommand(uint32_t id) {
  const CmdState s = UpdateCommand(id);
  switch (id) {
    case 32892: case 32908: case 32910: case 32983:
      if (!s.enabled) return true;
      state_.selected = pressed_;
      host_.Request(id, pressed_);
      return true;
    case 33020:
      if (s.enabled) host_.Request(id, state_.selected);
      return true;
    case 33005: ExpandAll(true); return true;
    case 33006: ExpandAll(false); return true;
    case 33007:
      if (recursion_target_) setCurrentItem(recursion_target_);
      return true;
    case 33008:
      if (detail_target_) {
        setCurrentItem(detail_target_);
        detail_target_->setExpanded(true);
      }
      return true;
    case 32896: {
      // Makes FindNext start at the current item, even if no search has succeeded yet.
      last_found_ = currentItem();
      // The dialog works on copies, so cancelling it leaves the last search as it was.
      std::string text = search_text;
      int mc = match_case, down = direction;
      if (!host_.FindDialog(text, mc, down)) return true;
      search_text = text;
      match_case = mc;
      direction = down;
      // The empty text is already stored at this point, which also disables find next and find
      // previous.
      if (search_text.empty()) {
        host_.Box(0x30, kMsgTreeEmptyFind, host_.Text(kMsgTreeEmptyFind));
        return true;
      }
      FindNext(direction == 1);
      return true;
    }
    case 32923: case 32924:
      if (s.enabled) FindNext(id == 32924);
      return true;
    case 33011:
      if (s.enabled) GoTo();
      return true;
    case 33012:
      if (s.enabled) ArgumentCheck();
      return true;
    case 32912: case 33029:
      // UpdateCommand has just brought the view to the program-wide value, so the switch turns
      // that value round: with the view off and the program on, the view first goes on and then
      // off.
      SetShowExternal(!show_external_);
      host_.ShowExternalChanged();
      return true;
    case 33030: {
      std::string path;
      if (s.enabled && host_.TextFileName({}, path)) SaveText(path);
      return true;
    }
    case 57607: case 57608: case 57609:
      return kzprint::RunPrintCommand(
          id, window(), kzui::ui_language() != kzui::Language::japanese, [this](kzprint::PrintSurface& s) { Print(s, false); },
          [this](bool on) { host_.FramePrinting(on); });
    default: return false;
  }
}

// Reads the items and not their open state, so closed branches are in the text too. Without a top
// item the drawing gets an empty list.
std::vector<std::string> CGraphTView::TextLines() const {
  std::vector<TreeTextItem> items;
  if (!top_) return DrawTreeText(items);
  std::vector<std::pair<const QTreeWidgetItem*, int>> stack{{top_, 0}};
  while (!stack.empty()) {
    auto [it, depth] = stack.back();
    stack.pop_back();
    items.push_back({ImageOf(it), ItemCp932(it), depth});
    // Children go on the stack last to first, so the list has each parent directly before its
    // first child.
    for (int i = it->childCount(); i-- > 0;) stack.push_back({it->child(i), depth + 1});
  }
  return DrawTreeText(items);
}

int CGraphTView::SaveText(const std::string& native_path) {
  std::string body;
  for (const std::string& l : TextLines()) body += l + "\n";
  // Beside the target, renamed over it when complete.
  std::string tmp = native_path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  bool ok = fd >= 0;
  int error = ok ? 0 : errno;
  if (ok) {
    // A write shorter than the body counts as failed, so a partial text does not replace the
    // target.
    ok = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    if (!ok) error = errno;
    // close stands before the && so that the descriptor is closed even when the write failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), native_path.c_str()) != 0) {
      error = errno;
      ok = false;
    }
    if (!ok) std::remove(tmp.c_str());
  }
  if (!ok) {
    // The file error's box (its cause and the path).
    struct Prompts : AnaPrompts {
      // A small adapter, so that the file error's box appears through the view's host.
      explicit Prompts(CallTreeHost& h) : h(h) {}
      CallTreeHost& h;
      int Box(int kind, int id, const std::string& text) override { return h.Box(kind, id, text); }
    } prompts(host_);
    const int cause = error == ENOENT || error == ENOTDIR ? 2 : error == EACCES || error == EPERM || error == EROFS ? 5
                      : error == ENOSPC                   ? 13
                                                          : 1;
    ReportFileException(cause, native_path, prompts, [this](int id) { return host_.Text(id); });
    return 0;
  }
  return 1;
}

int CGraphTView::Print(kzprint::PrintSurface& surface, bool japanese) {
  // Without a usable resolution 600 is assumed. An 8 point font is then 600 * 8 / 72 = 66 units
  // high, a 9 point one 75.
  const int dpi = surface.caps(kzprint::kLogPixelsY) > 0 ? surface.caps(kzprint::kLogPixelsY) : 600;
  kzprint::FontSpec font;
  font.face = host_.Text(2525);
  if (font.face.empty()) font.face = "Courier New";
  font.height = dpi * (japanese ? 9 : 8) / 72;
  const kzprint::FontSpec old = surface.select_font(font);
  const kzprint::Metrics m = surface.metrics();
  // At least 1, because both are divisors in the next line.
  const int lh = std::max(1, m.height), cw = std::max(1, m.ave_width);
  const int columns = surface.caps(kzprint::kHorzRes) / cw, rows = surface.caps(kzprint::kVertRes) / lh;
  // Five rows are kept free, three of them above the text: a page with room for 70 rows takes 65
  // lines. At least one line per page keeps the division below valid.
  const int per_page = std::max(1, rows - 5), top = 3 * lh, left = 2 * cw;
  bool cut = false;
  const std::vector<std::string> lines = TreePrintLines(TextLines(), cut);
  // Shown before the document starts, so the user knows of shortened lines before any page goes
  // out.
  if (cut) host_.Box(0x40, kMsgPrintLinesCut, host_.Text(kMsgPrintLinesCut));
  // 100 lines at 65 per page give 1 + 1 = 2 pages; an empty text still gives one page with its
  // header.
  const int pages = static_cast<int>(lines.size()) / per_page + 1;
  const std::string header = "[" + host_.Text(kTextCallTreeTop) + "]";
  if (!surface.start_doc(header)) {
    // The surface belongs to the caller, so its old font is put back on this way out as well as at
    // the end.
    surface.select_font(old);
    return 0;
  }
  for (int p = 0; p < pages; ++p) {
    surface.start_page();
    surface.text((columns / 2 - 4) * cw, 0, header);
    for (int k = 0; k < per_page; ++k) {
      const size_t at = static_cast<size_t>(p) * static_cast<size_t>(per_page) + static_cast<size_t>(k);
      // The last page is usually not full; the loop stops where the lines end.
      if (at >= lines.size()) break;
      surface.text(left, top + k * lh, lines[at]);
    }
    surface.end_page();
  }
  surface.end_doc();
  surface.select_font(old);
  return pages;
}

}  // namespace kzanalyser
