// The environment setting sheet (caption 8354): the tools' environment
// variables (5203) and the workspace preferences with the end-message
// colours (5202, colour dialog 5279). Values reach the settings only
// through Apply or OK.
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dialog_rows.h"
#include "kzbld/settings.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/message.h"
#include "kzprj/prjfile.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/chiplist.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzprjmod/wrap.h"
#include "kzsys/files.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/sheet.h"
#include "svc_common.h"

// Runs a modal sheet of two pages whose edits stay in widgets and page members until on_apply
// writes them out. On the first page the selected row is copied into the edits, on_change checks
// the edited value and puts it back into the row, and on_apply hands the rows to SetEnvValue. A
// changed tool root goes through RecheckCpuInformation before the option files of the open
// workspace are rewritten. The second page drives its check boxes from the kChecks table and keeps
// its own copy of the six colours, which the colour dialog overwrites on OK.
#define PRJ_API extern "C" __attribute__((visibility("default")))

namespace kzprjmod {

namespace {

using kzprj::CPrjConfig;
using kzprj::CPrjProject;

// Control ids of both pages. kFirstColourButton is the first of six consecutive ids, so the colour
// buttons take 6709 to 6714.
enum : int {
  kEnvList = 5431, kEnvName = 5428, kEnvValue = 5429, kEnvChange = 5427, kEnvBrowse = 5426, kEnvDescription = 5430,
  kPrjAutoOpen = 5424, kPrjDisplayOption = 5425, kPrjAskOnClose = 5422, kPrjAskOnCompile = 5423,
  kPrjUseMsgColor = 6031, kPrjCloseDbgStart = 6033, kPrjDetails = 6032, kFirstColourButton = 6709,
};

QString text_of(uint32_t id, const char* fallback) { return QString::fromStdString(ModuleText(id, fallback)); }

// At most ten labels, one per line; an eleventh adds "\r      :".
std::string label_list(const std::vector<std::string>& labels) {
  std::string out;
  // With thirteen labels, indexes 0 to 9 add their names, index 10 adds the marker and the loop
  // ends, which makes eleven lines. The separator goes in only when something is already there, so
  // the callers put their own "\r" in front.
  for (size_t i = 0; i < labels.size() && i < 11; ++i) {
    if (!out.empty()) out += "\r";
    out += i < 10 ? labels[i] : "      :";
  }
  return out;
}

// After a change of the tool root: the configurations whose chip list is
// kept below the tool root are checked; missing chips are reported, and
// the CPU information of the others may be set back to its defaults.
void RecheckCpuInformation(kzprj::CPrjWorkspace* w) {
  // Both vectors hold labels for the messages; remembered runs parallel to changed and keeps the
  // configurations, because they are touched only after the user has agreed.
  std::vector<std::string> missing, changed;
  std::vector<CPrjConfig*> remembered;
  for (int i = 0; i < w->GetProjectCount(); ++i) {
    CPrjProject* p = w->GetProjectAt(i);
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;) {
      CPrjConfig* c = CPrjProject::GetNextConfig(pos);
      // GetNextConfig has already moved pos on, so skipping a configuration here cannot stall the
      // loop.
      if (!c || !c->GetCsvInToolRoot()) continue;
      std::string label = "\"" + p->GetProjectFileName() + "\"";
      // The configuration name is added only where the file name alone would be ambiguous: a
      // project with two configurations gives "name"[config], one with a single configuration just
      // "name".
      if (p->GetConfigCount() > 1) label += "[" + c->GetConfigName(0) + "]";
      const std::string csv = c->GetCsvFile(1);
      // The stored name's case need not be the folder's ("Lib" for "lib").
      const bool found = kzprj::CheckCsvFile(csv, 0) &&
                         !GetChipLine(kzsys::match_name_case(kzsys::to_native(csv)), c->GetCpuName(),
                                      CManagerModule::instance().families()).empty();
      // A configuration counts as missing in two cases: its chip list fails the file check, or the
      // list is there but has no line for the CPU name.
      if (!found) {
        missing.push_back(label);
      } else {
        changed.push_back(label);
        remembered.push_back(c);
      }
    }
  }
  kzbld::CManSetting* s = ManagerSettings();
  // The missing chips are only reported, and only when there are settings and the mode is on;
  // these configurations keep their CPU information whatever happens here.
  if (!missing.empty() && s && kzbld::GetManagerMode(s->profile(), 14) != 0)
    svc::Message(8130, "E4404W: ﾀｰｹﾞｯﾄMCUが見つかりません。ﾌﾟﾛｼﾞｪｸﾄの設定で再設定してください。",
                 "\r" + label_list(missing), 0);
  // The tests run from left to right, so the question appears only when there is something to
  // change and CallYiDebCheckDebug gives 0. Any answer but Yes leaves the configurations alone.
  if (!changed.empty() && CallYiDebCheckDebug() == 0 &&
      svc::Message(8682, "I0226W: CPU情報ﾌｧｲﾙが変更されました。CPU情報をﾃﾞﾌｫﾙﾄ値に変更します。よろしいですか?",
                   "\r" + label_list(changed), kzprj::kMbYesNo) == kzprj::kIdYes)
    for (CPrjConfig* c : remembered)
      if (kzprj::ChipInfoList list; CPrjConfig::LoadChipInfo(list, c->GetCsvFile(1), c->GetCpuName())) {
        // LoadChipInfo fills a fresh list, so a failed load leaves the configuration as it was.
        // Both of its lists are replaced together, or one would go on holding the former values.
        c->GetChipInfoList() = list;
        c->GetWorkChipInfoList() = list;
        c->MarkProjectModified();
      }
}

// ---- Environment variables (5203) ---------------------------------------------------

class CManGuiCmnEnvVariable : public kzui::PropertyPage {
 public:
  CManGuiCmnEnvVariable() : kzui::PropertyPage(tr2("環境変数", "Environment Variables")) {
    kzui::set_control_id(this, 5203);
  }

