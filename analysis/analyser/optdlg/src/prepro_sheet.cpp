// The preprocessor sheet: the include folder page (740), the macro page
// (741) and the comment switches below the pages, for the compiler option
// dialog (733) and the project's analysis options (705).
#include <QBoxLayout>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

#include "kzanalyser/compiler.h"
#include "kzanalyser/compopt_dialogs.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/project.h"
#include "kzsys/drives.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "widgets.h"

namespace kzanalyser {

using namespace optdlg;

namespace {

// Both switches belong to the sheet and not to a page. 950 is created for opener 733 alone; under
// 705 the lookups by this id find no control and do nothing.
constexpr int kCommentIn = 950, kCppComment = 1232;
// Handlers look up the edits and most buttons by these ids instead of keeping pointers, so two
// controls of one page must not share an id.
constexpr int kIncList = 1085, kIncPath = 1086, kIncStandard = 1087, kIncAdd = 1081, kIncBrowse = 1082,
              kIncDelete = 1083, kIncUp = 1088, kIncDown = 1084;
constexpr int kMacList = 1092, kMacName = 1093, kMacValue = 1095, kMacPredefined = 929, kMacAdd = 1089,
              kMacDelete = 1090, kMacUp = 1096, kMacDown = 1091;
// Each id is first looked up with ctx.Text; an empty result selects the English or Japanese text
// given at the place of use. For the boxes the same number also goes to prompts->Box.
constexpr int kMsgOwnFolder = 2314, kMsgPredefined = 2315, kMsgAdd = 2316, kMsgReplace = 2320, kMsgForbidden = 2359,
              kMsgNoFolder = 2565, kMsgUnstorable = 2566, kMsgCommentIn = 2426, kMsgCppComment = 2708,
              kMsgPredefinedTag = 2828, kMsgBrowseTitle = 2028;

// Macro texts are CP932 bytes in the option block and QString in the widgets; loading, comparing
// with the refused names and storing all convert through this pair.
std::string pp_cp(const QString& s) { return kzui::qstring_to_cp932(s); }
QString pp_qs(const std::string& s) { return kzui::cp932_to_qstring(s); }

// The box with its text, "%1" the argument.
void pp_box(const PreproSheetContext& ctx, int id, const QString& arg, const char* en, const char* ja) {
  QString t = ctx.Text(id);
  if (t.isEmpty()) t = tr2(en, ja);
  // A null argument means the message has no placeholder. The test for "%1" is needed because a
  // text from ctx.Text may lack it, and QString::arg warns when there is nothing to replace.
  if (!arg.isNull()) t = t.contains(QLatin1String("%1")) ? t.arg(arg) : t;
  // The prompts take UTF-8, as the other boxes of the program.
  if (ctx.prompts) ctx.prompts->Box(0x30, id, t.toStdString());
  else kzui::message_box(t, QStringLiteral("anaview"), 0x30, nullptr);
}

// The layout only places the button; parent owns it. The pointer is returned so that build() can
// connect it.
QPushButton* pp_button(QWidget* parent, QBoxLayout* lay, int id, const QString& label) {
  auto* b = with_id(new QPushButton(label, parent), id);
  lay->addWidget(b);
  return b;
}

// Delete, Up and Down from the selection.
void pp_move_buttons(QWidget* page, const QListWidget* list, int del, int up, int down) {
  // The current row alone is not enough: a QListWidget can have a current item that is not
  // selected. With three rows and row 0 selected, Delete and Down are on and Up is off; with no
  // selection all three are off.
  const int row = list->currentRow();
  const bool any = row >= 0 && list->currentItem() && list->currentItem()->isSelected();
  enable(page, del, any);
  enable(page, up, any && row > 0);
  enable(page, down, any && row < list->count() - 1);
}

// Moves the selected row one place; it stays selected.
void pp_move_row(QListWidget* list, int by) {
  const int row = list->currentRow();
  // The target is tested before anything is taken out, while count() still includes the moving
  // row. With three rows, row 2 moved by 1 gives 3 and is refused, so the list stays untouched.
  const int to = row + by;
  if (row < 0 || to < 0 || to >= list->count()) return;
  QListWidgetItem* item = list->takeItem(row);
  list->insertItem(to, item);
  list->setCurrentRow(to);
}

// Removes the selected row; the one above it becomes selected (none after
// the first).
void pp_delete_row(QListWidget* list) {
  const int row = list->currentRow();
  if (row < 0) return;
  // takeItem hands the item's ownership to the caller, so without the delete it would leak.
  delete list->takeItem(row);
  if (row > 0) list->setCurrentRow(row - 1);
  else list->setCurrentRow(-1);
}

// The include list shows each folder as its Linux path and keeps the form
// the project stores beside it.
QListWidgetItem* pp_folder_item(const std::string& stored) {
  // The text is for display only. Entries() reads the bytes under Qt::UserRole, so a folder goes
  // back to the project exactly as it came, without being converted back from its displayed form.
  auto* item = new QListWidgetItem(kzui::stored_path_to_qstring(stored));
  item->setData(Qt::UserRole, QByteArray::fromStdString(stored));
  return item;
}

// A folder as typed or chosen (a Linux path) in the stored form; false,
// with the Linux path (which the rules take as a native folder, so that
// Add can name it), when a character of it has no stored form. A text that
// is no Linux absolute path stays as it is (the rules refuse a relative
// one, a drive text is stored as typed).
bool pp_stored(const QString& typed, std::string& out) {
  const std::string path = kzui::qstring_to_path(typed);
  // Only a native path ("/..." but not "//...") is converted here. On failure out still receives
  // the path, which lets UpdateButtons go on checking it while OnAdd uses the false result to show
  // its box.
  if (IsNativeIncludeForm(path) && kzsys::stored_from_typed(path, "/", out) != kzsys::NativeStatus::ok) {
    out = path;
    return false;
  }
  if (!IsNativeIncludeForm(path)) out = pp_cp(typed);
  return true;
}

// The length is in QChar units of the displayed text, not in stored bytes, and is 0 for an empty
// list. A delete needs this full count because the longest entry may be the one that went.
int pp_longest(const QListWidget* list) {
  int n = 0;
  for (int i = 0; i < list->count(); ++i) n = std::max(n, static_cast<int>(list->item(i)->text().size()));
  return n;
}

}  // namespace

// --- the sheet ----------------------------------------------------------------

CCompOptPreproSheet::CCompOptPreproSheet(const QString& caption, QWidget* parent, int start_page,
                                         PreproSheetContext& ctx)
    : kzui::PropertySheet(caption, parent), ctx_(ctx) {
  // A sheet has no template of its own: its pages have.
  setObjectName(QStringLiteral("0"));
  // The order of these calls fixes the page indexes: 0 is the folders, 1 the macros. The help
  // keywords, start_page and the saved IndexPrepro value all depend on it.
  add_page(new CCompOptPreproPage1(*this));
  add_page(new CCompOptPreproPage2(*this));
  set_no_apply(true);
  // The switches sit below the pages, above the buttons.
  auto* lay = qobject_cast<QBoxLayout*>(layout());
  // The field is a member of the sheet, so the reference the click handler keeps stays valid as
  // long as the box that uses it.
  auto add_box = [&](int id, int text_id, const char* en, const char* ja, int& field) {
    QString t = ctx_.Text(text_id);
    if (t.isEmpty()) t = tr2(en, ja);
    auto* b = with_id(new QCheckBox(t, this), id);
    if (parent) b->setFont(parent->font());
    // Inserting before the last layout item keeps the button row at the bottom. The second box
    // also goes directly before that row, and so lands below the first.
    if (lay) lay->insertWidget(std::max(0, lay->count() - 1), b);
    // clicked fires for the user's action but not for setChecked. Code that sets a box must
    // therefore set the field too, as pp_run_sheet does.
    connect(b, &QCheckBox::clicked, this, [&field](bool on) { field = on ? 1 : 0; });
  };
  add_box(kCppComment, kMsgCppComment, "Accept // &comments", "// コメントを認める(&C)", cppComment);
  if (ctx_.callerId == 733) add_box(kCommentIn, kMsgCommentIn, "Allow &nested comments", "コメントのネストを認める(&N)", commentIn);
  // Help (9) beside the buttons and F1: the keyword of the opener and page.
  auto keyword = [this] {
    // The page is read when help is asked for, not when the sheet is built, so the keyword follows
    // the tab. An index of -1 counts as the first page.
    const bool first = active_index() <= 0;
    return static_cast<uint32_t>(ctx_.callerId == 733 ? (first ? 2725 : 2726) : (first ? 2689 : 2690));
  };
  kzui::add_help_listener(this, keyword);
  // The check boxes were inserted above it, so the last layout item is still the button row; index
  // 0 puts Help at its left end.
  if (auto* row = lay ? qobject_cast<QBoxLayout*>(lay->itemAt(lay->count() - 1)->layout()) : nullptr) {
    auto* help = with_id(new QPushButton(tr2("&Help", "ヘルプ(&H)"), this), kzui::kIdHelp);
    row->insertWidget(0, help);
    connect(help, &QPushButton::clicked, this, [keyword] { kzui::show_help(keyword()); });
  }
  // Any start value other than 1 opens the folder page.
  set_active_page(start_page == 1 ? 1 : 0);
}

CCompOptPreproSheet::~CCompOptPreproSheet() {
  // This runs however the sheet was closed, so Cancel saves the page index as well. The context
  // must outlive the sheet, because it is still used here.
  if (ctx_.write_profile_int) ctx_.write_profile_int("StartUp", "IndexPrepro", std::max(0, active_index()));
}

// --- page 1: include folders -----------------------------------------------------

CCompOptPreproPage1::CCompOptPreproPage1(CCompOptPreproSheet& sheet)
    : kzui::PropertyPage(tr2("Include folders", "インクルードフォルダ")), sheet_(sheet) {
  setObjectName(QStringLiteral("740"));
  kzui::set_control_id(this, 740);
}

void CCompOptPreproPage1::build() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr2("&Folder:", "フォルダ(&F):"), this), 0, 0);
  auto* path = with_id(new QLineEdit(this), kIncPath);
  path->setMinimumWidth(280);
  grid->addWidget(path, 0, 1);
  auto* side = new QVBoxLayout;
  QPushButton* add = pp_button(this, side, kIncAdd, tr2("&Add", "追加(&A)"));
  QPushButton* browse = pp_button(this, side, kIncBrowse, tr2("&Browse...", "参照(&B)..."));
  QPushButton* del = pp_button(this, side, kIncDelete, tr2("&Delete", "削除(&D)"));
  QPushButton* up = pp_button(this, side, kIncUp, tr2("&Up", "上へ(&U)"));
  QPushButton* down = pp_button(this, side, kIncDown, tr2("Do&wn", "下へ(&W)"));
  side->addStretch();
  grid->addLayout(side, 0, 2, 3, 1);
  list_ = with_id(new QListWidget(this), kIncList);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->addWidget(list_, 1, 0, 1, 2);
  grid->addWidget(new QLabel(tr2("Compiler's folder:", "コンパイラのフォルダ:"), this), 2, 0);
  auto* standard = with_id(new QLineEdit(this), kIncStandard);
  standard->setReadOnly(true);
  grid->addWidget(standard, 2, 1);
  // Every change of the text, typed or set by code, runs the folder rules again. Code that must
  // not raise their boxes has to block the edit's signals, as on_init_dialog does.
  connect(path, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  // Selecting a row copies its folder into the edit. If the edit already holds that text, or the
  // selection was cleared, textChanged does not fire, so UpdateButtons is called here as well.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    if (QListWidgetItem* it = list_->currentItem(); it && it->isSelected())
      kzui::find_control_as<QLineEdit>(this, kIncPath)->setText(it->text());
    UpdateButtons();
  });
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(del, &QPushButton::clicked, this, [this] {
    pp_delete_row(list_);
    maxEntryLength = pp_longest(list_);
    UpdateButtons();
  });
  connect(up, &QPushButton::clicked, this, [this] { pp_move_row(list_, -1), UpdateButtons(); });
  connect(down, &QPushButton::clicked, this, [this] { pp_move_row(list_, 1), UpdateButtons(); });
}

