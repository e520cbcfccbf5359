// The load-module page of the workspace bar.
#include "kzdbgui/wspage.h"
#include "kzdbgui/ui_texts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/win_updater.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/edit_property.h"
#include "kzui/services.h"

namespace {

// Shows the load module as a tree of module, source files and functions, and runs the commands on
// its items. A rebuild makes the root alone; expanding an item reads its children from the tables
// and sorts them. Each item carries its kind and CP932 texts in data roles, and the commands work
// from these rather than from the label. Mouse, keys and popup menu all end in the same methods,
// which act on the current item, so an item has to be made current before they are called.
constexpr int kPageControlId = 35520;
constexpr uint32_t kStrPageTip = 9341, kStrWsFound = 8316, kStrWsNotFound = 8318;
constexpr uint32_t kCmdBreakSetting = 35561;
constexpr int kWsTextMax = 2048;

// Item data roles: the item record.
enum WsRole {
  // Kind is 0 for the load module, 1 to 4 for a source file and 5 for a function. Text1 is the
  // shown text, Text2 a function's name and Text3 the name of its unit. Unit and Source are the
  // indexes by which the tables are asked again, and Filled is set once the children were read.
  kRoleKind = Qt::UserRole, kRoleText1, kRoleText2, kRoleText3, kRoleAddress, kRoleWord, kRoleUnit, kRoleSource,
  kRoleFilled,
};

// The texts are kept as byte arrays, so the CP932 bytes come back unchanged without a trip through
// Unicode. A null item gives an empty text.
std::string wsText(const QTreeWidgetItem* item, int role) {
  return item ? item->data(0, role).toByteArray().toStdString() : std::string();
}
QByteArray wsBytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
// A null item gives -1, which no kind uses, so callers can compare the kind without a null test of
// their own.
int wsKind(const QTreeWidgetItem* item) { return item ? item->data(0, kRoleKind).toInt() : -1; }

// The file-name part after the last '\', '/' or ':'.
std::string wsFileName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Case-insensitive comparison of CP932 texts: single-byte letters fold,
// the two bytes of a double-byte character compare as they are.
int wsCompareNoCase(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size()) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // These are the CP932 lead-byte ranges. A lead byte is not folded, as it is no letter by
    // itself.
    const bool lead = (x >= 0x81 && x <= 0x9F) || (x >= 0xE0 && x <= 0xFC);
    const int cx = lead ? x : std::tolower(x), cy = lead ? y : std::tolower(y);
    if (cx != cy) return cx < cy ? -1 : 1;
    // The second byte may lie among the ASCII letters, so folding it would make different
    // characters equal: 0x83 0x41 and 0x83 0x61 must differ, and here the first sorts before the
    // second.
    if (lead && i + 1 < a.size() && i + 1 < b.size()) {
      if (a[i + 1] != b[i + 1]) return static_cast<unsigned char>(a[i + 1]) < static_cast<unsigned char>(b[i + 1]) ? -1 : 1;
      ++i;
    }
    ++i;
  }
  // With all common characters equal the shorter text comes first: "ab" before "abc".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string wsLower(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The extra step leaves the second byte of a double-byte character alone: "A", 0x83 0x41, "B"
    // becomes "a", 0x83 0x41, "b".
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ++i;
    else s[i] = char(std::tolower(c));
  }
  return s;
}

// The images of bitmap 2418 by kind (0 load module, 1-4 source files, 5
// function) and the tab image of bitmap 2417, drawn here.
QIcon wsImage(int kind) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  static const QColor sourceColours[4] = {QColor(0, 0, 160), QColor(0, 128, 0), QColor(128, 0, 128),
                                          QColor(128, 128, 128)};
  if (kind == 0) {
    p.setPen(Qt::black);
    p.setBrush(QColor(200, 160, 40));
    p.drawRect(1, 3, 13, 10);
    p.setBrush(QColor(255, 230, 120));
    p.drawRect(3, 5, 9, 6);
  } else if (kind >= 1 && kind <= 4) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 13);
    p.setPen(sourceColours[kind - 1]);
    // Draws three text lines, at y 4, 7 and 10, in the colour that tells the four source kinds
    // apart.
    for (int y = 4; y <= 11; y += 3) p.drawLine(5, y, 11, y);
  } else {
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 128, 192));
    p.drawEllipse(3, 3, 9, 9);
  }
  return QIcon(pm);
}