 protected:
  void build() override {
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({text_of(8351, "環境変数"), text_of(8352, "新しい設定値")});
    name_ = new QLineEdit(this);
    // on_change takes the variable's name from this edit, so it must always show the selected
    // row's name.
    name_->setReadOnly(true);
    value_ = new QLineEdit(this);
    value_->setMaxLength(1024);
    change_ = new QPushButton(tr2("変更(&C)", "&Change"), this);
    browse_ = new QPushButton(tr2("参照(&B)...", "&Browse..."), this);
    description_ = new QPlainTextEdit(this);
    description_->setReadOnly(true);
    description_->setMaximumHeight(60);
    const std::pair<QWidget*, int> ids[] = {{list_, kEnvList},     {name_, kEnvName},     {value_, kEnvValue},
                                            {change_, kEnvChange}, {browse_, kEnvBrowse}, {description_, kEnvDescription}};
    for (const auto& [w, id] : ids) kzui::set_control_id(w, id);
    auto* grid = new QGridLayout;
    auto* nl = new QLabel(tr2("環境変数名(&N):", "&Name:"), this);
    // The buddy is what lets the label's mnemonic (Alt+N here) move the focus to the edit.
    nl->setBuddy(name_);
    auto* vl = new QLabel(tr2("設定値(&V):", "&Value:"), this);
    vl->setBuddy(value_);
    grid->addWidget(nl, 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(vl, 1, 0);
    grid->addWidget(value_, 1, 1);
    grid->addWidget(change_, 1, 2);
    grid->addWidget(browse_, 0, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(grid);
    layout->addWidget(description_);
    // Connected while the list is still empty, so the selection made at the end of on_init_dialog
    // fills the edits through this same path.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { show_selection(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
      show_selection();
      value_->setFocus();
      // The whole value is selected so that typing replaces it.
      value_->selectAll();
    });
    connect(change_, &QPushButton::clicked, this, [this] { on_change(); });
    connect(browse_, &QPushButton::clicked, this, [this] { on_browse(); });
    // Enter in the name or value edit is Change, elsewhere OK.
    for (QWidget* w : {static_cast<QWidget*>(name_), static_cast<QWidget*>(value_)}) w->installEventFilter(this);
  }

