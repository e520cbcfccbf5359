// The variable tree: items, full expressions, lazy evaluation through
// temporary engine items, expansion of structures, arrays and pointers,
// refresh with stale children, saving, the dump and the tree's commands
// (radix, element range, edit, find).
#include "kzdbgui/var_view.h"
#include "kzdbgui/ui_texts.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/edit_property.h"
#include "kzdbgui/var_dialogs.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace {

// A tree item and the record it owns.
class VarNode : public QTreeWidgetItem {
 public:
  explicit VarNode(CVarTreeItem* record) : rec(record) {}
  // Deleting the tree item deletes the record too, so a CVarTreeItem pointer must not be used
  // after its row has been removed or its parent's children cleared.
  std::unique_ptr<CVarTreeItem> rec;
  // While true, the expansion handler ignores the item. EvaluateItem sets it back to false.
  bool expandedOnce = false;
  int image = -1;
};

// Gives null for a null item as well as for a foreign one, which is why the accessors built on it
// accept null.
VarNode* varNodeOf(QTreeWidgetItem* item) { return dynamic_cast<VarNode*>(item); }

QString varQText(const std::string& s) { return QString::fromUtf8(s.c_str()); }
std::string varUText(const QString& s) { return s.toUtf8().toStdString(); }

uint32_t varKindOf(uint32_t flags) { return flags & kVarItemKindMask; }
// Turns the radix code in the flags into a number base: code 3 gives 10, code 4 gives 16. Code 0
// and codes above 4 give 0, meaning no base chosen.
int varRadixOf(uint32_t flags) {
  static const int kRadix[5] = {0, 2, 8, 10, 16};
  const uint32_t code = (flags & kVarItemRadixMask) >> 20;
  return code <= 4 ? kRadix[code] : 0;
}

// Memory buffering around a refresh (watch buffer field 0).
struct VarBuffering {
  // The setting is read once and remembered, so the destructor undoes exactly what was switched on
  // even if the setting changes during the refresh.
  explicit VarBuffering(DebVarEngine& e) : engine(e), on(e.Settings().buffer == 0) {
    if (on) engine.MemoryBuffering(1);
  }
  ~VarBuffering() {
    if (on) engine.MemoryBuffering(0);
  }
  DebVarEngine& engine;
  bool on;
};

QIcon varDrawnIcon(const QColor& fill, int shape) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(fill);
  if (shape == 0) p.drawEllipse(3, 3, 10, 10);
  else if (shape == 1) p.drawRect(3, 3, 10, 10);
  else if (shape == 2) p.drawRoundedRect(2, 4, 12, 8, 2, 2);
  else p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 8), QPoint(8, 14), QPoint(2, 8)}));
  // Painting must be finished before the pixmap is handed to the icon.
  p.end();
  return QIcon(pm);
}

}  // namespace

// Shared set of replacements for the questions of this view. An empty member means the real dialog
// is shown.
VarViewPrompts& VarPrompts() {
  static VarViewPrompts prompts;
  return prompts;
}

std::vector<QIcon> VarWatchImages() {
  // 0 monitored, 1 not monitored, 2 a plain item.
  return {varDrawnIcon(QColor(0, 160, 0), 0), varDrawnIcon(QColor(200, 0, 0), 0), varDrawnIcon(QColor(255, 255, 255), 1)};
}

std::vector<QIcon> VarSymbolImages() {
  // Hues advance by 47 degrees and wrap at 360, so index 8 gets 376 - 360 = 16. Indexes 0 to 6 are
  // squares, 7 to 15 circles, 16 to 19 rounded bars and 20 to 23 diamonds.
  std::vector<QIcon> images;
  for (int i = 0; i < 24; ++i)
    images.push_back(varDrawnIcon(QColor::fromHsv((i * 47) % 360, 150, 230), i < 7 ? 1 : i < 16 ? 0 : i < 20 ? 2 : 3));
  return images;
}

// ---- CVarTreeItem ------------------------------------------------------------------------------

CVarTreeItem::CVarTreeItem(VarItemFlags flags, const std::string& expression, uint32_t reserved)
    : m_nReserved(reserved), m_nFlags(flags), m_strExpr(expression) {
  // Every part between "\" and "." separators, and each separator, in its
  // display form.
  DebVarEngine& e = TheVarEngine();
  size_t at = 0;
  while (at < expression.size()) {
    const size_t sep = expression.find_first_of("\\.", at);
    const std::string piece = expression.substr(at, sep == std::string::npos ? std::string::npos : sep - at);
    // A leading separator gives an empty piece, which is not sent to the demangler. If demangling
    // yields nothing, the raw piece is shown instead.
    if (!piece.empty() || sep != std::string::npos) {
      const std::string shown = piece.empty() ? piece : e.VarEngineDemangle(piece.c_str(), 1);
      m_strDisplay += shown.empty() ? piece : shown;
    }
    // The last piece has no separator after it. Text that ends in a separator leaves through the
    // loop condition instead, since at then equals the size.
    if (sep == std::string::npos) break;
    m_strDisplay += expression[sep];
    at = sep + 1;
  }
}

// The record holds the symbol from here on, so the caller must not delete it. Unlike the other
// constructor, this one demangles the name as a whole.
CVarTreeItem::CVarTreeItem(VarItemFlags flags, VarSymbol* symbol) : m_nFlags(flags), m_pSymbol(symbol) {
  if (symbol) {
    m_strExpr = symbol->name;
    m_strDisplay = TheVarEngine().VarEngineDemangle(symbol->name.c_str(), 0);
  }
}

// ---- CVarView ------------------------------------------------------------------------------------

CVarView::CVarView(CCmnDoc* doc, int windowType, int imageFlag)
    : m_nWindowType(windowType), m_bImages(imageFlag), m_pDoc(doc) {
  // The row of global symbols is recognised by comparing its text with this string in CanAddWatch,
  // CanShowProperties and ShowSymbolProperties, so the row must be labelled with exactly this
  // text.
  m_strLabelText = CoreString(9046);
  if (m_strLabelText.empty()) m_strLabelText = DebUiText("ｸﾞﾛｰﾊﾞﾙｼﾝﾎﾞﾙ").toStdString();
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  // Double clicks are handled in mouseDoubleClickEvent, which chooses between editing and
  // expanding; Qt's own expansion would interfere with that.
  setExpandsOnDoubleClick(false);
  header()->setStretchLastSection(true);
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    // quiet_ blocks expansions made by the code itself, which would otherwise evaluate the item
    // again from inside an evaluation. OnItemExpanding must run first because it makes the
    // children that OnItemExpanded works on.
    if (quiet_ || ExpandedOnce(item)) return;
    OnItemExpanding(item);
    OnItemExpanded(item);
    // The symbol window fills an item once; in the variable windows every
    // evaluation clears the state again, so every expansion refreshes.
    if (m_nWindowType == 0) SetExpandedOnce(item, true);
  });
}