bool CCompOptPreproPage1::on_init_dialog() {
  PreproSheetContext& ctx = sheet_.context();
  auto* path = kzui::find_control_as<QLineEdit>(this, kIncPath);
  {
    // Without the blocker, setText would reach UpdateButtons with starting false, and a first
    // folder equal to the compiler's own would raise a box while the dialog opens.
    const QSignalBlocker quiet(path);
    if (ctx.block)
      for (const std::string& e : ctx.block->IncludePaths) list_->addItem(pp_folder_item(e));
    if (list_->count() > 0) {
      const QSignalBlocker quiet_list(list_);
      list_->setCurrentRow(0);
      path->setText(list_->item(0)->text());
    }
  }
  maxEntryLength = pp_longest(list_);
  kzui::find_control_as<QLineEdit>(this, kIncStandard)->setText(kzui::stored_path_to_qstring(ctx.standardFolder));
  // Passing true shows no box but still records the state of the first text, so a box appears only
  // after the text has stopped matching and matches again.
  UpdateButtons(true);
  return kzui::PropertyPage::on_init_dialog();
}

// The entries come in list order, which is the order Up and Down arrange and on_apply stores.
std::vector<std::string> CCompOptPreproPage1::Entries() const {
  std::vector<std::string> v;
  for (int i = 0; i < list_->count(); ++i) v.push_back(list_->item(i)->data(Qt::UserRole).toByteArray().toStdString());
  return v;
}

