// The bookmark sheet's source and memory pages and the bookmark dialog.
#include "kzdbgui/bookmark_dlgs.h"
#include "kzdbgui/ui_texts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kzdbg/core_strings.h"
#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/var_engine.h"
#include "kzdbgui/memdlgs.h"
#include "kzdbgui/wnd_template.h"
#include "symbols/enumerate.h"

namespace {

// The bookmark sheet lists the source and memory marks held in DebSettings() and lets the user
// add, delete, rename or jump to them, while a separate dialog enters or replaces one memory mark.
// Each page builds its controls under numeric ids, finds them again by those ids, and rebuilds its
// list from the settings after an add or delete. The rows themselves serve as the keys: handlers
// read file, line, range and anchor back out of the column texts. Memory marks are added and
// changed through bookMarkSet(), which runs the dialog unless a route is installed. Engine calls
// are made under EngineLock().
constexpr uint16_t kBmErrMissing = 5, kBmErrWrong = 6, kBmErrAddress = 13, kBmErrNoLine = 19, kBmErrNoAddrLine = 517,
                   kBmErrScalar = 35;
constexpr uint32_t kBmSourceKind = 0x2000;
constexpr size_t kBmPositionMax = 520;

QString bmText(const char* utf8) { return DebUiText(utf8); }
QString bmStr(uint32_t id) { return QString::fromStdString(CoreString(id)); }

std::string bmTrim(const std::string& s) {
  // Blanks and tabs only are cut, at both ends; a text of nothing else yields an empty string,
  // which callers treat as a missing entry.
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// A square of the colour (COLORREF, red in the low byte).
QIcon bmSwatch(uint32_t colour) {
  QPixmap pm(12, 12);
  // For example 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF; the top byte is ignored.
  pm.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  return QIcon(pm);
}

// Mark colours count from 1: index 1 reads memMarkColors[0] and 7 or more reads memMarkColors[6].
// Zero or less takes a colour of the memory window itself, and without settings the answer is
// white.
uint32_t bmMarkColour(int index) {
  const CDebSetting* s = DebSettings();
  if (!s) return 0xFFFFFF;
  if (index <= 0) return s->GetWndInfo(kMemWndKind, 1);
  return s->memMarkColors[std::min(index, 7) - 1];
}

// Each column is a pair of string id and width. Their order fixes the column numbers which the
// handlers use in item->text(n), so a column cannot be moved without changing those too.
QTreeWidget* bmList(QWidget* parent, int id, std::initializer_list<std::pair<uint32_t, int>> columns) {
  auto* l = DebControl(new QTreeWidget(parent), id);
  l->setRootIsDecorated(false);
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // This only says how an edit begins; a row can be edited only because RefillList also gives it
  // Qt::ItemIsEditable.
  l->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  QStringList heads;
  for (const auto& c : columns) heads << bmStr(c.first);
  l->setHeaderLabels(heads);
  int i = 0;
  for (const auto& c : columns) l->setColumnWidth(i++, c.second);
  return l;
}

QPushButton* bmButton(QWidget* parent, const char* text, int id) {
  return DebControl(new QPushButton(bmText(text), parent), id);
}

void bmRefreshSources() {
  CDebCore* core = GetDebCore();
  if (!core) return;
  DebWndRequest u;
  u.nCode = 37;
  core->winUpdater.WinMgrSendToKind(kBmSourceKind, &u);
}

// Unlike the source refresh, this one passes no request record, just the window kind.
void bmRefreshMemory() {
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrSendToKind(kMemWndKind, nullptr);
}

// The range text "%08lX .. %08lX" read back.
bool bmParseRange(const std::string& text, uint32_t* start, uint32_t* end) {
  // Both numbers must be read before either output is written, so on false the caller's values
  // stay as they were. "00001000 .. 000010FF" gives 0x1000 and 0x10FF.
  unsigned long a = 0, b = 0;
  if (std::sscanf(text.c_str(), "%lX .. %lX", &a, &b) != 2) return false;
  *start = uint32_t(a);
  *end = uint32_t(b);
  return true;
}

// The route lives in a function-local static, so it exists from the first use on, whatever order
// the program's other statics are set up in.
std::function<int(const BookMarkPreset&)>& bookMarkSetRoute() {
  static std::function<int(const BookMarkPreset&)> route;
  return route;
}

// With no route set the modal dialog runs. The result is that of whichever one was called;
// RunBookMarkDlg gives 1 for OK and 0 otherwise.
int bookMarkSet(const BookMarkPreset& p) { return bookMarkSetRoute() ? bookMarkSetRoute()(p) : RunBookMarkDlg(p); }

}  // namespace

// ---- The sheet ------------------------------------------------------------------------------

CEditBookMarkSheet::CEditBookMarkSheet(uint32_t caption, QWidget* parent, int first)
    : kzui::PropertySheet(bmStr(caption), parent) {
  DebControl(this, int(caption));
  // The order of adding gives the page numbers: source is 0 and memory is 1. Run() and
  // ShowBookmarkDialog() rely on them.
  add_page(&m_src);
  add_page(&m_mem);
  // Only a close button.
  set_no_apply(true);
  set_ok_as_close(bmText("閉じる"));
  first_ = first;
  // The source page's columns in view.
  resize(700, 420);
}

int CEditBookMarkSheet::Run() {
  // Page 0 needs no activation here. A page that cannot be activated ends the call with -1 before
  // anything is shown.
  if (first_ > 0 && !set_active_page(first_)) return -1;
  return do_modal();
}

// ---- Source page ----------------------------------------------------------------------------

CEditBookMarkSrcPage::CEditBookMarkSrcPage() : kzui::PropertyPage(bmText("ｿｰｽ")) { DebControl(this, 2129); }

void CEditBookMarkSrcPage::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(DebControl(new QLabel(bmText("ﾌﾞｯｸﾏｰｸ位置(&P):"), this), 2737), 0, 0);
  auto* position = DebControl(new QLineEdit(this), 2738);
  g->addWidget(position, 0, 1);
  g->addWidget(DebControl(new QLabel(bmText("ﾌﾞｯｸﾏｰｸﾘｽﾄ(&L):"), this), 2739), 1, 0, 1, 2);
  // Columns: 0 label, 1 file, 2 line, 3 anchor. OnDelete, OnJump and OnLabelEdited read them by
  // these numbers.
  auto* list = bmList(this, 2740, {{9344, 100}, {9345, 297}, {9346, 50}, {9064, 150}});
  g->addWidget(list, 2, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  const std::pair<const char*, int> kButtons[] = {
      {"追加(&A)", 2741}, {"削除(&D)", 2742}, {"すべて削除(&E)", 2743}, {"ｼﾞｬﾝﾌﾟ(&J)", 2744}};
  for (const auto& b : kButtons) buttons->addWidget(bmButton(this, b.first, b.second));
  buttons->addStretch(1);
  g->addLayout(buttons, 0, 2, 3, 1);
  // The connections look the buttons up by id, so they have to come after the loop that creates
  // them.
  QObject::connect(kzui::find_control_as<QPushButton>(this, 2741), &QPushButton::clicked, this, [this] { OnAdd(); });
  QObject::connect(kzui::find_control_as<QPushButton>(this, 2742), &QPushButton::clicked, this, [this] { OnDelete(); });
  QObject::connect(kzui::find_control_as<QPushButton>(this, 2743), &QPushButton::clicked, this,
                   [this] { OnDeleteAll(); });
  QObject::connect(kzui::find_control_as<QPushButton>(this, 2744), &QPushButton::clicked, this, [this] { OnJump(); });
  QObject::connect(position, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // itemChanged also fires when code changes an item, not just when the user edits one; m_filling
  // tells OnLabelEdited the two apart.
  QObject::connect(list, &QTreeWidget::itemChanged, this,
                   [this](QTreeWidgetItem* item, int column) { OnLabelEdited(item, column); });
  resize(640, 350);
}

bool CEditBookMarkSrcPage::on_init_dialog() {
  // The proposed position goes in first, so that the UpdateButtons() at the end of RefillList()
  // sees it and enables the add button accordingly.
  kzui::find_control_as<QLineEdit>(this, 2738)->setText(QString::fromStdString(m_strPosition));
  RefillList();
  return true;
}

// Throws all rows away and reads the marks again, so item pointers taken before the call are dead
// after it and the selection is lost.
void CEditBookMarkSrcPage::RefillList() {
  auto* list = kzui::find_control_as<QTreeWidget>(this, 2740);
  // Set while the rows are rebuilt, so that changes to items are not taken for label edits by the
  // user.
  m_filling = true;
  list->clear();
  if (const CDebSetting* s = DebSettings()) {
    // The outer loop steps through the files by means of pos, the inner one through the marks of
    // one file; the outer loop ends at the first null list.
    SrcMarkPos pos = s->GetSrcMarkFilePos();
    while (const SrcMarkList* marks = s->GetNextSrcMarkFile(pos))
      for (const SrcMark& m : *marks) {
        // Room for the 20 digits of a 64-bit number and the terminator.
        char line[24];
        std::snprintf(line, sizeof line, "%lu", static_cast<unsigned long>(m.line));
        auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(m.label), QString::fromStdString(m.file),
                                                     QString::fromLatin1(line), QString::fromStdString(m.anchor)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // The label is kept a second time as item data, since an edit overwrites the text of
        // column 0 and the rename needs the old name.
        item->setData(0, Qt::UserRole, QString::fromStdString(m.label));
        list->addTopLevelItem(item);
      }
  }
  m_filling = false;
  UpdateButtons();
}

// Delete works on one or more rows, jump needs exactly one, and add depends only on the position
// text being non-empty. Called after each refill and on changes of text and selection.
void CEditBookMarkSrcPage::UpdateButtons() {
  auto* list = kzui::find_control_as<QTreeWidget>(this, 2740);
  const int items = list->topLevelItemCount();
  const int selected = int(list->selectedItems().size());
  kzui::find_control(this, 2743)->setEnabled(items > 0);
  kzui::find_control(this, 2742)->setEnabled(items > 0 && selected > 0);
  kzui::find_control(this, 2744)->setEnabled(items > 0 && selected == 1);
  kzui::find_control(this, 2741)->setEnabled(!kzui::find_control_as<QLineEdit>(this, 2738)->text().isEmpty());
}

// The position is tried first as an expression the engine can turn into an address, and only then
// as file$line. Both ways end in a file and a line, which then share the path lookup and the
// marking below.
void CEditBookMarkSrcPage::OnAdd() {
  CDebSetting* s = DebSettings();
  if (!s) return;
  m_strPosition = kzui::find_control_as<QLineEdit>(this, 2738)->text().toStdString();
  std::string file;
  uint32_t line = 0;
  TargetAddress a{};
  const BookmarkEngine& engine = BookmarkEngineOf();
  int evaluated = 0;
  {
    // The lock is held for the engine call alone, and is released before ErrorsShow() can put
    // anything before the user.
    EngineLockGuard lock(EngineLock());
    evaluated = engine.evalAddress(m_strPosition.c_str(), &a);
  }
  if (evaluated) {
    int found = 0;
    {
      EngineLockGuard lock(EngineLock());
      found = engine.lineOfAddress(a, &file, &line);
    }
    if (!found) {
      // The text did give an address, but no source line belongs to it. That is final: file$line
      // is not tried any more.
      ErrorPush(kBmErrNoAddrLine);
      ErrorsShow();
      return;
    }
  } else {
    // A failed evaluation is not yet an error here, so whatever it reported is dropped before the
    // second reading.
    ErrorClear();
    // file$line: the file is what stands before the last '$'.
    const size_t dollar = m_strPosition.rfind('$');
    char* tail = nullptr;
    const std::string number = dollar == std::string::npos ? std::string() : m_strPosition.substr(dollar + 1);
    const unsigned long n = std::strtoul(number.c_str(), &tail, 10);
    // Refused are a text over 520 bytes, one without '$', one with nothing before it ("$12"), one
    // with nothing after it ("x.c$"), and one where no digit follows ("x.c$y"). In the last case
    // strtoul leaves tail at the start of the number.
    if (m_strPosition.size() > kBmPositionMax || dollar == std::string::npos || dollar == 0 || number.empty() ||
        tail == number.c_str()) {
      ErrorPush(kBmErrNoLine);
      ErrorsShow();
      return;
    }
    file = m_strPosition.substr(0, dollar);
    line = uint32_t(n);
  }
  {
    EngineLockGuard lock(EngineLock());
    // Files from the engine and files typed by the user both pass through sourcePath, so the mark
    // is stored under the form it returns.
    file = engine.sourcePath(file);
  }
  s->ToggleSrcMark(file, line, 1);
  RefillList();
  bmRefreshSources();
}

void CEditBookMarkSrcPage::OnDelete() {
  CDebSetting* s = DebSettings();
  auto* list = kzui::find_control_as<QTreeWidget>(this, 2740);
  if (!s) return;
  // The rows stay valid throughout the loop because the list is refilled only after it; refilling
  // inside would destroy the items still to be visited.
  for (QTreeWidgetItem* item : list->selectedItems()) {
    const std::string label = item->text(0).toStdString(), file = item->text(1).toStdString(),
                      anchor = item->text(3).toStdString();
    const std::string line = item->text(2).toStdString();
    // A row without label, file or line does not identify a mark and is passed over.
    if (label.empty() || file.empty() || line.empty()) continue;
    s->RemoveSrcMark(file, uint32_t(std::strtoul(line.c_str(), nullptr, 10)), label.c_str(), anchor.c_str());
  }
  RefillList();
  bmRefreshSources();
}

void CEditBookMarkSrcPage::OnDeleteAll() {
  if (CDebSetting* s = DebSettings()) s->ClearSrcMarks();
  RefillList();
  bmRefreshSources();
}

void CEditBookMarkSrcPage::OnJump() {
  auto* list = kzui::find_control_as<QTreeWidget>(this, 2740);
  const QList<QTreeWidgetItem*> picked = list->selectedItems();
  CDebCore* core = GetDebCore();
  // The button is already disabled unless one row is selected; the test keeps picked[0] valid for
  // any other way into this method.
  if (picked.size() != 1 || !core) return;
  const std::string file = picked[0]->text(1).toStdString();
  CDebWndTemplate* t = core->winUpdater.Template(kBmSourceKind);
  // The source window has to be open on the file before the line can be sent to it. If it does not
  // open, the sheet stays up and nothing is sent.
  if (!t || t->Open(1, file.c_str(), nullptr) != 1) return;
  DebWndRequest u;
  u.nCode = 4;
  u.nValue = uint32_t(std::strtoul(picked[0]->text(2).toStdString().c_str(), nullptr, 10));
  u.nParam = 1;
  // The request only borrows the text, so file must live until Update() has returned.
  u.pszLine = file.c_str();
  t->Update(&u);
  // Closes the modal sheet with result 2, which lets Run() return.
  if (sheet()) sheet()->done(2);
}

void CEditBookMarkSrcPage::OnLabelEdited(QTreeWidgetItem* item, int column) {
  // Only a user's edit of the label counts. Changes made by RefillList or by this method itself
  // arrive here with m_filling set.
  if (m_filling || column != 0) return;
  CDebSetting* s = DebSettings();
  const std::string old = item->data(0, Qt::UserRole).toString().toStdString();
  const std::string name = bmTrim(item->text(0).toStdString());
  // The setText and setData calls below raise itemChanged again; without the flag this method
  // would call itself.
  m_filling = true;
  // An empty name or one with a comma is refused by putting the old label back, without a message.
  // A name is trimmed before the test, so one of blanks alone counts as empty.
  if (!s || name.empty() || name.find(',') != std::string::npos) {
    item->setText(0, QString::fromStdString(old));
  } else {
    const std::string anchor = item->text(3).toStdString();
    // File, line, old label and anchor together name the mark to change. The old label comes from
    // the item data, as the text already holds the new one.
    s->RenameSrcMark(item->text(1).toStdString(), uint32_t(std::strtoul(item->text(2).toStdString().c_str(), nullptr, 10)),
                     old, anchor.c_str(), name);
    item->setText(0, QString::fromStdString(name));
    // The stored copy follows the new name, otherwise the next edit of this row would look for a
    // label that is gone.
    item->setData(0, Qt::UserRole, QString::fromStdString(name));
  }
  m_filling = false;
}

// ---- Memory page ----------------------------------------------------------------------------

CEditBookMarkMemPage::CEditBookMarkMemPage() : kzui::PropertyPage(bmText("ﾒﾓﾘ")) { DebControl(this, 2130); }

void CEditBookMarkMemPage::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(DebControl(new QLabel(bmText("ﾌﾞｯｸﾏｰｸﾘｽﾄ(&L):"), this), 2745), 0, 0);
  // Columns: 0 label, 1 range text, 2 anchor.
  auto* list = bmList(this, 2746, {{9344, 120}, {9068, 150}, {9064, 150}});
  g->addWidget(list, 1, 0);
  auto* buttons = new QVBoxLayout;
  const std::pair<const char*, int> kButtons[] = {{"追加(&A)...", 2747},      {"変更(&C)...", 2751}, {"削除(&D)", 2748},
                                                  {"すべて削除(&E)", 2749}, {"ｼﾞｬﾝﾌﾟ(&J)", 2750}};
  for (const auto& b : kButtons) buttons->addWidget(bmButton(this, b.first, b.second));
  buttons->addStretch(1);
  g->addLayout(buttons, 0, 1, 2, 1);
  const std::pair<int, void (CEditBookMarkMemPage::*)()> kActions[] = {
      {2747, &CEditBookMarkMemPage::OnAdd},    {2751, &CEditBookMarkMemPage::OnChange},
      {2748, &CEditBookMarkMemPage::OnDelete}, {2749, &CEditBookMarkMemPage::OnDeleteAll},
      {2750, &CEditBookMarkMemPage::OnJump}};
  for (const auto& a : kActions) {
    // The member pointer is copied into the lambda by value, because the table is a local that is
    // gone by the time a button is clicked.
    auto action = a.second;
    QObject::connect(kzui::find_control_as<QPushButton>(this, a.first), &QPushButton::clicked, this,
                     [this, action] { (this->*action)(); });
  }
  QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  QObject::connect(list, &QTreeWidget::itemChanged, this,
                   [this](QTreeWidgetItem* item, int column) { OnLabelEdited(item, column); });
  resize(640, 350);
}

bool CEditBookMarkMemPage::on_init_dialog() {
  RefillList();
  return true;
}

void CEditBookMarkMemPage::RefillList() {
  auto* list = kzui::find_control_as<QTreeWidget>(this, 2746);
  m_filling = true;
  list->clear();
  if (const CDebSetting* s = DebSettings())
    for (int n = 0; n < s->GetMemMarkCount(); ++n) {
      const MemMark* m = s->GetMemMarkAt(n);
      // A missing mark ends the list early rather than being skipped.
      if (!m) break;
      char range[40];
      // The range is kept in the row only as this text, and bmParseRange reads it back, so the two
      // formats must change together. 40 bytes hold even two 16-digit numbers with the separator
      // and terminator.
      std::snprintf(range, sizeof range, "%08lX .. %08lX", static_cast<unsigned long>(m->start.offset),
                    static_cast<unsigned long>(m->end));
      auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(m->label), QString::fromLatin1(range),
                                                   QString::fromStdString(m->anchor)});
      const uint32_t colour = bmMarkColour(m->color);
      // The row keeps the colour value, not the mark's index; OnChange hands it to the dialog,
      // which finds the index again by comparing colours.
      item->setData(0, Qt::UserRole + 1, colour);
      item->setData(0, Qt::UserRole, QString::fromStdString(m->label));
      item->setIcon(0, bmSwatch(colour));
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      list->addTopLevelItem(item);
    }
  m_filling = false;
  UpdateButtons();
}

