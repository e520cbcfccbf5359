// The outside editor dialog: rows of working copies, the checks of Add and
// Modify, OK's rebuild of the list.
#include "kzanaexted/ext_editor_dlg.h"

#include <QCheckBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "kzanaexted/report_list.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/services.h"
#include "kzui/strings.h"

namespace kzexted {

namespace {

// Rows hold code page 932 bytes and the dialog's fields hold QString, so text crosses between the
// two through q() and s().
QString q(const std::string& s) { return kzui::cp932_to_qstring(s); }
std::string s(const QString& t) { return kzui::qstring_to_cp932(t); }

// Compares whole texts without regard to letter case. It decides both what counts as a duplicate
// name and what on_ok() takes for an unapplied change.
bool same_no_case(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// The dialog keeps a reference to the list and the bare profile pointer, so both must outlive it.
// A null profile means on_ok() changes the list but saves nothing.
CExtEditorDlg::CExtEditorDlg(QWidget* parent, CExtEditorList& list, std::function<QString(int)> text,
                             kzsettings::Profile* profile)
    : kzui::Dialog(parent), list_ref_(list), text_(std::move(text)), profile_(profile) {
  setObjectName(QString::number(list.policy().template_id));
}

CExtEditorDlg::~CExtEditorDlg() = default;

// With an empty list or an index outside it, only Use and current are set and the four texts stay
// as the caller left them.
void CExtEditorDlg::PresetFromList() {
  Use = list_ref_.Use;
  current = list_ref_.SelectedEditor;
  if (list_ref_.count() > 0 && current >= 0 && current < list_ref_.count()) {
    const ExtEditorEntry& e = list_ref_.GetAt(current);
    Name = q(e.Name);
    Path = q(e.Path);
    Dir = q(e.Dir);
    CommandLine = q(e.CommandLine);
  }
}

// Creates the controls and gives them the policy's ids. The handlers, do_data_exchange() and
// UpdateControls() find them by those ids, so a control without its id is out of their reach.
void CExtEditorDlg::build() {
  const ExtEditorControls& c = ids();
  const bool ja = kzui::ui_language() == kzui::Language::japanese;
  auto tr = [ja](const char* en, const char* jp) { return ja ? QString::fromUtf8(jp) : QString::fromUtf8(en); };
  setWindowTitle(tr("External Editor", "外部エディタ"));
  auto* grid = new QGridLayout(this);
  auto* use = new QCheckBox(tr("&Use an external editor", "外部エディタを使用する(&U)"), this);
  kzui::set_control_id(use, c.use);
  grid->addWidget(use, 0, 0, 1, 3);
  auto edit = [this](int id) {
    auto* e = new QLineEdit(this);
    kzui::set_control_id(e, id);
    e->setMinimumWidth(260);
    return e;
  };
  auto button = [this](int id, const QString& t) {
    auto* b = new QPushButton(t, this);
    kzui::set_control_id(b, id);
    return b;
  };
  // Grid row 0 holds the check box. The four fields take rows 1 to 4, then come the note (5), the
  // buttons (6), the list (7) and the bottom line (8).
  int row = 1;
  auto add_row = [&](const QString& label, QWidget* w, QWidget* extra) {
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(w, row, 1);
    if (extra) grid->addWidget(extra, row, 2);
    ++row;
  };
  add_row(tr("&Name:", "名前(&N):"), edit(c.name), nullptr);
  add_row(tr("&Program:", "プログラム(&P):"), edit(c.path), button(c.browse_path, tr("&Browse...", "参照(&B)...")));
  add_row(tr("&Working folder:", "作業フォルダ(&W):"), edit(c.dir),
          button(c.browse_dir, tr("B&rowse...", "参照(&R)...")));
  add_row(tr("&Arguments:", "引数(&A):"), edit(c.command_line), nullptr);
  auto* note = new QLabel(tr("%f the file, %l the line, %x the project's folder, %% a percent sign.",
                             "%f ファイル名、%l 行番号、%x プロジェクトのフォルダ、%% パーセント記号"),
                          this);
  kzui::set_control_id(note, c.note);
  if (list_ref_.policy().italic_note) {
    QFont f = font();
    f.setItalic(true);
    note->setFont(f);
  }
  grid->addWidget(note, row++, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button(c.add, tr("&Add", "追加(&A)")));
  buttons->addWidget(button(c.remove, tr("&Delete", "削除(&D)")));
  buttons->addWidget(button(c.modify, tr("&Modify", "変更(&M)")));
  buttons->addStretch();
  icon_ = new QLabel(this);
  icon_->setFixedSize(32, 32);
  kzui::set_control_id(icon_, c.icon);
  buttons->addWidget(icon_);
  grid->addLayout(buttons, row++, 0, 1, 3);
  list_ = new CReportListCtrl(this);
  kzui::set_control_id(list_, c.list);
  list_->setMinimumSize(420, 150);
  // The chosen row stays highlighted while the person types in the fields, which is when Modify
  // and Delete need it to be visible.
  list_->SetShowSelAlways(true);
  list_->setFrameShadow(QFrame::Sunken);
  grid->addWidget(list_, row++, 0, 1, 3);
  auto* bottom = new QHBoxLayout;
  QPushButton* help = button(c.help, tr("&Help", "ヘルプ(&H)"));
  bottom->addWidget(help);
  bottom->addStretch();
  bottom->addWidget(ok_button());
  bottom->addWidget(cancel_button());
  grid->addLayout(bottom, row, 0, 1, 3);

  // clicked comes from the person's action and not from setting the box in code, so writing the
  // fields out does not end up here. Use has to be read first because ShowIcon() depends on it.
  connect(use, &QCheckBox::clicked, this, [this] {
    update_data(true);
    ShowIcon();
    UpdateControls();
  });
  // The states of Add and Modify depend on the name and the program alone, so only these two edits
  // report their changes. Dir and CommandLine are therefore stale until the next
  // update_data(true).
  for (int id : {c.name, c.path})
    connect(kzui::find_control_as<QLineEdit>(this, id), &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(kzui::find_control_as<QPushButton>(this, c.add), &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(kzui::find_control_as<QPushButton>(this, c.modify), &QPushButton::clicked, this, [this] { OnModify(); });
  connect(kzui::find_control_as<QPushButton>(this, c.remove), &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(kzui::find_control_as<QPushButton>(this, c.browse_path), &QPushButton::clicked, this,
          [this] { OnBrowseProgram(); });
  connect(kzui::find_control_as<QPushButton>(this, c.browse_dir), &QPushButton::clicked, this,
          [this] { OnBrowseFolder(); });
  connect(help, &QPushButton::clicked, this, [this] {
    if (this->help) this->help();
    else kzui::show_help(static_cast<uint32_t>(tx().help_keyword));
  });
  // Runs when the person picks another row. The handlers that change rows or selection themselves
  // clear notify_ meanwhile, as the list and rows_ may be out of step at that moment.
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!notify_) return;
    if (rows_.empty()) {
      current = 0;
      UpdateControls();
      return;
    }
    const int sel = GetSelectedIndex();
    if (sel >= 0) SelectEditorItem(sel, false);
    UpdateControls();
  });
}

// One set of lines serves both directions: update_data(true) reads the controls into the members,
// update_data(false) writes the members out. Both move all five fields together, so unread edits
// are lost if the members are written out first.
void CExtEditorDlg::do_data_exchange(kzui::DataExchange& dx) {
  const ExtEditorControls& c = ids();
  kzui::ddx_check(dx, c.use, Use);
  kzui::ddx_text(dx, c.name, Name);
  kzui::ddx_text(dx, c.path, Path);
  kzui::ddx_text(dx, c.dir, Dir);
  kzui::ddx_text(dx, c.command_line, CommandLine);
}

// Fills the list while notify_ is still false, so the selection handler stays quiet until the rows
// are complete. The starting row comes from the list's SelectedEditor and not from current;
// without rows, a proposed name goes into the name field.
bool CExtEditorDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  const int width = list_->minimumWidth();
  list_->setColumnCount(2);
  list_->setHeaderLabels({text_(tx().column_name), text_(tx().column_command)});
  list_->headerItem()->setTextAlignment(0, Qt::AlignLeft);
  list_->headerItem()->setTextAlignment(1, Qt::AlignLeft);
  list_->setColumnWidth(0, 100);
  // The two columns share the minimum width less 3 pixels: at 420 they get 100 and 317.
  list_->setColumnWidth(1, width - 103);
  for (const ExtEditorEntry& e : list_ref_.entries()) InsertEditorItem(e);
  notify_ = true;
  if (!rows_.empty()) {
    SelectEditorItem(std::clamp(list_ref_.SelectedEditor, 0, static_cast<int>(rows_.size()) - 1), true);
  } else {
    Name = text_(tx().proposed_name);
    ToControls();
  }
  UpdateControls();
  return true;
}

// Appends to the list control and to rows_ together. Item i and rows_[i] must stay the same entry,
// since the other methods use one index for both. The widget owns the item.
void CExtEditorDlg::InsertEditorItem(const ExtEditorEntry& e) {
  auto* item = new QTreeWidgetItem({q(e.Name), q(PreviewCommandLine(e.CommandLine))});
  list_->addTopLevelItem(item);
  rows_.push_back(e);
}

// Gives the first selected row, or -1 when none is selected or build() has not made the list yet.
int CExtEditorDlg::GetSelectedIndex() const {
  if (!list_) return -1;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) return i;
  return -1;
}

// Makes a row the only selected one and loads its entry into the fields, overwriting what was
// typed there. set_state is false when the person's own click has already selected the row. An
// index outside rows_ does nothing.
void CExtEditorDlg::SelectEditorItem(int row, bool set_state) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  // Each setSelected() below can send itemSelectionChanged, whose handler calls this method again.
  // The former value is put back rather than true, so a caller that had notifications off keeps
  // them off.
  const bool was = notify_;
  notify_ = false;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (i != row) list_->topLevelItem(i)->setSelected(false);
  if (set_state) {
    list_->topLevelItem(row)->setSelected(true);
    list_->setCurrentItem(list_->topLevelItem(row));
  }
  notify_ = was;
  const ExtEditorEntry& e = rows_[static_cast<size_t>(row)];
  Name = q(e.Name);
  Path = q(e.Path);
  Dir = q(e.Dir);
  CommandLine = q(e.CommandLine);
  // CheckFields() compares against this name to tell a renamed entry from one that keeps its name.
  loaded_name_ = Name;
  current = row;
  ToControls();
  ShowIcon();
}