void CCompOptPreproPage1::UpdateButtons(bool starting) {
  PreproSheetContext& ctx = sheet_.context();
  const QString text = kzui::find_control_as<QLineEdit>(this, kIncPath)->text();
  std::string stored;
  // The result is ignored on purpose: a path with no stored form is checked as its Linux path, and
  // OnAdd reports it when the user adds it.
  pp_stored(text, stored);
  const IncludeFolderCheck c = CheckIncludeFolderText(stored, ctx.standardFolder, Entries());
  // Each box once, when the text starts to match; none for the start's text.
  if (c.own_folder && !was_own_ && !starting)
    pp_box(ctx, kMsgOwnFolder, text, "%1 is the compiler's own include folder; it is searched already.",
        "%1 はコンパイラ自身のインクルードフォルダです。すでに検索されます。");
  if (c.forbidden && !was_forbidden_ && !starting)
    pp_box(ctx, kMsgForbidden, QString(), "A folder cannot hold / * ? \" < > | or two backslashes in a row.",
        "フォルダ名に / * ? \" < > | や連続した \\ は使えません。");
  // These flags turn a state into an event. While the text stays forbidden, further keystrokes
  // raise no second box; once it becomes valid the flag drops, and the next forbidden text raises
  // the box again.
  was_own_ = c.own_folder;
  was_forbidden_ = c.forbidden;
  enable(this, kIncAdd, c.can_add);
  pp_move_buttons(this, list_, kIncDelete, kIncUp, kIncDown);
}