  // Sees the events of the name and value edits before the edits do. It moves the default button
  // between Change and OK and takes Enter in the value edit for itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && sheet()) {
      const bool in_edit = event->type() == QEvent::FocusIn;
      // Going from one edit to the other gives a FocusOut and then a FocusIn, so Change ends up as
      // the default again. Before the page has a sheet there is no OK button to switch, and the
      // whole step is skipped.
      change_->setDefault(in_edit);
      if (QPushButton* ok = sheet()->button(kzui::kIdOk)) ok->setDefault(!in_edit);
    }
    if (event->type() == QEvent::KeyPress && watched == value_) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Returning true ends the key press here, so it cannot also confirm the sheet, and that
      // holds when on_change refuses the value too. Enter in the name edit is not taken here and
      // goes on to the base class.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return on_change(), true;
    }
    return kzui::PropertyPage::eventFilter(watched, event);
  }

  bool on_init_dialog() override {
    intptr_t at = GetFirstEnvVarPosition();
    char name[64], value[1025];
    while (at) {
      // The position is remembered to tell a failed call that moved on from one that did not. The
      // second kind would repeat for ever, so it ends the loop.
      const intptr_t before = at;
      if (!GetNextEnvVarInfo(&at, name, sizeof name, value, sizeof value) && at == before) break;
      if (!name[0]) continue;
      // The row belongs to the list given as its parent, which deletes it; the pointer is not
      // needed afterwards.
      auto* row = new QTreeWidgetItem(list_, {::kzprjmod::shown(name), ::kzprjmod::shown(value)});
      (void)row;
    }
    // The name column a fifth of the list, and never narrower than its
    // names; the value column scrolls.
    const int width = std::max(list_->viewport()->width(), 400);
    // This has to come first, because the next line reads the column's width as the width its
    // names need. At a list width of 400 the fifth is 80, so names needing 130 give a column of
    // 130. The value column becomes 1200, which is what makes the list scroll.
    list_->resizeColumnToContents(0);
    list_->setColumnWidth(0, std::max(width / 5, list_->columnWidth(0)));
    list_->setColumnWidth(1, width * 3);
    if (list_->topLevelItemCount()) {
      // show_selection asks for the selected rows and not for the current one, so the first row is
      // explicitly selected as well.
      list_->setCurrentItem(list_->topLevelItem(0));
      list_->topLevelItem(0)->setSelected(true);
    }
    list_->setFocus();
    ready_ = true;
    return kzui::PropertyPage::on_init_dialog();
  }

  // Every row stored; a changed value rewrites the open workspace's option
  // files, and a changed tool root checks the CPU information again.
  bool on_apply() override {
    // A true result from SetEnvValue is taken as "this value changed". Every row is offered, and
    // any stays set once one of them reports a change.
    bool any = false, tool_root = false;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
      const std::string n = ::kzprjmod::stored(list_->topLevelItem(i)->text(0));
      if (SetEnvValue(n, ::kzprjmod::stored(list_->topLevelItem(i)->text(1)))) {
        any = true;
        // The name is compared without regard to case, and the flag keeps its value through the
        // rows that follow.
        tool_root = tool_root || kzopt::EqualNoCase(n, "KVTOOL");
      }
    }
    kzprj::CPrjWorkspace* w = svc::Ws();
    // Without an open workspace the values are still stored; only the work on its projects falls
    // away.
    if (any && w) {
      // Done before the loop so that the option files below are written after any reset of the CPU
      // information, not from the data it replaces.
      if (tool_root) RecheckCpuInformation(w);
      for (int i = 0; i < w->GetProjectCount(); ++i) {
        CPrjProject* p = w->GetProjectAt(i);
        for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;) {
          CPrjConfig* c = CPrjProject::GetNextConfig(pos);
          if (!c) continue;
          // The update time is set before the files are written, with the same arguments for both
          // calls.
          c->SetOptionUpdateTime(0, 6, nullptr);
          c->WriteToolOptionFiles(0, 6, nullptr);
          if (p->GetProjectType() == 4) c->SetConfigNumber(1);
        }
      }
      // Sent once, after all projects have been rewritten, and only for the active project, which
      // may be null.
      if (CPrjProject* a = w->GetActiveProject()) kzprj::NotifyManagerInfo(a->GetActiveConfig(), 2);
    }
    return kzui::PropertyPage::on_apply();
  }

 private:
  // The list allows a single selection, so the first item is the only one. The result is null when
  // nothing is selected, as in an empty list.
  QTreeWidgetItem* selected() const {
    const auto items = list_->selectedItems();
    return items.isEmpty() ? nullptr : items.front();
  }
  // Copies the selected row into the edits, the description and the state of Browse; without a row
  // everything is cleared and Browse is disabled. Text typed into the value edit but not yet taken
  // over with Change is replaced.
  void show_selection() {
    ready_ = false;
    QTreeWidgetItem* row = selected();
    name_->setText(row ? row->text(0) : QString());
    value_->setText(row ? row->text(1) : QString());
    const std::string n = row ? ::kzprjmod::stored(row->text(0)) : std::string();
    description_->setPlainText(row ? ::kzprjmod::shown(GetEnvDescription(n)) : QString());
    browse_->setEnabled(row && IsPlainEnvVar(n));
    ready_ = true;
  }
  // Moves the edited value into the row and marks the page modified. The settings are not touched
  // here, as on_apply reads the rows later.
  void on_change() {
    QTreeWidgetItem* row = selected();
    if (!row) return;
    const std::string n = ::kzprjmod::stored(name_->text()), v = ::kzprjmod::stored(value_->text());
    // The check sees the stored form of both texts. When it fails, the row keeps its value and the
    // edit keeps the typed text, which can then be corrected.
    if (!CheckEnvValue(n, v)) return;
    row->setText(1, value_->text());
    if (ready_) set_modified();
  }
  // Changes only the value edit; the new list still has to go through Change to reach the row.
  void on_browse() {
    const auto folder = kzui::common_dialogs().choose_folder(this, text_of(8354, "開発環境の設定"), QString());
    if (!folder) return;
    // The folder goes into the ";" list at the caret.
    QString text = value_->text();
    // With "A;B" and the caret after A, the character before it is no ";" and the one after it is,
    // so X goes in as ";X" and gives "A;X;B". With the caret at 0 only the trailing ";" is added:
    // "X;A;B".
    int at = value_->cursorPosition();
    QString insert = *folder;
    if (at > 0 && text[at - 1] != ';') insert.prepend(';');
    if (at < text.size() && text[at] != ';') insert.append(';');
    text.insert(at, insert);
    value_->setText(text);
  }

  QTreeWidget* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* value_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  // Off while show_selection fills the edits; on_change marks the page modified only while it is
  // on.
  bool ready_ = false;
};