void CEditBookMarkMemPage::UpdateButtons() {
  auto* list = kzui::find_control_as<QTreeWidget>(this, 2746);
  const int items = list->topLevelItemCount();
  const int selected = int(list->selectedItems().size());
  kzui::find_control(this, 2749)->setEnabled(items > 0);
  kzui::find_control(this, 2748)->setEnabled(items > 0 && selected > 0);
  kzui::find_control(this, 2750)->setEnabled(items > 0 && selected == 1);
  kzui::find_control(this, 2751)->setEnabled(items > 0 && selected == 1);
}

void CEditBookMarkMemPage::OnAdd() {
  BookMarkPreset p;
  // Flag 16 alone: only the range is preset, which ShowBookmarkDialog() may have taken from the
  // memory window's selection. Name, variable and colour keep the dialog's defaults.
  p.flags = 16;
  p.start = m_start;
  p.end = m_end;
  bookMarkSet(p);
  // The refill happens whatever the result, and needs no refresh of the memory windows here, as
  // the dialog's on_ok() does that itself.
  RefillList();
}

void CEditBookMarkMemPage::OnChange() {
  auto* list = kzui::find_control_as<QTreeWidget>(this, 2746);
  const QList<QTreeWidgetItem*> picked = list->selectedItems();
  if (picked.isEmpty()) return;
  QTreeWidgetItem* item = picked[0];
  BookMarkPreset p;
  // 55 is 1 + 2 + 4 + 16 + 32, so name, replace, variable, range and colour are all taken over by
  // RunBookMarkDlg().
  p.flags = 55;
  p.name = item->text(0).toStdString();
  // Makes the dialog remove the mark at the old start before it adds the new one; without it the
  // change would only add.
  p.replace = 1;
  p.variable = item->text(2).toStdString();
  bmParseRange(item->text(1).toStdString(), &p.start.offset, &p.end);
  p.colour = item->data(0, Qt::UserRole + 1).toUInt();
  bookMarkSet(p);
  RefillList();
}

