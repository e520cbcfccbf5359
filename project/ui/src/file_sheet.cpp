// The file property sheet: General (5212), Dependencies and Input (5211),
// Setup (5278), Output (5289) and Folder (5290) pages over the objects the
// project window's Properties command hands over. Only a member's
// directory, a source's output name and a user folder's name are edited;
// the model sees them when the sheet is confirmed.
#include "kzprjmod/file_sheet.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "kzbld/setup.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"
#include "dialog_rows.h"
#include "svc_common.h"

namespace kzprjmod {

namespace {

using kzprj::CPrjConfig;
using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

// Shows a modal sheet over a list of project objects and carries a changed directory, output name
// or folder name back to the model. RunFilePropertySheet chooses the pages by a bit mask, and each
// page reaches the objects and the edit flag through the sheet that holds it. An editable page
// remembers its starting text in start_ when it is filled; leaving an edit refreshes at most the
// preview. on_apply compares with start_, does nothing for unchanged or read-only text, and
// answers false with the focus on the edit when a new text is refused.
enum : int {
  kFileName = 5500, kFileDir = 6124, kFileBrowse = 6125, kFileType = 5504, kFileSize = 5505, kFileTime = 5503,
  kDepTools = 5502, kDepFiles = 5501, kDepTime = 5510,
  kOutName = 6133, kOutTools = 6128, kOutFiles = 6129, kOutTime = 6131,
  kFolderName = 6135, kFolderPlace = 6137,
  kSupName = 6025, kSupType = 6026, kSupInfo = 6027,
};

QString text_of(uint32_t id, const char* ja) { return QString::fromStdString(ModuleText(id, ja)); }
// Compares byte by byte without regard to case. The pages use it to decide whether a text has
// changed at all, so an edit that alters only the case counts as no change. The casts keep bytes
// above 127 from reaching tolower as negative numbers, for which it is undefined.
bool same_text(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}
// Text made only of blanks gives an empty string: n then equals the size, which substr accepts.
std::string trim_left(std::string s) {
  size_t n = 0;
  while (n < s.size() && (s[n] == ' ' || s[n] == '\t')) ++n;
  return s.substr(n);
}
// The kinds that kind_text calls C, assembler and C++ source.
bool is_source(int kind) { return kind == 1 || kind == 2 || kind == 14; }
// The project of a member, folder or setup file, or of a configuration's
// target.
CPrjProject* project_of(CPrjFileItem* o) {
  // Null is accepted, so callers may pass the result of a failed cast and test only the project.
  if (!o) return nullptr;
  if (auto* p = dynamic_cast<CPrjProject*>(o->GetParentObject())) return p;
  auto* c = dynamic_cast<CPrjConfig*>(o->GetParentObject());
  return c ? dynamic_cast<CPrjProject*>(c->GetProject()) : nullptr;
}
bool running() { return svc::Running(); }
// A name the model cannot store (a tab or one of \ / : ; * ? " < > |).
bool bad_name(const QString& name) {
  // Built once and shared by all calls. The tab is refused as well, though the message in
  // refuse_name cannot show it.
  static const QString kRefused = QStringLiteral("\\/:;*?\"<>|\t");
  for (QChar c : name)
    if (kRefused.contains(c)) return true;
  return false;
}
void refuse_name() { svc::Message(8077, "E4213W: 指定できない文字が含まれています。", "\r\n\\ / : ; * ? \" < > |", 0); }

QLineEdit* read_only_edit(QWidget* parent, int id) {
  auto* e = new QLineEdit(parent);
  kzui::set_control_id(e, id);
  e->setReadOnly(true);
  return e;
}
QLabel* value_label(QWidget* parent, int id) {
  auto* l = new QLabel(parent);
  kzui::set_control_id(l, id);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}
QListWidget* list(QWidget* parent, int id) {
  auto* l = new QListWidget(parent);
  kzui::set_control_id(l, id);
  return l;
}
// Only the time is wanted here. For a file that cannot be read it is empty, which blanks the
// label.
QString time_of(const std::string& path) {
  std::string size, time;
  ReadFileSizeAndTime(path, size, time);
  return QString::fromStdString(time);
}

// Carries the objects and the edit flag for its pages. It does not own the objects, which must
// stay valid while the sheet is open.
class FileSheet : public kzui::PropertySheet {
 public:
  FileSheet(std::vector<CPrjFileItem*> objects, int edit, QWidget* parent)
      : kzui::PropertySheet(text_of(8538, "ﾌｧｲﾙのﾌﾟﾛﾊﾟﾃｨ"), parent), objects_(std::move(objects)), edit_(edit) {
    // Without an Apply button the pages store their values only when the sheet is confirmed.
    set_no_apply(true);
    kzui::set_control_id(this, 8538);
  }
  const std::vector<CPrjFileItem*>& objects() const { return objects_; }
  CPrjFileItem* first() const { return objects_.empty() ? nullptr : objects_.front(); }
  int edit() const { return edit_; }