// The steps go from text to disk: stored form, trimming, rules against the list, then existence.
// Each failure leaves the list unchanged and the typed text in place for correction.
void CCompOptPreproPage1::OnAdd() {
  auto* path = kzui::find_control_as<QLineEdit>(this, kIncPath);
  std::string stored;
  if (!pp_stored(path->text(), stored)) {
    pp_box(sheet_.context(), kMsgUnstorable, path->text(), "The folder %1 contains characters that cannot be used.",
           "フォルダ %1 に使えない文字が含まれています。");
    return UpdateButtons();
  }
  // The rules, the existence test and the new entry all use the trimmed text, so "C:\inc\" is
  // added as "C:\inc", while a root such as "C:\" keeps its separator.
  const std::string folder = TrimIncludeFolder(stored);
  const IncludeFolderCheck c = CheckIncludeFolderText(folder, sheet_.context().standardFolder, Entries());
  if (!c.can_add) return UpdateButtons();
  if (!IncludeFolderExists(folder)) {
    pp_box(sheet_.context(), kMsgNoFolder, kzui::stored_path_to_qstring(folder), "The folder %1 does not exist.",
           "フォルダ %1 が存在しません。");
    return UpdateButtons();
  }
  QListWidgetItem* item = pp_folder_item(folder);
  list_->addItem(item);
  {
    // With signals on, selecting the new row would write its displayed folder over the typed text.
    // The UpdateButtons call at the end then checks that text against the longer list.
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(list_->count() - 1);
  }
  maxEntryLength = std::max(maxEntryLength, static_cast<int>(item->text().size()));
  UpdateButtons();
}