void CEditBookMarkMemPage::OnDelete() {
  CDebSetting* s = DebSettings();
  auto* list = kzui::find_control_as<QTreeWidget>(this, 2746);
  if (!s) return;
  for (QTreeWidgetItem* item : list->selectedItems()) {
    PqdiRange r{};
    if (bmParseRange(item->text(1).toStdString(), &r.start.offset, &r.end)) {
      // Marks are looked up by a one-byte range at their start, so a row "00001000 .. 000010FF" is
      // removed with 0x1000 .. 0x1000.
      r.end = r.start.offset;
      s->RemoveMemMark(r);
    }
  }
  RefillList();
  bmRefreshMemory();
}

void CEditBookMarkMemPage::OnDeleteAll() {
  if (CDebSetting* s = DebSettings()) s->ClearMemMarks();
  RefillList();
  bmRefreshMemory();
}

void CEditBookMarkMemPage::OnJump() {
  auto* list = kzui::find_control_as<QTreeWidget>(this, 2746);
  const QList<QTreeWidgetItem*> picked = list->selectedItems();
  if (picked.isEmpty()) return;
  CDebWndTemplateQt* t = DebWndTemplateOf(kMemWndKind);
  if (!t) return;
  // The memory window is opened only if it has no document yet; after that the document is asked
  // for again, and both it and a pane are needed to go on.
  if (!t->FindDocument(nullptr)) t->Open(0, nullptr, nullptr);
  CCmnDoc* doc = t->FindDocument(nullptr);
  if (!doc || !MemWndHasPane(-1)) return;
  uint32_t start = 0, end = 0;
  if (!bmParseRange(picked[0]->text(1).toStdString(), &start, &end)) return;
  // The sheet is left open if the range cannot be selected.
  if (!GetMemWndPanes()->SelectRange(-1, TargetAddress{start, 0, 0}, end)) return;
  // The modal sheet is ended before the memory window's frames are brought forward.
  if (sheet()) sheet()->done(2);
  doc->ActivateFrames();
}