 private:
  std::vector<CPrjFileItem*> objects_;
  int edit_;
};

class FilePage : public kzui::PropertyPage {
 public:
  FilePage(const QString& title, int id) : kzui::PropertyPage(title) { kzui::set_control_id(this, id); }

 protected:
  // The cast holds because RunFilePropertySheet adds these pages to no other sheet. The result is
  // null until the page has been added.
  FileSheet* file_sheet() const { return static_cast<FileSheet*>(sheet()); }
  CPrjFileItem* first() const { return file_sheet() ? file_sheet()->first() : nullptr; }
  // A tool line, the file list and the chosen file's time below it.
  void tool_and_files(int tools_id, int files_id, int time_id, const QString& files_label) {
    // Gives the page its layout, so a page that wants more rows has to insert them after this
    // call, as OutPage does.
    auto* col = new QVBoxLayout(this);
    tools_ = list(this, tools_id);
    tools_->setMaximumHeight(48);
    files_ = list(this, files_id);
    time_ = value_label(this, time_id);
    col->addWidget(buddy_label(tr2("ﾂｰﾙ(&T):", "&Tool:"), tools_));
    col->addWidget(tools_);
    col->addWidget(buddy_label(files_label, files_));
    col->addWidget(files_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr2("更新日時:", "Modified:"), this));
    row->addWidget(time_, 1);
    col->addLayout(row);
    // The row is -1 when nothing is chosen. The bounds are tested against paths_ because the
    // signal can also come while set_files is replacing the rows.
    connect(files_, &QListWidget::currentRowChanged, this, [this](int r) {
      time_->setText(r < 0 || r >= static_cast<int>(paths_.size()) ? QString() : time_of(paths_[static_cast<size_t>(r)]));
    });
  }
  QLabel* buddy_label(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  }
  void set_tool(const QString& t) {
    tools_->clear();
    tools_->addItem(t);
    tools_->setCurrentRow(0);
  }
  // Replaces the paths and the rows together, so that row i always shows paths_[i].
  void set_files(std::vector<std::string> paths) {
    paths_ = std::move(paths);
    files_->clear();
    for (const std::string& p : paths_) files_->addItem(shown(p));
    // No file is chosen after filling, so the time stays blank until the user picks one.
    files_->setCurrentRow(-1);
    files_->clearSelection();
  }
  QString source_tool() const {
    // Without an object the kind is 0, which ends in the "Unknown" text.
    const int k = first() ? first()->GetFileKind() : 0;
    return k == 1 || k == 14 ? text_of(8297, "Cｺﾝﾊﾟｲﾗ") : k == 2 ? text_of(8296, "ｱｾﾝﾌﾞﾗ") : text_of(8298, "Unknown");
  }
  QListWidget* tools_ = nullptr;
  QListWidget* files_ = nullptr;
  QLabel* time_ = nullptr;
  // The paths in stored form; the list shows their converted text, so file access has to go
  // through these.
  std::vector<std::string> paths_;
};

// General (5212).
class InfoPage : public FilePage {
 public:
  InfoPage() : FilePage(tr2("一般", "General"), 5212) {}