// Shows the icon of the program stored in the selected row, not of the path being typed, so a new
// path shows its icon only after Add or Modify. The label is empty while Use is off or no row is
// selected.
void CExtEditorDlg::ShowIcon() {
  const int sel = GetSelectedIndex();
  if (!Use || sel < 0) {
    icon_->clear();
    return;
  }
  const std::string native = kzsys::to_native(rows_[static_cast<size_t>(sel)].Path);
  QIcon icon = QFileIconProvider().icon(QFileInfo(QString::fromStdString(native)));
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_FileIcon);
  icon_->setPixmap(icon.pixmap(32, 32));
}

void CExtEditorDlg::ToControls() {
  // The edits' change notifications wait until every field is in.
  to_controls_ = true;
  update_data(false);
  to_controls_ = false;
}

void CExtEditorDlg::UpdateControls() {
  // While ToControls() is filling the edits, a change of the name would come here and read the
  // other, still old controls back over the members.
  if (to_controls_) return;
  update_data(true);
  const ExtEditorControls& c = ids();
  const bool on = Use != 0;
  // All editing controls follow Use. Delete, Modify and Add are then narrowed further below, which
  // is why this loop has to run first.
  for (int id : {c.name, c.path, c.dir, c.command_line, c.browse_path, c.browse_dir, c.list, c.add, c.remove, c.modify})
    if (QWidget* w = kzui::find_control(this, id)) w->setEnabled(on);
  if (!on) return;
  const bool row = GetSelectedIndex() >= 0;
  const bool named = !Name.isEmpty() && !Path.isEmpty();
  kzui::find_control(this, c.remove)->setEnabled(row);
  // Modify never stores an entry without a name or a program.
  kzui::find_control(this, c.modify)->setEnabled(row && named);
  kzui::find_control(this, c.add)->setEnabled(named);
}

