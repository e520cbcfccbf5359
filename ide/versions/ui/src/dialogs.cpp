// vermgr's dialogs: slot list, family tabs and pages, register and delete
// with its helpers, and the tool launch dialogs.
#include "kzvermgr/dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cctype>
#include <cstdlib>

#include "kzsys/toolroot.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzversions/engine.h"
#include "kzvermgr/application.h"
#include "kzvermgr/widgets.h"

namespace kzvermgr {

namespace {

using kzver::SnapshotStore;

// Runs vermgr's modal dialogs over the engine's SnapshotStore and hands the user's choice back in
// a DialogOutcome; the chosen program is only named there, not started. A dialog creates its
// controls in build, loads them in on_init_dialog, which relies on those controls, and copies its
// answers to public fields before end_dialog. The slot list edits a working copy of the comments
// that apply writes to the store. In the family tabs a page turns a click into a SlotRequest, post
// defers it, and take switches the slot, fills the outcome and closes the dialog.
QString T(int id) { return text(id); }
QString Q(const std::string& s) { return kzui::path_to_qstring(s); }
std::string S(const QString& s) { return kzui::qstring_to_path(s); }

// The cast matters because std::tolower is undefined for negative char values. An empty p matches
// whatever t holds.
bool starts_nocase(const std::string& t, const std::string& p) {
  if (t.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(t[i])) != std::tolower(static_cast<unsigned char>(p[i])))
      return false;
  return true;
}
bool equal_nocase(const std::string& a, const std::string& b) { return a.size() == b.size() && starts_nocase(a, b); }

// The folder's entries whose names match a pattern, without regard to case.
std::vector<std::string> list_nocase(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> all, out;
  // The folder is listed whole and filtered here, since the pattern has to match in either case.
  // Only a star at the end is a wildcard: L* takes lib1 and LX, while a pattern without a star
  // takes just that one name. Names are returned as the folder spells them, because callers build
  // paths from them.
  kzver::ListFiles(kzver::AddTrailingSeparator(folder) + "*", all);
  std::string lp;
  for (char c : pattern) lp += char(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& n : all) {
    if (n == "." || n == "..") continue;
    std::string ln;
    for (char c : n) ln += char(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> one;
    // The wildcard match of the engine's listing, on the lower-case forms.
    const bool star = !lp.empty() && lp.back() == '*';
    // An empty pattern has no star and an empty stem, so it matches no file.
    const std::string stem = star ? lp.substr(0, lp.size() - 1) : lp;
    if (star ? ln.rfind(stem, 0) == 0 : ln == stem) out.push_back(n);
  }
  return out;
}

void mark(QDialog* d, int id, const QString& title) {
  d->setProperty("kz_dialog_id", id);
  d->setWindowTitle(title);
}

// Qt makes push buttons in a dialog auto-default, so Enter could press a helper button that has
// the focus. Turning this off leaves Enter to the dialog's own default.
QPushButton* make_button(QWidget* parent, int id, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  kzui::set_control_id(b, id);
  b->setAutoDefault(false);
  return b;
}

// Returns the same pointer with its type kept, so a control can be created, numbered, stored in a
// member and added to a layout in one expression.
template <class W>
W* with_id(W* w, int id) {
  kzui::set_control_id(w, id);
  return w;
}

// The selected row of a single-selection list, -1 without one.
int selected_row(const QListWidget* list) {
  // currentRow would also report a row that merely has the focus, so the selection is asked
  // instead.
  const auto items = list->selectedItems();
  return items.isEmpty() ? -1 : list->row(items.front());
}

// The right-aligned OK and Cancel buttons of a dialog.
QHBoxLayout* ok_cancel_row(kzui::Dialog* d) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  d->ok_button()->setText(kzui::framework_string(kzui::kStrOk));
  d->cancel_button()->setText(kzui::framework_string(kzui::kStrCancel));
  row->addWidget(d->ok_button());
  row->addWidget(d->cancel_button());
  return row;
}

// The program the command line named (argv[0], else the running one).
QString version_of_running() { return Q(ProgramVersionText(kzver::program_path())); }

// The result ends in a slash and a file name can follow directly: /v6 gives /v6/bin/.
std::string bin_of(const std::string& folder) { return kzver::AddTrailingSeparator(folder) + "bin/"; }

// The tool information of a "|"-separated folder text for a chip filter.
std::string tool_info(const std::string& folders, int chip) {
  std::vector<std::string> parts;
  kzver::TokenList t;
  t.SetText(folders.c_str());
  t.Split("|");
  std::string out;
  for (const auto& f : t.tokens) {
    // A folder without a description adds nothing, not even a slash: three folders described as A,
    // nothing and B give A/B.
    const std::string d = kzver::DescribeToolsInFolder(f, chip);
    if (d.empty()) continue;
    out += (out.empty() ? "" : "/") + d;
  }
  return out;
}

// ---- About ----------------------------------------------------------------

class AboutDialog : public kzui::Dialog {
 public:
  explicit AboutDialog(QWidget* parent) : kzui::Dialog(parent) {}

 protected:
  void build() override {
    mark(this, kAboutDialog, T(2001));
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ResourceIcon(103).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    QString line = T(2002);
    // The version goes in only where the text has a %s; a text without one is shown unchanged.
    if (line.contains("%s")) line.replace("%s", version_of_running());
    lines->addWidget(with_id(new QLabel(line, this), 1009));
    lines->addWidget(new QLabel(T(2003), this));
    row->addLayout(lines, 1);
    v->addLayout(row);
    auto* ok = ok_button();
    ok->setText(kzui::framework_string(kzui::kStrOk));
    v->addWidget(ok, 0, Qt::AlignRight);
  }
};

void show_about(QWidget* parent) {
  AboutDialog d(parent);
  d.do_modal();
}

// ---- Execute tools, Start tool, related tools --------------------------

class ExecuteToolsDialog : public kzui::Dialog {
 public:
  ExecuteToolsDialog(int version, QWidget* parent) : kzui::Dialog(parent), version_(version) {}
  std::vector<std::pair<std::string, std::string>> roots;  // label, folder
  // Set by on_ok, so of use only after kIdOk. program is the bare file name, root the folder it
  // was listed from and params the text as typed.
  std::string program, params, root;