// ---- Message colours (5279) ---------------------------------------------------------

class CManGuiMsgColor : public kzui::Dialog {
 public:
  // colours is kept as a reference and must outlive the dialog. The buttons work on the copy, and
  // on_ok alone writes back.
  explicit CManGuiMsgColor(std::array<uint32_t, 6>& colours, QWidget* parent)
      : kzui::Dialog(parent), colours_(colours), working_(colours) {}

 protected:
  void build() override {
    kzui::set_control_id(this, 5279);
    setWindowTitle(tr2("終了ﾒｯｾｰｼﾞの表示色", "End Message Colours"));
    const QString names[6] = {tr2("中断(&A):", "&Abort:"),         tr2("正常(&N):", "&Normal end:"),
                              tr2("警告(&W):", "&Warnings:"),      tr2("ｴﾗｰ(&E):", "&Errors:"),
                              tr2("致命的ｴﾗｰ(&F):", "&Fatal errors:"), tr2("起動失敗(&S):", "&Start failure:")};
    auto* group = new QGroupBox(tr2("表示色", "Colours"), this);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 6; ++i) {
      buttons_[i] = new QPushButton(this);
      buttons_[i]->setFixedWidth(60);
      kzui::set_control_id(buttons_[i], kFirstColourButton + i);
      auto* l = new QLabel(names[i], this);
      l->setBuddy(buttons_[i]);
      grid->addWidget(l, i, 0);
      grid->addWidget(buttons_[i], i, 1);
      // i is captured by value because the loop variable is gone by the time of a click. A
      // cancelled colour dialog returns nothing, and the colour stays.
      connect(buttons_[i], &QPushButton::clicked, this, [this, i] {
        if (const auto c = kzui::common_dialogs().choose_colour(this, working_[static_cast<size_t>(i)])) {
          working_[static_cast<size_t>(i)] = *c;
          paint(i);
        }
      });
      paint(i);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
  }
  void on_ok() override {
    // Copied back before the base class ends the dialog, so the caller finds the new colours as
    // soon as do_modal returns. Cancel never comes through here.
    colours_ = working_;
    kzui::Dialog::on_ok();
  }