// Removing the items here, with notifications blocked, means no handler runs against a view whose
// members are already gone.
CVarView::~CVarView() {
  quiet_ = true;
  clear();
}

CVarTreeItem* CVarView::Record(QTreeWidgetItem* item) {
  VarNode* n = varNodeOf(item);
  return n ? n->rec.get() : nullptr;
}

// A button does not imply children: an array that has not been opened has the indicator but no
// child rows yet.
bool CVarView::ShowsButton(QTreeWidgetItem* item) const {
  return item && (item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
}

// Switching off hides the button only for a childless item, so callers that want it gone clear the
// children first.
void CVarView::SetButton(QTreeWidgetItem* item, bool on) {
  if (item)
    item->setChildIndicatorPolicy(on ? QTreeWidgetItem::ShowIndicator
                                     : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool CVarView::ExpandedOnce(QTreeWidgetItem* item) const {
  VarNode* n = varNodeOf(item);
  return n && n->expandedOnce;
}

void CVarView::SetExpandedOnce(QTreeWidgetItem* item, bool on) {
  if (VarNode* n = varNodeOf(item)) n->expandedOnce = on;
}

// Expands or collapses without running the evaluation handlers. The old value of quiet_ is put
// back rather than false, so a call nested in another quiet section does not end it early.
void CVarView::SetExpandedQuiet(QTreeWidgetItem* item, bool expanded) {
  const bool was = quiet_;
  quiet_ = true;
  item->setExpanded(expanded);
  quiet_ = was;
}

// Expanding goes through the signal so that children are built and refreshed, while collapsing
// needs no work and stays quiet.
void CVarView::UserExpand(QTreeWidgetItem* item, bool expand) {
  if (!item) return;
  if (!expand) {
    SetExpandedQuiet(item, false);
    return;
  }
  if (item->isExpanded()) return;
  item->setExpanded(true);  // the notifications run from the signal
}

// takeChildren only detaches the rows, so they must be deleted here. Pointers to any descendant or
// its record are invalid afterwards.
void CVarView::ClearChildren(QTreeWidgetItem* item) {
  const bool was = quiet_;
  quiet_ = true;
  item->setExpanded(false);
  qDeleteAll(item->takeChildren());
  quiet_ = was;
}

QTreeWidgetItem* CVarView::TopOf(QTreeWidgetItem* item) const {
  while (item && item->parent()) item = item->parent();
  return item;
}

int CVarView::ImageOf(QTreeWidgetItem* item) const {
  VarNode* n = varNodeOf(item);
  return n && !m_images.empty() ? n->image : -1;
}

// The tag selects the image on top-level rows alone: 1 gives image 0, -1 gives image 1 and
// anything else image 2. Child rows get image 2 whatever their tag.
void CVarView::SetImages(QTreeWidgetItem* item) {
  VarNode* n = varNodeOf(item);
  if (!n || !m_bImages) return;
  int image = 2;
  if (!item->parent()) image = n->rec->m_nTag == 1 ? 0 : n->rec->m_nTag == -1 ? 1 : 2;
  n->image = image;
  if (size_t(image) < m_images.size()) item->setIcon(0, m_images[size_t(image)]);
}

// An index outside the image list clears the icon, yet the number is stored as given.
void CVarView::SetImageIndex(QTreeWidgetItem* item, int image) {
  VarNode* n = varNodeOf(item);
  if (!n) return;
  n->image = image;
  item->setIcon(0, image >= 0 && size_t(image) < m_images.size() ? m_images[size_t(image)] : QIcon());
}

// On success the new row owns the record. A null result means the label was empty and the record
// still belongs to the caller, who must delete it.
QTreeWidgetItem* CVarView::AddItem(QTreeWidgetItem* parent, CVarTreeItem* record) {
  const std::string label = record->GetLabelName(m_nMangled);
  if (label.empty()) return nullptr;
  auto* node = new VarNode(record);
  node->setText(0, varQText(label));
  if (parent) parent->addChild(node);
  else addTopLevelItem(node);
  if (m_bImages) SetImages(node);
  return node;
}

// Packs the arguments into flags: with mode 2, size index 5 and radix code 4 the result is
// kVarItemModeAsm | 0x5000000 | 0x400000. In other modes the size index is ignored, and a mode
// other than 1 or 2 leaves the choice to the engine setting.
QTreeWidgetItem* CVarView::AddVariable(const std::string& expression, QTreeWidgetItem* parent, int mode,
                                       int sizeIndex, int radixCode, int32_t tag, int32_t start, int32_t end) {
  uint32_t flags = 0;
  if (mode == 1) flags = kVarItemModeC;
  else if (mode == 2) flags = kVarItemModeAsm | (uint32_t(sizeIndex & 0xF) << 24);
  flags |= uint32_t(radixCode & 0xF) << 20;
  auto* record = new CVarTreeItem(flags, expression, 0);
  // A tag argument 0 keeps the record's 1; on monitor 354 every tag is -1.
  if (tag != 0) record->m_nTag = TheVarEngine().MonitorId() == 354 ? -1 : tag;
  QTreeWidgetItem* item = AddItem(parent, record);
  if (!item) {
    delete record;
    return nullptr;
  }
  if (start != -1 && end != -1) {
    // A start beyond the end is pulled down to it, so 5 to 2 is stored as 2 to 2. The comparison
    // is unsigned, so a negative start counts as very large.
    record->m_nStart = int32_t(std::min(uint32_t(start), uint32_t(end)));
    record->m_nEnd = end;
    record->m_nState |= CVarTreeItem::kUserRange;
  }
  if (!ShowsButton(item)) RefreshItemText(item);
  return item;
}

// Collects the levels from the item up, then joins them from the root down. For member a of
// structure s and its element [2] the text grows from s to (s).a to ((s).a)[2]; the parentheses
// keep each step bound to the whole path before it.
void CVarView::BuildFullExpr(QTreeWidgetItem* item, std::string* out) const {
  std::vector<std::pair<uint32_t, std::string>> levels;
  for (QTreeWidgetItem* i = item; i; i = i->parent()) levels.emplace_back(varKindOf(GetItemFlags(i)), GetItemExpr(i));
  std::string text;
  uint32_t previous = kVarKindStale;
  bool started = false;
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    const auto& [kind, expr] = *it;
    // GetItemExpr returns an empty string for a label, so a grouping row contributes nothing to
    // the path below it.
    if (kind == kVarKindLabel) {
      text = expr;
    } else if (!expr.empty() && expr[0] == '[') {
      // Elements placed directly under a pointer index the array it points to, so p with child [2]
      // becomes (*p)[2].
      if (previous == kVarKindPointer) text = "*" + text;
      text = "(" + text + ")" + expr;
    } else if (expr == "*") {
      text = "*(" + text + ")";
    } else {
      // The operator depends on the evaluated kind of the parent: under pointer p, member x reads
      // (p)->x. A parent still marked stale would give a dot, so parents have to be evaluated
      // before their children.
      if (started) text = "(" + text + ")" + (previous == kVarKindPointer ? "->" : ".") + expr;
      else text += expr;
      started = true;
    }
    previous = kind;
  }
  *out = text;
}

// Children start as stale and take over the mode of the parent but not its radix. Their values are
// read later, when they are refreshed.
int CVarView::BuildMembers(int engineItem, QTreeWidgetItem* item) {
  DebVarEngine& e = TheVarEngine();
  const uint32_t mode = GetItemFlags(item) & kVarItemModeMask;
  uint32_t cursor = 0;
  std::string name;
  while (e.VarEngineNextMember(engineItem, &cursor, &name)) {
    auto* record = new CVarTreeItem(mode | kVarKindStale, name, 0);
    if (!AddItem(item, record)) delete record;
  }
  return 0;
}

// Adds rows only if OnItemExpanding has set kPending; otherwise the array just gets its button, so
// a closed array costs no element reads. Returns -1 if the user cancels and 0 otherwise.
int CVarView::BuildElements(int engineItem, QTreeWidgetItem* item) {
  CVarTreeItem* record = Record(item);
  if (!record) return -1;
  if (!ShowsButton(item)) SetButton(item, true);
  if (!(record->m_nState & CVarTreeItem::kPending)) return 0;
  // Cleared before the questions, so after a cancel nothing asks again until the item is opened
  // anew.
  record->m_nState &= ~CVarTreeItem::kPending;
  DebVarEngine& e = TheVarEngine();
  const uint32_t count = e.VarEngineGetElementCount(engineItem);
  const VarWatchSettings s = e.Settings();
  int32_t start = 0, end = int32_t(count) - 1;
  if (record->m_nState & CVarTreeItem::kUserRange) {
    // A saved range may exceed the present size: with 10 elements, 5 to 20 becomes 5 to 9. The
    // unsigned comparison also sends a negative bound to the last element.
    start = uint32_t(record->m_nStart) < count ? record->m_nStart : int32_t(count) - 1;
    end = uint32_t(record->m_nEnd) < count ? record->m_nEnd : int32_t(count) - 1;
  } else if (s.check && int32_t(s.limit) < int32_t(count)) {
    // Fits the expression cut at 2048 bytes plus the brackets and a ten-digit count.
    char text[2100];
    std::snprintf(text, sizeof text, "%s = [%u]", record->m_strExpr.substr(0, 2048).c_str(), unsigned(count));
    std::string question = CoreString(8351);
    if (question.empty()) question = DebUiText("この配列は指定サイズを超えています。処理を継続しますか？").toStdString();
    question += "\r ";
    question += text;
    const VarViewPrompts& p = VarPrompts();
    // The main frame's monitoring display is off while the questions are up.
    struct Monitoring {
      // Held by an object so that the early returns below switch monitoring on again as well.
      Monitoring() { CmnWrap().YciFrmEnableMonitoring(0); }
      ~Monitoring() { CmnWrap().YciFrmEnableMonitoring(1); }
    } monitoring;
    const bool ok = p.confirmLargeArray
                        ? p.confirmLargeArray(question)
                        : kzui::message_box(varQText(question), QString(), kzui::kMbOkCancel, this) == kzui::kIdOk;
    // The -1 makes EvaluateItem give up before formatting, which leaves the label and flags as
    // they were.
    if (!ok) return -1;
    start = 0;
    // Proposes the first elements up to the limit: a limit of 100 offers 0 to 99.
    end = int32_t(s.limit) - 1;
    if (!(p.elementRange ? p.elementRange(text, count, &start, &end) : VarAskElementRange(text, count, &start, &end)))
      return -1;
    // Remembering the answer as a user range keeps later rebuilds of this array from asking again.
    record->m_nStart = start;
    record->m_nEnd = end;
    record->m_nState |= CVarTreeItem::kUserRange;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const uint32_t mode = record->m_nFlags & kVarItemModeMask;
  uint32_t cursor = 0;
  std::string name;
  while (e.VarEngineNextElement(engineItem, &cursor, &name, start, end)) {
    auto* child = new CVarTreeItem(mode | kVarKindStale, name, 0);
    if (!AddItem(item, child)) delete child;
  }
  QApplication::restoreOverrideCursor();
  return 0;
}

// Members or elements of the target hang directly under the pointer, without a row for the target
// itself. Any other target gets a single child named "*", which BuildFullExpr turns into *(p).
int CVarView::BuildPointerChildren(int engineItem, QTreeWidgetItem* item) {
  DebVarEngine& e = TheVarEngine();
  const uint32_t target = e.VarEngineGetTargetKind(engineItem);
  if (target == kVarKindStruct) return BuildMembers(engineItem, item);
  if (target == kVarKindArray) return BuildElements(engineItem, item);
  auto* record = new CVarTreeItem((GetItemFlags(item) & kVarItemModeMask) | kVarKindStale, "*", 0);
  if (!AddItem(item, record)) delete record;
  return 0;
}

// Works on a temporary engine item that is freed on both exits. The order matters: children of an
// outdated type are dropped, new ones built, the value formatted, and only then the new flags
// stored. Returns -1 when building was cancelled, and label is then not written.
int CVarView::EvaluateItem(QTreeWidgetItem* item, std::string* label) {
  DebVarEngine& e = TheVarEngine();
  CVarTreeItem* record = Record(item);
  std::string full;
  BuildFullExpr(item, &full);
  const uint32_t oldFlags = GetItemFlags(item);
  uint32_t flags = oldFlags;
  std::string typeText;
  const int n = e.VarEngineAddItem(full.c_str(), &flags, &typeText);
  // Kind and size come from the engine, while mode, radix and the remaining bits keep what the
  // user chose.
  flags = (flags & (kVarItemKindMask | kVarItemSizeMask)) | (oldFlags & ~(kVarItemKindMask | kVarItemSizeMask));
  const std::string oldType = record ? record->m_strType : std::string();
  const int32_t start = record ? record->m_nStart : -1, end = record ? record->m_nEnd : -1;
  const uint32_t kind = varKindOf(flags);
  // The same expression can mean another object in another scope, so children of the old type must
  // go. A stale item always differs in kind once resolved, so its old children are rebuilt too.
  if (kind != varKindOf(oldFlags) || typeText != oldType) {
    ClearChildren(item);
    if (ShowsButton(item)) SetButton(item, false);
    if (record) {
      record->m_strType = typeText;
      record->m_nCount = 0;
    }
  }
  const int radix = varRadixOf(oldFlags);
  int built = 0;
  if (kind == kVarKindArray) {
    // Existing children are kept, which lets an open array stay open across refreshes.
    if (item->childCount() == 0) {
      built = BuildElements(n, item);
      if (built == 0) SetExpandedQuiet(item, false);
    }
    if (built == 0 && record) record->m_nCount = e.VarEngineGetElementCount(n);
  } else if (kind == kVarKindStruct) {
    // Members are created at the first evaluation, without waiting for an opening, and the item is
    // then left closed.
    if (!ShowsButton(item)) {
      built = BuildMembers(n, item);
      SetExpandedQuiet(item, false);
    }
  } else if (kind == kVarKindPointer) {
    if (item->childCount() == 0) {
      built = BuildPointerChildren(n, item);
      if (built == 0) SetExpandedQuiet(item, false);
    }
    if (built == 0 && record) record->m_nCount = e.VarEngineGetElementCount(n);
  } else if (kind == kVarKindAsm) {
    // Such an item has no size from a declaration; the index in its flags must reach the engine
    // before the value is formatted.
    e.VarEngineSetSize(n, int((flags & kVarItemSizeMask) >> 24));
  }
  if (built < 0) {
    e.VarEngineFreeItem(n);
    return -1;
  }
  // Buffered formatting is asked for only while the item is open and the buffer setting is 0, the
  // same setting that VarBuffering tests.
  const int buffered = item->isExpanded() && e.Settings().buffer == 0 ? 1 : 0;
  std::string value;
  int raw = 0;
  uint32_t rawValue = 0;
  const int result = e.VarEngineFormatValue(n, kind, &value, radix, buffered, 0, start, end, &raw, &rawValue);
  if (record) {
    record->m_bRaw = raw;
    record->m_nRaw = rawValue;
  }
  // An item that cannot be read loses its children, button and count, but its label still receives
  // the text the engine returned.
  if (result == -1) {
    ClearChildren(item);
    if (ShowsButton(item)) SetButton(item, false);
    if (record) record->m_nCount = 0;
  } else if ((uint32_t(result) & kVarItemSizeMask) != kVarItemSizeMask) {
    // The size bits of the result replace those in the flags, and the editing dialogs use them
    // later. All size bits set means there is no valid value, which the next branch records.
    flags = ((flags | kVarItemValid) & ~kVarItemSizeMask) | (uint32_t(result) & kVarItemSizeMask);
  } else {
    flags &= ~kVarItemValid;
  }
  if (item->childCount() > 0 && !ShowsButton(item)) SetButton(item, true);
  if (record) record->m_nFlags = flags;
  SetExpandedOnce(item, false);
  *label = (record ? record->GetLabelName(m_nMangled) : varUText(item->text(0))) + " = " + value;
  e.VarEngineFreeItem(n);
  return 0;
}

// A cancelled evaluation leaves the old text standing, and an unchanged label is not set again,
// which avoids needless change notifications and repaints.
void CVarView::RefreshItemText(QTreeWidgetItem* item) {
  std::string label;
  if (EvaluateItem(item, &label) == 0 && varQText(label) != item->text(0)) item->setText(0, varQText(label));
}

// Reads nothing from the target; it only makes the item and its descendants evaluate afresh when
// next shown. Mode and radix survive because just the kind bits are replaced. Returns the next
// sibling, or null after the last.
QTreeWidgetItem* CVarView::MarkStale(QTreeWidgetItem* item) {
  if (CVarTreeItem* r = Record(item)) r->m_nFlags = (r->m_nFlags & ~kVarItemKindMask) | kVarKindStale;
  if (ShowsButton(item)) {
    SetExpandedOnce(item, false);
    for (int i = 0; i < item->childCount(); ++i) MarkStale(item->child(i));
  }
  QTreeWidgetItem* parent = item->parent();
  const int at = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
  return parent ? parent->child(at + 1) : topLevelItem(at + 1);
}

QTreeWidgetItem* CVarView::RefreshItem(QTreeWidgetItem* item) {
  // Taken before the evaluation, which can add a button. An item that gains one now has new
  // children that are already stale, so they need no walk.
  const bool button = ShowsButton(item);
  if (varKindOf(GetItemFlags(item)) != kVarKindLabel) RefreshItemText(item);
  if (button) {
    // Asked after the evaluation, since that may have removed the children. Children of an open
    // item are refreshed in turn, while those of a closed one are just marked stale, so hidden
    // values are not read.
    const bool expanded = item->isExpanded() && item->childCount() > 0;
    SetExpandedOnce(item, false);
    for (int i = 0; i < item->childCount(); ++i) {
      if (expanded) RefreshItem(item->child(i));
      else MarkStale(item->child(i));
    }
  }
  QTreeWidgetItem* parent = item->parent();
  const int at = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
  return parent ? parent->child(at + 1) : topLevelItem(at + 1);
}

void CVarView::RefreshAll() {
  // Type 0 is the symbol window, whose rows carry no values to refresh.
  if (m_nWindowType == 0) return;
  VarBuffering buffering(TheVarEngine());
  for (int i = 0; i < topLevelItemCount(); ++i) RefreshItem(topLevelItem(i));
}

void CVarView::RefreshMonitored() {
  if (m_nWindowType == 0) return;
  DebVarEngine& e = TheVarEngine();
  if (!e.Settings().monitorWatch) return;
  VarBuffering buffering(e);
  for (int i = 0; i < topLevelItemCount(); ++i) {
    CVarTreeItem* r = Record(topLevelItem(i));
    // Refreshes only top-level items tagged 1, together with their open children.
    if (r && r->m_nTag == 1) RefreshItem(topLevelItem(i));
  }
}

// Brings one level up to date. The children are left closed, so an opening reveals a single level.
void CVarView::RefreshChildren(QTreeWidgetItem* item) {
  if (ExpandedOnce(item)) return;
  VarBuffering buffering(TheVarEngine());
  RefreshItemText(item);
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* child = item->child(i);
    // Children that already have a kind keep their text; just the stale ones cost a read.
    if (varKindOf(GetItemFlags(child)) == kVarKindStale) RefreshItemText(child);
    SetExpandedQuiet(child, false);
  }
}

void CVarView::RefreshExpanded(QTreeWidgetItem* item) {
  const uint32_t kind = varKindOf(GetItemFlags(item));
  if (kind == kVarKindArray || kind == kVarKindStruct || kind == kVarKindPointer) {
    RefreshChildren(item);
  } else if (kind == kVarKindStale) {
    // A stale item opened: its new label is applied as well.
    RefreshItemText(item);
  }
}

void CVarView::OnItemExpanding(QTreeWidgetItem* item) {
  if (m_nWindowType == 0) return;
  CVarTreeItem* record = Record(item);
  if (ShowsButton(item) && item->childCount() == 0 && record) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Must be set before the evaluation, because BuildElements adds no rows without it.
    record->m_nState |= CVarTreeItem::kPending;
    RefreshItemText(item);
    TheVarEngine().VarEngineClearErrors();
    QApplication::restoreOverrideCursor();
    // The children just built are shown.
    if (item->childCount() > 0) SetExpandedQuiet(item, true);
  }
}

void CVarView::OnItemExpanded(QTreeWidgetItem* item) {
  if (m_nWindowType != 0) {
    RefreshExpanded(item);
    // The refresh can rebuild children, and EvaluateItem closes the item after building, so it is
    // opened again here.
    if (item->childCount() > 0 && !item->isExpanded()) SetExpandedQuiet(item, true);
  } else if (ShowsButton(item) && item->childCount() > 0 && !ShowsButton(item->child(0))) {
    // In the symbol window the first child stands for its siblings: if it has no button yet, all
    // of them are passed to ExpandChild.
    for (int i = 0; i < item->childCount(); ++i) ExpandChild(item->child(i));
  }
  TheVarEngine().VarEngineClearErrors();
}

// Removes the whole top-level entry even when the selection is one of its members.
void CVarView::DeleteSelectedTop() {
  QTreeWidgetItem* top = TopOf(currentItem());
  if (top) delete top;
}

void CVarView::DeleteTopByExpr(const std::string& text) {
  // Labels yield an empty expression, so an empty search text would match and delete one of them.
  if (text.empty()) return;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (GetItemExpr(topLevelItem(i)) == text) {
      delete topLevelItem(i);
      // Only the first match goes. The loop must end here because the deletion shifts the later
      // indexes.
      return;
    }
}

void CVarView::DeleteAll() {
  const bool was = quiet_;
  quiet_ = true;
  clear();
  quiet_ = was;
}

// Copies at most size - 1 bytes and always terminates the text. Without a selection the result is
// 0 and the buffer holds an empty string; a selected label gives 1 with an empty string.
int CVarView::GetSelectedExpr(char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  QTreeWidgetItem* item = currentItem();
  if (!item) return 0;
  const std::string expr = GetItemExpr(item);
  const size_t n = std::min(expr.size(), size - 1);
  std::memcpy(buffer, expr.data(), n);
  buffer[n] = 0;
  return 1;
}

VarItemFlags CVarView::GetItemFlags(QTreeWidgetItem* item) const {
  CVarTreeItem* r = Record(item);
  return r ? r->m_nFlags : 0;
}

VarSymbol* CVarView::GetItemSymbol(QTreeWidgetItem* item) const {
  CVarTreeItem* r = Record(item);
  return r ? r->m_pSymbol.get() : nullptr;
}

std::string CVarView::GetItemExpr(QTreeWidgetItem* item) const {
  CVarTreeItem* r = Record(item);
  if (!r || varKindOf(r->m_nFlags) == kVarKindLabel) return std::string();
  return r->m_strExpr;
}

// Cuts after the equals sign but keeps the space, so "x = 5" gives " 5"; OnEditValue and
// ShowProperties strip that space. A label without " = " is returned whole.
std::string CVarView::GetItemValueText(QTreeWidgetItem* item) const {
  const std::string label = item ? varUText(item->text(0)) : std::string();
  const size_t at = label.find(" = ");
  return at == std::string::npos ? label : label.substr(at + 2);
}

// Returns 0 on success, 273 for a kind that cannot be written, or else the engine's error code.
int CVarView::SetItemValue(QTreeWidgetItem* item, const std::string& text) {
  DebVarEngine& e = TheVarEngine();
  std::string full;
  BuildFullExpr(item, &full);
  uint32_t flags = GetItemFlags(item);
  const int n = e.VarEngineAddItem(full.c_str(), &flags, nullptr);
  const uint32_t kind = varKindOf(flags);
  int result = 273;  // a kind that holds no one value cannot be written
  // Relies on the order of the kind constants: those from kVarKindScalar to kVarKindAsm count as
  // writable.
  if (kind >= kVarKindScalar && kind <= kVarKindAsm) {
    e.VarEngineSetSize(n, int((GetItemFlags(item) & kVarItemSizeMask) >> 24));
    result = e.VarEngineWriteValue(n, GetItemFlags(item), text.c_str(), varRadixOf(GetItemFlags(item)));
    // Other windows may show the same memory, so a successful write updates all of them.
    if (result == 0)
      if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
  }
  e.VarEngineFreeItem(n);
  return result;
}

// Saves top-level entries alone, as children are derived again from the expression. Mode, radix,
// tag and element range travel with each line.
void CVarView::SaveList(std::vector<std::string>* lines) const {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const CVarTreeItem* r = Record(topLevelItem(i));
    if (!r) continue;
    lines->push_back(FormatWatchLine(GetItemExpr(topLevelItem(i)), r->m_nFlags, r->m_nTag, r->m_nStart, r->m_nEnd));
  }
}