void CCompOptPreproPage1::OnBrowse() {
  auto* path = kzui::find_control_as<QLineEdit>(this, kIncPath);
  QString title = sheet_.context().Text(kMsgBrowseTitle);
  const std::optional<QString> got = kzui::common_dialogs().choose_folder(this, title, path->text());
  // No value and an empty choice are treated alike: the edit keeps its text.
  if (!got || got->isEmpty()) return;
  // The folder as chosen: a Linux path (a network path keeps its
  // backslashes); Add stores it.
  path->setText(*got);
  UpdateButtons();
}

// The block's folders are replaced as a whole, so deletions and moves carry over too. Without a
// block the page is only a view and still reports success.
bool CCompOptPreproPage1::on_apply() {
  if (CompilerOptionSet* b = sheet_.context().block) b->IncludePaths = Entries();
  return true;
}

// --- page 2: macros ----------------------------------------------------------------

CCompOptPreproPage2::CCompOptPreproPage2(CCompOptPreproSheet& sheet)
    : kzui::PropertyPage(tr2("Macros", "マクロ")), sheet_(sheet) {
  setObjectName(QStringLiteral("741"));
  kzui::set_control_id(this, 741);
}

void CCompOptPreproPage2::build() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr2("&Name:", "マクロ名(&N):"), this), 0, 0);
  grid->addWidget(with_id(new QLineEdit(this), kMacName), 0, 1);
  grid->addWidget(new QLabel(tr2("&Value:", "値(&V):"), this), 1, 0);
  grid->addWidget(with_id(new QLineEdit(this), kMacValue), 1, 1);
  auto* side = new QVBoxLayout;
  QPushButton* add = pp_button(this, side, kMacAdd, tr2("&Add", "追加(&A)"));
  QPushButton* del = pp_button(this, side, kMacDelete, tr2("&Delete", "削除(&D)"));
  QPushButton* up = pp_button(this, side, kMacUp, tr2("&Up", "上へ(&U)"));
  QPushButton* down = pp_button(this, side, kMacDown, tr2("Do&wn", "下へ(&W)"));
  side->addStretch();
  grid->addLayout(side, 0, 2, 3, 1);
  list_ = with_id(new QListWidget(this), kMacList);
  grid->addWidget(list_, 2, 0, 1, 2);
  grid->addWidget(new QLabel(tr2("Predefined:", "定義済み:"), this), 3, 0, 1, 2);
  auto* pre = with_id(new QPlainTextEdit(this), kMacPredefined);
  pre->setReadOnly(true);
  // The tags of the C++ macros line up in a fixed-pitch font.
  pre->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  pre->setLineWrapMode(QPlainTextEdit::NoWrap);
  pre->setFixedHeight(90);
  grid->addWidget(pre, 4, 0, 1, 3);
  // The edits are found by id, so this must come after both were added to the page. guard_ marks
  // changes made by code, which must not start another UpdateButtons in the middle of one.
  for (int id : {kMacName, kMacValue})
    connect(kzui::find_control_as<QLineEdit>(this, id), &QLineEdit::textChanged, this, [this] {
      if (!guard_) UpdateButtons();
    });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    if (guard_) return;
    if (QListWidgetItem* it = list_->currentItem(); it && it->isSelected()) Split(list_->currentRow());
    UpdateButtons();
  });
  connect(add, &QPushButton::clicked, this, [this] { OnAddReplace(); });
  connect(del, &QPushButton::clicked, this, [this] {
    pp_delete_row(list_);
    maxEntryLength = pp_longest(list_);
    UpdateButtons();
  });
  connect(up, &QPushButton::clicked, this, [this] { pp_move_row(list_, -1), UpdateButtons(); });
  connect(down, &QPushButton::clicked, this, [this] { pp_move_row(list_, 1), UpdateButtons(); });
}