void CEditBookMarkMemPage::OnLabelEdited(QTreeWidgetItem* item, int column) {
  if (m_filling || column != 0) return;
  CDebSetting* s = DebSettings();
  const std::string old = item->data(0, Qt::UserRole).toString().toStdString();
  const std::string name = bmTrim(item->text(0).toStdString());
  PqdiRange r{};
  m_filling = true;
  // As on the source page, a bad name brings the old label back; here that also happens when the
  // range text cannot be read, since the range is the key to the mark.
  if (!s || name.empty() || name.find(',') != std::string::npos ||
      !bmParseRange(item->text(1).toStdString(), &r.start.offset, &r.end)) {
    item->setText(0, QString::fromStdString(old));
  } else if (const MemMark* m = s->GetMemMark(PqdiRange{r.start, r.start.offset})) {
    // The mark keeps its range, colour and anchor under the new name.
    const MemMark copy = *m;
    // There is no rename for memory marks, so the mark is removed and added again. Its fields come
    // from the copy, because m may no longer be valid once the removal is done.
    const PqdiRange range{copy.start, copy.end};
    s->RemoveMemMark(PqdiRange{copy.start, copy.start.offset});
    s->AddMemMark(range, name, copy.anchor, copy.color, 1);
    item->setText(0, QString::fromStdString(name));
    item->setData(0, Qt::UserRole, QString::fromStdString(name));
  }
  m_filling = false;
}