QPixmap wsTabImage() {
  QPixmap pm(32, 15);
  pm.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(QColor(200, 160, 40));
  p.drawRect(9, 2, 13, 10);
  p.setBrush(QColor(255, 230, 120));
  p.drawRect(11, 4, 9, 6);
  return pm;
}

// The new item has no parent yet, so the caller must add it to the tree or to another item, which
// then owns it.
QTreeWidgetItem* wsNewItem(int kind, const std::string& text1) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, kzui::cp932_to_qstring(text1));
  item->setIcon(0, wsImage(kind));
  item->setData(0, kRoleKind, kind);
  item->setData(0, kRoleText1, wsBytes(text1));
  return item;
}

void wsStatus(uint32_t id) { CoreUi().statusPane(0, CoreString(id)); }

}  // namespace

// One set of hooks shared by all pages. Each hook may be empty, so it is tested before it is
// called.
WsPageHooks& WsPageHooksOf() {
  static WsPageHooks hooks;
  return hooks;
}

// The tree's mouse, key and expansion events.
class CDebLoadModulePage::Events : public QTreeWidget {
 public:
  // The tree keeps a plain pointer to its page. The page deletes the tree in its destructor, so
  // the pointer does not outlive the page.
  explicit Events(CDebLoadModulePage* page, QWidget* parent) : QTreeWidget(parent), page_(page) {}
  CDebLoadModulePage* page_;

 protected:
  // A right press makes the item under the mouse current, so that the menu opened on release acts
  // on it. On the blank area it does nothing.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) {
      if (QTreeWidgetItem* item = itemAt(e->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        setCurrentItem(item);
      }
      return;
    }
    QTreeWidget::mousePressEvent(e);
  }
  // The menu opens on release and only over an item; a release elsewhere goes to the tree as
  // usual.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) {
      if (QTreeWidgetItem* item = itemAt(e->position().toPoint())) {
        page_->popup(item, e->globalPosition().toPoint());
        return;
      }
    }
    QTreeWidget::mouseReleaseEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeWidgetItem* item = itemAt(e->position().toPoint());
    // Source files and functions open; the root and the blank area expand
    // and collapse as trees do.
    if (item && wsKind(item) >= 1 && wsKind(item) <= 5) {
      // OpenSelected works on the current item, so the clicked one is made current first.
      setCurrentItem(item);
      page_->OpenSelected();
      return;
    }
    QTreeWidget::mouseDoubleClickEvent(e);
  }
  // Shift+F10 opens the menu of the current item. Enter toggles the load module and opens anything
  // else.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier)) {
      if (QTreeWidgetItem* item = currentItem()) page_->popup(item, mapToGlobal(QPoint(0, 0)));
      return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      QTreeWidgetItem* item = currentItem();
      if (item && wsKind(item) == 0) item->setExpanded(!item->isExpanded());
      else page_->OpenSelected();
      return;
    }
    QTreeWidget::keyPressEvent(e);
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    // Keyboard menus open at the page's upper left corner; the mouse has
    // its own handling above.
    if (e->reason() == QContextMenuEvent::Mouse) return;
    if (QTreeWidgetItem* item = currentItem()) page_->popup(item, mapToGlobal(QPoint(0, 0)));
  }
};

// A null argument selects the engine's own tables; other tables can be passed in their place. The
// page keeps the pointer, so they must outlive it.
CDebLoadModulePage::CDebLoadModulePage(LoadModuleTables* tables)
    : tables_(tables ? tables : &LoadModuleTables::Engine()) {}

CDebLoadModulePage::~CDebLoadModulePage() { RemovePage(); }