int32_t CVarView::GetSelectedTopTag() const {
  CVarTreeItem* r = Record(TopOf(currentItem()));
  return r ? r->m_nTag : 0;
}

void CVarView::SetSelectedTopTag(int32_t tag) {
  QTreeWidgetItem* top = TopOf(currentItem());
  if (CVarTreeItem* r = Record(top)) {
    r->m_nTag = tag;
    SetImages(top);
  }
}

// Lists rows from top to bottom as displayed, a parent before its children, leaving out everything
// under a closed item. The walk is a std::function because it calls itself.
std::vector<QTreeWidgetItem*> CVarView::VisibleItems() const {
  std::vector<QTreeWidgetItem*> out;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    out.push_back(item);
    if (item->isExpanded())
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < topLevelItemCount(); ++i) walk(topLevelItem(i));
  return out;
}

// A selected, closed item one level down with image 2 starts with two spaces, then "*+[2]" and its
// label. Rows without a button show ":" and open ones "-".
std::vector<std::string> CVarView::DumpLines() const {
  std::vector<std::string> lines;
  for (QTreeWidgetItem* item : VisibleItems()) {
    int depth = 0;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
    std::string line(size_t(depth) * 2, ' ');
    line += item == currentItem() ? "*" : " ";
    // An item with an expand button (children not yet made) is "+" too.
    line += !ShowsButton(item) ? ":" : item->isExpanded() && item->childCount() > 0 ? "-" : "+";
    const int image = ImageOf(item);
    if (image >= 0) line += "[" + std::to_string(image) + "]";
    line += varUText(item->text(0));
    lines.push_back(line);
  }
  return lines;
}