 private:
  // Colours are 0x00BBGGRR.
  void paint(int i) {
    // The lowest byte is red: 0x0080FF gives 255, 128 and 0, which is rgb(255,128,0). The tool tip
    // prints the number as stored, 0080FF, with blue first.
    const uint32_t c = working_[static_cast<size_t>(i)];
    buttons_[i]->setStyleSheet(QString("background-color: rgb(%1,%2,%3);").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
    buttons_[i]->setToolTip(QString::asprintf("%06X", c));
  }
  std::array<uint32_t, 6>& colours_;
  std::array<uint32_t, 6> working_;
  QPushButton* buttons_[6] = {};
};

// ---- Workspace (5202) ---------------------------------------------------------------

struct CheckSetting {
  int id;
  const char* ja;
  const char* en;
  // Any value but 0 means checked; the setter is given 1 or 0.
  int (*get)();
  void (*set)(int);
};
// The order is the order on the page, and the index is also the index into checks_. The array and
// the loops take their size from this table, so a further setting needs only a further row.
const CheckSetting kChecks[] = {
    {kPrjAutoOpen, "起動時に前回のﾜｰｸｽﾍﾟｰｽを開く(&O)", "&Open the last workspace at start", &GetAutoPrjOpen,
     &SetAutoPrjOpen},
    {kPrjDisplayOption, "ｺﾝﾊﾟｲﾙ/ｱｾﾝﾌﾞﾙ時にｵﾌﾟｼｮﾝを表示する(&D)", "&Show the options when compiling or assembling",
     &GetDisplayOption, &SetDisplayOption},
    {kPrjAskOnClose, "ﾜｰｸｽﾍﾟｰｽを閉じる時に保存を問い合わせる(&C)", "Ask to save when the workspace &closes",
     &GetAskSaveOnClose, &SetAskSaveOnClose},
    {kPrjAskOnCompile, "ｺﾝﾊﾟｲﾙ/ｱｾﾝﾌﾞﾙ時に保存を問い合わせる(&S)", "Ask to &save when compiling or assembling",
     &GetAskSaveOnCompile, &SetAskSaveOnCompile},
    {kPrjUseMsgColor, "ﾒｲｸ/ﾋﾞﾙﾄﾞの終了ﾒｯｾｰｼﾞを強調表示する(&M)", "Emphasise the end &message of make and build",
     &GetUseMsgColor, &SetUseMsgColor},
    {kPrjCloseDbgStart, "ﾃﾞﾊﾞｯｸﾞ開始時に編集ｳｨﾝﾄﾞｳを閉じる(&E)", "Close the &edit windows when debugging starts",
     &GetCloseDbgStart, &SetCloseDbgStart},
};

class CManGuiCmnEnvPrj : public kzui::PropertyPage {
 public:
  CManGuiCmnEnvPrj() : kzui::PropertyPage(tr2("ﾜｰｸｽﾍﾟｰｽ", "Workspace")) { kzui::set_control_id(this, 5202); }