// Puts arg in place of "%1", else of "%s", else at the end of the text. A null arg leaves the text
// as it is, while an empty but non-null one is still inserted. Returns the button chosen.
int CExtEditorDlg::Box(int id, const QString& arg, uint32_t type) {
  QString t = text_(id);
  if (!arg.isNull()) {
    if (t.contains(QLatin1String("%1"))) t = t.arg(arg);
    else if (t.contains(QLatin1String("%s"))) t.replace(QLatin1String("%s"), arg);
    else t += arg;
  }
  if (box) return box(type, id, t);
  return kzui::message_box(t, windowTitle(), type, this);
}

// Stops at the first check that fails, after one box about it, so the order here decides which
// problem is reported. It reads the members, so the callers run update_data(true) first.
bool CExtEditorDlg::CheckFields(bool modify) {
  const ExtEditorPolicy& p = list_ref_.policy();
  const uint32_t info = kzui::kMbOk | kzui::kMbIconInformation;
  // Modify skips the duplicate check when the name is unchanged but for letter case, because the
  // row would otherwise collide with itself: "Vim" loaded and "vim" typed passes.
  const bool renamed = !modify || !same_no_case(Name, loaded_name_);
  if (renamed)
    for (const ExtEditorEntry& e : rows_)
      if (same_no_case(q(e.Name), Name)) {
        Box(tx().duplicate, Name, info);
        return false;
      }
  const std::string path = s(Path);
  if (!(p.folder_as_program ? IsExisting(path) : IsExistingFile(path))) {
    Box(tx().program_missing, Path, info);
    return false;
  }
  // This is a search in the whole path, so a folder name containing the refused text is refused as
  // well.
  for (const std::string& refused : p.refused_programs)
    if (path.find(refused) != std::string::npos) {
      Box(tx().refused, q(refused), info);
      return false;
    }
  // The last separator of either kind starts the file name: "/opt/chkview" is cut at 4 and gives
  // "chkview", which must equal a refused name as a whole. A path without a separator is compared
  // entire.
  const size_t cut = path.find_last_of("\\/");
  const std::string file_name = cut == std::string::npos ? path : path.substr(cut + 1);
  for (const std::string& refused : p.refused_file_names)
    if (file_name == refused) {
      Box(tx().refused, q(refused), info);
      return false;
    }
  if (!Dir.isEmpty() && !(p.file_as_folder ? IsExisting(s(Dir)) : IsExistingFolder(s(Dir)))) {
    Box(tx().folder_missing, Dir, info);
    return false;
  }
  // Empty arguments pass, as PreviewCommandLine() then shows the file name alone. Any other text
  // has to contain %f.
  if (!CommandLine.isEmpty() && !CommandLine.contains(QLatin1String("%f"))) {
    Box(tx().no_file_placeholder, QString(), info);
    return false;
  }
  return true;
}