 protected:
  void build() override {
    mark(this, kExecuteToolsDialog, T(2010));
    QFont f("Courier New");
    f.setStyleHint(QFont::Monospace);
    setFont(f);
    auto* g = new QGridLayout(this);
    g->addWidget(label_ = new QLabel(T(2011), this), 0, 0);
    g->addWidget(combo_ = with_id(new QComboBox(this), 1009), 0, 1);
    auto* tools = new QGroupBox(T(2012), this);
    (new QVBoxLayout(tools))->addWidget(list_ = with_id(new QListWidget(tools), 1006));
    g->addWidget(tools, 1, 0, 1, 2);
    auto* par = new QGroupBox(T(2013), this);
    (new QVBoxLayout(par))->addWidget(edit_ = with_id(new QLineEdit(par), 1007));
    g->addWidget(par, 2, 0, 1, 2);
    auto* row = ok_cancel_row(this);
    auto* help = make_button(this, kCmdHelp, T(2014));
    connect(help, &QPushButton::clicked, [] { kzui::show_help(116); });
    row->addWidget(help);
    g->addLayout(row, 3, 0, 1, 2);
    // OK only while an entry is selected (the focus alone selects none).
    QObject::connect(list_, &QListWidget::itemSelectionChanged,
                     [this] { ok_button()->setEnabled(selected_row(list_) >= 0); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, [this](QListWidgetItem*) { on_ok(); });
    QObject::connect(combo_, qOverload<int>(&QComboBox::currentIndexChanged), [this](int i) { fill(i); });
  }
  bool on_init_dialog() override {
    // For a fixed version run_command supplies at most one root, with an empty label, so there is
    // nothing to choose and the combo is hidden.
    if (version_ != 0) {
      combo_->hide();
      label_->hide();
      fill(0);
    } else {
      // The first addItem on an empty combo fires currentIndexChanged. Its signal is held back,
      // and fill runs once by hand below.
      QSignalBlocker b(combo_);
      for (const auto& [label, folder] : roots)
        combo_->addItem(label == "50" ? "V5" : label == "60" ? "V6" : "V3");
      combo_->setCurrentIndex(roots.empty() ? -1 : 0);
      fill(0);
    }
    return true;
  }
  void on_ok() override {
    const int r = selected_row(list_);
    // A double click calls this directly, so the row is checked here as well as through the state
    // of the OK button.
    if (r < 0 || r >= int(names_.size())) return;
    program = names_[size_t(r)];
    params = S(edit_->text());
    // The combo was filled in the order of roots, so its index finds the folder; a hidden combo
    // stands for index 0.
    const int v = combo_->isHidden() ? 0 : combo_->currentIndex();
    root = v >= 0 && v < int(roots.size()) ? roots[size_t(v)].second : "";
    end_dialog(kzui::kIdOk);
  }

 private:
  void fill(int index) {
    // The list and names_ are cleared together because on_ok uses the row as an index into names_.
    // OK goes off since a new list has no selection.
    list_->clear();
    names_.clear();
    ok_button()->setEnabled(false);
    if (index < 0 || index >= int(roots.size())) return;
    const std::string folder = kzver::AddTrailingSeparator(roots[size_t(index)].second);
    for (const auto& n : ScanToolFolder(folder)) {
      std::string v;
      kzver::FormatResourceVersion(folder + n, v, 1024, false);
      // The row shows the version text, or the file name if there is none; names_ keeps the file
      // name in both cases, as that is what has to be run.
      list_->addItem(Q(v.empty() ? n : v));
      names_.push_back(n);
    }
  }
  int version_;
  QLabel* label_ = nullptr;
  QComboBox* combo_ = nullptr;
  QListWidget* list_ = nullptr;
  QLineEdit* edit_ = nullptr;
  std::vector<std::string> names_;
};

class StartToolDialog : public kzui::Dialog {
 public:
  explicit StartToolDialog(QWidget* parent) : kzui::Dialog(parent) {}
  std::string program, params;

 protected:
  void build() override {
    mark(this, kStartToolDialog, T(2020));
    auto* v = new QVBoxLayout(this);
    auto* exe = new QGroupBox(T(2021), this);
    (new QVBoxLayout(exe))->addWidget(path_ = with_id(new QLineEdit(exe), 1076));
    // The program is only shown. The page takes back params alone and looks the program up again
    // itself.
    path_->setReadOnly(true);
    v->addWidget(exe);
    auto* par = new QGroupBox(T(2022), this);
    auto* ph = new QHBoxLayout(par);
    ph->addWidget(edit_ = with_id(new QLineEdit(par), 1077));
    auto* refer = make_button(par, 1066, T(2023));
    ph->addWidget(refer);
    v->addWidget(par);
    auto* row = ok_cancel_row(this);
    v->addLayout(row);
    connect(refer, &QPushButton::clicked, [this] {
      kzui::FileDialogRequest r;
      r.open = true;
      const auto got = kzui::common_dialogs().choose_file(this, r);
      if (!got.ok || got.paths.isEmpty()) return;
      // The picked path goes behind the typed parameters, with a space only if there are some: -a
      // and /p/x.c give "-a /p/x.c".
      QString t = edit_->text();
      if (!t.isEmpty()) t += ' ';
      edit_->setText(t + got.paths.front());
    });
  }
  bool on_init_dialog() override {
    path_->setText(Q(program));
    edit_->setText(Q(params));
    return true;
  }
  void on_ok() override {
    params = S(edit_->text());
    end_dialog(kzui::kIdOk);
  }

 private:
  QLineEdit *path_ = nullptr, *edit_ = nullptr;
};

class RelatedToolsDialog : public kzui::Dialog {
 public:
  explicit RelatedToolsDialog(QWidget* parent) : kzui::Dialog(parent) {}
  // folder is set by the caller. program comes back as a full path, which lets the page leave the
  // folder of its request empty.
  std::string folder, program, params;

 protected:
  void build() override {
    mark(this, kRelatedToolsDialog, T(2030));
    auto* v = new QVBoxLayout(this);
    auto* tools = new QGroupBox(T(2031), this);
    (new QVBoxLayout(tools))->addWidget(list_ = with_id(new QListWidget(tools), 1082));
    v->addWidget(tools);
    auto* par = new QGroupBox(T(2013), this);
    (new QVBoxLayout(par))->addWidget(edit_ = with_id(new QLineEdit(par), 1083));
    v->addWidget(par);
    auto* row = ok_cancel_row(this);
    v->addLayout(row);
    // OK only while an entry is selected (the focus alone selects none).
    QObject::connect(list_, &QListWidget::itemSelectionChanged,
                     [this] { ok_button()->setEnabled(selected_row(list_) >= 0); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, [this](QListWidgetItem*) { on_ok(); });
  }
  bool on_init_dialog() override {
    list_->clear();
    paths_.clear();
    for (const char* p : {"benchshell*", "L*", "CHKV*", "ANAV*", "CC*", "CA*"})
      for (const auto& n : list_nocase(folder, p)) {
        std::string v;
        // Files without version data are left out here, whereas ExecuteToolsDialog lists them by
        // name. Skipping before both appends keeps the rows and paths_ in step.
        if (!kzver::FormatResourceVersion(kzver::AddTrailingSeparator(folder) + n, v, 1024, false)) continue;
        list_->addItem(Q(v));
        paths_.push_back(kzver::AddTrailingSeparator(folder) + n);
      }
    ok_button()->setEnabled(false);
    return true;
  }
  void on_ok() override {
    const int r = selected_row(list_);
    if (r < 0 || r >= int(paths_.size())) return;
    program = paths_[size_t(r)];
    params = S(edit_->text());
    end_dialog(kzui::kIdOk);
  }

 private:
  QListWidget* list_ = nullptr;
  QLineEdit* edit_ = nullptr;
  std::vector<std::string> paths_;
};

// ---- Slot list --------------------------------------------------------------

class SlotListDialog : public kzui::Dialog, public CommandTarget {
 public:
  SlotListDialog(kzver::VersionEngine& e, SnapshotStore& s) : e_(e), s_(s) {}
  // Stays as constructed unless run_command picks a program, so a plain OK reports no action.
  kzver::DialogOutcome result;

  // True means that the id was known, not that the action succeeded: on_ok and run_command stop at
  // a refused slot switch and leave the dialog open.
  bool on_command(int id, int) override {
    if (id == 32772) return end_dialog(kzui::kIdCancel), true;
    if (id == 57665) return on_ok(), true;
    if (id == 1014) return kzui::show_help(117), true;
    if (id == kCmdHelp) return kzui::show_help(0), true;
    // The mask drops the low four bits, so ids 16 to 31 count as About.
    if (id == kCmdAbout || id == 1009 || (id & 0xFFF0) == kCmdAbout) return show_about(this), true;
    if (id == 1005 || id == 32771) return run_command(), true;
    return false;
  }

