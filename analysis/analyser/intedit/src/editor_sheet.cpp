// The internal editor's settings sheet, its two pages and the keyword
// list dialog.
#include "kzanaintedit/editor_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include "kzanaintedit/colour_swatch.h"
#include "kzanaintedit/keyword_files.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/services.h"
#include "kzui/strings.h"

namespace kzanaintedit {

using kzanalyser::IntEditorSettings;

namespace {

// Runs a two-page settings sheet and a keyword dialog whose controls are looked up by numeric id.
// Tables of PairRow drive both pages: the same rows create the check boxes and swatches, load them
// from the settings record and store them back. Edits wait in the controls and in each page's
// colours_ until on_apply writes the record. The keyword dialog edits page 2's lists_ in place;
// OnKeywords loads them from disk before the dialog runs and saves them after its OK.
QString tr2(const char* en, const char* ja) {
  return kzui::ui_language() == kzui::Language::japanese ? QString::fromUtf8(ja) : QString::fromUtf8(en);
}

// One row of a page: control ids, the two captions, and member pointers to the record's flag and
// colour. A row with check 0 gets a plain label and has a null show, so test check before using
// show.
struct PairRow {
  int check, button;
  const char* en;
  const char* ja;
  int32_t IntEditorSettings::*show;
  int32_t IntEditorSettings::*value;
};
// A row's position is its index in the page's colours_, so adding a row here means enlarging that
// array too. Row 7, the error line, has no flag.
const PairRow kPage1Rows[] = {
    {888, 1201, "&End of file mark", "EOF マーク(&E)", &IntEditorSettings::bEOF, &IntEditorSettings::colEOF},
    {891, 1202, "&Line numbers", "行番号(&L)", &IntEditorSettings::bLine, &IntEditorSettings::colLine},
    {894, 1203, "Line-end &marks", "改行マーク(&M)", &IntEditorSettings::bReturn, &IntEditorSettings::colReturn},
    {897, 1204, "&Ruler", "ルーラ(&R)", &IntEditorSettings::bRuler, &IntEditorSettings::colRuler},
    {900, 1205, "&Full-width spaces", "全角スペース(&F)", &IntEditorSettings::bWideSpace,
     &IntEditorSettings::colWideSpace},
    {902, 971, "&Comments", "コメント(&C)", &IntEditorSettings::bComment, &IntEditorSettings::colComment},
    {903, 1207, "&Tab marks", "タブ マーク(&T)", &IntEditorSettings::bTab, &IntEditorSettings::colTab},
    {0, 1210, "Error line", "エラー行", nullptr, &IntEditorSettings::colErrorTag},
};
const PairRow kPage2Rows[] = {
    {889, 1208, "&C keywords", "C キーワード(&C)", &IntEditorSettings::bCKey, &IntEditorSettings::colCKey},
    {892, 1209, "C&++ keywords", "C++ キーワード(&+)", &IntEditorSettings::bCppKey, &IntEditorSettings::colCppKey},
    {895, 1211, "&Assembler keywords", "アセンブラ キーワード(&A)", &IntEditorSettings::bAsmKey,
     &IntEditorSettings::colAsmKey},
    {898, 1212, "&Extension keywords", "拡張キーワード(&E)", &IntEditorSettings::bExtKey,
     &IntEditorSettings::colExtKey},
    {1278, 1279, "&User functions", "ユーザ関数(&U)", &IntEditorSettings::bUserFunc,
     &IntEditorSettings::colUserFunc},
    {0, 1213, "Search results", "検索結果", nullptr, &IntEditorSettings::colSearchResult},
};
constexpr int kPage1Radio = 1110, kAuto = 1206, kKeywords = 1214, kUserFuncEdit = 1280, kUserFuncBrowse = 1281;

bool checked(QWidget* page, int id) { return kzui::find_control_as<QAbstractButton>(page, id)->isChecked(); }
void set_checked(QWidget* page, int id, bool on) { kzui::find_control_as<QAbstractButton>(page, id)->setChecked(on); }

// Rows of {check box, swatch}; a swatch's click asks the colour picker,
// starting at the record's colour of that row.
template <size_t N, size_t M>
void build_rows(kzui::PropertyPage* page, QGridLayout* grid, const PairRow (&rows)[N], std::array<uint32_t, M>& copy,
                CIntEditorSheet& sheet) {
  // copy is indexed by row number, so M must be at least N; the pages pass 8 rows with 8 colours
  // and 6 with 6.
  int r = 0;
  for (size_t i = 0; i < N; ++i) {
    const PairRow& row = rows[i];
    if (row.check) {
      auto* c = new QCheckBox(tr2(row.en, row.ja), page);
      kzui::set_control_id(c, row.check);
      grid->addWidget(c, r, 0);
    } else {
      grid->addWidget(new QLabel(tr2(row.en, row.ja), page), r, 0);
    }
    auto* b = new CColorSwatchButton(page);
    kzui::set_control_id(b, row.button);
    grid->addWidget(b, r, 1);
    // copy and sheet are captured by reference and must outlive the page's connections. The page
    // is the context object, so the connection ends when the page is destroyed.
    QObject::connect(b, &QPushButton::clicked, page, [page, b, &copy, &sheet, i, value = row.value] {
      const auto got = kzui::common_dialogs().choose_colour(page, static_cast<uint32_t>(sheet.host().settings->*value));
      // A cancelled picker leaves both copy and the swatch unchanged.
      if (!got) return;
      copy[i] = *got;
      b->SetColor(*got);
    });
    ++r;
  }
}

// Needs the controls build_rows made. Any non-zero flag ticks its box, so a stored 5 comes back
// from store_flags as 1.
template <size_t N, size_t M>
void load_rows(QWidget* page, const PairRow (&rows)[N], std::array<uint32_t, M>& copy, const IntEditorSettings& s) {
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].check) set_checked(page, rows[i].check, s.*rows[i].show != 0);
    copy[i] = static_cast<uint32_t>(s.*rows[i].value);
    kzui::find_control_as<CColorSwatchButton>(page, rows[i].button)->SetColor(copy[i]);
  }
}