 protected:
  void build() override {
    name_ = read_only_edit(this, kFileName);
    dir_ = new QLineEdit(this);
    kzui::set_control_id(dir_, kFileDir);
    browse_ = new QPushButton(tr2("参照(&B)...", "&Browse..."), this);
    kzui::set_control_id(browse_, kFileBrowse);
    type_ = value_label(this, kFileType);
    size_ = value_label(this, kFileSize);
    time_ = value_label(this, kFileTime);
    auto* form = new QFormLayout(this);
    form->addRow(tr2("ﾌｧｲﾙ名:", "File name:"), name_);
    auto* row = new QHBoxLayout;
    row->addWidget(dir_, 1);
    row->addWidget(browse_);
    form->addRow(buddy_label(tr2("ﾃﾞｨﾚｸﾄﾘ(&D):", "&Directory:"), dir_), row);
    form->addRow(tr2("種類:", "Type:"), type_);
    form->addRow(tr2("ｻｲｽﾞ:", "Size:"), size_);
    form->addRow(tr2("更新日時:", "Modified:"), time_);
    // editingFinished comes with Enter and on leaving the edit, not with each key, so the preview
    // does not read the disk while the user types.
    connect(dir_, &QLineEdit::editingFinished, this, [this] { dir_left(); });
    connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
  }
  bool on_init_dialog() override {
    const auto& all = file_sheet()->objects();
    CPrjFileItem* o = first();
    if (!o) return true;
    const int kind = o->GetFileKind();
    // A single object shows its path and details. The workspace file (kind 19) gets no starting
    // directory.
    if (all.size() == 1) {
      name_->setText(shown(o->GetItemFullPath()));
      if (kind != 19) start_ = dir_text(o);
      show_details(o->GetItemFullPath());
    } else {
      // With several objects the directory is shown only when all share it: two in "src\" and one
      // in "lib\" leave it blank. Once cleared, start_ stays blank, because dir_text never returns
      // an empty text. The name, type, size and time are not filled.
      start_ = dir_text(o);
      for (CPrjFileItem* other : all)
        if (!same_text(dir_text(other), start_)) start_.clear();
    }
    dir_->setText(shown(start_));
    // The directory is fixed for the workspace, include, configuration and target files, while
    // something is running, and when the sheet was opened for viewing only.
    const bool locked = kind == 19 || kind == 9 || kind == 8 || kind == 10 || running() || !file_sheet()->edit();
    dir_->setReadOnly(locked);
    browse_->setEnabled(!locked);
    return true;
  }
  bool on_apply() override {
    std::string text = trim_right(stored(dir_->text()));
    // This also covers several objects with differing directories: their starting text is blank,
    // so leaving the edit blank moves nothing.
    if (dir_->isReadOnly() || same_text(text, start_)) return true;
    // An emptied edit is no request to move; the former directory is shown again and the sheet may
    // close.
    if (text.empty()) return dir_->setText(shown(start_)), true;
    // One leading ".\" is dropped, so ".\src" becomes "src", and ".\" alone becomes the empty
    // text, which leaves just the project's directory as the base.
    if (text.rfind(".\\", 0) == 0 || text.rfind("./", 0) == 0) text.erase(0, 2);
    const auto& all = file_sheet()->objects();
    if (all.size() == 1) {
      CPrjProject* p = project_of(first());
      if (!p) return true;
      kzprj::CPrjPath path(text, p->GetProjectDirText(), 1, p);
      // A refused move of a single file keeps the focus here and answers false, so the text can be
      // corrected.
      if (!svc::ChangeMemberPath(first(), path, 2 | 4, 1)) {
        dir_->setFocus();
        return false;
      }
      // Read back from the object, so a later comparison uses the directory as the model holds it.
      start_ = dir_text(first());
      return true;
    }
    // The projects whose link inputs have moved, each entered once however many of its files are
    // in the selection.
    std::vector<CPrjProject*> relink;
    for (CPrjFileItem* o : all) {
      CPrjProject* p = project_of(o);
      if (!p) continue;
      kzprj::CPrjPath path(text, p->GetProjectDirText(), 1, p);
      // With several objects a refused move is skipped and the others go on. The flags are 0 here
      // instead of 2 | 4, because those go to LinkInputsChanged once per project after the loop.
      if (!svc::ChangeMemberPath(o, path, 0, 1)) continue;
      const int k = o->GetFileKind();
      // Only objects, relocatable files, libraries and kernel objects count here; moving a source
      // alone does not enter its project.
      if ((k == 11 || k == 3 || k == 5 || k == 4) && std::find(relink.begin(), relink.end(), p) == relink.end())
        relink.push_back(p);
    }
    for (CPrjProject* p : relink) svc::LinkInputsChanged(p, 2 | 4);
    return true;
  }

