// The add-members file dialog (5205), the member directory dialog (5288)
// and the add-existing-project dialog (5281).
#include "kzprjmod/member_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSet>
#include <QListView>
#include <QTreeView>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/member_lists.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzui/dialog.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/services.h"

namespace kzprjmod {

namespace {

// Builds and runs three modal dialogs: one adds chosen files to a project, one adds the files of a
// directory, and one opens an existing project into the workspace. The Run functions at the end
// create a dialog on the stack, run it with do_modal and then read the result from its public
// fields or return code. Each dialog creates its widgets in build and fills them in
// on_init_dialog. Labels follow the module's language setting. Text crosses between Qt strings,
// UTF-8 std::string and code page 932, so each conversion must match what the receiver expects.
bool member_japanese() { return CManagerModule::instance().language() == 17; }

// The standard controls of a file dialog: an embedded chooser (its Open
// and Cancel end the dialog around it) with the filter's entries shown
// without their patterns twice.
QFileDialog* embedded_chooser(QWidget* parent, const std::string& folder, const std::string& filter, bool multi) {
  // The chooser is a child of the given parent, which deletes it. Callers keep plain pointers and
  // must not delete it.
  auto* files = new QFileDialog(parent, QString(), QString::fromStdString(folder));
  // QFileDialog is normally a window of its own; the Widget flag lets it sit in the surrounding
  // dialog's layout.
  files->setWindowFlags(Qt::Widget);
  // The native dialog cannot be embedded and has none of the child widgets that are looked up by
  // name here and in MemberRows, so Qt's own dialog is required.
  files->setOption(QFileDialog::DontUseNativeDialog, true);
  files->setOption(QFileDialog::ReadOnly, false);
  files->setOption(QFileDialog::HideNameFilterDetails, true);
  files->setAcceptMode(QFileDialog::AcceptOpen);
  files->setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  // Qt expects a filter as text followed by its patterns in parentheses, so a text "Objects" with
  // *.obj and *.lib becomes "Objects (*.obj *.lib)". HideNameFilterDetails then keeps the
  // parenthesised part off the screen.
  QStringList filters;
  for (const auto& [text, patterns] : kzui::parse_file_filter(QString::fromStdString(filter)))
    filters << text + " (" + patterns.join(' ') + ")";
  if (!filters.isEmpty()) files->setNameFilters(filters);
  kzui::set_control_id(files, kMemberStandardPlace);
  // "fileNameEdit" is the object name inside Qt's dialog. If it is not found, the name field
  // simply gets no control id.
  if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) kzui::set_control_id(name, kChooserFileName);
  return files;
}

// Hides in the chooser's views the files that are already members of one
// project. The rows are hidden in the views (the model stays the chooser's
// own, without a proxy, whose index mapping made each typed name's
// selection cost as much as all the rows): each row is looked up in the
// members' native paths once as the model gathers it, and a directory's
// rows again when the views show it.
class MemberRows : public QObject {
 public:
  // The chooser owns this object, so both go away together. Model and views are found by their
  // type and by Qt's internal object names; a missing view is skipped later, and without a model
  // nothing is connected and no row is hidden.
  explicit MemberRows(QFileDialog* files) : QObject(files), files_(files) {
    model_ = files->findChild<QFileSystemModel*>();
    list_ = files->findChild<QListView*>(QStringLiteral("listView"));
    tree_ = files->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!model_) return;
    // Rows can arrive after a directory is first shown, because the file system model gathers them
    // in the background. Checking just the inserted range keeps each arrival cheap.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) { check(parent, first, last); });
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& dir) { check_all(dir); });
    connect(files_, &QFileDialog::directoryEntered, this, [this](const QString& dir) { check_all(dir); });
  }
  // Replaces the whole set and rechecks the current directory, so files hidden for the previous
  // project come back when they are not members of the new one.
  void set_members(QSet<QString> members) {
    members_ = std::move(members);
    check_all(files_->directory().absolutePath());
  }

 private:
  void check_all(const QString& dir) {
    if (!model_) return;
    const QModelIndex parent = model_->index(dir);
    // The last row is the count minus one: five rows give 0 to 4, and an empty directory gives 0
    // to -1, for which the loop in check does not run.
    if (parent.isValid()) check(parent, 0, model_->rowCount(parent) - 1);
  }
  void check(const QModelIndex& parent, int first, int last) {
    // The list view hides rows by number under its current root, so hiding is applied there only
    // when that root is the directory being checked. Otherwise row 3 of some other directory would
    // hide row 3 of the one on show. The tree view takes the parent with the row and needs no such
    // test.
    const bool shown_in_list = list_ && list_->rootIndex() == parent;
    for (int row = first; row <= last; ++row) {
      const QModelIndex at = model_->index(row, 0, parent);
      // Directories stay visible so that the user can still browse through them. The match is an
      // exact string comparison, so the set must hold paths spelled as the model's filePath gives
      // them.
      const bool hide = !members_.isEmpty() && !model_->isDir(at) && members_.contains(model_->filePath(at));
      // The view is touched only when the state differs. Setting it both ways matters, since a row
      // once hidden stays hidden until it is shown again.
      if (shown_in_list && list_->isRowHidden(row) != hide) list_->setRowHidden(row, hide);
      if (tree_ && tree_->isRowHidden(row, parent) != hide) tree_->setRowHidden(row, parent, hide);
    }
  }

  QFileDialog* files_;
  QFileSystemModel* model_ = nullptr;
  QListView* list_ = nullptr;
  QTreeView* tree_ = nullptr;
  QSet<QString> members_;
};