// ---- The bookmark dialog --------------------------------------------------------------------

CBookMarkDlg::CBookMarkDlg(QWidget* parent) : kzui::Dialog(parent) {
  setWindowTitle(bmText("ﾌﾞｯｸﾏｰｸ追加"));
  DebControl(this, 2131);
  // Default colour for a dialog opened without one; RunBookMarkDlg() overwrites it when flag 32 is
  // set.
  m_colour = bmMarkColour(1);
}

void CBookMarkDlg::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(DebControl(new QLabel(bmText("ﾌﾞｯｸﾏｰｸ名(&B):"), this), 2752), 0, 0);
  g->addWidget(DebControl(new QLineEdit(this), 2753), 0, 1);
  g->addWidget(DebControl(new QLabel(bmText("色(&C):"), this), 2754), 1, 0);
  g->addWidget(DebControl(new QComboBox(this), 2755), 1, 1);
  g->addWidget(DebControl(new QLabel(bmText("範囲指定"), this), 2756), 2, 0, 1, 2);
  auto* address = DebControl(new QRadioButton(bmText("ｱﾄﾞﾚｽ(&A)"), this), 2757);
  auto* symbol = DebControl(new QRadioButton(bmText("ｼﾝﾎﾞﾙ(&S)"), this), 2758);
  auto* modes = new QHBoxLayout;
  modes->addWidget(address);
  modes->addWidget(symbol);
  g->addLayout(modes, 3, 0, 1, 2);
  g->addWidget(DebControl(new QLabel(bmText("開始ｱﾄﾞﾚｽ(&T):"), this), 2759), 4, 0);
  // This label shares its grid cell with the start address label 2759; UpdateRangeLayout() shows
  // one of the two.
  g->addWidget(DebControl(new QLabel(bmText("変数名(&N):"), this), 2763), 4, 0);
  // One field serves both modes: it holds the start address in address mode and the variable name
  // in symbol mode.
  auto* start = DebControl(new QLineEdit(this), 2761);
  g->addWidget(start, 4, 1);
  g->addWidget(DebControl(new QLabel(bmText("終了ｱﾄﾞﾚｽ(&E):"), this), 2760), 5, 0);
  g->addWidget(DebControl(new QLineEdit(this), 2762), 5, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  g->addLayout(buttons, 6, 0, 1, 2);
  for (QRadioButton* r : {address, symbol})
    QObject::connect(r, &QRadioButton::clicked, this, [this, symbol] {
      m_nMode = kzui::find_control_as<QRadioButton>(this, 2758)->isChecked() ? 1 : 0;
      (void)symbol;
      UpdateRangeLayout();
    });
  QObject::connect(start, &QLineEdit::textChanged, this,
                   [this](const QString& text) { OnStartTextChanged(text.toStdString()); });
}