// Builds the tree without placing it in the bar, and does nothing if there is one already.
void CDebLoadModulePage::CreateDetached(QWidget* parent) {
  if (tree_) return;
  auto* t = new Events(this, parent);
  t->setObjectName(QString::number(kPageControlId));
  t->setHeaderHidden(true);
  t->setRootIsDecorated(true);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setIconSize(QSize(16, 16));
  t->setExpandsOnDoubleClick(true);
  // The children are read when an item is first expanded. With the tree as context object the
  // connection ends when the tree is destroyed.
  QObject::connect(t, &QTreeWidget::itemExpanded, t, [this](QTreeWidgetItem* item) { expand(item); });
  tree_ = t;
}

// Answers 1 when the page has a tree, even if the bar refused it, and 0 in a process without a
// widget application.
int CDebLoadModulePage::CreatePage() {
  if (tree_) return 1;
  // A host without widgets (a plain client of the module) gets no page.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  CYiCmnFuncWrap& cmn = CmnWrap();
  QWidget* parent = reinterpret_cast<QWidget*>(cmn.YciCmnGetPageParent());
  CreateDetached(parent);
  if (parent) {
    // Static, because the bar is given the address of this image, which so stays valid after the
    // call.
    static const QPixmap tab = wsTabImage();
    const std::string tip = kzui::qstring_to_cp932(QString::fromStdString(CoreString(kStrPageTip)));
    // A bar that refuses the page leaves it without a place; nothing is shown.
    inBar_ = cmn.YciCmnDockAddPage(reinterpret_cast<YiWord>(tree_.data()), reinterpret_cast<YiWord>(&tab),
                                   tip.c_str(), 0x00FF00) >= 0;
  }
  return 1;
}

// The bar is told while the tree still exists, and tree_ is reset before the deletion, so nothing
// called meanwhile reaches a dying widget through the page.
void CDebLoadModulePage::RemovePage() {
  if (!tree_) return;
  QTreeWidget* t = tree_.data();
  t->clear();
  if (inBar_) CmnWrap().YciCmnDockRemovePage2(reinterpret_cast<YiWord>(t));
  inBar_ = false;
  tree_ = nullptr;
  delete t;
}

void CDebLoadModulePage::ActivatePage() {
  if (tree_ && inBar_) CmnWrap().YciCmnDockActivePage(reinterpret_cast<YiWord>(tree_.data()));
}

bool CDebLoadModulePage::HasFocus() const { return tree_ && tree_->hasFocus(); }

// A missing hint counts as code 0 and is answered with 1 without any work. Code 6 rebuilds the
// tree, and other codes are answered with 0.
int CDebLoadModulePage::Update(DebWndRequest* hint) {
  const uint32_t code = hint ? hint->nCode : 0;
  if (code == 0) return 1;
  if (code != 6) return 0;
  rebuild();
  return 1;
}

// Drops the whole tree, and with it the expansion and the selection. Without a module path the
// tree stays empty.
void CDebLoadModulePage::rebuild() {
  if (!tree_) return;
  tree_->clear();
  const std::string name = wsFileName(tables_->ModulePath());
  if (name.empty()) return;
  QTreeWidgetItem* root = wsNewItem(0, name);
  // The root has no children yet, so the expand button has to be forced; without it the user could
  // not start the filling.
  root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  tree_->addTopLevelItem(root);
}

// Any stored value other than 2 counts as 1, sorting by name, and so do missing settings.
int CDebLoadModulePage::SortMode() {
  CDebSetting* s = DebSettings();
  return s && s->absSortMode == 2 ? 2 : 1;
}