// The native full paths of a project's members.
QSet<QString> member_paths(kzprj::CPrjProject* project) {
  // A null project gives an empty set, which makes MemberRows show everything.
  QSet<QString> out;
  if (!project) return out;
  // The loop header has no step: GetNextNamedMember moves the position on, and the loop ends when
  // it becomes null. A null member is skipped without ending the walk.
  for (kzprj::ListPos p = project->GetMemberListOfKind(13); p;)
    if (kzprj::CPrjFileItem* m = project->GetNextNamedMember(p)) {
      const std::string native = kzsys::to_native(m->GetItemFullPath());
      if (!native.empty()) out.insert(QString::fromStdString(native));
    }
  return out;
}

// F1 anywhere in the dialog asks help for its template.
void add_help_key(QWidget* dialog, int id) { kzui::add_help_listener(dialog, 0x20000 + static_cast<uint32_t>(id)); }

// Add-members file dialog. The chooser's signals drive the end of the dialog: a selection stores
// the paths and calls on_ok, which adds the kind and position to the answer. The request is held
// by reference and must outlive the dialog.
class CManGuiPrjMbr : public kzui::Dialog {
 public:
  CManGuiPrjMbr(const FileChooserRequest& r, QWidget* parent) : kzui::Dialog(parent), request_(r) {}
  // Complete only after on_ok; RunMemberFileDialogQt copies it when the dialog ends with OK.
  FileChooserAnswer answer;