void CVarView::DumpToCmdWindow() {
  for (const std::string& line : DumpLines()) OutputToCmdWindow(line.c_str());
}

void CVarView::ApplyFont() {
  QFont* font = m_pDoc ? m_pDoc->CreateViewFont() : nullptr;
  if (font) setFont(*font);
  else setFont(QFont(QStringLiteral("FixedSys"), 14));
}

int CVarView::FindText(const std::string& text, int forward, int matchCase) {
  // Override cursors stack up, so each way out has to restore exactly once; the failures share
  // notFound for that.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto notFound = [&] {
    QApplication::restoreOverrideCursor();
    return 0;
  };
  QTreeWidgetItem* start = currentItem() ? currentItem() : topLevelItem(0);
  if (!start) return notFound();
  const std::vector<QTreeWidgetItem*> items = VisibleItems();
  auto at = std::find(items.begin(), items.end(), start);
  // The current item may sit under a closed parent and is then not in the visible list, so the
  // search has no starting point.
  if (at == items.end()) return notFound();
  const QString wanted = matchCase ? varQText(text) : varQText(text).toLower();
  // Starts beside the current item, so repeating a search moves on, and stops at either end
  // without wrapping. The signed index lets a backward search reach -1 and finish.
  for (ptrdiff_t i = (at - items.begin()) + (forward ? 1 : -1); i >= 0 && i < ptrdiff_t(items.size());
       i += forward ? 1 : -1) {
    const QString label = matchCase ? items[size_t(i)]->text(0) : items[size_t(i)]->text(0).toLower();
    if (label.contains(wanted)) {
      setCurrentItem(items[size_t(i)]);
      scrollToItem(items[size_t(i)], QAbstractItemView::PositionAtTop);
      QApplication::restoreOverrideCursor();
      return 1;
    }
  }
  return notFound();
}