// Fills an item once. The flag is set before reading, so collapsing and expanding again adds no
// second set of children; only a rebuild reads the tables anew.
void CDebLoadModulePage::expand(QTreeWidgetItem* item) {
  if (!item || item->data(0, kRoleFilled).toBool()) return;
  item->setData(0, kRoleFilled, true);
  CDebSetting* s = DebSettings();
  const bool everySource = s && s->dispAbsAllSrcFile;
  const int kind = wsKind(item);
  if (kind == 0) {
    const int units = tables_->UnitCount();
    for (int n = 0; n < units; ++n) {
      LmUnitInfo u;
      if (!tables_->Unit(n, &u) || u.sources.empty()) continue;
      // Unit kinds map to images as 1 to 1, 2 to 2, 0 to 3 and anything else to 4. The image
      // number is also the item's kind, so it decides which popup menu the file gets.
      const int image = u.kindByte == 0 ? 3 : u.kindByte == 1 ? 1 : u.kindByte == 2 ? 2 : 4;
      // Unless all source files are asked for, a unit is shown by its first source alone.
      const size_t count = everySource ? u.sources.size() : 1;
      std::vector<LmFunctionInfo> loaded;
      const bool readable = (u.kindByte == 1 || u.kindByte == 2) && u.hasDebugInfo;
      // Functions are read here only for units with load state 1. For the others the list is not
      // asked for until their source item is expanded.
      if (readable && u.loadState == 1) loaded = tables_->Functions(n);
      for (size_t i = 0; i < count; ++i) {
        QTreeWidgetItem* src = wsNewItem(image, u.sources[i]);
        src->setData(0, kRoleText3, wsBytes(u.name));
        src->setData(0, kRoleUnit, n);
        src->setData(0, kRoleSource, int(i));
        // A unit in another load state gets the button without knowing whether it has functions.
        // For one in state 1 a function is looked for: in this very source when all sources are
        // shown, anywhere in the unit otherwise.
        bool button = false;
        if (readable) {
          if (u.loadState != 1) button = true;
          else
            for (const LmFunctionInfo& f : loaded)
              if (!everySource || f.source == int(i)) button = true;
        }
        src->setChildIndicatorPolicy(button ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicator);
        item->addChild(src);
      }
    }
  } else if (kind >= 1 && kind <= 4) {
    const int unit = item->data(0, kRoleUnit).toInt();
    const int source = item->data(0, kRoleSource).toInt();
    for (const LmFunctionInfo& f : tables_->Functions(unit)) {
      // With one item per unit, that item takes the functions of all its sources, so the source
      // index is compared only when each source has its own item.
      if (everySource && f.source != source) continue;
      if (f.display.empty()) continue;
      QTreeWidgetItem* fn = wsNewItem(5, f.display);
      fn->setData(0, kRoleText2, wsBytes(f.name));
      // The unit's name is copied to the function, so that "unit\function" can be formed later
      // without asking the parent.
      fn->setData(0, kRoleText3, item->data(0, kRoleText3));
      fn->setData(0, kRoleAddress, f.address);
      fn->setData(0, kRoleWord, f.word);
      fn->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
      item->addChild(fn);
    }
  }
  sortChildren(item);
  // Takes the button away if the expansion found nothing, which can happen where it was given in
  // advance.
  if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Taking the children out loses their expanded state, so it is noted beforehand and set again once
// they are back. Fewer than two children need no sorting.
void CDebLoadModulePage::sortChildren(QTreeWidgetItem* parent) {
  if (!parent || parent->childCount() < 2) return;
  const bool byAddress = SortMode() == 2;
  std::vector<std::pair<QTreeWidgetItem*, bool>> kept;
  for (int i = 0; i < parent->childCount(); ++i) kept.emplace_back(parent->child(i), parent->child(i)->isExpanded());
  parent->takeChildren();
  std::stable_sort(kept.begin(), kept.end(), [byAddress](const auto& x, const auto& y) {
    const QTreeWidgetItem* a = x.first;
    const QTreeWidgetItem* b = y.first;
    // Addresses are compared only between two functions, so source files sort by name in both
    // modes. Equal addresses fall back to the name: "b" at 0x100, "a" at 0x200 and "c" at 0x200
    // come out as b, a, c.
    if (byAddress && wsKind(a) == 5 && wsKind(b) == 5) {
      const uint32_t aa = a->data(0, kRoleAddress).toUInt(), ba = b->data(0, kRoleAddress).toUInt();
      if (aa != ba) return aa < ba;
    }
    return wsCompareNoCase(wsText(a, kRoleText1), wsText(b, kRoleText1)) < 0;
  });
  for (const auto& k : kept) parent->addChild(k.first);
  for (const auto& k : kept)
    if (k.second) k.first->setExpanded(true);
}

// Two levels are enough: the root's children are the source files, and theirs are the functions,
// which have no children.
void CDebLoadModulePage::sortAll() {
  if (!tree_) return;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = tree_->topLevelItem(i);
    sortChildren(root);
    for (int j = 0; j < root->childCount(); ++j) sortChildren(root->child(j));
  }
}