ExtEditorEntry CExtEditorDlg::FieldsEntry() const { return {s(Name), s(Path), s(Dir), s(CommandLine)}; }

// A failed check leaves the rows and the typed text alone. After success the new last row is
// selected, which also sets loaded_name_ for a following Modify.
void CExtEditorDlg::OnAdd() {
  update_data(true);
  if (CheckFields(false)) {
    InsertEditorItem(FieldsEntry());
    SelectEditorItem(static_cast<int>(rows_.size()) - 1, true);
  }
  UpdateControls();
}

// Replaces the working copy and the item's two texts at the same index. Selecting the row again
// renews loaded_name_ and the icon from the stored entry.
void CExtEditorDlg::OnModify() {
  update_data(true);
  const int sel = GetSelectedIndex();
  if (sel >= 0 && !Name.isEmpty() && !Path.isEmpty() && CheckFields(true)) {
    rows_[static_cast<size_t>(sel)] = FieldsEntry();
    QTreeWidgetItem* item = list_->topLevelItem(sel);
    item->setText(0, Name);
    item->setText(1, q(PreviewCommandLine(s(CommandLine))));
    SelectEditorItem(sel, true);
  }
  UpdateControls();
}

// The row after the deleted one moves up and is selected, or the new last one: of three rows,
// deleting index 2 selects min(2, 1) = 1. When no row is left, the fields keep their text.
void CExtEditorDlg::OnDelete() {
  const int sel = GetSelectedIndex();
  if (sel >= 0) {
    const bool was = notify_;
    // Taking the item out can change the selection before rows_ has lost its entry, and the
    // handler would then load the wrong row.
    notify_ = false;
    delete list_->takeTopLevelItem(sel);
    rows_.erase(rows_.begin() + sel);
    notify_ = was;
    if (!rows_.empty()) SelectEditorItem(std::min(sel, static_cast<int>(rows_.size()) - 1), true);
  }
  UpdateControls();
}