bool CBookMarkDlg::on_init_dialog() {
  auto* name = kzui::find_control_as<QLineEdit>(this, 2753);
  name->setText(QString::fromStdString(m_strName));
  auto* colours = kzui::find_control_as<QComboBox>(this, 2755);
  int chosen = 0;
  for (int k = 1; k <= 7; ++k) {
    const uint32_t c = bmMarkColour(k);
    colours->addItem(bmSwatch(c), QString(), c);
    // The combo index is the mark colour less one: the third colour gives index 2, and on_ok()
    // adds the one again. A colour that matches none leaves the first entry chosen.
    if (c == m_colour && chosen == 0) chosen = k - 1;
  }
  colours->setCurrentIndex(chosen);
  // The start on entry is kept because it is the key of the mark being replaced; by the time of OK
  // the user may have typed another one.
  m_entryStart = m_start.ExprValueGetAddress();
  m_entryEnd = m_end.ExprValueGetAddress().offset;
  auto* start = kzui::find_control_as<QLineEdit>(this, 2761);
  auto* end = kzui::find_control_as<QLineEdit>(this, 2762);
  // Filling the start field must not run OnStartTextChanged(), which would copy the text into a
  // name left empty. The previous text is therefore set by hand below.
  const QSignalBlocker quiet(start);
  // A preset variable selects symbol mode; without one the dialog starts with addresses.
  if (m_strVariable.empty()) {
    m_nMode = 0;
    m_strPrevStart = m_start.ExprValueGetText();
  } else {
    m_nMode = 1;
    m_strPrevStart = m_strVariable;
  }
  start->setText(QString::fromStdString(m_strPrevStart));
  end->setText(QString::fromStdString(m_end.ExprValueGetText()));
  kzui::find_control_as<QRadioButton>(this, m_nMode ? 2758 : 2757)->setChecked(true);
  UpdateRangeLayout();
  return true;
}