void CDebLoadModulePage::setSort(int mode) {
  CDebSetting* s = DebSettings();
  if (!s || s->absSortMode == mode) return;
  s->absSortMode = mode;
  // Sorting takes the items out of the tree for a moment, which can move the current item, so it
  // is remembered and set again. The items themselves are not recreated, so the pointer stays
  // good.
  QTreeWidgetItem* keep = tree_ ? tree_->currentItem() : nullptr;
  sortAll();
  if (keep) tree_->setCurrentItem(keep);
}

// Lists the items from top to bottom, going into expanded ones only. Visible means not hidden by a
// collapsed parent; whether the item is scrolled into view does not matter.
std::vector<QTreeWidgetItem*> CDebLoadModulePage::VisibleItems() const {
  std::vector<QTreeWidgetItem*> out;
  if (!tree_) return out;
  const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    out.push_back(item);
    if (item->isExpanded())
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) walk(tree_->topLevelItem(i));
  return out;
}

// Writes one line per visible item: two blanks per level, "*" if selected, then "-" expanded, "+"
// collapsed or ":" without children, the kind and the text. A selected, collapsed source at level
// 1 gives "  *+[1]main.c".
std::vector<std::string> CDebLoadModulePage::DumpLines() const {
  std::vector<std::string> out;
  if (!tree_) return out;
  const QTreeWidgetItem* selected = tree_->currentItem();
  const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
    // An item not yet filled has no children but shows the button, so the indicator counts too;
    // otherwise it would be written as a leaf.
    const bool children = item->childCount() > 0 ||
                          item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
    std::string line(size_t(level) * 2, ' ');
    line += item == selected && item->isSelected() ? "*" : " ";
    line += !children ? ":" : item->isExpanded() ? "-" : "+";
    line += "[" + std::to_string(wsKind(item)) + "]";
    line += wsText(item, kRoleText1);
    out.push_back(line);
    if (item->isExpanded())
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) walk(tree_->topLevelItem(i), 0);
  return out;
}

// For a function this is its name from Text2, which may differ from the display text shown in the
// tree.
std::string CDebLoadModulePage::selectedText() const {
  QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
  if (!item || !item->isSelected()) return std::string();
  if (wsKind(item) == 5) return wsText(item, kRoleText2);
  if (wsKind(item) >= 0) return wsText(item, kRoleText1);
  return kzui::qstring_to_cp932(item->text(0));
}

int CDebLoadModulePage::Execute(DebWndRequest* r) {
  if (!r) return 0;
  switch (r->nCode) {
    case 2: {
      const std::string t = selectedText();
      if (r->pszText) {
        const size_t n = std::min(t.size(), size_t(kWsTextMax));
        std::memcpy(r->pszText, t.data(), n);
        r->pszText[n] = 0;
      }
      // An empty text still counts as success if an item is selected, so 0 means that nothing is
      // selected. A null pszText just asks the question.
      return t.empty() && !(tree_ && tree_->currentItem() && tree_->currentItem()->isSelected()) ? 0 : 1;
    }
    case 11:
      // Code 11 asks whether the page has a selected item and the keyboard focus as well.
      return tree_ && tree_->currentItem() && tree_->currentItem()->isSelected() && HasFocus() ? 1 : 0;
    case 12:
      return showProperties();
    case 18:
      for (const std::string& line : DumpLines()) OutputToCmdWindow(line.c_str());
      return 1;
    default:
      return 0;
  }
}