 protected:
  void build() override {
    kzui::set_control_id(this, 5205);
    setWindowTitle(QString::fromStdString(request_.title));
    // The standard controls: an embedded chooser whose Open and Cancel end
    // this dialog.
    files_ = embedded_chooser(this, request_.folder, request_.filter, request_.multi);
    // filesSelected is sent for a single file as well as for several, so one handler serves both
    // modes. The paths must be stored before on_ok closes the dialog.
    connect(files_, &QFileDialog::filesSelected, this, [this](const QStringList& chosen) {
      answer.paths.clear();
      for (const QString& p : chosen) answer.paths.push_back(p.toStdString());
      // path repeats the first chosen file, and is empty when the list is empty.
      answer.path = answer.paths.empty() ? "" : answer.paths.front();
      on_ok();
    });
    connect(files_, &QFileDialog::rejected, this, [this] { on_cancel(); });
    // Must follow the creation of the chooser, whose model and views it looks up at once.
    member_rows_ = new MemberRows(files_);

    auto* kind_label = new QLabel(QString::fromUtf8(member_japanese() ? "ﾒﾝﾊﾞの種類(&M):" : "&Member kind:"), this);
    kzui::set_control_id(kind_label, 5450);
    kinds_ = new QComboBox(this);
    kzui::set_control_id(kinds_, kMemberKindList);
    kind_label->setBuddy(kinds_);
    auto* pos_label = new QLabel(QString::fromUtf8(member_japanese() ? "挿入位置(&I):" : "&Insert position:"), this);
    kzui::set_control_id(pos_label, 6099);
    positions_ = new QComboBox(this);
    kzui::set_control_id(positions_, kInsertPositionList);
    pos_label->setBuddy(positions_);
    auto* grid = new QGridLayout;
    grid->addWidget(kind_label, 0, 0);
    grid->addWidget(kinds_, 0, 1);
    grid->addWidget(pos_label, 1, 0);
    grid->addWidget(positions_, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files_, 1);
    layout->addLayout(grid);
    add_help_key(this, 5205);
    resize(640, 460);
  }

  bool on_init_dialog() override {
    // The kind is stored as item data next to its text, so on_ok reads the number back without
    // depending on the order of the entries.
    for (const auto& [text, kind] : request_.member_kinds) kinds_->addItem(QString::fromStdString(text), kind);
    kinds_->setCurrentIndex(kinds_->count() ? 0 : -1);
    int selected = -1;
    const QString wanted = QString::fromStdString(request_.position);
    for (const std::string& p : request_.positions) {
      positions_->addItem(QString::fromStdString(p));
      // The first match wins, ignoring case, so a later duplicate does not move the selection.
      if (selected < 0 && QString::fromStdString(p).compare(wanted, Qt::CaseInsensitive) == 0)
        selected = positions_->count() - 1;
    }
    // Without a match the first entry is chosen, and with no entries the index is -1. With three
    // positions and a match on the second, the index is 1.
    positions_->setCurrentIndex(selected >= 0 ? selected : (positions_->count() ? 0 : -1));
    // The files already members of the chosen position's project are not
    // offered.
    filter_members();
    // Connected after the list is filled, so that filling does not rebuild the member set for each
    // selection change; the direct call above does it once.
    connect(positions_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { filter_members(); });
    return true;
  }

  void filter_members() {
    kzprj::CPrjProject* project = nullptr;
    kzprj::CPrjFolder* folder = nullptr;
    // The request's texts are UTF-8, but ParseInsertPosition is given code page 932, hence the
    // conversion. With no selection or a failed parse the project is set back to null, so no file
    // is hidden.
    if (positions_->currentIndex() < 0 ||
        !ParseInsertPosition(kzui::qstring_to_cp932(positions_->currentText()), project, folder))
      project = nullptr;
    member_rows_->set_members(member_paths(project));
  }

  void on_ok() override {
    // An empty kind list yields 0, and an empty position list an empty string.
    answer.member_kind = kinds_->currentIndex() < 0 ? 0 : kinds_->currentData().toInt();
    answer.position = positions_->currentIndex() < 0 ? "" : positions_->currentText().toStdString();
    kzui::Dialog::on_ok();
  }

 private:
  const FileChooserRequest& request_;
  QFileDialog* files_ = nullptr;
  MemberRows* member_rows_ = nullptr;
  QComboBox* kinds_ = nullptr;
  QComboBox* positions_ = nullptr;
};

QString tr_member(const char* j, const char* e) { return QString::fromUtf8(member_japanese() ? j : e); }