void CExtEditorDlg::OnBrowseProgram() {
  kzui::FileDialogRequest r;
  r.open = true;
  r.title = text_(tx().file_title);
  r.filter = text_(tx().file_filter);
  const kzui::FileDialogResult got = kzui::common_dialogs().choose_file(this, r);
  if (got.ok && !got.paths.isEmpty()) {
    // ToControls() writes all fields out, so typed arguments or a typed folder must be read in
    // before it or they would be replaced by older values.
    update_data(true);
    Path = got.paths.front();
    ToControls();
  }
  UpdateControls();
}

void CExtEditorDlg::OnBrowseFolder() {
  // Dir is handed to the folder chooser, so the typed text is read before it opens. A cancelled
  // choice changes no field.
  update_data(true);
  const std::optional<QString> got = kzui::common_dialogs().choose_folder(this, text_(tx().folder_title), Dir);
  if (got && !got->isEmpty()) {
    Dir = *got;
    ToControls();
  }
  UpdateControls();
}

// Returning without end_dialog() keeps the dialog open. With Use set, a row must be selected, and
// fields that differ from it need a Yes to go on; their text is then dropped, since only rows_
// goes into the list.
void CExtEditorDlg::on_ok() {
  update_data(true);
  if (Use) {
    const int sel = GetSelectedIndex();
    if (sel < 0) {
      Box(tx().no_row, QString(), kzui::kMbOk | kzui::kMbIconExclamation);
      return;
    }
    const ExtEditorEntry& e = rows_[static_cast<size_t>(sel)];
    auto differs = [](const std::string& a, const QString& b) { return !same_no_case(q(a), b); };
    const bool changed = differs(e.Name, Name) || differs(e.Path, Path) || differs(e.Dir, Dir) ||
                         differs(e.CommandLine, CommandLine);
    if (changed && Box(tx().unapplied_question, QString(), kzui::kMbYesNo | kzui::kMbIconQuestion) != kzui::kIdYes) {
      Box(tx().unapplied_info, QString(), kzui::kMbOk | kzui::kMbIconInformation);
      return;
    }
  }
  list_ref_.Use = Use;
  // Up to here the caller's list is untouched. rows_ holds its own copies, so clearing the list
  // loses none of them.
  list_ref_.RemoveAllEntries();
  for (const ExtEditorEntry& e : rows_) list_ref_.AddEntry(e.Name, e.Path, e.Dir, e.CommandLine);
  // With Use off no row has to be selected; the index -1 then becomes 0.
  list_ref_.SelectedEditor = std::max(0, GetSelectedIndex());
  // AddEntry() does not count, and RemoveAllEntries() has set Num to 0, so Num is brought up to
  // date here.
  list_ref_.Num = list_ref_.count();
  if (list_ref_.Num == 0) list_ref_.Use = 0;
  if (list_ref_.policy().save_on_ok && profile_) list_ref_.Save(*profile_);
  end_dialog(kzui::kIdOk);
}

}  // namespace kzexted