// Writes every colour, picked or not. load_rows must have run first, because colours_ starts as
// zeros and would turn the record's colours black.
template <size_t N, size_t M>
void store_colours(const PairRow (&rows)[N], const std::array<uint32_t, M>& copy, IntEditorSettings& s) {
  for (size_t i = 0; i < N; ++i) s.*rows[i].value = static_cast<int32_t>(copy[i]);
}

// Skips rows with check 0, whose show pointer is null.
template <size_t N>
void store_flags(QWidget* page, const PairRow (&rows)[N], IntEditorSettings& s) {
  for (const PairRow& r : rows)
    if (r.check) s.*r.show = checked(page, r.check) ? 1 : 0;
}

// Accepts both separators, so "a/b\c.txt" gives "c.txt"; a path without one comes back whole.
std::string file_name_of(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Empty when there is no separator, and also for a file directly under "/", where the cut is at 0.
std::string folder_of(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The error code is dropped on purpose of the call form: nothing is thrown, and a folder that
// cannot be made shows up when the file in it is written.
void ensure_folder_of(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(folder_of(path), ec);
}

// Fills the first placeholder style found, %1 before %s. Without either, the argument is appended:
// "Cannot read" and "a.txt" give "Cannot read a.txt". An empty text, as when the host has no
// strings, gives the argument alone.
QString with_arg(QString t, const QString& arg) {
  if (t.contains(QLatin1String("%1"))) return t.arg(arg);
  if (t.contains(QLatin1String("%s"))) return t.replace(QLatin1String("%s"), arg);
  return t.isEmpty() ? arg : t + QLatin1Char(' ') + arg;
}

}  // namespace

// The host's callback gets the id but no parent; the fallback uses the parent for the title and
// ignores the id.
int IntEditorHost::Box(QWidget* parent, uint32_t type, int id, const QString& t) const {
  if (box) return box(type, id, t);
  return kzui::message_box(t, parent ? parent->window()->windowTitle() : QString(), type, parent);
}

// --- the sheet --------------------------------------------------------------

CIntEditorSheet::CIntEditorSheet(QWidget* parent, IntEditorHost& host)
    : kzui::PropertySheet(host.text && !host.text(2658).isEmpty() ? host.text(2658)
                                                                   : tr2("Editor Settings", "エディタの設定"),
                          parent),
      host_(host) {
  setObjectName(QStringLiteral("2658"));
  page1_ = new CIntEditorPage1(*this);
  page2_ = new CIntEditorPage2(*this);
  // The order fixes the indexes: page 723 is 0 and page 724 is 1. The help ids, the start page and
  // the index saved by the destructor depend on it.
  add_page(page1_);
  add_page(page2_);
  set_no_apply(true);
  kzui::add_help_listener(this, [this] { return static_cast<uint32_t>(active_index() == 0 ? 2693 : 2694); });
  const int start = host_.profile ? host_.profile->get_int("StartUp", "IndexIntEdit", 0) : 0;
  // Any stored index other than 1 opens the first page.
  set_active_page(start == 1 ? 1 : 0);
}

// Saves the page index however the sheet was closed, so cancelling keeps it too. A negative index
// is stored as 0. The host is held by reference and must still exist here.
CIntEditorSheet::~CIntEditorSheet() {
  if (host_.profile) host_.profile->write_int("StartUp", "IndexIntEdit", std::max(0, active_index()));
}

// Keyword files are written with this line, and OnBrowseUserFunc accepts a file only when its
// first line matches it, so changing the text makes files with the former header unacceptable
// there.
std::string CIntEditorSheet::header() const {
  const QString h = text(kMsgKeywordHeader);
  return h.isEmpty() ? std::string("[YiiEd EXTENDED KEYWORD_FILE]") : h.toStdString();
}

// --- page 1 -----------------------------------------------------------------

CIntEditorPage1::CIntEditorPage1(CIntEditorSheet& sheet)
    : kzui::PropertyPage(tr2("Display", "表示")), sheet_(sheet) {
  setObjectName(QStringLiteral("723"));
}

void CIntEditorPage1::build() {
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  build_rows(this, grid, kPage1Rows, colours_, sheet_);
  outer->addLayout(grid);
  auto* tabs = new QGroupBox(tr2("Tab width", "タブ幅"), this);
  auto* row = new QHBoxLayout(tabs);
  int id = kPage1Radio;
  // The order of these texts sets the ids: "2" gets 1110, "4" gets 1111 and "8" gets 1112.
  // on_init_dialog and on_apply rely on those offsets.
  for (const char* n : {"2", "4", "8"}) {
    // Sharing the group box as parent is what makes the three buttons mutually exclusive in Qt.
    auto* r = new QRadioButton(QString::fromLatin1(n), tabs);
    kzui::set_control_id(r, id++);
    row->addWidget(r);
  }
  outer->addWidget(tabs);
  auto* automatic = new QCheckBox(tr2("&Automatic indentation", "自動インデント(&A)"), this);
  kzui::set_control_id(automatic, kAuto);
  outer->addWidget(automatic);
  outer->addStretch();
}

bool CIntEditorPage1::on_init_dialog() {
  const IntEditorSettings& s = *sheet_.host().settings;
  load_rows(this, kPage1Rows, colours_, s);
  set_checked(this, kAuto, s.bAuto != 0);
  // Widths other than 4 and 8 tick the "2" button, so a record holding 3 becomes 2 when the page
  // is applied.
  set_checked(this, s.nTabNum == 4 ? kPage1Radio + 1 : s.nTabNum == 8 ? kPage1Radio + 2 : kPage1Radio, true);
  return kzui::PropertyPage::on_init_dialog();
}

bool CIntEditorPage1::on_apply() {
  IntEditorSettings& s = *sheet_.host().settings;
  store_colours(kPage1Rows, colours_, s);
  if (checked(this, kPage1Radio)) s.nTabNum = 2;
  else if (checked(this, kPage1Radio + 1)) s.nTabNum = 4;
  else if (checked(this, kPage1Radio + 2)) s.nTabNum = 8;
  s.bAuto = checked(this, kAuto) ? 1 : 0;
  store_flags(this, kPage1Rows, s);
  return true;
}

// --- page 2 -----------------------------------------------------------------

CIntEditorPage2::CIntEditorPage2(CIntEditorSheet& sheet)
    : kzui::PropertyPage(tr2("Keywords", "キーワード")), sheet_(sheet) {
  setObjectName(QStringLiteral("724"));
}

void CIntEditorPage2::build() {
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  build_rows(this, grid, kPage2Rows, colours_, sheet_);
  outer->addLayout(grid);
  auto* keywords = new QPushButton(tr2("&Keywords...", "キーワード(&K)..."), this);
  kzui::set_control_id(keywords, kKeywords);
  outer->addWidget(keywords);
  auto* file_row = new QHBoxLayout;
  file_row->addWidget(new QLabel(tr2("User function file:", "ユーザ関数ファイル:"), this));
  auto* edit = new QLineEdit(this);
  edit->setReadOnly(true);
  edit->setMinimumWidth(260);
  kzui::set_control_id(edit, kUserFuncEdit);
  file_row->addWidget(edit);
  auto* browse = new QPushButton(tr2("&Browse...", "参照(&B)..."), this);
  kzui::set_control_id(browse, kUserFuncBrowse);
  file_row->addWidget(browse);
  outer->addLayout(file_row);
  outer->addStretch();
  // Connected last because UpdateEnables looks up the check boxes, the keyword button and the file
  // controls by id, and load_rows can already fire toggled.
  for (const PairRow& r : kPage2Rows)
    if (r.check)
      connect(kzui::find_control_as<QCheckBox>(this, r.check), &QCheckBox::toggled, this, [this] { UpdateEnables(); });
  connect(keywords, &QPushButton::clicked, this, [this] { OnKeywords(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowseUserFunc(); });
}

// The keyword button needs at least one of the five boxes ticked, the file controls need box 1278.
// With just 889 ticked, only the keyword button is enabled; with just 1278, all three controls
// are.
void CIntEditorPage2::UpdateEnables() {
  bool any = false;
  for (const PairRow& r : kPage2Rows)
    if (r.check) any = any || checked(this, r.check);
  kzui::find_control(this, kKeywords)->setEnabled(any);
  const bool user = checked(this, 1278);
  kzui::find_control(this, kUserFuncEdit)->setEnabled(user);
  kzui::find_control(this, kUserFuncBrowse)->setEnabled(user);
}

bool CIntEditorPage2::on_init_dialog() {
  IntEditorHost& host = sheet_.host();
  load_rows(this, kPage2Rows, colours_, *host.settings);
  struct stat_probe {
    static bool file(const std::string& p) { return std::filesystem::is_regular_file(p); }
  };
  // Without a usable file the page falls back to the default path for kind 4 and creates a
  // header-only file if none is there. The host gets this path at once, not in on_apply, so
  // cancelling the sheet does not undo it.
  if (!stat_probe::file(host.user_func_file)) {
    const std::string def = KeywordFilePath(host.tool_root, KeywordFileName(4));
    ensure_folder_of(def);
    CreateKeywordFile(def, sheet_.header(), {});
    host.user_func_file = def;
  }
  // From here the page works on its own copy, so a browsed path can still be dropped by
  // cancelling.
  user_func_file_ = host.user_func_file;
  kzui::find_control_as<QLineEdit>(this, kUserFuncEdit)->setText(kzui::path_to_qstring(user_func_file_));
  // toggled fires only when a box changes state, so a record with all flags 0 would not have
  // triggered this during loading.
  UpdateEnables();
  initialised_ = true;
  return kzui::PropertyPage::on_init_dialog();
}

// Tests a picked file by name, then by opening it, then by its header line. user_func_file_
// changes only after all three pass, so a refused file leaves the former choice in place.
void CIntEditorPage2::OnBrowseUserFunc() {
  kzui::FileDialogRequest r;
  r.open = true;
  r.title = sheet_.text(2865);
  r.filter = sheet_.text(2866);
  r.default_ext = QStringLiteral("txt");
  r.folder = kzui::path_to_qstring(folder_of(user_func_file_));
  const kzui::FileDialogResult got = kzui::common_dialogs().choose_file(this, r);
  if (!got.ok || got.paths.isEmpty()) return;
  const std::string path = kzui::qstring_to_path(got.paths.front());
  const std::string name = file_name_of(path);
  // Kinds 0 to 3 keep their own lists under these names, so such a file is refused in whatever
  // folder it lies. Kind 4's own name is allowed.
  for (int k = 0; k < 4; ++k)
    if (name == KeywordFileName(k)) {
      sheet_.host().Box(this, kzui::kMbOk | kzui::kMbIconExclamation, 2661, with_arg(sheet_.text(2661), got.paths.front()));
      return;
    }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    sheet_.host().Box(this, kzui::kMbOk | kzui::kMbIconExclamation, 2660, with_arg(sheet_.text(2660), got.paths.front()));
    return;
  }
  std::string first;
  std::getline(in, first);
  // Binary mode keeps the "\r" of a CRLF line, which would make the header comparison fail. An
  // empty file leaves first empty and is refused below.
  if (!first.empty() && first.back() == '\r') first.pop_back();
  if (QString::fromStdString(first).compare(QString::fromStdString(sheet_.header()), Qt::CaseInsensitive) != 0) {
    sheet_.host().Box(this, kzui::kMbOk | kzui::kMbIconExclamation, 2661, with_arg(sheet_.text(2661), got.paths.front()));
    return;
  }
  user_func_file_ = path;
  kzui::find_control_as<QLineEdit>(this, kUserFuncEdit)->setText(got.paths.front());
}

// Loads all five lists, runs the dialog on them and, after OK, writes all five files, changed or
// not. This happens at once, whatever later becomes of the sheet.
void CIntEditorPage2::OnKeywords() {
  IntEditorHost& host = sheet_.host();
  const std::string header = sheet_.header();
  for (int k = 0; k < kKeywordKinds; ++k) {
    // Kinds 0 to 3 may be read from the tool root's lib folder, but the save loop writes them to
    // the user's data folder, leaving the defaults as they are. Kind 4 uses the page's path, even
    // one browsed to but not yet applied.
    const std::string path = k < 4 ? KeywordFilePath(host.tool_root, KeywordFileName(k)) : user_func_file_;
    if (!LoadKeywordFile(path, header, lists_[static_cast<size_t>(k)]))
      sheet_.host().Box(this, kzui::kMbOk | kzui::kMbIconExclamation, 2660, with_arg(sheet_.text(2660), kzui::path_to_qstring(path)));
  }
  CKeywordDlg dlg(this, lists_, host);
  dlg.kind = host.profile ? host.profile->get_int("IntEditor", "nLanguage", 1) : 1;
  // Cancel needs no undo: the edits remain in lists_, but no file is written and the next call
  // loads the lists afresh.
  if (dlg.do_modal() != kzui::kIdOk) return;
  if (host.profile) host.profile->write_int("IntEditor", "nLanguage", dlg.kind);
  for (int k = 0; k < kKeywordKinds; ++k) {
    auto& list = lists_[static_cast<size_t>(k)];
    const std::string path = k < 4 ? UserKeywordFilePath(KeywordFileName(k)) : user_func_file_;
    // User functions are left in the order the dialog gave them; the other kinds are sorted before
    // saving.
    if (k < 4) SortKeywordsNoCase(list);
    ensure_folder_of(path);
    // Saving empties the list whether or not it succeeds, so lists_ holds nothing after this loop.
    // A failure is reported and the remaining kinds are still written.
    if (!SaveKeywordFile(path, header, list))
      sheet_.host().Box(this, kzui::kMbOk | kzui::kMbIconExclamation, 2660, with_arg(sheet_.text(2660), kzui::path_to_qstring(path)));
  }
}

bool CIntEditorPage2::on_apply() {
  IntEditorHost& host = sheet_.host();
  IntEditorSettings& s = *host.settings;
  store_colours(kPage2Rows, colours_, s);
  // A browsed path reaches the host here. The host keeps the native form, while the profile gets
  // the one from_native returns.
  host.user_func_file = user_func_file_;
  if (host.profile)
    host.profile->write_string_cp932("IntEditor\\PAGE2", "UserFuncFile", kzsys::from_native(user_func_file_).c_str());
  store_flags(this, kPage2Rows, s);
  return true;
}

// --- the keyword dialog -------------------------------------------------------

namespace {
constexpr int kList = 1216, kEdit = 1215, kKind = 1220, kAdd = 1217, kReplace = 1218, kDelete = 1219,
              kDefault = 1221;
}

// lists belongs to the caller, is changed in place and must outlive the dialog. The caller sets
// kind before do_modal, since on_init_dialog reads it.
CKeywordDlg::CKeywordDlg(QWidget* parent, std::array<std::vector<std::string>, 5>& lists, const IntEditorHost& host)
    : kzui::Dialog(parent), lists_(lists), host_(host) {
  setObjectName(QStringLiteral("725"));
  setWindowTitle(tr2("Keywords", "キーワード"));
}

void CKeywordDlg::build() {
  auto* grid = new QGridLayout(this);
  auto* kinds = new QComboBox(this);
  kzui::set_control_id(kinds, kKind);
  // The item order must follow the kind numbers 0 to 4, because the chosen index is used directly
  // as kind.
  kinds->addItems({tr2("C keywords", "C キーワード"), tr2("C++ keywords", "C++ キーワード"),
                   tr2("Assembler keywords", "アセンブラ キーワード"), tr2("Extension keywords", "拡張キーワード"),
                   tr2("User functions", "ユーザ関数")});
  grid->addWidget(new QLabel(tr2("&Kind:", "種類(&K):"), this), 0, 0);
  grid->addWidget(kinds, 0, 1);
  auto* edit = new QLineEdit(this);
  kzui::set_control_id(edit, kEdit);
  grid->addWidget(new QLabel(tr2("&Keyword:", "キーワード(&W):"), this), 1, 0);
  grid->addWidget(edit, 1, 1);
  box_ = new QListWidget(this);
  kzui::set_control_id(box_, kList);
  box_->setMinimumSize(220, 200);
  grid->addWidget(box_, 2, 0, 1, 2);
  auto* side = new QVBoxLayout;
  auto button = [this, side](int id, const QString& t) {
    auto* b = new QPushButton(t, this);
    kzui::set_control_id(b, id);
    side->addWidget(b);
    return b;
  };
  QPushButton* add = button(kAdd, tr2("&Add", "追加(&A)"));
  QPushButton* replace = button(kReplace, tr2("&Replace", "置換(&R)"));
  QPushButton* remove = button(kDelete, tr2("&Delete", "削除(&D)"));
  QPushButton* defaults = button(kDefault, tr2("De&fault", "デフォルト(&F)"));
  side->addStretch();
  side->addWidget(ok_button());
  side->addWidget(cancel_button());
  grid->addLayout(side, 0, 2, 3, 1);
  connect(kinds, &QComboBox::activated, this, [this](int i) {
    kind = i;
    Refill();
  });
  connect(edit, &QLineEdit::textChanged, this, [this] { SetButtons(); });
  // Row -1 means no selection and leaves the text alone; Select clears it. SetButtons is called
  // even after setText, since textChanged does not fire when the text stays the same.
  connect(box_, &QListWidget::currentRowChanged, this, [this, edit](int row) {
    if (row >= 0) edit->setText(box_->item(row)->text());
    SetButtons();
  });
  // The handlers use a row of the box as an index into lists_[kind], so sorting or filtering one
  // without the other would make them erase the wrong word.
  auto& lists = lists_;
  connect(add, &QPushButton::clicked, this, [this, edit, &lists] {
    // Lists hold CP932 bytes while the controls hold QString, so the word is converted before it
    // is compared and stored.
    const std::string w = kzui::qstring_to_cp932(edit->text());
    if (Duplicate(w)) return;
    lists[static_cast<size_t>(kind)].push_back(w);
    box_->addItem(edit->text());
    Select(box_->count() - 1);
  });
  connect(replace, &QPushButton::clicked, this, [this, edit, &lists] {
    const int row = box_->currentRow();
    const std::string w = kzui::qstring_to_cp932(edit->text());
    // The row test comes first, so no duplicate box appears without a selection. The selected word
    // itself also counts as a duplicate, so replacing a word by itself changes nothing.
    if (row < 0 || Duplicate(w)) return;
    auto& list = lists[static_cast<size_t>(kind)];
    list.erase(list.begin() + row);
    delete box_->takeItem(row);
    list.push_back(w);
    box_->addItem(edit->text());
    Select(box_->count() - 1);
  });
  connect(remove, &QPushButton::clicked, this, [this, &lists] {
    const int row = box_->currentRow();
    if (row < 0) return;
    auto& list = lists[static_cast<size_t>(kind)];
    list.erase(list.begin() + row);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete box_->takeItem(row);
    // Selects the word that moved up, or the new last one: deleting row 2 of three gives min(2, 1)
    // = 1. Deleting the sole word gives -1, which clears the edit field.
    Select(std::min(row, box_->count() - 1));
  });
  connect(defaults, &QPushButton::clicked, this, [this, &lists] {
    // Resets all five kinds, not just the one shown; extension keywords and user functions become
    // empty. The files change only after OK.
    for (int k = 0; k < kKeywordKinds; ++k) lists[static_cast<size_t>(k)] = DefaultKeywords(k);
    Refill();
  });
}

// Has side effects: on a match it shows box 2662 and selects the existing word, so callers simply
// return. The comparison is exact, so "Int" and "int" can both be listed.
bool CKeywordDlg::Duplicate(const std::string& w) {
  const auto& list = lists_[static_cast<size_t>(kind)];
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == w) {
      host_.Box(this, kzui::kMbOk | kzui::kMbIconInformation, 2662,
                with_arg(host_.text ? host_.text(2662) : QString(), kzui::cp932_to_qstring(w)));
      Select(static_cast<int>(i));
      return true;
    }
  return false;
}