 private:
  // A blank directory is shown as ".\", so an object directly in the project's folder still has a
  // visible text.
  static std::string dir_text(CPrjFileItem* o) {
    const std::string d = o->GetItemDirText();
    return trim_left(d).empty() ? std::string(".\\") : d;
  }
  // The path is passed in because dir_left also asks for a place the file has not been moved to.
  // The type comes from the object in either case.
  void show_details(const std::string& path) {
    CPrjFileItem* o = first();
    type_->setText(kind_text(o->GetFileKind()));
    std::string size, time;
    // The unit is added only when the file was read, otherwise a lone unit would stand in the
    // label.
    if (ReadFileSizeAndTime(path, size, time)) size += " " + ModuleText(8535, "ﾊﾞｲﾄ");
    size_->setText(QString::fromStdString(size));
    time_->setText(QString::fromStdString(time));
  }
  static QString kind_text(int kind) {
    switch (kind) {
      case 1: return text_of(8284, "Cｿｰｽﾌｧｲﾙ");
      case 2: return text_of(8283, "ｱｾﾝﾌﾞﾗｿｰｽﾌｧｲﾙ");
      case 3: return text_of(8293, "登録ｵﾌﾞｼﾞｪｸﾄﾌｧｲﾙ");
      case 4: return text_of(8290, "ﾘﾛｹｰﾀﾌﾞﾙﾌｧｲﾙ");
      case 5: return text_of(8287, "ﾗｲﾌﾞﾗﾘﾌｧｲﾙ");
      case 6: return text_of(8288, "その他の登録ﾌｧｲﾙ");
      case 8: return text_of(8289, "ｺﾝﾌｨｸﾞﾚｰｼｮﾝﾌｧｲﾙ");
      case 9: case 16: return text_of(8285, "ｲﾝｸﾙｰﾄﾞﾌｧｲﾙ");
      case 10: return text_of(8291, "ﾀｰｹﾞｯﾄﾌｧｲﾙ");
      case 11: return text_of(8286, "ｶｰﾈﾙｵﾌﾞｼﾞｪｸﾄﾌｧｲﾙ");
      case 14: return text_of(8575, "C++ｿｰｽﾌｧｲﾙ");
      case 19: return text_of(8608, "ﾜｰｸｽﾍﾟｰｽﾌｧｲﾙ");
      default: return text_of(8292, "不明");
    }
  }
  // Leaving the edit: an empty text is the starting directory again; one
  // object shows where the file would be.
  void dir_left() {
    if (dir_->isReadOnly()) return;
    const std::string text = trim_right(stored(dir_->text()));
    if (text.empty()) return dir_->setText(shown(start_));
    // With several objects there is no single path to preview, and an unchanged text needs none.
    if (file_sheet()->objects().size() != 1 || same_text(text, start_)) return;
    CPrjProject* p = project_of(first());
    if (!p) return;
    std::string rel = text;
    if (rel.rfind(".\\", 0) == 0) rel.erase(0, 2);
    kzprj::CPrjPath path(rel, p->GetProjectDirText(), 1, p);
    // Joined from the typed directory and the object's own file name, for display only; the model
    // is changed in on_apply.
    const std::string full = path.GetFullPath() + first()->GetItemFileName();
    name_->setText(shown(full));
    show_details(full);
  }
  void browse() {
    CPrjFileItem* o = first();
    // Taken before o is tested, which works because project_of accepts null.
    CPrjProject* p = project_of(o);
    if (!o || !p || file_sheet()->objects().size() != 1) return;
    FileChooserRequest r;
    r.open = true;
    r.folder = o->GetFullPath();
    r.name = o->GetItemFileName();
    // Name and pattern are both the file's own name, as in "main.c|main.c|", so the dialog offers
    // folders and this one file.
    r.filter = o->GetItemFileName() + "|" + o->GetItemFileName() + "|";
    FileChooserAnswer a;
    if (!Seams().choose_file || !Seams().choose_file(r, a, nullptr)) return;
    // Only the folder of the answer is used, up to and including its last separator:
    // "C:\prj\src\main.c" gives "C:\prj\src\". The chosen file name is dropped.
    const size_t cut = a.path.find_last_of("\\/");
    std::string rel;
    kzopt::MakeRelativePath(cut == std::string::npos ? std::string() : a.path.substr(0, cut + 1), rel,
                            p->GetProjectDirText());
    dir_->setText(shown(rel.empty() ? std::string(".\\") : rel));
    dir_->setFocus();
    // setText does not emit editingFinished, so the preview has to be refreshed by hand.
    dir_left();
  }
  QLineEdit* name_ = nullptr;
  QLineEdit* dir_ = nullptr;
  QPushButton* browse_ = nullptr;
  QLabel* type_ = nullptr;
  QLabel* size_ = nullptr;
  QLabel* time_ = nullptr;
  // The directory the edit started with or last stored; blank when several objects differ.
  std::string start_;
};

// Dependencies (5211).
class IncludePage : public FilePage {
 public:
  IncludePage() : FilePage(tr2("依存関係", "Dependencies"), 5211) {}