// ---- Commands ------------------------------------------------------------------------------

bool CVarView::RadixEnabled() const {
  // A radix applies to a row with a value of its own, so arrays, structures and labels are
  // excluded while pointers are allowed.
  QTreeWidgetItem* item = currentItem();
  if (!item) return false;
  const uint32_t kind = varKindOf(GetItemFlags(item));
  return kind != kVarKindArray && kind != kVarKindStruct && kind != kVarKindLabel;
}

void CVarView::OnRadix(int code) {
  QTreeWidgetItem* item = currentItem();
  CVarTreeItem* r = Record(item);
  if (!r) return;
  // Changes this item's radix alone, as children do not inherit it when they are built.
  r->m_nFlags = (r->m_nFlags & ~kVarItemRadixMask) | (uint32_t(code & 0xF) << 20);
  RefreshItem(item);
}

void CVarView::OnElementRange() {
  QTreeWidgetItem* item = currentItem();
  CVarTreeItem* r = Record(item);
  // The count is nonzero only after an array or pointer has been evaluated successfully.
  if (!r || r->m_nCount == 0) return;
  const uint32_t count = r->m_nCount;
  const VarWatchSettings s = TheVarEngine().Settings();
  int32_t start = 0, end = int32_t(count) - 1;
  if (r->m_nState & CVarTreeItem::kUserRange) {
    start = uint32_t(r->m_nStart) < count ? r->m_nStart : int32_t(count) - 1;
    end = uint32_t(r->m_nEnd) < count ? r->m_nEnd : int32_t(count) - 1;
  } else if (s.check && int32_t(s.limit) < int32_t(count)) {
    end = int32_t(s.limit) - 1;
  }
  char text[2100];
  std::snprintf(text, sizeof text, "%s = [%u]", r->m_strExpr.substr(0, 2048).c_str(), unsigned(count));
  const VarViewPrompts& p = VarPrompts();
  // Paired by hand with the call after the dialog, so no return may be placed between them.
  CmnWrap().YciFrmEnableMonitoring(0);
  const bool ok = p.elementRange ? p.elementRange(text, count, &start, &end) : VarAskElementRange(text, count, &start, &end);
  CmnWrap().YciFrmEnableMonitoring(1);
  if (!ok) return;
  r->m_nStart = start;
  r->m_nEnd = end;
  r->m_nState |= CVarTreeItem::kUserRange;
  // The old rows belong to the old range. The item keeps its button without children, which makes
  // the next opening build the new range through OnItemExpanding.
  ClearChildren(item);
  SetButton(item, true);
  SetExpandedOnce(item, false);
}