// The entry is cut at its first "=": "A=B=C" gives name "A" and value "B=C", and "DEBUG" gives
// that name with an empty value. UpdateButtons is left to the caller.
void CCompOptPreproPage2::Split(int row) {
  if (row < 0 || row >= list_->count()) return;
  const QString e = list_->item(row)->text();
  const int eq = e.indexOf(QLatin1Char('='));
  // The guard covers both edits: otherwise the new name would be checked against the previous
  // entry's value.
  guard_ = true;
  kzui::find_control_as<QLineEdit>(this, kMacName)->setText(eq < 0 ? e : e.left(eq));
  kzui::find_control_as<QLineEdit>(this, kMacValue)->setText(eq < 0 ? QString() : e.mid(eq + 1));
  guard_ = false;
}

bool CCompOptPreproPage2::on_init_dialog() {
  PreproSheetContext& ctx = sheet_.context();
  // The refused names must be loaded before the first UpdateButtons, which searches them.
  refused_ = PreproRefusedMacros(ctx.cpuIndex);
  guard_ = true;
  if (ctx.block)
    for (const std::string& m : ctx.block->Macros) list_->addItem(pp_qs(m));
  guard_ = false;
  if (list_->count() > 0) {
    guard_ = true;
    // Selection is guarded, so the handler does not run and Split is called directly; the buttons
    // are brought up to date once, at the end.
    list_->setCurrentRow(0);
    guard_ = false;
    Split(0);
  }
  maxEntryLength = pp_longest(list_);
  std::string pre;
  if (ctx.block)
    for (size_t i = 0; i < ctx.block->PredefinedMacros.size(); ++i)
      pre += (i ? "\r\n" : "") + ctx.block->PredefinedMacros[i];
  QString tag = ctx.Text(kMsgPredefinedTag);
  if (tag.isEmpty()) tag = tr2("predefined", "定義済み");
  // Each line of this text brings its own leading CR LF, so no separator is added. The tag goes in
  // as CP932 because the whole text is converted to QString in one step afterwards.
  pre += CppPredefinedMacroText(ctx.family, ctx.langLevel, pp_cp(tag));
  QString shown = pp_qs(pre);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  kzui::find_control_as<QPlainTextEdit>(this, kMacPredefined)->setPlainText(shown);
  UpdateButtons(true);
  return kzui::PropertyPage::on_init_dialog();
}