 protected:
  void build() override { tool_and_files(kDepTools, kDepFiles, kDepTime, tr2("ﾌｧｲﾙ(&F):", "&Files:")); }
  bool on_init_dialog() override {
    CPrjFileItem* o = first();
    if (!o) return true;
    set_tool(source_tool());
    CPrjProject* p = project_of(o);
    CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
    std::vector<std::string> files;
    // Dependencies are kept per configuration, and the active one is shown. Anything but a source,
    // or a project without an active configuration, gets an empty list.
    if (c && is_source(o->GetFileKind()))
      for (kzprj::ListPos pos = o->GetFirstDependencyPosition(c->GetConfigIndex()); pos;)
        if (kzprj::CPrjConfigItem* d = o->GetNextDependency(c->GetConfigIndex(), pos)) files.push_back(d->GetItemFullPath());
    set_files(std::move(files));
    return true;
  }
};

// Input of a target (5211, tab string 8656): the objects, libraries and
// kernel objects the linker or librarian takes.
class InputPage : public FilePage {
 public:
  InputPage() : FilePage(text_of(8656, "入力"), 5211) {}

 protected:
  void build() override { tool_and_files(kDepTools, kDepFiles, kDepTime, tr2("ﾌｧｲﾙ(&F):", "&Files:")); }
  bool on_init_dialog() override {
    CPrjFileItem* o = first();
    CPrjProject* p = o ? project_of(o) : nullptr;
    CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
    // Leaves tool and list empty for anything but a target file, or without an active
    // configuration. The test of c also covers a null object, since c is null then.
    if (!c || o->GetFileKind() != 10) return true;
    const bool library = p->GetProjectType() == 3;
    set_tool(library ? text_of(8655, "ﾗｲﾌﾞﾗﾘｱﾝ") : text_of(8654, "ﾘﾝｶ"));
    // Gathered separately because the members come in project order, while the list shows
    // libraries first, then objects, then kernel objects.
    std::vector<std::string> libs, objs, kernel;
    const int index = c->GetConfigIndex();
    for (kzprj::ListPos pos = p->GetMemberListOfKind(13); pos;) {
      CPrjFileItem* m = p->GetNextMemberOfKind(pos, 13);
      // A member left out of the active configuration is no input of its target.
      if (!m || !m->IsLinkedIn(index)) continue;
      const int k = m->GetFileKind();
      // A library is an input as it stands, so its own path is listed. The librarian takes none,
      // so for a library project it is passed over.
      if (k == 5) {
        if (!library) libs.push_back(m->GetItemFullPath());
        continue;
      }
      // Other members count by the file they produce in this configuration; one that produces none
      // is skipped.
      const std::string out = m->GetMemberOutputFile(c, 2);
      if (out.empty()) continue;
      (k == 11 ? kernel : objs).push_back(out);
    }
    std::vector<std::string> all;
    // Kernel objects alone list nothing: with one kernel object and no library or object the list
    // stays empty, and with one object added it shows both.
    if (!libs.empty() || !objs.empty()) {
      all = libs;
      all.insert(all.end(), objs.begin(), objs.end());
      all.insert(all.end(), kernel.begin(), kernel.end());
    }
    set_files(std::move(all));
    return true;
  }
};

// Output of a source (5289): its output name and the files made of it.
class OutPage : public FilePage {
 public:
  OutPage() : FilePage(tr2("出力", "Output"), 5289) {}