void CVarView::OnEditValue() {
  QTreeWidgetItem* item = currentItem();
  if (!HasValue(item)) return;
  std::string value = GetItemValueText(item);
  if (!value.empty() && value[0] == ' ') value.erase(0, 1);
  const VarViewPrompts& p = VarPrompts();
  const std::string name = GetItemExpr(item);
  const uint32_t flags = GetItemFlags(item);
  const CVarTreeItem* record = Record(item);
  // Points into the record, so it is valid only while the item exists. It is null unless the last
  // evaluation supplied a raw value.
  const uint32_t* raw = record && record->m_bRaw ? &record->m_nRaw : nullptr;
  if (!(p.editValue ? p.editValue(name, &value)
                    : VarAskValue(name, int((flags & kVarItemSizeMask) >> 24), varRadixOf(flags), raw, &value)))
    return;
  if (SetItemValue(item, value) != 0) {
    ErrorsShow();
  }
}

// In a window of type 1 any item qualifies. Elsewhere the global symbols row and the listed symbol
// kinds are refused, among them 32, 1280 and 1536, named below as unit, class member and class.
int CVarView::CanAddWatch() const {
  QTreeWidgetItem* item = currentItem();
  if (!item) return 0;
  if (m_nWindowType == 1) return 1;
  if (varUText(item->text(0)) == m_strLabelText) return 0;
  switch (GetItemFlags(item) & kVarItemSymKindMask) {
    case 1: case 32: case 48: case 1280: case 1536: case 2048: case 2304: case 2560: return 0;
    default: return 1;
  }
}