 protected:
  void build() override {
    mark(this, kSlotListDialog, T(2040) + " " + version_of_running());
    setWindowIcon(ResourceIcon(103));
    auto* v = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(T(2041));
    file->addAction(T(2042), [this] { on_command(32772, 0); });
    file->addAction(T(2043), [this] { on_command(57665, 0); });
    QMenu* help = bar->addMenu(T(2044));
    help->addAction(T(2045), [this] { on_command(1014, 0); });
    help->addSeparator();
    help->addAction(T(130), [this] { on_command(kCmdAbout, 0); });
    v->setMenuBar(bar);
    auto* cur = new QGroupBox(T(2046), this);
    auto* cg = new QGridLayout(cur);
    cg->addWidget(new QLabel(T(2047), cur), 0, 0);
    cg->addWidget(slot_ = with_id(new QComboBox(cur), 1000), 0, 1);
    auto* inst = new QGroupBox(T(2048), cur);
    (new QVBoxLayout(inst))->addWidget(folders_ = with_id(new QListWidget(inst), 1002));
    folders_->setMaximumHeight(60);
    cg->addWidget(inst, 1, 0, 1, 3);
    auto* com = new QGroupBox(T(2049), cur);
    auto* ch = new QHBoxLayout(com);
    ch->addWidget(comment_ = with_id(new QPlainTextEdit(com), 1003));
    comment_->setMaximumHeight(60);
    auto* cb = new QVBoxLayout;
    cb->addWidget(auto_ = make_button(com, 1013, T(2050)));
    cb->addWidget(append_ = make_button(com, 1011, T(2051)));
    ch->addLayout(cb);
    cg->addWidget(com, 2, 0, 1, 3);
    cg->addWidget(new QLabel(T(2052), cur), 3, 0);
    cg->addWidget(info_ = with_id(new QLineEdit(cur), 1023), 3, 1, 1, 2);
    info_->setReadOnly(true);
    v->addWidget(cur);
    auto* ids = with_id(new QGroupBox(T(2053), this), 1012);
    auto* ig = new QGridLayout(ids);
    ig->addWidget(list_ = with_id(new QTreeWidget(ids), 1004), 0, 0, 1, 2);
    ig->addWidget(new QLabel(T(2054), ids), 1, 0);
    ig->addWidget(chip_ = with_id(new QComboBox(ids), 1020), 1, 1);
    v->addWidget(ids);
    // Enter applies, as the dialog's default OK.
    ok_button()->hide();
    cancel_button()->hide();
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({"ID", T(2055), T(2056), T(2057)});
    const int widths[] = {30, 230, 115, 110};
    for (int i = 0; i < 4; ++i) list_->setColumnWidth(i, widths[i]);
    list_->setMinimumSize(500, 200);
    connect(append_, &QPushButton::clicked, [this] { on_append(); });
    connect(auto_, &QPushButton::clicked, [this] { on_auto(); });
    // The filter changes what the tool column says, so the list is rebuilt; -1 marks the store's
    // current slot again.
    QObject::connect(chip_, qOverload<int>(&QComboBox::currentIndexChanged), [this](int i) {
      chip_filter_ = chip_->itemData(i).toInt();
      fill(-1);
    });
    QObject::connect(slot_, qOverload<int>(&QComboBox::currentIndexChanged), [this](int i) {
      // show_slot sets this combo itself. filling_ keeps that change from coming back through
      // select_slot as if the user had made it.
      if (!filling_) select_slot(i);
    });
    QObject::connect(list_, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* it, int) {
      select_slot(it ? list_->indexOfTopLevelItem(it) : s_.current());
    });
  }

  bool on_init_dialog() override {
    filling_ = true;
    // The handler of chip_ calls fill, which indexes comments_ by slot. comments_ is still empty
    // at this point, so the signal stays blocked for the whole method.
    QSignalBlocker quiet(chip_);
    const std::pair<const char*, int> chips[] = {{"All", -1}, {"HALD8L", 0}, {"HALD16", 16}, {"KZ", 32}, {"KZ-V", 48}};
    int chosen = 0;
    for (const auto& [t, d] : chips) {
      // An option that matches no entry leaves chosen at 0, the "All" entry with the value -1.
      if (d == e_.options.chip) chosen = chip_->count();
      chip_->addItem(d < 0 ? T(2058) : QString(t), d);
    }
    chip_filter_ = chip_->itemData(chosen).toInt();
    chip_->setCurrentIndex(chosen);
    // A working copy: changes stay here until apply writes them to the store, so closing by Cancel
    // drops them.
    comments_.clear();
    for (int i = 0; i < s_.slot_count(); ++i) comments_.push_back(s_.slot(i).comment);
    for (int i = 0; i < s_.slot_count(); ++i) slot_->addItem(QString::number(i));
    filling_ = false;
    show_slot(s_.current());
    fill(-1);
    auto_->setVisible(e_.options.auto_comment != 0);
    return true;
  }

  void on_ok() override {
    if (!apply()) return;
    end_dialog(kzui::kIdOk);
  }

 private:
  void show_slot(int i) {
    // An index past the end is pulled back to the last slot. In an empty store that gives -1, and
    // nothing is shown.
    if (i >= s_.slot_count()) i = s_.slot_count() - 1;
    if (i < 0) return;
    filling_ = true;
    slot_->setCurrentIndex(i);
    filling_ = false;
    folders_->clear();
    // A slot may hold several folders: /v5|/v6 becomes two rows. Empty parts are skipped, so they
    // are gone once apply has joined the rows again.
    kzver::TokenList t;
    t.SetText(s_.slot(i).folder.c_str());
    t.Split("|");
    for (const auto& f : t.tokens)
      if (!f.empty()) folders_->addItem(Q(f));
    QString c = Q(comments_[size_t(i)]);
    // A stored comment is one line with a bar for each line break. The editor shows real lines;
    // apply and on_append turn them back into bars.
    c.replace('|', '\n');
    comment_->setPlainText(c);
    info_->setText(Q(s_.slot(i).folder.empty() ? "" : tool_info(s_.slot(i).folder, chip_filter_)));
  }

  void fill(int selected) {
    list_->clear();
    for (int i = 0; i < s_.slot_count(); ++i) {
      const std::string& f = s_.slot(i).folder;
      auto* it = new QTreeWidgetItem(
          {QString::number(i), Q(f.empty() ? "" : tool_info(f, chip_filter_)), Q(comments_[size_t(i)]),
           f.empty() ? T(2059) : Q(f)});
      list_->addTopLevelItem(it);
      // A negative selected stands for the store's current slot, any other value for that row.
      if ((selected < 0 && i == s_.current()) || i == selected) {
        it->setSelected(true);
        list_->setCurrentItem(it);
      }
    }
  }

  void select_slot(int i) {
    if (i < 0) return;
    // previous_ outlives the dialog and may name a row of an earlier list. topLevelItem gives null
    // for an index out of range, and the test then skips it.
    const int before = previous_ < 0 ? s_.current() : previous_;
    if (QTreeWidgetItem* it = list_->topLevelItem(before)) it->setSelected(false);
    show_slot(i);
    if (QTreeWidgetItem* it = list_->topLevelItem(i)) {
      it->setSelected(true);
      list_->setCurrentItem(it);
    }
    previous_ = i;
  }