// Both follow-ups are needed: the row handler does not clear the edit field for -1, and setting
// the row that is already current emits no signal to refresh the buttons.
void CKeywordDlg::Select(int row) {
  box_->setCurrentRow(row);
  if (row < 0) kzui::find_control_as<QLineEdit>(this, kEdit)->clear();
  SetButtons();
}

void CKeywordDlg::Refill() {
  box_->clear();
  for (const std::string& w : lists_[static_cast<size_t>(kind)]) box_->addItem(kzui::cp932_to_qstring(w));
  // An empty kind passes -1, which blanks the edit field and disables all three word buttons.
  Select(box_->count() > 0 ? 0 : -1);
}

// These states also act as input checks: disabling Add and Replace on empty text is what keeps
// empty words out of the lists.
void CKeywordDlg::SetButtons() {
  const bool text = !kzui::find_control_as<QLineEdit>(this, kEdit)->text().isEmpty();
  const bool row = box_->currentRow() >= 0;
  kzui::find_control(this, kAdd)->setEnabled(text);
  kzui::find_control(this, kReplace)->setEnabled(text && row);
  kzui::find_control(this, kDelete)->setEnabled(row);
}

bool CKeywordDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  // kind comes from the profile and indexes lists_, so a value such as -1 or 5 would reach outside
  // the array; it becomes 1, C++ keywords.
  if (kind < 0 || kind >= kKeywordKinds) kind = 1;
  kzui::find_control_as<QComboBox>(this, kKind)->setCurrentIndex(kind);
  // setCurrentIndex does not emit activated, so the box has to be filled explicitly.
  Refill();
  return true;
}

// Writes nothing itself: the edits are already in lists_, and OnKeywords saves them on kIdOk. A
// word typed without Add or Replace is not kept.
void CKeywordDlg::on_ok() { end_dialog(kzui::kIdOk); }

}  // namespace kzanaintedit