void CCompOptPreproPage2::UpdateButtons(bool starting) {
  auto* name_edit = kzui::find_control_as<QLineEdit>(this, kMacName);
  auto* value_edit = kzui::find_control_as<QLineEdit>(this, kMacValue);
  const QString name = name_edit->text();
  // The comparison is exact, including case. A refused name keeps Add off even when an entry of
  // that name is already in the list.
  const bool predefined = std::find(refused_.begin(), refused_.end(), pp_cp(name)) != refused_.end();
  if (predefined && !was_predefined_ && !starting)
    pp_box(sheet_.context(), kMsgPredefined, name, "%1 is predefined by the compiler.", "%1 はコンパイラの定義済みマクロです。");
  was_predefined_ = predefined;
  // The mode is worked out anew on each call, but foundIndex keeps its old value when no entry
  // matches, so it has a meaning only while replaceMode is 1.
  replaceMode = 0;
  bool identical = false;
  if (name.isEmpty()) {
    guard_ = true;
    // A value cannot stand without a name, so emptying the name also empties the value.
    value_edit->clear();
    guard_ = false;
  } else {
    const QString value = value_edit->text();
    for (int i = 0; i < list_->count(); ++i) {
      const QString e = list_->item(i)->text();
      const int eq = e.indexOf(QLatin1Char('='));
      // Only the part before the first "=" is compared, so name "N" finds both "N" and "N=1". The
      // first match wins.
      if ((eq < 0 ? e : e.left(eq)) != name) continue;
      replaceMode = 1;
      foundIndex = i;
      // An unchanged entry leaves nothing to replace. "N=1" with value "1" is identical, and so is
      // "N" with no value; "N=" with no value is not, and Replace would rewrite it as "N".
      identical = eq < 0 ? value.isEmpty() : (!value.isEmpty() && value == e.mid(eq + 1));
      guard_ = true;
      // The matching row is selected so that Delete, Up and Down act on the named macro.
      // Unguarded, the handler would call Split and overwrite the value being typed.
      list_->setCurrentRow(i);
      guard_ = false;
      break;
    }
  }
  auto* add = kzui::find_control_as<QPushButton>(this, kMacAdd);
  QString label = sheet_.context().Text(replaceMode ? kMsgReplace : kMsgAdd);
  if (label.isEmpty()) label = replaceMode ? tr2("&Replace", "置換(&R)") : tr2("&Add", "追加(&A)");
  add->setText(label);
  add->setEnabled(!name.isEmpty() && !predefined && (!replaceMode || !identical));
  pp_move_buttons(this, list_, kMacDelete, kMacUp, kMacDown);
}

void CCompOptPreproPage2::OnAddReplace() {
  // This call brings replaceMode, foundIndex and the button's state into line with the present
  // texts; the enabled state then serves as the one test for whether the macro may be stored.
  UpdateButtons();
  if (!kzui::find_control(this, kMacAdd)->isEnabled()) return;
  const QString name = kzui::find_control_as<QLineEdit>(this, kMacName)->text();
  const QString value = kzui::find_control_as<QLineEdit>(this, kMacValue)->text();
  const QString text = value.isEmpty() ? name : name + QLatin1Char('=') + value;
  guard_ = true;
  if (replaceMode && foundIndex >= 0 && foundIndex < list_->count()) {
    // A replacement goes back to the same row, so the macro order is kept: value "2" for "N=1" in
    // row 3 leaves "N=2" in row 3. The guard keeps the brief removal from loading a neighbour into
    // the edits.
    delete list_->takeItem(foundIndex);
    list_->insertItem(foundIndex, text);
  } else {
    list_->addItem(text);
    foundIndex = list_->count() - 1;
  }
  list_->setCurrentRow(foundIndex);
  guard_ = false;
  maxEntryLength = std::max(maxEntryLength, static_cast<int>(text.size()));
  UpdateButtons();
}

bool CCompOptPreproPage2::on_apply() {
  if (CompilerOptionSet* b = sheet_.context().block) {
    // Macro rows carry no separate stored form, so the list is rebuilt from the displayed texts,
    // in row order.
    b->Macros.clear();
    for (int i = 0; i < list_->count(); ++i) b->Macros.push_back(pp_cp(list_->item(i)->text()));
  }
  return true;
}

