// The compiler environment dialog.
#include "kzanalyser/compiler_env_dlg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/paths.h"
#include "kzsys/drives.h"
#include "kzui/services.h"

namespace kzanalyser {

namespace {

// The widgets are not kept as members, except the list. The other methods find them again by these
// numbers, so each number must be unique within the dialog.
constexpr int kEnvFolder = 930, kEnvBrowse = 931, kEnvIncludes = 932, kEnvList = 933, kEnvName = 914, kEnvValue = 916, kEnvSet = 934,
              kEnvDelete = 935, kEnvUp = 936, kEnvDown = 937;

struct EnvKind {
  const char* title;
  const char* driver;  // "" for none
  const char* message;
};
// Indexed by the dialog's kind, 0 to 4. The range tests in on_init_dialog and on_ok repeat the row
// count, so adding a row means changing both.
const EnvKind kEnvKinds[] = {{"ccdrive", "ccdrive", "CCDRIVEs"},
                       {"ccdrive733", "", ""},
                       {"ccdrive352", "", ""},
                       {"ANSI", "ccdrive", "CCDRIVEs(ANSI)"},
                       {"ccdrive817", "ccdrive817", "QCC817s"}};

std::string env_cp(const QString& s) { return kzui::qstring_to_cp932(s); }
QString env_qs(const std::string& s) { return kzui::cp932_to_qstring(s); }

// An environment entry as a person reads it: a value that is a stored path
// (KVTOOL, INC604: "X:\...") in its Linux form.
QString env_shown(const std::string& entry) {
  // The value counts as a stored path when its second character is a colon. In "INC604=X:\inc" the
  // equals sign is at 6 and the colon at 8, so the value is converted while "INC604=" is kept. The
  // length test requires at least two characters of value, which keeps the index in range; "A=1"
  // is shown unchanged.
  const size_t eq = entry.find('=');
  if (eq == std::string::npos || entry.size() < eq + 3 || entry[eq + 2] != ':') return env_qs(entry);
  return env_qs(entry.substr(0, eq + 1)) + kzui::stored_path_to_qstring(entry.substr(eq + 1));
}

// The path may be in stored or Linux form, as to_native converts it first. An empty conversion
// counts as not found. st holds usable data only after true.
bool env_stat(const QString& path, struct stat& st) {
  const std::string native = kzsys::to_native(env_cp(path));
  return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

}  // namespace

// Matches the whole variable name without regard to case and returns the first such row, or -1.
// For "PATH" the row "Path=/bin" matches, but "PATHEXT=.exe" does not, because the character after
// the prefix is neither the end nor an equals sign.
int FindVariableRow(const QListWidget* list, const QString& name) {
  for (int i = 0; i < list->count(); ++i) {
    const QString t = list->item(i)->text();
    if (t.size() < name.size() || t.left(name.size()).compare(name, Qt::CaseInsensitive) != 0) continue;
    if (t.size() == name.size() || t[name.size()] == QLatin1Char('=')) return i;
  }
  return -1;
}

CCompEnvDlg::CCompEnvDlg(QWidget* parent) : kzui::Dialog(parent) { setObjectName(QStringLiteral("718")); }

// A null arg means the message takes no argument, while an empty but non-null one is still
// inserted. The argument replaces %1, follows the text after a space if there is no %1, or stands
// alone if the text is empty. A box callback replaces the real message box and supplies its
// answer.
int CCompEnvDlg::Box(uint32_t type, int id, const QString& arg) {
  QString t = text ? text(id) : QString();
  if (!arg.isNull()) t = t.contains(QLatin1String("%1")) ? t.arg(arg) : t.isEmpty() ? arg : t + QLatin1Char(' ') + arg;
  if (box) return box(type, id, t);
  return kzui::message_box(t, windowTitle(), type, this);
}

// Creates the controls and wires them up, without filling in data; on_init_dialog does that.
// Control ids must be assigned before the connections at the end, since several of them find their
// button by id.
void CCompEnvDlg::build() {
  auto* grid = new QGridLayout(this);
  auto* folder_edit = new QLineEdit(this);
  kzui::set_control_id(folder_edit, kEnvFolder);
  folder_edit->setMinimumWidth(300);
  auto* browse = new QPushButton(ui_text("&Browse...", "参照(&B)..."), this);
  kzui::set_control_id(browse, kEnvBrowse);
  grid->addWidget(new QLabel(ui_text("Installation &folder:", "インストールフォルダ(&F):"), this), 0, 0);
  grid->addWidget(folder_edit, 0, 1);
  grid->addWidget(browse, 0, 2);
  auto* inc = new QPlainTextEdit(this);
  kzui::set_control_id(inc, kEnvIncludes);
  inc->setFixedHeight(80);
  grid->addWidget(new QLabel(ui_text("&Include folders:", "インクルードフォルダ(&I):"), this), 1, 0, Qt::AlignTop);
  grid->addWidget(inc, 1, 1, 1, 2);
  list_ = new QListWidget(this);
  kzui::set_control_id(list_, kEnvList);
  grid->addWidget(new QLabel(ui_text("&Environment:", "環境変数(&E):"), this), 2, 0, Qt::AlignTop);
  grid->addWidget(list_, 2, 1);
  auto* side = new QVBoxLayout;
  // Sets the id as well as the caption, because the buttons are later reached only through
  // find_control.
  auto button = [this, side](int id, const QString& t) {
    auto* b = new QPushButton(t, this);
    kzui::set_control_id(b, id);
    side->addWidget(b);
    return b;
  };
  button(kEnvSet, ui_text("&Set", "設定(&S)"));
  button(kEnvDelete, ui_text("&Delete", "削除(&D)"));
  button(kEnvUp, ui_text("&Up", "上へ(&U)"));
  button(kEnvDown, ui_text("Do&wn", "下へ(&W)"));
  side->addStretch();
  grid->addLayout(side, 2, 2);
  auto* name = new QLineEdit(this);
  kzui::set_control_id(name, kEnvName);
  auto* value = new QLineEdit(this);
  kzui::set_control_id(value, kEnvValue);
  grid->addWidget(new QLabel(ui_text("&Name:", "変数名(&N):"), this), 3, 0);
  grid->addWidget(name, 3, 1);
  grid->addWidget(new QLabel(ui_text("&Value:", "値(&V):"), this), 4, 0);
  grid->addWidget(value, 4, 1);
  auto* bottom = new QHBoxLayout;
  auto* help = new QPushButton(ui_text("&Help", "ヘルプ(&H)"), this);
  kzui::set_control_id(help, 33035);
  bottom->addWidget(help);
  bottom->addStretch();
  bottom->addWidget(ok_button());
  bottom->addWidget(cancel_button());
  grid->addLayout(bottom, 5, 0, 1, 3);
  // Set depends on both edit fields and the other buttons on the current row, so each of these
  // changes recomputes all of them.
  for (QLineEdit* e : {name, value}) connect(e, &QLineEdit::textChanged, this, [this] { SetButtons(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { SetButtons(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(kzui::find_control_as<QPushButton>(this, kEnvSet), &QPushButton::clicked, this, [this] { OnSet(); });
  connect(kzui::find_control_as<QPushButton>(this, kEnvDelete), &QPushButton::clicked, this, [this] {
    const int row = list_->currentRow();
    if (row < 0) return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list_->takeItem(row);
    // The selection stays at the same position, or moves to the new last row. Deleting row 2 of
    // three leaves two rows, and min(2, 1) selects row 1.
    if (list_->count() > 0) list_->setCurrentRow(std::min(row, list_->count() - 1));
    // Called directly because the buttons depend on the number of rows as well as on the current
    // one.
    SetButtons();
  });
  for (int id : {kEnvUp, kEnvDown})
    connect(kzui::find_control_as<QPushButton>(this, id), &QPushButton::clicked, this, [this, id] {
      const int row = list_->currentRow();
      const int to = id == kEnvUp ? row - 1 : row + 1;
      // Up on the first row gives -1 and Down on the last gives the row count; both are refused
      // before the item is taken out.
      if (row < 0 || to < 0 || to >= list_->count()) return;
      QListWidgetItem* item = list_->takeItem(row);
      // The target index is right in both directions even though the item has been removed. Moving
      // A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
      list_->insertItem(to, item);
      list_->setCurrentRow(to);
      SetButtons();
    });
  connect(help, &QPushButton::clicked, this, [] { kzui::show_help(2684); });
}

bool CCompEnvDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  const QString caption = ui_text("Compiler Environment", "コンパイラ環境");
  // A kind outside the table gives the plain caption instead of reading past its end.
  setWindowTitle(kind >= 0 && kind < 5 ? caption + " (" + kEnvKinds[kind].title + ")" : caption);
  kzui::find_control_as<QLineEdit>(this, kEnvFolder)->setText(folder);
  QStringList lines;
  if (includes)
    for (const std::string& i : *includes) lines << kzui::stored_path_to_qstring(i);
  kzui::find_control_as<QPlainTextEdit>(this, kEnvIncludes)->setPlainText(lines.join(QStringLiteral("\n")));
  if (environment)
    for (const std::string& e : *environment) {
      list_->addItem(env_shown(e));
      // Remembers the original entry under its displayed text, so on_ok can write unchanged
      // entries back exactly. If two entries display alike, emplace keeps the first.
      shown_environment_.emplace(env_shown(e), e);
    }
  if (list_->count() > 0) list_->setCurrentRow(0);
  SetButtons();
  kzui::find_control(this, kEnvName)->setFocus();
  return true;
}

// Set needs both a name and a value. Down needs a row below the current one: with three rows it is
// enabled on rows 0 and 1 but not on 2. An empty list has current row -1, which disables the other
// three.
void CCompEnvDlg::SetButtons() {
  const bool named = !kzui::find_control_as<QLineEdit>(this, kEnvName)->text().isEmpty() &&
                     !kzui::find_control_as<QLineEdit>(this, kEnvValue)->text().isEmpty();
  const int row = list_->currentRow();
  kzui::find_control(this, kEnvSet)->setEnabled(named);
  kzui::find_control(this, kEnvDelete)->setEnabled(list_->count() > 0 && row >= 0);
  kzui::find_control(this, kEnvUp)->setEnabled(row > 0);
  kzui::find_control(this, kEnvDown)->setEnabled(row >= 0 && row < list_->count() - 1);
}

// Adds a new variable at the end, or replaces an existing one in its row after asking, so the
// order of the others is kept. The fields are cleared only after success; a refusal leaves the
// typed text for correction.
void CCompEnvDlg::OnSet() {
  auto* name_edit = kzui::find_control_as<QLineEdit>(this, kEnvName);
  auto* value_edit = kzui::find_control_as<QLineEdit>(this, kEnvValue);
  const QString name = name_edit->text(), value = value_edit->text();
  // In the English interface these two KVLANG values are rejected whatever their case. Other
  // values, and the Japanese interface, pass.
  if (english && name.compare(QLatin1String("KVLANG"), Qt::CaseInsensitive) == 0 &&
      (value.compare(QLatin1String("SJIS"), Qt::CaseInsensitive) == 0 ||
       value.compare(QLatin1String("EUC"), Qt::CaseInsensitive) == 0)) {
    Box(kzui::kMbOk | kzui::kMbIconInformation, 2561, value);
    return;
  }
  const QString entry = name + QLatin1Char('=') + value;
  const int row = FindVariableRow(list_, name);
  if (row < 0) {
    list_->addItem(entry);
    list_->setCurrentRow(list_->count() - 1);
  } else {
    if (Box(kzui::kMbYesNo | kzui::kMbIconQuestion, 2562, name) != kzui::kIdYes) {
      name_edit->setFocus();
      return;
    }
    list_->item(row)->setText(entry);
    list_->setCurrentRow(row);
  }
  name_edit->clear();
  value_edit->clear();
  name_edit->setFocus();
  SetButtons();
}

void CCompEnvDlg::OnBrowse() {
  auto* folder_edit = kzui::find_control_as<QLineEdit>(this, kEnvFolder);
  // The old folder must be read before setText overwrites it, as it is the text searched for in
  // the include list.
  const QString before = folder_edit->text();
  const std::optional<QString> got = kzui::common_dialogs().choose_folder(this, text ? text(2028) : QString(), before);
  if (!got || got->isEmpty()) return;
  // The chosen folder as the person's path, as the fields show them.
  const QString chosen = kzui::stored_path_to_qstring(env_cp(*got));
  folder_edit->setText(chosen);
  auto* inc = kzui::find_control_as<QPlainTextEdit>(this, kEnvIncludes);
  QString t = inc->toPlainText();
  // Include folders below the old installation folder move with it: with "/opt/a" changed to
  // "/opt/b", "/opt/a/inc" becomes "/opt/b/inc". An empty search text is skipped because
  // QString::replace would insert the new folder between all the characters.
  if (!before.isEmpty()) t.replace(before, chosen);
  // A doubled backslash stays doubled: a share's "\\server" is kept.
  inc->setPlainText(t);
}

// Checks and converts everything into local variables first. Each failure shows a message and
// leaves the dialog open, and since the results are assigned only at the end, a rejected or
// cancelled dialog does not alter the caller's lists.
void CCompEnvDlg::on_ok() {
  const QString f = kzui::find_control_as<QLineEdit>(this, kEnvFolder)->text();
  const uint32_t warn = kzui::kMbOk | kzui::kMbIconExclamation;
  if (f.isEmpty()) {
    Box(warn, 2563, QString());
    return;
  }
  // The folders typed as Linux paths (relative ones to the current folder,
  // the include folders' to the installation folder) in the stored form.
  char cwd[4096];
  std::string stored_folder;
  // If the current folder can't be determined, relative input is resolved against the root.
  if (kzsys::stored_from_typed(kzui::qstring_to_path(f), ::getcwd(cwd, sizeof cwd) ? cwd : "/", stored_folder) !=
      kzsys::NativeStatus::ok) {
    Box(warn, 2566, f);
    return;
  }
  std::vector<std::string> stored_includes;
  // Cut at each line end; the text after the last one too.
  for (const QString& line : kzui::find_control_as<QPlainTextEdit>(this, kEnvIncludes)->toPlainText().split('\n')) {
    std::string s;
    // Relative include folders are based on the installation folder, so that one must have been
    // converted before this loop.
    if (kzsys::stored_from_typed(kzui::qstring_to_path(line), kzsys::to_native(stored_folder), s) !=
        kzsys::NativeStatus::ok) {
      Box(warn, 2566, line);
      return;
    }
    stored_includes.push_back(s);
  }
  // An entry left as shown keeps its stored form; one set here is stored
  // as typed (a run takes a value's Linux path as it is).
  std::vector<std::string> stored_environment;
  for (int i = 0; i < list_->count(); ++i) {
    const QString t = list_->item(i)->text();
    // The lookup goes by displayed text, so moving a row up or down does not lose its stored form.
    const auto shown = shown_environment_.find(t);
    stored_environment.push_back(shown != shown_environment_.end() ? shown->second : env_cp(t));
  }
  struct stat st;
  if (!env_stat(f, st) || !S_ISDIR(st.st_mode)) {
    Box(warn, 2565, f);
    return;
  }
  const EnvKind& k = kEnvKinds[kind >= 0 && kind < 5 ? kind : 0];
  QString driver = f;
  // Either kind of separator at the end is accepted, so none is doubled. "X:\cc" and "X:\cc\" both
  // lead to "X:\cc\bin\" followed by the driver name.
  if (!HasTrailingBackslash(env_cp(driver)) && !driver.endsWith(QLatin1Char('/'))) driver += QLatin1Char('\\');
  driver += QStringLiteral("bin\\") + QLatin1String(k.driver);
  if (!*k.driver || !env_stat(driver, st) || S_ISDIR(st.st_mode)) {
    Box(warn, 2564, QLatin1String(k.message));
    return;
  }
  // folder keeps the text as typed and stored its converted form. The two lists belong to the
  // caller and are replaced as a whole, each only if it was supplied.
  folder = f;
  stored = stored_folder;
  if (environment) *environment = stored_environment;
  if (includes) *includes = stored_includes;
  end_dialog(kzui::kIdOk);
}

}  // namespace kzanalyser