// Add-members directory dialog. Unlike the file dialog it returns no answer: its on_ok does the
// adding itself, while the dialog is still open. The default position is worked out in the
// constructor, and the given item is not kept.
class CManGuiPrjMbrDir : public kzui::Dialog {
 public:
  CManGuiPrjMbrDir(kzprj::CPrjFileItem* below, QWidget* parent)
      : kzui::Dialog(parent), default_position_(DefaultInsertPosition(below)) {}

 protected:
  void build() override {
    kzui::set_control_id(this, 5288);
    setWindowTitle(tr_member("ﾒﾝﾊﾞの追加 - ﾃﾞｨﾚｸﾄﾘ", "Add Members - Directory"));
    // Makes a label whose access key moves the focus to its buddy, so the buddy widget has to
    // exist before the label is made.
    auto label = [this](int id, const char* j, const char* e, QWidget* buddy) {
      auto* l = new QLabel(tr_member(j, e), this);
      kzui::set_control_id(l, id);
      l->setBuddy(buddy);
      return l;
    };
    directory_ = new QLineEdit(this);
    kzui::set_control_id(directory_, kMemberDirEdit);
    connect(directory_, &QLineEdit::textChanged, this, [this] { update_ok(); });
    auto* browse = new QPushButton(tr_member("参照(&B)...", "&Browse..."), this);
    kzui::set_control_id(browse, kMemberDirBrowse);
    connect(browse, &QPushButton::clicked, this, [this] {
      // Cancelling or an empty choice leaves the typed directory as it was.
      const auto chosen = kzui::common_dialogs().choose_folder(this, windowTitle(), directory_->text());
      if (chosen && !chosen->isEmpty()) directory_->setText(*chosen);
    });
    subdirs_ = new QCheckBox(tr_member("ｻﾌﾞﾃﾞｨﾚｸﾄﾘを含む(&S)", "Include &sub-directories"), this);
    kzui::set_control_id(subdirs_, kMemberDirSubdirs);
    patterns_ = new QComboBox(this);
    patterns_->setEditable(true);
    kzui::set_control_id(patterns_, kMemberDirPatterns);
    kinds_ = new QComboBox(this);
    kzui::set_control_id(kinds_, kMemberDirKindList);
    positions_ = new QComboBox(this);
    kzui::set_control_id(positions_, kMemberDirPositionList);
    auto* grid = new QGridLayout;
    grid->addWidget(label(6115, "ﾃﾞｨﾚｸﾄﾘ(&D):", "&Directory:", directory_), 0, 0);
    grid->addWidget(directory_, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(subdirs_, 1, 1, 1, 2);
    grid->addWidget(label(6116, "ﾌｧｲﾙの種類(&F):", "&File kinds:", patterns_), 2, 0);
    grid->addWidget(patterns_, 2, 1, 1, 2);
    grid->addWidget(label(6110, "ﾒﾝﾊﾞの種類(&M):", "&Member kind:", kinds_), 3, 0);
    grid->addWidget(kinds_, 3, 1, 1, 2);
    grid->addWidget(label(6112, "挿入位置(&I):", "&Insert position:", positions_), 4, 0);
    grid->addWidget(positions_, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    ok_button()->setText(QStringLiteral("OK"));
    cancel_button()->setText(tr_member("ｷｬﾝｾﾙ", "Cancel"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok_button());
    row->addWidget(cancel_button());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);
    resize(480, 220);
  }

  bool on_init_dialog() override {
    for (const MemberKindEntry& k : MemberKindEntries()) kinds_->addItem(kzui::cp932_to_qstring(k.text), k.kind);
    kinds_->setCurrentIndex(kinds_->count() ? 0 : -1);
    int selected = -1;
    // Positions here come in code page 932, unlike those of the file dialog's request, so they
    // need the other conversion.
    const QString wanted = kzui::cp932_to_qstring(default_position_);
    for (const std::string& p : InsertPositionEntries()) {
      positions_->addItem(kzui::cp932_to_qstring(p));
      if (selected < 0 && positions_->itemText(positions_->count() - 1).compare(wanted, Qt::CaseInsensitive) == 0)
        selected = positions_->count() - 1;
    }
    positions_->setCurrentIndex(selected >= 0 ? selected : (positions_->count() ? 0 : -1));
    subdirs_->setChecked(true);
    // These are only suggestions: the box is editable, and on_ok passes on whatever text it holds.
    // One entry can hold several patterns separated by semicolons.
    for (const char* p : {"*.cpp;*.cc;*.cxx;*.c;*.asm", "*.obj", "*.lib", "*.rel", "*.*"})
      patterns_->addItem(QString::fromLatin1(p));
    patterns_->setCurrentIndex(0);
    // The field starts empty and has sent no change signal yet, so the OK button has to be set
    // once by hand.
    update_ok();
    return true;
  }

  void on_ok() override {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on both ways out, including the early return for a
    // directory that does not exist.
    struct Restore {
      ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    const std::string directory = directory_->text().toStdString();
    if (!QDir(directory_->text()).exists()) {
      kzprj::ManMessageBox(kzprj::msg::kDirPathInvalid, "", kzprj::MessagePathAfter(kzprj::msg::kDirPathInvalid, directory), 0, kzprj::kMbOk);
      // Returning without calling the base on_ok keeps the dialog open, with the focus on the
      // field to correct.
      directory_->setFocus();
      return;
    }
    kzprj::CPrjProject* project = nullptr;
    kzprj::CPrjFolder* folder = nullptr;
    if (positions_->currentIndex() >= 0 &&
        ParseInsertPosition(kzui::qstring_to_cp932(positions_->currentText()), project, folder)) {
      const std::string stored = kzsys::from_native(directory);
      // What the adding reported does not keep the dialog open.
      kzprj::AddDirectoryMembers(project, stored.empty() ? directory : stored, folder,
                                 kzui::qstring_to_cp932(patterns_->currentText()), subdirs_->isChecked() ? 1 : 0,
                                 kinds_->currentIndex() < 0 ? 0 : kinds_->currentData().toInt(), 14);
    }
    kzui::Dialog::on_ok();
  }

 private:
  // Tests only for text; whether the directory exists is checked in on_ok, which spares a disk
  // lookup on each keystroke.
  void update_ok() { ok_button()->setEnabled(!directory_->text().isEmpty()); }

  std::string default_position_;
  QLineEdit* directory_ = nullptr;
  QCheckBox* subdirs_ = nullptr;
  QComboBox* patterns_ = nullptr;
  QComboBox* kinds_ = nullptr;
  QComboBox* positions_ = nullptr;
};

// Add-existing-project dialog. It only collects the path and the dependency choice in its public
// fields; RunAddExistProjectDialog opens the project afterwards.
class CManGuiAddExistPrj : public kzui::Dialog {
 public:
  explicit CManGuiAddExistPrj(QWidget* parent) : kzui::Dialog(parent) {}
  std::string path;
  bool dependency = false;
  std::string depend_project;

 protected:
  void build() override {
    kzui::set_control_id(this, 5281);
    setWindowTitle(QString::fromStdString(ModuleText(8635, "ﾌﾟﾛｼﾞｪｸﾄの追加")));
    // Starts in the folder stored under 11, the same number RunAddExistProjectDialog saves to
    // after a choice.
    files_ = embedded_chooser(this, GetCommonDlgDir(11),
                              ModuleText(8636, "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.prj)|*.prj|すべて(*.*)|*.*||"), false);
    connect(files_, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
      path = chosen.toStdString();
      on_ok();
    });
    connect(files_, &QFileDialog::rejected, this, [this] { on_cancel(); });
    box_ = new QCheckBox(tr_member("依存関係(&D):", "&Dependency:"), this);
    kzui::set_control_id(box_, kAddProjectDependency);
    list_ = new QComboBox(this);
    kzui::set_control_id(list_, kAddProjectList);
    // Keeps the flag and the list in step: the list can be used only while the box is ticked.
    connect(box_, &QCheckBox::toggled, this, [this](bool on) {
      dependency = on;
      list_->setEnabled(on);
    });
    // The name is kept in code page 932, ready to be handed to the model, whereas path stays
    // UTF-8.
    connect(list_, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { depend_project = kzui::qstring_to_cp932(t); });
    auto* row = new QHBoxLayout;
    row->addWidget(box_);
    row->addWidget(list_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files_, 1);
    layout->addLayout(row);
    add_help_key(this, 5281);
    resize(640, 440);
  }

  bool on_init_dialog() override {
    kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
    // Without a workspace the loop does not run, and the list stays empty.
    for (int i = 0; w && i < w->GetProjectCount(); ++i)
      list_->addItem(kzui::cp932_to_qstring(w->GetProjectAt(i)->GetProjectFileName()));
    if (list_->count()) {
      list_->setCurrentIndex(0);
      // Set directly because setCurrentIndex sends no signal when the index is already 0.
      depend_project = kzui::qstring_to_cp932(list_->itemText(0));
    } else {
      // With no project to depend on, the box cannot be ticked, so dependency stays false.
      box_->setEnabled(false);
    }
    // The box starts unticked and sends no toggled signal for that, so the list is disabled here
    // to match.
    list_->setEnabled(false);
    return true;
  }

 private:
  QFileDialog* files_ = nullptr;
  QCheckBox* box_ = nullptr;
  QComboBox* list_ = nullptr;
};

}  // namespace

int RunAddExistProjectDialog(void* parent) {
  CManGuiAddExistPrj d(static_cast<QWidget*>(parent));
  if (d.do_modal() != kzui::kIdOk || d.path.empty()) return 0;
  const size_t slash = d.path.find_last_of('/');
  // For "C:/work/app/app.prj" the last slash is at 11, so "C:/work/app/" is stored. This happens
  // before the project is opened, so the folder is remembered even if opening fails.
  if (slash != std::string::npos) SetCommonDlgDir(11, d.path.substr(0, slash + 1));
  kzprj::CPrjModel& model = CManagerModule::instance().model();
  if (!model.GetWorkspace()) return 0;
  const std::string stored = kzsys::from_native(d.path);
  // The project must be open in the workspace before the dependency is added; if opening fails,
  // the function returns 0 and adds none.
  if (!model.OpenProjectInWorkspace(stored.empty() ? d.path : stored, 1, 1)) return 0;
  if (d.dependency && !d.depend_project.empty()) {
    // Only the file name is passed on, "app.prj" in the example above. It is converted to match
    // depend_project, and the unconverted name is used if the conversion reports failure.
    const std::string added = d.path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string added_stored;
    model.AddProjectToWorkspace(d.depend_project, kzsys::utf8_to_sjis(added, added_stored) ? added_stored : added);
  }
  // 1 means the project was opened; the outcome of the dependency step does not change it.
  return 1;
}

int RunMemberDirectoryDialog(kzprj::CPrjFileItem* below, void* parent) {
  CManGuiPrjMbrDir d(below, static_cast<QWidget*>(parent));
  // Returns the dialog's own end code, since the members were already added in on_ok.
  return d.do_modal();
}

bool RunMemberFileDialogQt(const FileChooserRequest& request, FileChooserAnswer& answer) {
  CManGuiPrjMbr d(request, static_cast<QWidget*>(request.parent));
  // Cancelling leaves the caller's answer untouched. After OK it is overwritten, and the result is
  // still false if no path was chosen.
  if (d.do_modal() != kzui::kIdOk) return false;
  answer = d.answer;
  return !answer.paths.empty();
}

}  // namespace kzprjmod