  bool apply() {
    const int chosen = slot_->currentIndex();
    // The switch comes first. If the store refuses it, this method has changed no comment or
    // folder, and the callers keep the dialog open.
    if (s_.SwitchToSlot(chosen) != 0) return false;
    for (int i = 0; i < s_.slot_count(); ++i) {
      // The chosen slot takes the text now in the editor, the others their working copy, so the
      // chosen slot needs no on_append before OK.
      std::string c = i == chosen ? S(comment_->toPlainText()) : comments_[size_t(i)];
      std::string joined;
      for (size_t k = 0; k < c.size(); ++k) {
        // CR LF counts as one break: a, CR, LF, b becomes a|b. A carriage return without a newline
        // behind it is kept.
        if (c[k] == '\r' && k + 1 < c.size() && c[k + 1] == '\n') continue;
        joined += c[k] == '\n' ? '|' : c[k];
      }
      comments_[size_t(i)] = joined;
      s_.slot(i).comment = joined;
    }
    std::string folder;
    // Joins the rows to the form that show_slot splits, such as /v5|/v6; no rows give an empty
    // folder.
    for (int k = 0; k < folders_->count(); ++k) folder += (k ? "|" : "") + S(folders_->item(k)->text());
    s_.slot(chosen).folder = folder;
    fill(-1);
    return true;
  }

  void on_append() {
    QTreeWidgetItem* it = list_->currentItem();
    if (!it) return;
    // The row number is taken now because fill deletes the item. Only the working copy changes
    // here, and fill selects the same row again in the new list.
    const int row = list_->indexOfTopLevelItem(it);
    std::string c = S(comment_->toPlainText());
    for (char& ch : c)
      if (ch == '\n') ch = '|';
    comments_[size_t(row)] = c;
    fill(row);
  }

  void on_auto() {
    const int chosen = slot_->currentIndex();
    // ReadToolRoot takes no slot number, so the shown slot has to become the store's current one
    // before the roots are read.
    if (s_.SwitchToSlot(chosen) != 0) return;
    select_slot(chosen);
    s_.SaveSnapshotFile();
    std::string comment;
    for (const char* sub : {"", "50", "60"}) {
      std::string root;
      if (s_.ReadToolRoot(sub, root) != 0) continue;
      std::string version;
      // The last program with version data wins, so benchshell817 beats benchshell. With no root
      // for "", V50L01 under 50 and V60L02 under 60 the comment is [V50L01][V60L02]; a root
      // without such a program adds empty brackets.
      for (const char* p : {"benchshell352", "benchshell733", "benchshell", "benchshell817"}) {
        const std::string t = ProgramVersionText(bin_of(root) + p);
        if (!t.empty()) version = t;
      }
      comment += "[" + version + "]";
    }
    // Only the editor is set. The text reaches the slot through apply or on_append.
    comment_->setPlainText(Q(comment));
  }

  void run_command() {
    // The edits are applied and saved before the tool list opens, so cancelling that list does not
    // take them back.
    if (!apply()) return;
    s_.SaveSnapshotFile();
    ExecuteToolsDialog d(e_.version, this);
    const char* subs[] = {"", "50", "60"};
    const char* labels[] = {"30", "50", "60"};
    // A run of one version reads its root from the slot's own product key
    // (that key already ends in the version).
    for (int k = 0; k < (e_.version == 0 ? 3 : 1); ++k) {
      std::string root;
      // roots holds bin folders, not tool roots. A version without a registered root is left out
      // of the choice.
      if (s_.ReadToolRoot(subs[k], root) == 0 && !root.empty())
        d.roots.emplace_back(e_.version == 0 ? labels[k] : "", bin_of(root));
    }
    if (d.do_modal() != kzui::kIdOk) return;
    // Here 1 means running a tool. The family tabs number their actions differently: there 1 is a
    // setup and 3 runs a program.
    result.action = 1;
    result.program = d.program;
    result.text = d.params;
    result.folder = d.root;
    end_dialog(kzui::kIdOk);
  }

  kzver::VersionEngine& e_;
  SnapshotStore& s_;
  QComboBox *slot_ = nullptr, *chip_ = nullptr;
  QListWidget* folders_ = nullptr;
  QPlainTextEdit* comment_ = nullptr;
  QPushButton *auto_ = nullptr, *append_ = nullptr;
  QLineEdit* info_ = nullptr;
  QTreeWidget* list_ = nullptr;
  std::vector<std::string> comments_;
  int chip_filter_ = -1;
  bool filling_ = false;
  static inline int previous_ = -1;  // for the program's whole run
};

// ---- Register and delete, and its helpers ----------------------------

struct SlotRequest {
  // action is 1 for install, 2 for uninstall, 3 for running a program and 0 for none. offset is
  // the row within a block, 0 to 3, and take adds it for actions 1 and 2.
  int action = 0, version = 0, offset = 0;
  std::string media, folder, program, params, title, guid;
};

class UninstallSelectDialog : public kzui::Dialog {
 public:
  explicit UninstallSelectDialog(QWidget* parent) : kzui::Dialog(parent) {}
  // Goes in as the slot's product list and comes back, after OK, with the ticked products alone.
  std::string guids;

 protected:
  void build() override {
    mark(this, kUninstallSelectDialog, T(2060));
    auto* v = new QVBoxLayout(this);
    v->addWidget(list_ = with_id(new QListWidget(this), 1072));
    auto* row = ok_cancel_row(this);
    v->addLayout(row);
  }
  bool on_init_dialog() override {
    kzver::SplitList(guids, list_guids_);
    for (const auto& g : list_guids_) {
      // A product without a display name shows its GUID.
      const std::string name = kzver::GetProductDisplayName(kzsettings::Registry::user(), g);
      auto* it = new QListWidgetItem(Q(name.empty() ? g : name), list_);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      // The products start ticked, so OK without a change keeps the whole list.
      it->setCheckState(Qt::Checked);
    }
    return true;
  }
  void on_ok() override {
    std::vector<std::string> ticked;
    // Rows and list_guids_ share their order, so the row number finds the GUID even where the row
    // shows a display name.
    for (int i = 0; i < list_->count() && i < int(list_guids_.size()); ++i)
      if (list_->item(i)->checkState() == Qt::Checked) ticked.push_back(list_guids_[size_t(i)]);
    kzver::JoinList(ticked, guids);
    end_dialog(kzui::kIdOk);
  }

 private:
  QListWidget* list_ = nullptr;
  std::vector<std::string> list_guids_;
};

class InstallInfoDialog : public kzui::Dialog {
 public:
  explicit InstallInfoDialog(QWidget* parent) : kzui::Dialog(parent) {}
  // Has to end in a slash, since patterns and file names are appended directly; the caller passes
  // the result of bin_of.
  std::string folder;

 protected:
  void build() override {
    mark(this, kInstallInfoDialog, T(2070));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(T(2071), this));
    v->addWidget(where_ = with_id(new QLineEdit(this), 1085));
    where_->setReadOnly(true);
    v->addWidget(versions_ = with_id(new QPlainTextEdit(this), 1084));
    versions_->setReadOnly(true);
    QFont f("Courier New");
    f.setStyleHint(QFont::Monospace);
    versions_->setFont(f);
    versions_->setMinimumWidth(520);
    ok_button()->setText(kzui::framework_string(kzui::kStrOk));
    cancel_button()->hide();
    v->addWidget(ok_button(), 0, Qt::AlignRight);
  }
  bool on_init_dialog() override {
    where_->setText(Q(folder));
    std::string all;
    // The flag picks the reader: true calls FormatBannerVersion, false FormatResourceVersion. A
    // file from which its reader gets no text is left out of the report.
    const std::pair<const char*, bool> patterns[] = {
        {"benchshell*", false}, {"YiM*.dll", false}, {"YiC*.dll", false}, {"Pq*.dll", false},
        {"ccdrive*", true},     {"objasm*", true},   {"objlink*", true},  {"objlib*", true},
        {"L*", false},          {"CHKV*", false},    {"ANAV*", false},    {"CC*", false},
        {"CA*", false}};
    for (const auto& [p, banner] : patterns) {
      std::vector<std::string> names;
      kzver::ListFiles(folder + p, names);
      for (const auto& n : names) {
        std::string t;
        const int ok = banner ? kzver::FormatBannerVersion(folder + n, t, 1024, false)
                              : kzver::FormatResourceVersion(folder + n, t, 1024, false);
        if (!ok || t.empty()) continue;
        char line[1200];
        // Names shorter than 13 characters are padded so that the colons line up in the
        // fixed-width font. snprintf cuts a line that would not fit the buffer.
        std::snprintf(line, sizeof line, "%-13s : %s\r\n", n.c_str(), t.c_str());
        all += line;
      }
    }
    versions_->setPlainText(Q(all));
    return true;
  }