 protected:
  void build() override {
    auto* layout = new QVBoxLayout(this);
    for (size_t i = 0; i < std::size(kChecks); ++i) {
      checks_[i] = new QCheckBox(tr2(kChecks[i].ja, kChecks[i].en), this);
      kzui::set_control_id(checks_[i], kChecks[i].id);
      // clicked comes from the user alone, while toggled would also fire for setChecked in
      // on_init_dialog and mark an untouched page as modified.
      connect(checks_[i], &QCheckBox::clicked, this, [this] { set_modified(); });
      if (kChecks[i].id == kPrjUseMsgColor) {
        auto* row = new QHBoxLayout;
        row->addWidget(checks_[i], 1);
        auto* details = new QPushButton(tr2("詳細(&T)...", "De&tails..."), this);
        kzui::set_control_id(details, kPrjDetails);
        connect(details, &QPushButton::clicked, this, [this] {
          // The dialog writes into working_ itself, and only on its OK, so the settings still wait
          // for on_apply.
          CManGuiMsgColor dialog(working_, this);
          if (dialog.do_modal() == kzui::kIdOk) set_modified();
        });
        row->addWidget(details);
        layout->addLayout(row);
      } else {
        layout->addWidget(checks_[i]);
      }
    }
    layout->addStretch(1);
  }
  bool on_init_dialog() override {
    for (size_t i = 0; i < std::size(kChecks); ++i) checks_[i]->setChecked(kChecks[i].get() != 0);
    // Without settings the working colours stay at their initial 0.
    if (kzbld::CManSetting* s = ManagerSettings()) working_ = s->colours;
    return kzui::PropertyPage::on_init_dialog();
  }
  bool on_apply() override {
    // The setters are called for every check box, changed or not; only the colours below are
    // compared first.
    for (size_t i = 0; i < std::size(kChecks); ++i) kChecks[i].set(checks_[i]->isChecked() ? 1 : 0);
    // The working colours become the ones in use, each changed one stored.
    if (kzbld::CManSetting* s = ManagerSettings())
      for (int n = 1; n <= 6; ++n)
        if (s->colours[static_cast<size_t>(n - 1)] != working_[static_cast<size_t>(n - 1)]) {
          // n counts from 1 for SetMessageColor and the array from 0, so n = 3 goes with
          // colours[2].
          s->colours[static_cast<size_t>(n - 1)] = working_[static_cast<size_t>(n - 1)];
          kzbld::SetMessageColor(s->profile(), n, working_[static_cast<size_t>(n - 1)]);
        }
    return kzui::PropertyPage::on_apply();
  }

 private:
  QCheckBox* checks_[std::size(kChecks)] = {};
  std::array<uint32_t, 6> working_{};
};

}  // namespace

}  // namespace kzprjmod

// Tools > Environment: the environment setting sheet.
PRJ_API void YciManSetEnvironment() {
  kzui::PropertySheet sheet(kzprjmod::text_of(8354, "開発環境の設定"));
  sheet.add_page(new kzprjmod::CManGuiCmnEnvVariable);
  sheet.add_page(new kzprjmod::CManGuiCmnEnvPrj);
  sheet.resize(480, 420);
  // The result is not needed, because the pages store their own values in on_apply.
  sheet.do_modal();
}