// Searches from the item next to the selected one to the end of the list, or backwards to its
// start, and does not wrap round. The starting item itself is not tested, so repeating the search
// moves on to the next match.
int CDebLoadModulePage::Find(const std::string& text, bool forward, bool matchCase) {
  if (!tree_ || tree_->topLevelItemCount() == 0 || text.empty()) {
    wsStatus(kStrWsNotFound);
    return 0;
  }
  // Without a selection the search starts from the root.
  QTreeWidgetItem* at = tree_->currentItem() && tree_->currentItem()->isSelected() ? tree_->currentItem()
                                                                                  : tree_->topLevelItem(0);
  const std::string what = matchCase ? text : wsLower(text);
  // Only visible items are searched, so functions under a collapsed file are not found. A current
  // item hidden by a collapsed parent is not in the list either, and the search then ends as not
  // found.
  const std::vector<QTreeWidgetItem*> items = VisibleItems();
  auto pos = std::find(items.begin(), items.end(), at);
  if (pos == items.end()) {
    wsStatus(kStrWsNotFound);
    return 0;
  }
  ptrdiff_t i = pos - items.begin();
  for (;;) {
    i += forward ? 1 : -1;
    if (i < 0 || i >= ptrdiff_t(items.size())) break;
    QTreeWidgetItem* item = items[size_t(i)];
    const std::string label = kzui::qstring_to_cp932(item->text(0));
    if ((matchCase ? label : wsLower(label)).find(what) != std::string::npos) {
      tree_->setCurrentItem(item);
      tree_->scrollToItem(item, QAbstractItemView::PositionAtTop);
      wsStatus(kStrWsFound);
      return 1;
    }
  }
  wsStatus(kStrWsNotFound);
  return 0;
}

// Opens the source window for a file, or sends it a function's address. It answers 0 for the load
// module or when no item is current.
int CDebLoadModulePage::OpenSelected() {
  QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
  CDebCore* core = GetDebCore();
  if (!item || !core) return 0;
  const int kind = wsKind(item);
  if (kind >= 1 && kind <= 4) {
    const std::string recorded = wsText(item, kRoleText1);
    std::string path = tables_->FindSource(recorded);
    // If the source search finds nothing, the error is cleared and the recorded path is tried as
    // it stands, so the source window can report the failure itself.
    if (path.empty()) {
      ErrorClear();
      path = recorded;
    }
    if (CDebWndTemplate* t = core->winUpdater.Template(kWndSource)) t->Open(1, path.c_str(), nullptr);
    return 1;
  }
  if (kind == 5) {
    DebWndRequest r;
    // Code 3 carries the address to go to; here only its offset is filled in.
    r.nCode = 3;
    r.addr.offset = item->data(0, kRoleAddress).toUInt();
    core->winUpdater.WinMgrSendToKind(kWndSource, &r);
    return 1;
  }
  return 0;
}

void CDebLoadModulePage::breakOnSelected() {
  QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
  if (!item || wsKind(item) != 5) return;
  const std::string name = wsText(item, kRoleText2);
  const std::string qualified = wsText(item, kRoleText3) + "\\" + name;
  uint32_t address = 0;
  std::string text;
  // The name with its unit is tried first, so of two functions called "init" the selected one is
  // meant: "main\init" before plain "init". If neither is known the text stays empty, and the
  // dialog still opens.
  if (tables_->FunctionAddress(qualified, &address)) text = qualified;
  else if (tables_->FunctionAddress(name, &address)) text = name;
  else ErrorClear();
  if (WsPageHooksOf().breakDialog) WsPageHooksOf().breakDialog(text);
}

// The sheet depends on the kind: the module's file, a source file or a symbol. 0 means that no
// sheet was shown.
int CDebLoadModulePage::showProperties() {
  QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
  if (!item) return 0;
  const int kind = wsKind(item);
  if (kind == 0) {
    // The load module's file (its page reads the path of the engine).
    if (wsText(item, kRoleText1).empty()) return 0;
    CEditPropertySheet sheet(kPropAbsolute, 8150, tree_);
    RunEditPropertySheet(sheet);
    return 1;
  }
  if (kind >= 1 && kind <= 4) {
    const std::string recorded = wsText(item, kRoleText1);
    std::string path = tables_->FindSource(recorded);
    if (path.empty()) {
      ErrorClear();
      path = recorded;
    }
    if (path.empty()) return 0;
    CEditPropertySheet sheet(kPropFile, 8148, tree_);
    sheet.m_file.m_strFullPath = path;
    RunEditPropertySheet(sheet);
    return 1;
  }
  if (kind != 5) return 0;
  const std::string name = wsText(item, kRoleText2);
  LmSymbolTexts texts;
  // The plain name is looked up only if the one with the unit fails. When both fail the error is
  // cleared and no sheet opens.
  if (!tables_->FunctionSymbol(wsText(item, kRoleText3) + "\\" + name, &texts) &&
      !tables_->FunctionSymbol(name, &texts)) {
    ErrorClear();
    return 0;
  }
  CEditPropertySheet sheet(kPropSymbol, 8152, tree_);
  sheet.m_symbol.m_strScope = texts.scope;
  sheet.m_symbol.m_strName = texts.name;
  sheet.m_symbol.m_strStorage = texts.storage;
  sheet.m_symbol.m_strAddress = texts.address;
  RunEditPropertySheet(sheet);
  return 1;
}