 private:
  QLineEdit* where_ = nullptr;
  QPlainTextEdit* versions_ = nullptr;
};

class ChangeTitleDialog : public kzui::Dialog {
 public:
  explicit ChangeTitleDialog(QWidget* parent) : kzui::Dialog(parent) {}
  int block = 0;
  // media and folder are set by the caller together with block. title is filled by on_ok and may
  // be empty, which on_modify treats as no new title.
  std::string media, folder, title;

 protected:
  void build() override {
    mark(this, kChangeTitleDialog, T(2080));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(T(2081), this), 0, 0);
    g->addWidget(type_ = with_id(new QComboBox(this), 1080), 0, 1);
    g->addWidget(new QLabel(T(2082), this), 1, 0);
    g->addWidget(edit_ = with_id(new QLineEdit(this), 1081), 1, 1);
    edit_->setMinimumWidth(260);
    auto* row = ok_cancel_row(this);
    g->addLayout(row, 2, 0, 1, 2);
    QObject::connect(type_, qOverload<int>(&QComboBox::currentIndexChanged), [this](int) { refill(); });
  }
  bool on_init_dialog() override {
    QSignalBlocker b(type_);
    for (int k = 0; k < 6; ++k) type_->addItem(T(145 + k), k);
    type_->setCurrentIndex(0);
    refill();
    return true;
  }
  void on_ok() override {
    title = S(edit_->text());
    end_dialog(kzui::kIdOk);
  }

 private:
  void refill() {
    // Kind 0 leaves the text to the user and 1 reads the media's version file. Kinds 2 and 3 look
    // at the media, 4 and 5 at the installed folder; of these the even ones read a version
    // resource and the odd ones a banner.
    const int k = type_->currentData().toInt();
    std::string t;
    if (k == 1) {
      std::string product, code, version, revision;
      // Without a revision the field keeps its text, while kinds 2 to 5 overwrite it with whatever
      // they read.
      if (kzver::ReadVersionIni(media, product, code, version, revision) == 1 && !revision.empty())
        edit_->setText(Q(revision));
      return;
    }
    if (k == 0) return;
    const std::string& root = k <= 3 ? media : folder;
    if (k == 2 || k == 4) kzver::FormatResourceVersion(kzver::GetToolProgramPath(root, 4, block), t, 100, true);
    else kzver::FormatBannerVersion(kzver::GetToolProgramPath(root, 0, block), t, 100, true);
    edit_->setText(Q(t));
  }
  QComboBox* type_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

std::string default_folder_of(int version) {
  // Versions 50, 60 and 70 have texts of their own; another version, such as 30, takes text 133.
  const int id = version == 50 ? 134 : version == 60 ? 135 : version == 70 ? 136 : 133;
  std::string t = text_utf8(id);
  const char* home = std::getenv("HOME");
  // Only a leading $HOME, five characters, is replaced: with HOME set to /home/u, $HOME/v6 becomes
  // /home/u/v6. Without HOME the prefix just falls away.
  if (t.rfind("$HOME", 0) == 0) t = std::string(home ? home : "") + t.substr(5);
  return t;
}

class RegisterDeleteDialog : public kzui::Dialog {
 public:
  RegisterDeleteDialog(int version, int block, SnapshotStore& s, QWidget* parent)
      : kzui::Dialog(parent), version_(version), block_(block), s_(s), default_(default_folder_of(version)) {}
  // Filled by on_install or on_uninstall right before OK. regist_delete adds the version and, for
  // an install, the product GUID.
  SlotRequest request;

 protected:
  void build() override {
    mark(this, kRegisterDeleteDialog, T(2090));
    auto* g = new QGridLayout(this);
    auto* where = new QGroupBox(T(2091), this);
    auto* wg = new QHBoxLayout(where);
    wg->addWidget(slots_ = with_id(new QListWidget(where), 1060));
    slots_->setMaximumHeight(80);
    wg->addWidget(detail_ = make_button(where, 1071, T(2092)), 0, Qt::AlignTop);
    g->addWidget(where, 0, 0);
    auto* title = new QGroupBox(T(2093), this);
    auto* tg = new QHBoxLayout(title);
    tg->addWidget(title_ = with_id(new QLineEdit(title), 1061));
    tg->addWidget(modify_ = make_button(title, 1065, T(2094)));
    g->addWidget(title, 1, 0);
    auto* cd = new QGroupBox(T(2095), this);
    auto* cg = new QHBoxLayout(cd);
    cg->addWidget(media_ = with_id(new QComboBox(cd), 1070));
    media_->setEditable(true);
    media_->setInsertPolicy(QComboBox::InsertAlphabetically);
    cg->addWidget(refer_media_ = make_button(cd, 1067, T(2096)));
    g->addWidget(cd, 2, 0);
    auto* inst = new QGroupBox(T(2097), this);
    auto* ig = new QHBoxLayout(inst);
    ig->addWidget(folder_ = with_id(new QLineEdit(inst), 1002));
    folder_->setMinimumWidth(260);
    ig->addWidget(refer_folder_ = make_button(inst, 1066, T(2098)));
    g->addWidget(inst, 3, 0);
    auto* col = new QVBoxLayout;
    col->addWidget(install_ = make_button(this, 1063, T(2099)));
    // OK is hidden in this dialog, so Enter is given to the install button.
    install_->setDefault(true);
    col->addWidget(uninstall_ = make_button(this, 1064, T(2101)));
    cancel_button()->setText(T(2102));
    col->addWidget(cancel_button());
    ok_button()->hide();
    col->addStretch();
    g->addLayout(col, 0, 1, 4, 1);
    connect(install_, &QPushButton::clicked, [this] { on_install(); });
    connect(uninstall_, &QPushButton::clicked, [this] { on_uninstall(); });
    connect(detail_, &QPushButton::clicked, [this] {
      InstallInfoDialog d(this);
      d.folder = bin_of(s_.slot(slot()).folder);
      d.do_modal();
    });
    connect(modify_, &QPushButton::clicked, [this] { on_modify(); });
    connect(refer_media_, &QPushButton::clicked, [this] {
      std::string p;
      if (BrowseForFolder(T(137), p, S(media_->currentText()), this)) {
        media_->setEditText(Q(p));
        // The title of a free slot may come from the media, so the fields are worked out again
        // after a new choice.
        selection_changed();
      }
    });
    connect(refer_folder_, &QPushButton::clicked, [this] {
      std::string p;
      if (BrowseForFolder(T(137), p, S(folder_->text()), this)) folder_->setText(Q(p));
    });
    QObject::connect(slots_, &QListWidget::currentRowChanged, [this](int) { selection_changed(); });
  }