void CBookMarkDlg::UpdateRangeLayout() {
  const bool symbol = m_nMode == 1;
  // The start label, end label and end field belong to address mode alone. They are disabled as
  // well as hidden, so that their shortcuts do not act in symbol mode.
  for (int id : {2759, 2760, 2762}) {
    kzui::find_control(this, id)->setVisible(!symbol);
    kzui::find_control(this, id)->setEnabled(!symbol);
  }
  kzui::find_control(this, 2763)->setVisible(symbol);
  kzui::find_control(this, 2763)->setEnabled(symbol);
}

void CBookMarkDlg::OnStartTextChanged(const std::string& text) {
  auto* name = kzui::find_control_as<QLineEdit>(this, 2753);
  const std::string now = name->text().toStdString();
  // The name follows the start text as long as the user has not given one of their own: with both
  // at "buf", typing "buf2" changes both, but a name edited to "input" stays.
  if (now.empty() || now == m_strPrevStart) name->setText(QString::fromStdString(text));
  m_strPrevStart = text;
}

namespace {

// The text as an item of the core's variable engine: 1 when it is a
// variable with an address (its size, whether it is a plain scalar and
// whether it is one named object), else 0.
int bmVariable(const std::string& text, TargetAddress* address, uint32_t* size, int* scalar, int* plain) {
  CDebCore* core = GetDebCore();
  if (!core) return 0;
  EngineLockGuard lock(EngineLock());
  CVarEngine& v = core->varEngine;
  // The flags go in as the wanted mode and come back with the kind of item found, which is tested
  // below.
  uint32_t flags = kVarModeObject;
  const int n = v.VarEngineAddItem(text.c_str(), &flags, nullptr);
  const uint32_t kind = flags & kVarKindMask;
  int found = 0;
  if (kind >= kVarArray && kind <= kVarEnum && v.VarEngineGetAddress(n, flags, address)) {
    found = 1;
    *scalar = v.VarEngineIsScalar(n);
    *size = *scalar ? 0 : v.VarEngineGetCount(n);
    *plain = v.VarEngineIsPlainSymbol(n);
  }
  // The item is freed whether or not it proved to be a variable with an address.
  v.VarEngineFreeItem(n);
  // Not being a variable is an ordinary answer here, since on_ok() goes on to other readings of
  // the text; errors left behind would turn up there.
  if (!found) dbgClearErrors();
  return found;
}

}  // namespace

void CBookMarkDlg::fail(uint16_t code, int id) {
  // Code 0 means that the failing call has already reported its own error, so it is only shown.
  // The dialog stays open with the text of the field selected for retyping.
  if (code) ErrorPush(code);
  ErrorsShow();
  if (auto* e = kzui::find_control_as<QLineEdit>(this, id)) {
    e->setFocus();
    e->selectAll();
  }
}