 protected:
  void build() override {
    name_ = new QLineEdit(this);
    kzui::set_control_id(name_, kOutName);
    name_->setMaxLength(259);
    auto* top = new QHBoxLayout;
    top->addWidget(buddy_label(tr2("出力ﾌｧｲﾙ名(&N):", "Output &name:"), name_));
    top->addWidget(name_, 1);
    tool_and_files(kOutTools, kOutFiles, kOutTime, tr2("出力ﾌｧｲﾙ(&F):", "Output &files:"));
    // The name row can go on top only now, since tool_and_files has just created the layout. That
    // layout is a QVBoxLayout, which the cast relies on.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, top);
    connect(name_, &QLineEdit::editingFinished, this, [this] { name_left(); });
  }
  bool on_init_dialog() override {
    CPrjFileItem* o = first();
    if (!o) return true;
    set_tool(source_tool());
    CPrjProject* p = project_of(o);
    // The name is locked for anything but a source, and on_apply then returns early on the
    // read-only state.
    if (!is_source(o->GetFileKind()) || !p) return name_->setReadOnly(true), true;
    start_ = o->GetOutputName();
    name_->setText(shown(start_));
    set_files(p->GetActiveConfig() ? outputs(o, p->GetActiveConfig(), false) : std::vector<std::string>());
    name_->setReadOnly(running() || !file_sheet()->edit());
    return true;
  }
  bool on_apply() override {
    CPrjFileItem* o = first();
    auto* m = dynamic_cast<kzprj::CPrjMember*>(o);
    CPrjProject* p = project_of(o);
    std::string name = trim_left(stored(name_->text()));
    if (!m || !p || name_->isReadOnly() || same_text(name, start_)) return true;
    if (name.empty()) return name_->setText(shown(start_)), true;
    // Tested before anything is deleted, so a refused name leaves the old output files in place.
    if (bad_name(name_->text())) {
      refuse_name();
      name_->setFocus();
      name_->selectAll();
      return false;
    }
    // The old outputs of every configuration go, by their exact names.
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
      if (CPrjConfig* c = CPrjProject::GetNextConfig(pos))
        for (const std::string& f : outputs(m, c, true)) ::unlink(kzsys::to_native(f).c_str());
    // The new name is set only after the deletion above, because outputs() builds the listing's
    // path from the name the member has at that moment; set earlier, it would delete files of the
    // new name and leave the old listing behind. The results of unlink are ignored, since many of
    // the files need not exist.
    m->SetOutputName(name);
    p->SetProjectModified();
    start_ = name;
    // Sent after the name is set, because the object file the link takes now has another name.
    svc::LinkInputsChanged(p, 2 | 4);
    return true;
  }

 private:
  // The object file and the listing of a source in a configuration (the
  // listing only when it is there, unless every name is asked for).
  static std::vector<std::string> outputs(CPrjFileItem* o, CPrjConfig* c, bool all) {
    std::vector<std::string> out;
    // A source without an object file in this configuration adds nothing here, while its listing
    // may still be added below.
    if (std::string f = o->GetMemberOutputFile(c, 2); !f.empty()) out.push_back(f);
    const std::string listing = c->GetLstDirPath(1) + o->GetOutputName() + ".lst";
    struct stat st{};
    const std::string native = kzsys::to_native(listing);
    // When the conversion gives an empty path, the path as stored is tried instead.
    if (all || ::stat((native.empty() ? listing : native).c_str(), &st) == 0) out.push_back(listing);
    return out;
  }
  // Shows the files under the typed name without renaming anything on disk; that the files exist
  // is not checked.
  void name_left() {
    if (name_->isReadOnly()) return;
    std::string name = trim_left(stored(name_->text()));
    if (name.empty()) return name_->setText(shown(start_));
    if (same_text(name, start_)) return;
    std::vector<std::string> renamed;
    for (const std::string& f : paths_) {
      // A dot counts as the start of an extension only after the last separator. With the name
      // "boot", "out\main.obj" becomes "out\boot.obj", while "a.b\main" has no extension and
      // becomes "a.b\boot".
      const size_t slash = f.find_last_of("\\/"), dot = f.find_last_of('.');
      const std::string dir = slash == std::string::npos ? "" : f.substr(0, slash + 1);
      const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : f.substr(dot);
      renamed.push_back(dir + name + ext);
    }
    set_files(std::move(renamed));
  }
  QLineEdit* name_ = nullptr;
  std::string start_;
};

// Folder (5290).
class FolderPage : public FilePage {
 public:
  FolderPage() : FilePage(tr2("一般", "General"), 5290) {}