  bool on_init_dialog() override {
    std::vector<kzver::Drive> drives;
    const int at = kzver::ListDrives(1, drives);
    for (const auto& d : drives) media_->addItem(Q(d.root));
    // Adding items to an empty combo selects the first one, so for an index outside the list the
    // text has to be cleared by hand.
    if (at >= 0 && at < int(drives.size())) media_->setEditText(Q(drives[size_t(at)].root));
    else media_->setEditText(QString());
    // Held back so that selection_changed runs once, after the four rows exist.
    QSignalBlocker b(slots_);
    for (int k = 0; k < 4; ++k) {
      // A recorded folder that no longer exists gets the same placeholder as an empty slot.
      // registered_row compares that text and so treats both as free.
      const std::string& f = s_.slot(block_ + k).folder;
      slots_->addItem(!f.empty() && kzver::FileExists(f) ? Q(f) : T(132));
    }
    slots_->setCurrentRow(0);
    selection_changed();
    return true;
  }

 private:
  // currentRow is -1 without a current item, which max turns into the first slot of the block.
  // Block 120 with row 2 gives slot 122.
  int slot() const { return block_ + std::max(0, slots_->currentRow()); }
  bool registered_row() const {
    QListWidgetItem* it = slots_->currentItem();
    return it && it->text() != T(132);
  }

  void selection_changed() {
    const kzver::Slot& x = s_.slot(slot());
    // A folder that exists on disk belongs to an installation and is locked. Otherwise the field
    // offers a default that no slot has registered yet.
    const bool fixed = !x.folder.empty() && kzver::FileExists(x.folder);
    folder_->setText(Q(fixed ? x.folder : MakeDefaultFolder(s_, default_)));
    folder_->setEnabled(!fixed);
    refer_folder_->setEnabled(!fixed);
    if (registered_row()) {
      title_->setText(x.comment.empty() ? T(132) : Q(x.comment));
      uninstall_->setEnabled(true);
      detail_->setEnabled(true);
    } else {
      std::string product, code, version, revision;
      // For a free slot the media's revision is the title until on_modify has set one, which then
      // shows on each free row. With neither, the placeholder stays and on_install refuses it.
      if (!title_set_ && kzver::ReadVersionIni(S(media_->currentText()), product, code, version, revision) == 1)
        title_->setText(Q(revision));
      else if (title_set_)
        title_->setText(Q(user_title_));
      else
        title_->setText(T(132));
      uninstall_->setEnabled(false);
      detail_->setEnabled(false);
    }
  }

  void on_install() {
    const std::string folder = S(folder_->text()), media = S(media_->currentText()), title = S(title_->text());
    const kzver::Slot& x = s_.slot(slot());
    // The slot's own folder is let through when it is equal apart from case, so installing over it
    // stays possible. A different folder must not be registered already.
    if (!equal_nocase(folder, x.folder) && s_.IsFolderRegistered(folder)) {
      kzui::message_box(T(158), app_title());
      return;
    }
    if (media.empty() || !kzver::FileExists(media)) {
      kzui::message_box(T(151), app_title());
      return;
    }
    std::string found;
    const int r = kzver::CheckInstallMedia(media, block_, found);
    // -2 and -3 end the attempt and show what was found. Other nonzero results leave the decision
    // to the user, and 0 goes on without a question.
    if (r == -2 || r == -3) {
      kzui::message_box(T(r == -2 ? 153 : 154) + " -> " + Q(found), app_title());
      return;
    }
    if (r != 0 && kzui::message_box(T(152), app_title(), kzui::kMbYesNo | kzui::kMbIconQuestion) != kzui::kIdYes)
      return;
    // The placeholder does not count as a title, so the focus goes to the field and nothing is
    // requested.
    if (title_->text() == T(132)) {
      kzui::message_box(T(144), app_title());
      title_->setFocus();
      return;
    }
    request = SlotRequest{};
    request.action = 1;
    request.folder = folder;
    request.media = media;
    request.title = title;
    request.offset = slots_->currentRow();
    end_dialog(kzui::kIdOk);
  }

  void on_uninstall() {
    // The store switches before the product list opens, so cancelling that list leaves this slot
    // as the current one.
    if (s_.SwitchToSlot(slot()) != 0) return;
    UninstallSelectDialog d(this);
    d.guids = s_.slot(slot()).guids;
    if (d.do_modal() != kzui::kIdOk) return;
    request = SlotRequest{};
    request.action = 2;
    request.offset = slots_->currentRow();
    request.guid = d.guids;
    end_dialog(kzui::kIdOk);
  }

  void on_modify() {
    kzver::Slot& x = s_.slot(slot());
    // A slot with recorded products asks before its title is changed; a slot without any goes
    // straight on.
    if (!x.guids.empty() &&
        kzui::message_box(T(155), app_title(), kzui::kMbYesNo | kzui::kMbIconQuestion) != kzui::kIdYes)
      return;
    ChangeTitleDialog d(this);
    d.block = block_;
    d.folder = x.folder;
    d.media = S(media_->currentText());
    if (d.do_modal() != kzui::kIdOk) return;
    if (!d.title.empty()) {
      // From now on selection_changed uses this title and no longer the media's revision.
      title_set_ = true;
      user_title_ = d.title;
      title_->setText(Q(d.title));
    }
    // Written to the slot at once, so it holds even if the register dialog is then cancelled.
    x.comment = S(title_->text());
  }

  int version_, block_;
  SnapshotStore& s_;
  std::string default_;
  bool title_set_ = false;
  std::string user_title_;
  QListWidget* slots_ = nullptr;
  QLineEdit *title_ = nullptr, *folder_ = nullptr;
  QComboBox* media_ = nullptr;
  QPushButton *detail_ = nullptr, *modify_ = nullptr, *refer_media_ = nullptr, *refer_folder_ = nullptr,
              *install_ = nullptr, *uninstall_ = nullptr;
};

class ProductChoiceDialog : public kzui::Dialog {
 public:
  explicit ProductChoiceDialog(QWidget* parent) : kzui::Dialog(parent) {}
  std::vector<kzver::Product> products;
  // An index into products, whose order the rows follow; -1 until an entry is taken.
  int chosen = -1;

 protected:
  void build() override {
    mark(this, kProductChoiceDialog, T(2110));
    auto* v = new QVBoxLayout(this);
    v->addWidget(list_ = with_id(new QListWidget(this), 1088));
    auto* row = ok_cancel_row(this);
    v->addLayout(row);
    // OK only while an entry is selected (the focus alone selects none).
    QObject::connect(list_, &QListWidget::itemSelectionChanged,
                     [this] { ok_button()->setEnabled(selected_row(list_) >= 0); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, [this](QListWidgetItem*) { on_ok(); });
  }
  bool on_init_dialog() override {
    for (const auto& p : products) list_->addItem(Q(p.label));
    ok_button()->setEnabled(false);
    return true;
  }
  void on_ok() override {
    chosen = selected_row(list_);
    if (chosen < 0) return;
    end_dialog(kzui::kIdOk);
  }

 private:
  QListWidget* list_ = nullptr;
};

// ---- Family tabs and the version pages -----------------------------------

struct ButtonRow {
  // block is the first slot of a family, pattern the id of the text with its program pattern, and
  // first_id the control id of the first of four buttons in a row.
  int block, pattern, first_id;
};
// Blocks lie 20 slots apart, but only the first four slots of each have buttons. The id ranges
// must not overlap, because row_of finds the slot from the id alone.
constexpr ButtonRow kRows[] = {{20, 138, 1033}, {40, 139, 1029}, {60, 140, 1025}, {80, 140, 1037},
                               {100, 141, 1041}, {120, 140, 1045}, {140, 141, 1049}};

struct Group {
  const char* name;
  // block has to occur in kRows as well, or the group's buttons get ids that row_of does not know.
  // regist_id is the control id of its register and delete button.
  int block, regist_id;
};
struct PageForm {
  int id, version;
  const char* caption;
  std::vector<Group> groups;
};
// The pages keep references to these entries, so the table has to outlive them.
const PageForm kPages[] = {
    {kPageV3, 30, "VELTRIX V3", {{"KZ", 60, 1053}, {"HALDA-16", 40, 1054}, {"HALDA-8L", 20, 1055}}},
    {kPageV5, 50, "VELTRIX V5", {{"KZ-V", 100, 1056}, {"KZ", 80, 1057}}},
    {kPageV6, 60, "VELTRIX V6", {{"KZ-V", 140, 1058}, {"KZ", 120, 1059}}},
};

class FamilyTabDialog;

class FamilyPage : public QWidget, public CommandTarget {
 public:
  FamilyPage(const PageForm& form, FamilyTabDialog* tab, SnapshotStore& s, QWidget* parent);
  bool on_command(int id, int argument) override;
  void refresh();