// 0 means disabled, 1 enabled and 2 enabled with a check mark, which the sort commands use for the
// mode in force.
int CDebLoadModulePage::CommandState(uint32_t id) const {
  QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
  switch (id) {
    // The load module's menu has this command too, but there it is disabled, as only a source file
    // can be opened.
    case kOpen: return item && wsKind(item) >= 1 && wsKind(item) <= 4 ? 1 : 0;
    case kJump: case kProperty: return 1;
    // Without a hook to ask, the command counts as enabled.
    case kBreak: return WsPageHooksOf().commandEnabled ? (WsPageHooksOf().commandEnabled(kCmdBreakSetting) ? 1 : 0) : 1;
    case kByName: return SortMode() == 1 ? 2 : 1;
    case kByAddress: return SortMode() == 2 ? 2 : 1;
    default: return 0;
  }
}

// 1 means that the id belongs to this page, not that the command had any effect.
int CDebLoadModulePage::OnCommand(uint32_t id) {
  switch (id) {
    case kOpen: case kJump: OpenSelected(); return 1;
    case kBreak: breakOnSelected(); return 1;
    case kProperty: showProperties(); return 1;
    case kByName: setSort(1); return 1;
    case kByAddress: setSort(2); return 1;
    default: return 0;
  }
}

// An id of 0 stands for a separator. Kind 4 gets an empty list, so those source files show no
// menu.
std::vector<uint32_t> CDebLoadModulePage::PopupOf(int image) {
  if (image >= 0 && image <= 3) return {kOpen, 0, kByName, kByAddress, 0, kProperty};
  if (image == 5) return {kJump, 0, kByName, kByAddress, 0, kBreak, 0, kProperty};
  return {};
}

// Runs the menu and then the chosen command. The item serves only to select the menu; states and
// commands go by the current item, so the callers have to pass that one.
void CDebLoadModulePage::popup(QTreeWidgetItem* item, const QPoint& global) {
  const std::vector<uint32_t> ids = PopupOf(wsKind(item));
  if (ids.empty() || !tree_) return;
  static const std::pair<uint32_t, const char*> texts[] = {
      {kOpen, "開く"}, {kJump, "ｼﾞｬﾝﾌﾟ"}, {kBreak, "ﾌﾞﾚｰｸ..."}, {kProperty, "ﾌﾟﾛﾊﾟﾃｨ..."},
      {kByName, "名前順"}, {kByAddress, "ｱﾄﾞﾚｽ順"}};
  QMenu menu(tree_);
  for (uint32_t id : ids) {
    if (!id) {
      menu.addSeparator();
      continue;
    }
    const char* label = "";
    for (const auto& t : texts)
      if (t.first == id) label = t.second;
    QAction* a = menu.addAction(DebUiText(label));
    const int state = CommandState(id);
    a->setEnabled(state != 0);
    a->setCheckable(id == kByName || id == kByAddress);
    a->setChecked(state == 2);
    // The action carries its command id, which is read back after the choice. A menu closed
    // without a choice gives null and nothing is run.
    a->setData(id);
  }
  if (QAction* chosen = menu.exec(global)) OnCommand(chosen->data().toUInt());
}

// Registers how the page is made rather than making it. The page is built without an argument and
// so reads the engine's tables.
void InstallLoadModulePage() {
  CDebTreePage::SetLoadModulePageFactory(
      []() -> std::unique_ptr<CDebWorkspacePage> { return std::make_unique<CDebLoadModulePage>(); });
}