 protected:
  void build() override {
    name_ = new QLineEdit(this);
    kzui::set_control_id(name_, kFolderName);
    name_->setMaxLength(259);
    place_ = read_only_edit(this, kFolderPlace);
    auto* form = new QFormLayout(this);
    form->addRow(tr2("ﾌｫﾙﾀﾞ名(&N):", "Folder &name:"), name_);
    form->addRow(tr2("場所:", "Location:"), place_);
    // OK is available only while the name has something besides blanks. The signal also comes from
    // setText, so filling the page sets the button too.
    connect(name_, &QLineEdit::textChanged, this, [this] {
      if (QPushButton* ok = file_sheet()->button(kzui::kIdOk)) ok->setEnabled(!name_->text().trimmed().isEmpty());
    });
  }
  bool on_init_dialog() override {
    auto* f = dynamic_cast<kzprj::CPrjFolder*>(first());
    CPrjProject* p = project_of(f);
    if (!f || !p) return true;
    start_ = f->GetItemFileName();
    name_->setText(shown(start_));
    std::string above;
    // Walks from the nearest folder outwards and puts each name in front: a folder in B, itself in
    // A, gives "\A\B". A project file with the stem demo then shows as "demo"\A\B, its quotes
    // included.
    for (kzprj::CPrjFolder* up = f->GetParentFolder(); up; up = up->GetParentFolder())
      above = "\\" + up->GetItemFileName() + above;
    std::string file = p->GetProjectFileName();
    if (const size_t dot = file.find_last_of('.'); dot != std::string::npos) file.erase(dot);
    place_->setText(shown("\"" + file + "\"" + above));
    // Only folders made by the user can be renamed, and only when the sheet was opened for
    // editing.
    name_->setReadOnly(!f->IsUserFolder() || !file_sheet()->edit());
    return true;
  }
  bool on_apply() override {
    auto* f = dynamic_cast<kzprj::CPrjFolder*>(first());
    CPrjProject* p = project_of(f);
    const std::string name = trim_left(stored(name_->text()));
    if (!f || !p || name_->isReadOnly() || same_text(name, start_)) return true;
    // Unlike the directory and output pages, an empty name is refused here: the old name comes
    // back and the sheet stays with this edit.
    if (name.empty()) {
      name_->setText(shown(start_));
      name_->setFocus();
      return false;
    }
    if (bad_name(name_->text())) {
      refuse_name();
      name_->setFocus();
      return false;
    }
    // Only folders (kind 17) under the same parent are compared, so a file may have the same name,
    // and so may a folder elsewhere in the tree. The folder itself is left out of the comparison.
    for (CPrjFileItem* sibling : p->GetFolderChildren(f->GetParentFolder()))
      if (sibling != f && sibling->GetFileKind() == 17 && same_text(sibling->GetItemFileName(), name)) {
        kzprj::ManMessageBox(kzprj::msg::kMemberRegistered, "", name, 0, 0);
        name_->setFocus();
        return false;
      }
    f->SetItemFileName(name);
    p->SetProjectModified();
    // The project window's row carries its own text, so it is changed here as well; a folder
    // without a row is passed over.
    if (auto* node = static_cast<QTreeWidgetItem*>(f->GetTreeItem())) node->setText(0, shown(name));
    start_ = name;
    return true;
  }

 private:
  QLineEdit* name_ = nullptr;
  QLineEdit* place_ = nullptr;
  std::string start_;
};

// Setup file (5278), shown only.
class SupPage : public FilePage {
 public:
  SupPage() : FilePage(tr2("一般", "General"), 5278) {}