// --- the openers ----------------------------------------------------------------------

namespace {
// Both openers come through here. The pages write folders and macros straight into ctx.block in
// on_apply, while the two switches return through the out parameters, which keep their values
// unless the sheet ends with OK.
int pp_run_sheet(QWidget* parent, const QString& caption, PreproSheetContext& ctx, int comment_in, int& comment_in_out,
              int& cpp_comment_out) {
  CCompOptPreproSheet sheet(caption, parent, 0, ctx);
  // The fields are set as well as the boxes: a switch the user never clicks is returned from its
  // field.
  sheet.commentIn = comment_in;
  sheet.cppComment = ctx.block ? ctx.block->CppComment : 0;
  set_checked(&sheet, kCppComment, sheet.cppComment);
  set_checked(&sheet, kCommentIn, sheet.commentIn);
  const int r = sheet.do_modal();
  if (r == kzui::kIdOk) {
    comment_in_out = sheet.commentIn;
    cpp_comment_out = sheet.cppComment;
  }
  return r;
}
}  // namespace

int RunPreproSheet(CCompOptDlg& owner) {
  CompOptDialogContext& oc = owner.context();
  const int f = owner.selectedFamily;
  // The family indexes the blocks directly, so it must be a valid one here. The set, by contrast,
  // may be null, and then language level and nested comments start at 0.
  CompilerOptionSet& block = owner.blocks[static_cast<size_t>(f)];
  CCompOptSet* set = owner.sets[f];
  PreproSheetContext ctx;
  ctx.callerId = 733;
  ctx.family = f;
  ctx.block = &block;
  if (oc.state) ctx.standardFolder = oc.state->compilers[f].default_include;
  ctx.langLevel = set ? set->langLevel : 0;
  ctx.cpuIndex = owner.cpuIndex;
  ctx.prompts = oc.prompts;
  ctx.text = oc.text;
  ctx.write_profile_int = oc.write_profile_int;
  int comment_in = set ? set->commentIn : 0, cpp_comment = block.CppComment;
  // Passing comment_in twice is harmless: the first is copied as the start value, the second is
  // the reference written on OK.
  const int r = pp_run_sheet(&owner, owner.preprocessorCaption, ctx, comment_in, comment_in, cpp_comment);
  if (r == kzui::kIdOk) {
    block.CppComment = cpp_comment;
    if (set) {
      set->commentIn = comment_in;
      set->cppComment = cpp_comment;
      // The dialog's working set holds its own copies of both lists. They are taken only now
      // because the block receives the edited lists while the sheet runs.
      set->includePaths = block.IncludePaths;
      set->macros = block.Macros;
    }
  }
  return r;
}

int RunProjectPreproSheet(QWidget* parent, PreproSheetContext& ctx) {
  // The opener number is set here whatever the caller filled in; it selects the help keywords and
  // leaves out the nested comment box, which is why that result is dropped.
  ctx.callerId = 705;
  static const char* const kNames[] = {"ccdrive", "ccdrive733", "ccdrive352", "ANSI", "ccdrive817"};
  QString caption = ctx.Text(2567);
  // A family outside 0 to 4 gives an empty name in the caption instead of reading past the table.
  const QString name = QString::fromLatin1(ctx.family >= 0 && ctx.family < 5 ? kNames[ctx.family] : "");
  caption = caption.isEmpty() ? tr2("Preprocessor options (%1)", "プリプロセッサオプション (%1)").arg(name) : caption.arg(name);
  int unused = 0, cpp_comment = ctx.block ? ctx.block->CppComment : 0;
  const int r = pp_run_sheet(parent, caption, ctx, 0, unused, cpp_comment);
  // On this path the block is the only place the switch is stored.
  if (r == kzui::kIdOk && ctx.block) ctx.block->CppComment = cpp_comment;
  return r;
}

}  // namespace kzanalyser