 private:
  // Control 1047 lies in the row that starts at 1045 with block 120, so slot becomes 122. For an
  // unknown id the result is null and slot is left alone.
  const ButtonRow* row_of(int control, int& slot) const {
    for (const ButtonRow& r : kRows)
      if (control >= r.first_id && control < r.first_id + 4) return slot = r.block + control - r.first_id, &r;
    return nullptr;
  }
  std::string first_program(int slot, const ButtonRow& r) const {
    // The first match in folder order stands for the slot. A slot without a folder has no program,
    // whatever the listing returned.
    const auto names = list_nocase(bin_of(s_.slot(slot).folder), S(T(r.pattern)));
    return s_.slot(slot).folder.empty() || names.empty() ? "" : names.front();
  }
  void run_program(int control, const std::string& params);
  void regist_delete(int block);

  const PageForm& form_;
  FamilyTabDialog* tab_;
  SnapshotStore& s_;
  // The button that a menu command refers to. While it is -1 no row is found, and on_command
  // declines menu commands.
  int clicked_ = -1;
  std::vector<MenuButton*> buttons_;
};

class FamilyTabDialog : public kzui::Dialog, public CommandTarget {
 public:
  FamilyTabDialog(kzver::VersionEngine& e, SnapshotStore& s, kzver::DialogOutcome& out)
      : e_(e), s_(s), out_(out) {}
  kzver::VersionEngine& engine() { return e_; }

  // The pages' requests, taken up after the sender's handler has returned.
  void post(const SlotRequest& r, int slot) {
    // The lambda copies r because the pages pass a local that is gone when the timer fires. self
    // turns null if the dialog is destroyed first.
    QPointer<FamilyTabDialog> self(this);
    QTimer::singleShot(0, this, [self, r, slot] {
      if (self) self->take(r, slot);
    });
  }

  bool on_command(int id, int) override {
    if (id == kCmdHelp) return kzui::show_help(0), true;
    if ((id & 0xFFF0) == kCmdAbout) return show_about(this), true;
    return false;
  }