int CVarView::CanShowProperties() const {
  QTreeWidgetItem* item = currentItem();
  if (!item) return 0;
  if (m_nWindowType == 1) return varKindOf(GetItemFlags(item)) == kVarKindLabel ? 0 : 1;
  if (varUText(item->text(0)) == m_strLabelText || (GetItemFlags(item) & kVarItemSymKindMask) == 48) return 0;
  return 1;
}

// ---- Properties ------------------------------------------------------------------------------

namespace {

// Symbol kinds of the symbol window that the property sheet tells apart.
enum : uint32_t {
  // The values are compared with the flags under kVarItemSymKindMask, so they must keep matching
  // the literals used in CanAddWatch and CanShowProperties.
  kPropSymGlobals = 16, kPropSymUnit = 32, kPropSymFunction = 256, kPropSymVariable = 512, kPropSymMember2 = 768,
  kPropSymMember3 = 1024, kPropSymClassMember = 1280, kPropSymClass = 1536,
};

std::string withoutTrailingSeparator(std::string text) {
  while (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

}  // namespace

// The only edit applied here is a new size for an assembler-mode item. The result is 0 without a
// record and 1 otherwise, whether or not anything changed.
int CVarView::ShowProperties() {
  QTreeWidgetItem* item = currentItem();
  CVarTreeItem* record = Record(item);
  if (!record) return 0;
  DebVarEngine& e = TheVarEngine();
  CEditPropertySheet sheet(kPropVariable, 8154, this);
  CEditPropertyVariablePage& page = sheet.m_variable;
  const uint32_t flags = record->m_nFlags;
  int radix = varRadixOf(flags);
  // An item without its own radix shows the debugger's, or 16 when there is no core.
  if (radix == 0) radix = GetDebCore() ? GetDebCore()->debSetting.GetRadix() : 16;
  page.m_nRadix = radix;
  page.m_strExpression = GetItemExpr(item);
  page.m_strValue = GetItemValueText(item);
  if (!page.m_strValue.empty() && page.m_strValue[0] == ' ') page.m_strValue.erase(0, 1);
  page.SetType(int((flags & kVarItemSizeMask) >> 24));
  // Read back from the page after SetType, so the later comparison is between two values the page
  // itself reported.
  const int before = page.GetType();
  // Assembler-mode items choose their size and show an address unless C
  // mode decides; objects with storage show one with a fixed size.
  const uint32_t kind = varKindOf(flags), mode = flags & kVarItemModeMask;
  bool withAddress = false;
  if (kind == kVarKindAsm) {
    page.m_bTypeFixed = 0;
    withAddress = !(mode == kVarItemModeC || (mode == 0 && e.Settings().mode == 1));
  } else {
    page.m_bTypeFixed = 1;
    withAddress = kind >= kVarKindArray && kind <= kVarKindEnum;
  }
  if (withAddress) {
    std::string full;
    BuildFullExpr(item, &full);
    uint32_t itemFlags = flags;
    const int n = e.VarEngineAddItem(full.c_str(), &itemFlags, nullptr);
    // The chosen size is set before the location is asked for, since the engine item was made from
    // the expression.
    if (kind == kVarKindAsm) e.VarEngineSetSize(n, int((flags & kVarItemSizeMask) >> 24));
    e.VarEngineGetLocationText(n, itemFlags, &page.m_strAddress);
    e.VarEngineFreeItem(n);
    e.VarEngineClearErrors();
  }
  RunEditPropertySheet(sheet);
  if (!page.m_bTypeFixed && page.GetType() != before) {
    // Still the same item: the sheet is modal, but the tree may have been
    // rebuilt under it.
    if (Record(currentItem()) != record) return 1;
    const uint32_t size = uint32_t(page.GetType());
    // Choosing a size also fixes the item to assembler mode, replacing the mode it had or
    // inherited.
    uint32_t changed = (flags & ~(kVarItemSizeMask | kVarItemModeMask)) | (size << 24) | kVarItemModeAsm;
    // Sizes 5 and 6 get radix code 3, decimal, unless a radix was already chosen.
    if ((changed & kVarItemRadixMask) == 0 && (size == 5 || size == 6)) changed |= 3u << 20;
    record->m_nFlags = changed;
    RefreshItem(item);
  }
  return 1;
}

// Joins the parts with single separators, ignoring trailing ones: "m\", "f\" and "x" give "m\f\x".
// An empty module leaves a leading separator, as in "\x", and without middle and name the path is
// empty even if a module is given.
std::string CVarView::JoinSymbolPath(const std::string& module, const std::string& middle, const std::string& name) {
  const std::string m = withoutTrailingSeparator(middle), n = withoutTrailingSeparator(name);
  if (m.empty() && n.empty()) return std::string();
  std::string path = withoutTrailingSeparator(module);
  if (!m.empty()) path += "\\" + m;
  if (!n.empty()) path += "\\" + n;
  return path;
}

// Climbs from the row through variables, then through an addressable symbol with any class rows,
// to the unit. For x under s the members become "x", then "s.x". Returns 0 if the tree ends too
// early, and out may then be partly filled.
int CVarView::GetSymbolContext(QTreeWidgetItem* item, SymbolContext* out) const {
  *out = SymbolContext{};
  auto kindOf = [this](QTreeWidgetItem* i) { return GetItemFlags(i) & kVarItemSymKindMask; };
  auto firstWord = [this](QTreeWidgetItem* i) {
    const VarSymbol* s = GetItemSymbol(i);
    return s ? s->address : 0;
  };
  while (item && kindOf(item) == kPropSymVariable) {
    const std::string expr = Record(item) ? Record(item)->m_strExpr : std::string();
    out->members = out->members.empty() ? expr : expr + "." + out->members;
    // Overwritten at each step, so the address of the outermost variable remains.
    out->address = firstWord(item);
    item = item->parent();
    if (!item) return 0;
  }
  if (const VarSymbol* s = GetItemSymbol(item); s && DebVarEngine::VarEngineIsAddressable(s)) {
    out->unit = Record(item)->m_strExpr;
    out->symClass = s->symClass;
    out->address = s->address;
    while (kindOf(item) == kPropSymClassMember || kindOf(item) == kPropSymClass) {
      out->address = firstWord(item);
      item = item->parent();
      if (!item) return 0;
    }
    item = item->parent();
    if (!item) return 0;
  }
  // Ending on another kind of row is no failure; the module just stays empty and the caller looks
  // for it in other ways.
  if (item && kindOf(item) == kPropSymUnit) out->module = varUText(item->text(0));
  return 1;
}

int CVarView::ShowSymbolProperties() {
  QTreeWidgetItem* item = currentItem();
  if (!item || topLevelItemCount() == 0 || varUText(item->text(0)) == m_strLabelText) return 0;
  DebVarEngine& e = TheVarEngine();
  // The first top-level row has its own sheet and must be handled before the context is gathered,
  // since it has no parent to climb to.
  if (item == topLevelItem(0)) {
    CEditPropertySheet sheet(kPropAbsolute, 8150, this);
    RunEditPropertySheet(sheet);
    return 1;
  }
  SymbolContext c;
  if (!GetSymbolContext(item, &c)) return 0;
  const uint32_t kind = GetItemFlags(item) & kVarItemSymKindMask;
  if (kind == kPropSymUnit) {
    CEditPropertySheet sheet(kPropModule, 8156, this);
    sheet.m_module.m_strModule = c.module;
    RunEditPropertySheet(sheet);
    return 1;
  }
  // A variable in function f of unit m gets the scope "m\f\", while a function itself gets "m\".
  // Kinds not listed keep an empty scope.
  std::string scope;
  if (kind == kPropSymGlobals) {
    scope = "\\";
  } else if (kind == kPropSymFunction) {
    scope = c.module + "\\";
  } else if (kind == kPropSymVariable || kind == kPropSymMember2 || kind == kPropSymMember3) {
    if (!c.unit.empty()) c.unit += "\\";
    c.module += "\\";
    scope = c.module + c.unit;
  }
  const VarSymbol* symbol = GetItemSymbol(item);
  if (!symbol) return 0;
  CEditPropertySheet sheet(kPropSymbol, 8152, this);
  CEditPropertySymbolPage& page = sheet.m_symbol;
  page.m_strScope = scope;
  // The first text that fails skips the rest: the errors are dropped and no sheet opens.
  if (e.VarEngineGetDeclarationText(*symbol, &page.m_strName) != 0 ||
      e.VarEngineGetStorageText(*symbol, &page.m_strStorage) != 0) {
    e.VarEngineClearErrors();
    return 0;
  }
  // The module that qualifies the path: the unit above the item, else the
  // unit of a member's function, else the unit of the address word.
  std::string module = withoutTrailingSeparator(c.module);
  if (module.empty() && c.symClass == 5) module = e.VarEngineFindFunctionUnit(withoutTrailingSeparator(c.unit).c_str());
  if (module.empty()) e.VarEngineGetUnitName(int32_t(c.address), &module);
  // The separators appended for the scope above are still on the unit here, and JoinSymbolPath
  // strips them.
  const std::string path = JoinSymbolPath(module, c.unit, c.members);
  if (e.VarEngineGetSymbolAddressText(*symbol, path.c_str(), &page.m_strAddress) != 0) {
    e.VarEngineClearErrors();
    return 0;
  }
  RunEditPropertySheet(sheet);
  return 1;
}

// ---- Input --------------------------------------------------------------------------------

void CVarView::keyPressEvent(QKeyEvent* event) {
  // The key still goes on to the base class, so the item that was current may already be gone by
  // then.
  if (event->key() == Qt::Key_Delete) OnDeleteKey();
  QTreeWidget::keyPressEvent(event);
}

void CVarView::mousePressEvent(QMouseEvent* event) {
  // The menu commands act on the current item, so a right click has to select the row under the
  // pointer first.
  if (event->button() == Qt::RightButton)
    if (QTreeWidgetItem* item = itemAt(event->pos())) setCurrentItem(item);
  QTreeWidget::mousePressEvent(event);
}

// In a window of type 1 a row with a value is edited, and any other row is opened or closed. The
// base handler is not called.
void CVarView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->pos());
  if (m_nWindowType == 1 && item && HasValue(item)) {
    setCurrentItem(item);
    OnEditValue();
    return;
  }
  if (item) UserExpand(item, !item->isExpanded());
}