 protected:
  void build() override {
    name_ = read_only_edit(this, kSupName);
    type_ = read_only_edit(this, kSupType);
    info_ = value_label(this, kSupInfo);
    info_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* form = new QFormLayout(this);
    form->addRow(tr2("ｾｯﾄｱｯﾌﾟ名:", "Setup name:"), name_);
    form->addRow(tr2("ﾃﾞﾊﾞｯｶﾞの種類:", "Debugger type:"), type_);
    form->addRow(tr2("情報:", "Information:"), info_);
  }
  bool on_init_dialog() override {
    CPrjFileItem* o = first();
    if (!o) return true;
    std::string name = o->GetItemFileName();
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
    name_->setText(shown(name));
    kzbld::SupSetupData d;
    const std::string path = o->GetItemFullPath();
    const std::string native = kzsys::to_native(path);
    // A setup file that cannot be read still shows its name; type and information stay blank.
    if (kzbld::ReadSetupFile(native.empty() ? path : native, d) != 0) return true;
    // Type 1 has a name, any other is shown as a hexadecimal number in capitals: 26 appears as 1A.
    type_->setText(d.debugType == 1 ? tr2("ｼﾐｭﾚｰﾀ", "Simulator") : QStringLiteral("%1").arg(d.debugType, 0, 16).toUpper());
    auto line = [](uint32_t id, const char* ja, const std::string& value) {
      return ModuleText(id, ja) + " : " + value;
    };
    const std::string batches = line(8599, "ﾛｰﾄﾞ前のﾊﾞｯﾁﾌｧｲﾙ", d.beforeBatch) + "\n" +
                                line(8600, "ﾛｰﾄﾞ後のﾊﾞｯﾁﾌｧｲﾙ", d.afterBatch);
    const std::string kind = ModuleText(8595, "ﾃﾞﾊﾞｲｽの種類");
    std::string info;
    // The simulator has no connection, so only its batch files are listed. Otherwise the
    // connection decides: port and rate for kind 0, the host for 1, nothing further for 2. Any
    // other kind leaves the text empty.
    if (d.debugType == 1) info = batches;
    else if (d.commKind == 0)
      info = kind + " : RS232C\n" + line(8596, "ﾎﾟｰﾄ名", d.port) + "\n" +
             line(8598, "ﾎﾞｰﾚｰﾄ", std::to_string(d.rate)) + "\n" + batches;
    else if (d.commKind == 1) info = kind + " : LAN\n" + line(8597, "ﾎｽﾄ名", d.host) + "\n" + batches;
    else if (d.commKind == 2) info = kind + " : USB\n" + batches;
    info_->setText(shown(info));
    return true;
  }

 private:
  QLineEdit* name_ = nullptr;
  QLineEdit* type_ = nullptr;
  QLabel* info_ = nullptr;
};

}  // namespace

// Gives the size in bytes and the local modification time as text. Both are cleared first, so on
// failure the caller gets empty texts and not those of an earlier file.
bool ReadFileSizeAndTime(const std::string& path, std::string& size, std::string& time) {
  size.clear();
  time.clear();
  const std::string native = kzsys::to_native(path);
  struct stat st{};
  // A directory or device fails like an absent file. When the conversion to a native path gives
  // nothing, the path is tried as it was passed.
  if (path.empty() || ::stat((native.empty() ? path : native).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = std::to_string(static_cast<long long>(st.st_size));
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  std::ostringstream out;
  // The classic locale keeps the day and month names in English whatever locale the program runs
  // in.
  out.imbue(std::locale::classic());
  out << std::put_time(&tm, "%H:%M:%S %A, %B %d, %Y");
  time = out.str();
  return true;
}

// Each bit of mask adds one page, and the tests give the tab order: 9 is 1 + 8, General and then
// Output. The result is that of the modal sheet.
int RunFilePropertySheet(const std::vector<CPrjFileItem*>& objects, int mask, int edit, QWidget* parent) {
  // The pages describe the first object, so without one no window opens and the caller sees a
  // cancel.
  if (objects.empty() || !objects.front()) return kzui::kIdCancel;
  FileSheet sheet(objects, edit, parent);
  if (mask & 1) sheet.add_page(new InfoPage);
  if (mask & 2) sheet.add_page(new IncludePage);
  if (mask & 4) sheet.add_page(new SupPage);
  if (mask & 8) sheet.add_page(new OutPage);
  if (mask & 16) sheet.add_page(new FolderPage);
  if (mask & 32) sheet.add_page(new InputPage);
  // With nothing to edit, OK has nothing to store and is labelled as a close button.
  if (!edit) sheet.set_ok_as_close(text_of(8570, "閉じる"));
  sheet.resize(420, 360);
  return sheet.do_modal();
}

}  // namespace kzprjmod
