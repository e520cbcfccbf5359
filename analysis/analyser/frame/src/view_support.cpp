// The call tree's entry list dialog (720) and the views' lookups.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/graph_painter.h"
#include "kzanalyser/view_support.h"
#include "kzprint/print.h"
#include "kzsys/text.h"

namespace kzanalyser {

// The order of the tests is the priority: flags 6 (4 and 2) give "[U]", not "[C]". For the root
// only bit 2 counts, so flags 0 give "[FR]".
std::string CallNodeMarker(const CallNodeEntry& e, bool root) {
  if (root) return (e.flags & 2) ? "[CR]" : "[FR]";
  if (e.flags & 4) return "[U]";
  if (e.flags & 8) return "[B]";
  if (e.flags & 2) return "[C]";
  if (e.flags & 1) return "[F]";
  return " ";
}

CallNodeEntry* CallNodeForLine(const CallNodeEntry& root, std::string_view line) {
  size_t n = 0;
  // The name ends at the first space or '[': "calc  [C]" gives "calc". Two-byte characters are
  // stepped over whole, because the second byte of a Shift-JIS character can have the value of
  // '['. A lead byte at the very end counts as one, so n stays within the line.
  while (n < line.size() && line[n] != ' ' && line[n] != '[')
    n += kzsys::sjis_is_lead(static_cast<uint8_t>(line[n])) && n + 1 < line.size() ? 2 : 1;
  const std::string_view name = line.substr(0, n);
  // The first entry with the name wins when several share it.
  for (CallNodeEntry* e : root.entries)
    if (e && e->name == name) return e;
  return nullptr;
}

CCallNodeListDlg::CCallNodeListDlg(QWidget* parent) : kzui::Dialog(parent) {
  setObjectName("720");
  setWindowTitle(ui_text("Entries", "エントリー"));
}

void CCallNodeListDlg::build() {
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(this);
  kzui::set_control_id(name, 808);
  layout->addWidget(name);
  auto* list = new QListWidget(this);
  kzui::set_control_id(list, 813);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(list);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  layout->addLayout(buttons);
  connect(list, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  // The selection is resolved first, so the dialog closes only when an entry has been chosen.
  connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
    SelectionChanged();
    if (chosen) on_ok();
  });
}

bool CCallNodeListDlg::on_init_dialog() {
  root_name = root ? root->name : std::string();
  const bool ok = kzui::Dialog::on_init_dialog();
  kzui::find_control_as<QLabel>(this, 808)->setText(FromCp932(root_name));
  auto* list = kzui::find_control_as<QListWidget>(this, 813);
  if (root)
    for (CallNodeEntry* e : root->entries) {
      if (!e) continue;
      // The two spaces after the name let CallNodeForLine find its end again. An entry that is the
      // root itself, as in a recursion, gets the root form of the marker.
      list->addItem(FromCp932(e->name + "  " + CallNodeMarker(*e, e == root)));
      if (e->name.size() > longest_name.size()) longest_name = e->name;
    }
  // The horizontal extent: the longest name in the dialog's font.
  list->setMinimumWidth(std::min(600, QFontMetrics(list->font()).horizontalAdvance(FromCp932(longest_name)) + 40));
  // OK stays off until SelectionChanged sees a selected row.
  ok_button()->setEnabled(false);
  return ok;
}

void CCallNodeListDlg::SelectionChanged() {
  auto* list = kzui::find_control_as<QListWidget>(this, 813);
  const QList<QListWidgetItem*> s = list->selectedItems();
  if (s.isEmpty() || !root) {
    ok_button()->setEnabled(false);
    return;
  }
  ok_button()->setEnabled(true);
  std::string line;
  // The row text is Unicode while entry names are stored as Shift-JIS bytes, so it is converted
  // back before the comparison.
  if (!kzsys::utf8_to_sjis(s.front()->text().toStdString(), line)) line = s.front()->text().toStdString();
  if (CallNodeEntry* e = CallNodeForLine(*root, line)) chosen = e;
}

namespace {
int32_t rd32(std::string_view v, size_t at) {
  // A read past the end gives 0, so the callers check the record's size themselves where 0 would
  // mislead.
  if (at + 4 > v.size()) return 0;
  int32_t x;
  std::memcpy(&x, v.data() + at, 4);
  return x;
}
}  // namespace

// On 1 or more, refs points to references of 12 bytes each, either inside item or in the buffer
// held by owned, so both must outlive its use. On 0, refs isn't set.
int32_t GetRecordReferences(std::string_view item, const char*& refs, std::unique_ptr<char[]>& owned) {
  if (item.size() < 8) return 0;
  const int kind = rd32(item, 4) & 0xFFFF;
  switch (kind) {
    case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x46: {
      const int64_t a = rd32(item, 8), b = rd32(item, 12);
      if (item.size() < 16 || a < 0 || b < 0) return 0;
      // Two parts of a and b bytes precede the count: with a = 5 and b = 3 the count is at 24 and
      // the references start at 28, so 2 references need at least 52 bytes. The 64-bit sums can't
      // overflow with 32-bit lengths.
      const int64_t at = 16 + a + b;
      if (at + 4 > static_cast<int64_t>(item.size())) return 0;
      const int64_t count = rd32(item, static_cast<size_t>(at));
      if (count < 0 || at + 4 + 12 * count > static_cast<int64_t>(item.size())) return 0;
      refs = item.data() + at + 4;
      return static_cast<int32_t>(count);
    }
    case 0x20: case 0x21: case 0x30: case 0x31: case 0x32: case 0x33: {
      if (item.size() < 20) return 0;
      // These kinds hold a single reference in another layout, so one is built here. make_unique
      // zeroes the buffer, so bytes not copied stay 0; for 0x20 and 0x21 the last four become -1.
      owned = std::make_unique<char[]>(12);
      std::memcpy(owned.get() + 2, item.data() + 12, 2);
      std::memcpy(owned.get() + 4, item.data() + 16, 4);
      if (kind == 0x20 || kind == 0x21) std::memset(owned.get() + 8, 0xFF, 4);
      refs = owned.get();
      return 1;
    }
    default: return 0;
  }
}

const char* FindSymbolById(const SymbolNode* root, uint32_t number) {
  for (const SymbolNode* n = root; n != nullptr;) {
    if (n->record == nullptr) return nullptr;
    uint32_t id;
    std::memcpy(&id, n->record + 8, 4);
    if (id == number) return n->record;
    // Relies on a tree ordered by the unsigned id at byte 8 of the record, smaller ids to the
    // left.
    n = id > number ? n->left : n->right;
  }
  return nullptr;
}

const FortranUnit* FindFortranUnit(const FortranUnit* head, int32_t number) {
  (void)number;
  // The list is walked to its end; no unit is taken (the function list
  // never adds a unit's name).
  for (const FortranUnit* u = head; u != nullptr; u = u->next) {
  }
  return nullptr;
}

// A height of 0 is replaced by 48, so the result is never 0.
int GetFontHeight(const QFontMetrics& metrics) { return metrics.height() == 0 ? 48 : metrics.height(); }

int GetFontHeight(const kzprint::PrintSurface& surface) {
  const int h = surface.metrics().height;
  return h == 0 ? 48 : h;
}

}  // namespace kzanalyser