void CBookMarkDlg::on_ok() {
  CDebSetting* s = DebSettings();
  if (!s) return;
  m_nMode = kzui::find_control_as<QRadioButton>(this, 2758)->isChecked() ? 1 : 0;
  auto* nameEdit = kzui::find_control_as<QLineEdit>(this, 2753);
  const std::string name = bmTrim(nameEdit->text().toStdString());
  if (name.empty()) return fail(kBmErrMissing, 2753);
  if (const size_t comma = name.find(','); comma != std::string::npos) {
    ErrorPush(kBmErrWrong);
    ErrorsShow();
    // The place is searched again in the field's own text, because comma counts UTF-8 bytes of the
    // trimmed name. In "ﾒﾓ,x" the comma is at byte 6 but at character 2, which is what
    // setSelection needs.
    const int at = nameEdit->text().indexOf(QLatin1Char(','));
    nameEdit->setFocus();
    nameEdit->setSelection(at < 0 ? 0 : at, 1);
    return;
  }
  ErrorsShow();
  std::string startText = bmTrim(kzui::find_control_as<QLineEdit>(this, 2761)->text().toStdString());
  if (startText.empty()) return fail(kBmErrMissing, 2761);
  std::string anchor;
  PqdiRange range{};
  const BookmarkEngine& engine = BookmarkEngineOf();
  if (m_nMode == 1) {
    uint32_t size = 0;
    bool found = false;
    std::string text = startText;
    // The first pass tries the text as typed. If it is no known variable, it is evaluated as an
    // expression, and the symbol at the resulting address is tried in the second pass. So an
    // expression giving 0x2000, where "tab" lies, ends up marking the whole of "tab".
    for (int pass = 0; pass < 2 && !found; ++pass) {
      TargetAddress a{};
      // A variable of the program: a plain scalar has no range to mark;
      // otherwise its bytes, anchored to the name when it is one object.
      int scalar = 0, plain = 0;
      if (bmVariable(text, &a, &size, &scalar, &plain)) {
        if (scalar) return fail(kBmErrScalar, 2761);
        range.start = a;
        if (plain) anchor = text;
        found = true;
        break;
      }
      int ok = 0;
      {
        EngineLockGuard lock(EngineLock());
        ok = engine.variableRange(text.c_str(), &a, &size);
      }
      if (ok) {
        range.start = a;
        anchor = text;
        found = true;
        break;
      }
      // Neither lookup knew the text; their errors are dropped because another reading may still
      // succeed.
      ErrorClear();
      // The expression is evaluated just once. When the symbol's name fails too, range.start keeps
      // the address of the expression.
      if (pass == 1) break;
      CExprValue field;
      if (field.ExprValueSetText(text.c_str()) != 0) return fail(0, 2761);
      m_start = field;
      range.start = field.ExprValueGetAddress();
      size = 0;
      char symbol[600] = "";
      int named = 0;
      {
        EngineLockGuard lock(EngineLock());
        named = symAddressToName(&range.start, symbol, sizeof symbol);
      }
      // Without a symbol there is no second name to try, and the mark will cover the one address.
      if (!named) break;
      text = symbol;
    }
    // The end is inclusive: 16 bytes from 0x1000 end at 0x100F. With no size known, the mark is
    // one byte long.
    range.end = size ? range.start.offset + size - 1 : range.start.offset;
    // A bare address is still anchored to a symbol if it has one. A variable that was found but is
    // not one plain object keeps its empty anchor, hence the test of found.
    if (!found && anchor.empty()) {
      char symbol[600] = "";
      EngineLockGuard lock(EngineLock());
      if (symAddressToName(&range.start, symbol, sizeof symbol)) anchor = symbol;
      ErrorClear();
    }
  } else {
    const std::string endText = bmTrim(kzui::find_control_as<QLineEdit>(this, 2762)->text().toStdString());
    if (endText.empty()) return fail(kBmErrMissing, 2762);
    // Both texts are parsed into copies, so that a bad end text does not leave the dialog with a
    // new start and an old end.
    CExprValue start = m_start, end = m_end;
    if (start.ExprValueSetText(startText.c_str()) != 0) return fail(0, 2761);
    if (end.ExprValueSetText(endText.c_str()) != 0) return fail(0, 2762);
    m_start = start;
    m_end = end;
    range.start = start.ExprValueGetAddress();
    range.end = end.ExprValueGetAddress().offset;
    // Equal offsets are allowed and mark a single byte; only an end below the start is refused.
    if (range.start.offset > range.end) return fail(kBmErrAddress, 2761);
  }
  // The old mark goes only after all checks have passed, so input that is refused leaves it in
  // place.
  if (m_bReplace) s->RemoveMemMark(PqdiRange{m_entryStart, m_entryStart.offset});
  // The index stored with the mark runs from 1 to 7, as bmMarkColour() expects. A combo without a
  // selection reports -1 and so gives 1.
  const int colour = std::max(0, kzui::find_control_as<QComboBox>(this, 2755)->currentIndex()) + 1;
  s->AddMemMark(range, name, anchor, colour, 1);
  m_strName = name;
  bmRefreshMemory();
  end_dialog(kzui::kIdOk);
}

// The route takes over adding and changing on the memory page; an empty function brings the dialog
// back. BookmarkAdd in ShowBookmarkDialog() calls the dialog directly and does not pass through
// it.
void SetBookMarkSetRoute(std::function<int(const BookMarkPreset&)> route) { bookMarkSetRoute() = std::move(route); }

int RunBookMarkDlg(const BookMarkPreset& p) {
  CBookMarkDlg dlg;
  // Each flag bit says that its field in the preset counts; fields without their bit are ignored
  // and the dialog's defaults stand. All of this must be set before do_modal(), where
  // on_init_dialog() reads it.
  if (p.flags & 1) dlg.m_strName = p.name;
  if (p.flags & 2) dlg.m_bReplace = p.replace;
  if (p.flags & 4) dlg.m_strVariable = p.variable;
  if (p.flags & 16) {
    dlg.m_start.ExprValueSetAddress(p.start);
    dlg.m_end.ExprValueSetAddress(TargetAddress{p.end, 0, 0});
  }
  if (p.flags & 32) dlg.m_colour = p.colour;
  return dlg.do_modal() == kzui::kIdOk ? 1 : 0;
}

// The return value tells whether the dialog asked for is one of the two handled here; the outcome
// itself goes to *result, which is 0 for the others.
bool ShowBookmarkDialog(DebDialog which, DebDialogData& d, int* result) {
  *result = 0;
  if (which == DebDialog::BookmarkSheet) {
    CEditBookMarkSheet sheet(d.caption ? d.caption : 8159, nullptr, d.page);
    sheet.m_src.m_strPosition = d.text;
    // From a memory window the proposed range is its selection.
    if (d.page == 1 && MemWndHasPane(-1))
      GetMemWndPanes()->PaneSelection(-1, &sheet.m_mem.m_start, &sheet.m_mem.m_end);
    // How the sheet was closed does not matter to the caller, so *result becomes 1 in each case.
    sheet.Run();
    *result = 1;
    return true;
  }
  if (which == DebDialog::BookmarkAdd) {
    BookMarkPreset p;
    // For this dialog the page field carries the preset's flag bits, not a page number, just as
    // options carries the replace switch.
    p.flags = uint32_t(d.page);
    p.name = d.text;
    p.replace = d.options;
    p.variable = d.text2;
    p.start = d.address;
    p.end = d.end;
    p.colour = uint32_t(d.value);
    *result = RunBookMarkDlg(p);
    return true;
  }
  return false;
}