 protected:
  void build() override {
    mark(this, kFamilyTabDialog, T(2120) + " (" + version_of_running() + ")");
    setWindowIcon(ResourceIcon(100));
    auto* v = new QVBoxLayout(this);
    tabs_ = with_id(new QTabWidget(this), 1064);
    for (const PageForm& f : kPages) {
      // out_.page is an index in the order of kPages, so reordering that table changes which tab a
      // stored page opens.
      auto* page = new FamilyPage(f, this, s_, tabs_);
      pages_.push_back(page);
      tabs_->addTab(page, f.caption);
    }
    v->addWidget(tabs_);
    auto* row = new QHBoxLayout;
    auto* help = make_button(this, 1065, T(2044));
    connect(help, &QPushButton::clicked, [] { kzui::show_help(117); });
    row->addStretch();
    row->addWidget(help);
    ok_button()->setText(T(2121));
    cancel_button()->hide();
    row->addWidget(ok_button());
    v->addLayout(row);
    // The window's own menu: Help and About (a context menu of the dialog,
    // the window system's menu being out of reach).
    auto* sep = new QAction(this);
    sep->setSeparator(true);
    auto* help_item = new QAction(T(131), this);
    auto* about_item = new QAction(T(130), this);
    connect(help_item, &QAction::triggered, [this] { on_command(kCmdHelp, 0); });
    connect(about_item, &QAction::triggered, [this] { on_command(kCmdAbout, 0); });
    addActions({sep, help_item, about_item});
    setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  bool on_init_dialog() override {
    tabs_->setCurrentIndex(out_.page >= 0 && out_.page < tabs_->count() ? out_.page : 0);
    for (FamilyPage* p : pages_) p->refresh();
    // -1 in either coordinate means that no position was kept, and the dialog stays where it is
    // placed by default.
    if (out_.x != -1 && out_.y != -1) move(out_.x, out_.y);
    return true;
  }
  void on_ok() override { end_dialog(kzui::kIdOk); }
  // QDialog's accept and reject both go through done, so page and position are kept after a cancel
  // too. They are read before the base class closes the window.
  void done(int r) override {
    out_.page = tabs_ ? tabs_->currentIndex() : out_.page;
    out_.x = pos().x();
    out_.y = pos().y();
    kzui::Dialog::done(r);
  }

 private:
  void take(const SlotRequest& r, int slot) {
    req_ = r;
    // The register dialog sends the block's first slot and a row: 120 with offset 1 is slot 121. A
    // run request already names its own slot.
    if (r.action == 1 || r.action == 2) slot += r.offset;
    // A refused switch drops the request and keeps the dialog open, with the outcome's action
    // untouched.
    if (s_.SwitchToSlot(slot) != 0) {
      req_.action = 0;
      return;
    }
    if (r.action == 1) {
      kzver::Slot& x = s_.slot(slot);
      // RegisterSlotToolRoot is given only the version, so the slot has to be current and its
      // folder set before that call.
      x.folder = r.folder;
      x.comment = r.title;
      s_.RegisterSlotToolRoot(r.version);
      s_.AddSlotGuid(slot, r.guid);
      out_.action = 1;
      // The program to start lies on the media, so the media is the outcome's folder. The install
      // folder is recorded in the slot alone.
      out_.folder = kzver::AddTrailingSeparator(r.media);
      out_.program = "setup";
      out_.text = r.params;
    } else if (r.action == 2) {
      out_.action = 2;
      out_.folder.clear();
      out_.program = r.program;
      // For an uninstall, text carries the GUID list instead of parameters.
      out_.text = r.guid;
    } else {
      out_.action = 3;
      // An empty folder has to stay empty, since a related tool brings its full path in program.
      out_.folder = r.folder.empty() ? r.folder : kzver::AddTrailingSeparator(r.folder);
      out_.program = r.program;
      out_.text = r.params;
    }
    end_dialog(kzui::kIdOk);
  }

  kzver::VersionEngine& e_;
  SnapshotStore& s_;
  kzver::DialogOutcome& out_;
  QTabWidget* tabs_ = nullptr;
  std::vector<FamilyPage*> pages_;
  SlotRequest req_;
};

FamilyPage::FamilyPage(const PageForm& form, FamilyTabDialog* tab, SnapshotStore& s, QWidget* parent)
    : QWidget(parent), form_(form), tab_(tab), s_(s) {
  setProperty("kz_page_id", form.id);
  auto* v = new QVBoxLayout(this);
  for (const Group& g : form.groups) {
    auto* box = new QGroupBox(g.name, this);
    auto* h = new QGridLayout(box);
    int first = 0;
    for (const ButtonRow& r : kRows)
      if (r.block == g.block) first = r.first_id;
    for (int k = 0; k < 4; ++k) {
      auto* b = new MenuButton(T(132), box);
      kzui::set_control_id(b, first + k);
      b->setAutoDefault(false);
      b->setMinimumWidth(150);
      // id is copied into the lambda because k and first are gone once the constructor returns.
      // Command 1 reports the press itself; a menu command sets clicked_ to this button again
      // before it is carried out.
      b->send = [this, id = first + k](int command, int arg) {
        if (command == 1) on_command(1, arg);
        else {
          clicked_ = id;
          on_command(command, 0);
        }
      };
      connect(b, &QPushButton::clicked, [this, id = first + k] { run_program(id, ""); });
      buttons_.push_back(b);
      // Buttons 0 to 3 fill two rows of two, and the register button stands in the third column
      // across both.
      h->addWidget(b, k / 2, k % 2);
    }
    auto* rd = make_button(box, g.regist_id, T(2122));
    connect(rd, &QPushButton::clicked, [this, block = g.block] { regist_delete(block); });
    h->addWidget(rd, 0, 2, 2, 1);
    v->addWidget(box);
  }
  v->addStretch();
}

void FamilyPage::refresh() {
  for (MenuButton* b : buttons_) {
    int slot = 0;
    const ButtonRow* r = row_of(kzui::control_id(b), slot);
    // A recorded folder is not enough: the slot's bin folder must hold a matching program. A
    // disabled Qt button gets no mouse presses, so such a slot has no menu either.
    const bool has = r && !first_program(slot, *r).empty();
    b->setEnabled(has);
    b->setText(has ? Q(s_.slot(slot).comment) : T(132));
    b->setToolTip(has ? Q(s_.slot(slot).comment) : T(132));
  }
}

void FamilyPage::run_program(int control, const std::string& params) {
  int slot = 0;
  const ButtonRow* r = row_of(control, slot);
  if (!r) return;
  SlotRequest q;
  q.action = 3;
  // Left without a closing slash, which take adds.
  q.folder = kzver::AddTrailingSeparator(s_.slot(slot).folder) + "bin";
  q.program = first_program(slot, *r);
  q.params = params;
  tab_->post(q, slot);
}

bool FamilyPage::on_command(int id, int argument) {
  // Has to come before the row lookup, which needs the value stored here.
  if (id == 1) return clicked_ = argument, true;
  int slot = 0;
  const ButtonRow* r = row_of(clicked_, slot);
  if (!r) return false;
  if (id == kCmdExecute) {
    run_program(clicked_, "");
  } else if (id == kCmdExecuteParams) {
    StartToolDialog d(this);
    d.program = bin_of(s_.slot(slot).folder) + first_program(slot, *r);
    if (d.do_modal() == kzui::kIdOk) run_program(clicked_, d.params);
  } else if (id == kCmdRelatedTool) {
    RelatedToolsDialog d(this);
    d.folder = bin_of(s_.slot(slot).folder);
    if (d.do_modal() == kzui::kIdOk) {
      SlotRequest q;
      q.action = 3;
      // folder stays empty because program is a full path. The slot is posted all the same, so
      // that take switches to it first.
      q.program = d.program;
      q.params = d.params;
      tab_->post(q, slot);
    }
  } else if (id == kCmdUninstallSlot) {
    UninstallSelectDialog d(this);
    d.guids = s_.slot(s_.current()).guids;
    if (d.do_modal() == kzui::kIdOk) {
      SlotRequest q;
      q.action = 2;
      q.guid = d.guids;
      tab_->post(q, slot);
    }
  } else {
    // kCmdRegisterEditor: the editor control is not registered here.
    return false;
  }
  return true;
}

void FamilyPage::regist_delete(int block) {
  RegisterDeleteDialog d(form_.version, block, s_, this);
  if (d.do_modal() != kzui::kIdOk) return;
  SlotRequest q = d.request;
  q.version = form_.version;
  if (q.action == 1) {
    std::string guid = kzver::ReadSetupProductGuid(q.media);
    if (guid.size() > 1025) guid.resize(1025);
    // Without a GUID on the media the user picks the product. The block gives the code to look
    // for, such as 54 for block 140, and an unlisted block keeps -1.
    if (guid.empty()) {
      static const std::pair<int, int> codes[] = {{20, 0},   {40, 16},  {60, 35},  {80, 37}, {100, 53},
                                                  {120, 38}, {140, 54}, {160, 39}, {180, 55}};
      int code = -1;
      for (const auto& [b, c] : codes)
        if (b == block) code = c;
      ProductChoiceDialog p(this);
      p.products = kzver::ProductList(tab_->engine().options.settings.glt_file, code);
      // No request has been posted yet, so cancelling the choice gives up the install.
      if (p.do_modal() != kzui::kIdOk || p.chosen < 0 || p.chosen >= int(p.products.size())) return;
      guid = p.products[size_t(p.chosen)].key;
    }
    q.guid = guid;
  }
  tab_->post(q, block);
}

}  // namespace

int RunSlotListDialog(kzver::VersionEngine& e, SnapshotStore& s, kzver::DialogOutcome& out) {
  SlotListDialog d(e, s);
  const int r = d.do_modal();
  // out is replaced after a cancel too, then by an outcome that names no program.
  out = d.result;
  return r == kzui::kIdOk ? kzver::kAnswerOk : kzver::kAnswerCancel;
}

int RunFamilyTabDialog(kzver::VersionEngine& e, SnapshotStore& s, kzver::DialogOutcome& out) {
  // The dialog works on out itself: it starts from the page and position found there and writes
  // them back on closing.
  FamilyTabDialog d(e, s, out);
  const int r = d.do_modal();
  return r == kzui::kIdOk ? kzver::kAnswerOk : kzver::kAnswerCancel;
}

std::string ProgramVersionText(const std::string& path) {
  kzver::VersionInfoRecord r;
  kzver::ReadVersionResource(path, r);
  // A negative major number marks missing version data. 60, 2 and 0 give V60L02, while 60, 2 and 1
  // give V60L02R01.
  if (r.major < 0) return "";
  char t[64];
  if (r.revision == 0) std::snprintf(t, sizeof t, "V%02dL%02d", r.major, r.minor);
  else std::snprintf(t, sizeof t, "V%02dL%02dR%02d", r.major, r.minor, r.revision);
  return t;
}

int BrowseForFolder(const QString& title, std::string& path, const std::string& initial, QWidget* owner) {
  const auto got = kzui::common_dialogs().choose_folder(owner, title, Q(initial));
  if (!got) return 0;
  path = S(*got);
  return 1;
}

std::string MakeDefaultFolder(const SnapshotStore& s, const std::string& folder) {
  if (!s.IsFolderRegistered(folder)) return folder;
  // Counting starts at 2 because the plain folder is the first: with /v6 and /v6_2 taken the
  // result is /v6_3. The loop ends because the store has a limited number of slots.
  for (int n = 2;; ++n) {
    const std::string c = folder + "_" + std::to_string(n);
    if (!s.IsFolderRegistered(c)) return c;
  }
}

std::vector<std::string> ScanToolFolder(const std::string& folder) {
  std::vector<std::string> out;
  for (const char* p : {"benchshell*", "boardprog*", "L*"})
    for (const auto& n : list_nocase(folder, p)) {
      if (starts_nocase(n, "asmopt")) continue;
      // boardprog2 is dropped, while BOARDPROG31 stays.
      if (starts_nocase(n, "boardprog") && !starts_nocase(n, "boardprog3")) continue;
      out.push_back(n);
    }
  return out;
}

}  // namespace kzvermgr
