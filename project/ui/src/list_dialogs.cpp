// The settings-list dialogs of the Tools menu's setup: the error-jump
// syntaxes (5204), the tool list (5213) with the additional-parameter
// question of a run (5200), and the external editors (5201). Each edits a copy of the manager settings' list and
// hands it back on OK; Cancel leaves the settings as they were.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "dialog_rows.h"
#include "tool_checks.h"
#include "kzbld/build.h"
#include "kzopt/errjump.h"
#include "kzopt/paths.h"
#include "kzprj/object.h"
#include "kzprj/message.h"
#include "kzprjmod/records.h"
#include "kzprjmod/services.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzsys/drives.h"
#include "svc_common.h"

// Runs four modal dialogs on one pattern: build() creates and wires the widgets, on_init_dialog()
// fills them, and on_ok() hands the result over. The three list dialogs copy their records into a
// vector through a first/next cursor and keep row i of the list widget matched with entry i. Set
// reads the fields, passes them through validate(), and then adds or replaces an entry, after
// which select() reloads the fields. Text goes through shown() on its way to a widget and through
// stored() on its way back. The exported functions at the end open the list dialogs; the parameter
// dialog is reached through a hook installed during static initialisation.
#define PRJ_API extern "C" __attribute__((visibility("default")))

namespace kzprjmod {

namespace {

// The fixed-pitch font of the lists whose lines are columns: 9 points in
// the Japanese interface, 8 otherwise.
QFont column_font() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(ja() ? 9 : 8);
  return f;
}

// A chosen path goes into its field whole, even past the field's typing
// limit: Set's length steps refuse it, it is never cut to fit.
void PutWhole(QLineEdit* e, const QString& text) {
  // QLineEdit cuts setText() to its maximum length, so the limit has to be raised first. It stays
  // raised afterwards, which is why the length steps of validate() can meet a text longer than the
  // limit set in on_init_dialog().
  if (text.size() > e->maxLength()) e->setMaxLength(static_cast<int>(text.size()));
  e->setText(text);
}

// A text cut to keep of its first characters and "..", when longer than
// limit (counted in the stored code page's characters).
std::string cut(const std::string& text, size_t limit, size_t keep) {
  const QString s = ::kzprjmod::shown(text);
  // The length is measured on the shown text, not on the bytes of the stored string, so a
  // multi-byte character counts once. With limit 25 and keep 23, a text of 30 characters becomes
  // 23 characters plus "..", again 25; one of exactly 25 is returned unchanged.
  if (static_cast<size_t>(s.size()) <= limit) return text;
  return ::kzprjmod::stored(s.left(static_cast<int>(keep))) + "..";
}

// ---- Error-jump syntaxes (5204) -------------------------------------------------------

enum : int {
  kJumpSyntax = 5442, kJumpComment = 5441, kJumpSet = 5436, kJumpList = 5443, kJumpDelete = 5438,
  kJumpUp = 5440, kJumpDown = 5439, kJumpApply = 5437, kJumpHelpGroup = 5445, kJumpHelp = 5446,
};
// Set is disabled once this many entries are held. Loading applies no such limit, so a longer list
// from the settings is still shown and written back whole.
constexpr size_t kMaxJumpEntries = 32;
constexpr int kMaxJumpText = 255;

struct JumpEntry {
  // kind is "SYSTEM", "ON" or "OFF" as far as this dialog is concerned. SYSTEM entries can be
  // moved but not changed, deleted or switched; the other two follow the Apply box. All three
  // strings are in the stored code page.
  std::string syntax, comment, kind;
};

// "%-7s%-25s%-12s" over the kind and a blank, the syntax and " //" with
// the comment; a syntax over 25 characters and a comment over 10 are cut.
std::string JumpLine(const JumpEntry& e) {
  char line[260];
  // The added blank keeps the columns apart: "SYSTEM " fills the 7 columns exactly, while "ON " is
  // padded by four more.
  const std::string kind = e.kind + " ";
  const std::string syntax = cut(e.syntax, 25, 23);
  const std::string comment = " //" + cut(e.comment, 10, 8);
  // The widths are minimums and count bytes, so printf itself shortens nothing; the cuts above do
  // that. snprintf bounds the whole line to the buffer.
  std::snprintf(line, sizeof line, "%-7s%-25s%-12s", kind.c_str(), syntax.c_str(), comment.c_str());
  return line;
}

// Edits the error-jump syntaxes in entries_, whose order is the order written back. Each change to
// entries_ is made to list_ in the same step, because the row number is the sole link between the
// two.
class CManGuiErrJumpDlg : public kzui::Dialog {
 public:
  CManGuiErrJumpDlg() : kzui::Dialog(nullptr) {}

 protected:
  void build() override {
    kzui::set_control_id(this, 5204);
    setWindowTitle(tr2("ｴﾗｰﾀｸﾞｼﾞｬﾝﾌﾟの設定", "Error Jump Settings"));
    syntax_ = new QLineEdit(this);
    comment_ = new QLineEdit(this);
    list_ = new QListWidget(this);
    set_ = new QPushButton(tr2("設定(&S)", "&Set"), this);
    delete_ = new QPushButton(tr2("削除(&D)", "&Delete"), this);
    up_ = new QPushButton(tr2("上へ(&U)", "&Up"), this);
    down_ = new QPushButton(tr2("下へ(&W)", "Do&wn"), this);
    apply_ = new QCheckBox(tr2("適用する(&A)", "&Apply"), this);
    kzui::set_control_id(syntax_, kJumpSyntax);
    kzui::set_control_id(comment_, kJumpComment);
    kzui::set_control_id(list_, kJumpList);
    kzui::set_control_id(set_, kJumpSet);
    kzui::set_control_id(delete_, kJumpDelete);
    kzui::set_control_id(up_, kJumpUp);
    kzui::set_control_id(down_, kJumpDown);
    kzui::set_control_id(apply_, kJumpApply);
    auto* help_group = new QGroupBox(tr2("ﾏｸﾛ", "Macros"), this);
    kzui::set_control_id(help_group, kJumpHelpGroup);
    auto* help = new QLabel(QStringLiteral(" %f = File Name\t\t%l = Line Number\n %h = Help Keyword\t\t%* = Any String\n"
                                           " %[Char] = Some Characters ( Char = \\t or \\] )"),
                            help_group);
    kzui::set_control_id(help, kJumpHelp);
    (new QVBoxLayout(help_group))->addWidget(help);

    auto* fields = new QGridLayout;
    auto* syntax_label = new QLabel(tr2("構文(&X):", "S&yntax:"), this);
    // The buddy makes the label's mnemonic key move the focus to the field; without it the
    // underlined letter would do nothing.
    syntax_label->setBuddy(syntax_);
    auto* comment_label = new QLabel(tr2("ｺﾒﾝﾄ(&C):", "&Comment:"), this);
    comment_label->setBuddy(comment_);
    fields->addWidget(syntax_label, 0, 0);
    fields->addWidget(syntax_, 0, 1);
    fields->addWidget(comment_label, 1, 0);
    fields->addWidget(comment_, 1, 1);
    fields->addWidget(set_, 0, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(delete_);
    side->addWidget(up_);
    side->addWidget(down_);
    side->addWidget(apply_);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(middle, 1);
    layout->addWidget(help_group);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(560, 380);

    // Runs when the current row changes, by mouse, keyboard or setCurrentRow(). The fields are
    // loaded first, since the state of Set depends on the syntax field's text.
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
      show_selection();
      update_buttons();
    });
    connect(set_, &QPushButton::clicked, this, [this] { on_set(); });
    connect(delete_, &QPushButton::clicked, this, [this] { on_delete(); });
    connect(up_, &QPushButton::clicked, this, [this] { on_move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { on_move(1); });
    // clicked is emitted for the user's action and not for setChecked(), so show_selection() can
    // set the box without on_apply() writing the entry back.
    connect(apply_, &QCheckBox::clicked, this, [this] { on_apply(); });
    // textChanged also fires for setText() and clear(), so Set follows the field when
    // show_selection() fills it, not just when the user types.
    connect(syntax_, &QLineEdit::textChanged, this, [this] { update_buttons(); });
    // Enter in an edit is Set, in the list OK: the default button follows the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{syntax_, comment_, list_}) w->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      // Of the three watched widgets the two edits make Set the default button, and the list makes
      // OK the default. Focus on a widget that is not watched leaves the default as it was.
      const bool edit = watched == syntax_ || watched == comment_;
      set_->setDefault(edit);
      ok_button()->setDefault(!edit);
    }
    // The event is passed on in every case; the filter looks at focus changes and consumes nothing
    // itself.
    return kzui::Dialog::eventFilter(watched, event);
  }

  bool on_init_dialog() override {
    syntax_->setMaxLength(kMaxJumpText);
    comment_->setMaxLength(kMaxJumpText);
    list_->setFont(column_font());
    intptr_t at = ErrJumpListGetFirst();
    ErrJumpRecord r{};
    // The cursor is advanced by each call; the loop ends when it is zero or when no record is
    // delivered. An empty list gives a zero cursor or a failed first call, and the dialog opens
    // with no rows.
    while (at && ErrJumpListGetNext(&at, &r)) {
      // A null member becomes an empty string, because building a std::string from a null pointer
      // is undefined. The text is copied, so the entry does not depend on the record, which the
      // next round reuses.
      entries_.push_back({r.syntax ? r.syntax : "", r.comment ? r.comment : "", r.kind ? r.kind : ""});
      list_->addItem(::kzprjmod::shown(JumpLine(entries_.back())));
    }
    list_->setCurrentRow(-1);
    apply_->setChecked(false);
    // Called directly because setCurrentRow(-1) emits nothing when no row was current, which would
    // leave the buttons in the state they were created with.
    update_buttons();
    syntax_->setFocus();
    kzui::Dialog::on_init_dialog();
    return false;  // the focus is set here
  }

  // OK: the settings' list replaced by the dialog's, in order.
  void on_ok() override {
    // The clear has to come before the loop, as the entries are then added one after another.
    // SYSTEM entries are in entries_ too, so they are written back with their kind and at the
    // position they were moved to.
    ErrJumpListClear();
    for (const JumpEntry& e : entries_) {
      // The record borrows the entry's character buffers, which live as long as entries_ is not
      // changed; nothing is copied here.
      const ErrJumpRecord r{e.syntax.c_str(), e.comment.c_str(), e.kind.c_str()};
      ErrJumpListAdd(&r);
    }
    kzui::Dialog::on_ok();
  }

 private:
  int selected() const {
    const int r = list_->currentRow();
    // In Qt a row can be current without being selected, so both are checked. The result is -1
    // when nothing is selected, and callers use it as an index after ruling that value out.
    return r >= 0 && list_->item(r)->isSelected() ? r : -1;
  }
  // The row test comes first so that -1 is answered with false instead of being turned into a huge
  // index.
  bool system_entry(int row) const { return row >= 0 && entries_[static_cast<size_t>(row)].kind == "SYSTEM"; }
  void refresh_line(int row) { list_->item(row)->setText(::kzprjmod::shown(JumpLine(entries_[static_cast<size_t>(row)]))); }
  void select(int row) {
    // Setting the row that is already current emits no currentRowChanged, so the fields are
    // reloaded here explicitly. That matters after Set has updated the selected entry in place.
    list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    show_selection();
  }

  void update_buttons() {
    const int row = selected();
    // Needs a syntax and room in the list; the comment may be empty. The selection plays no part,
    // since validate() finds the entry to update by its syntax.
    set_->setEnabled(!syntax_->text().isEmpty() && entries_.size() < kMaxJumpEntries);
    const bool any = row >= 0;
    delete_->setEnabled(any && !system_entry(row));
    apply_->setEnabled(any && !system_entry(row));
    // Up and Down stop at the ends of the list. With three rows, row 0 has Down alone, row 1 has
    // both and row 2 has Up alone. SYSTEM entries may be moved as well.
    up_->setEnabled(any && row > 0);
    down_->setEnabled(any && row + 1 < list_->count());
  }

  void show_selection() {
    const int row = selected();
    if (row < 0) {
      // With nothing selected the fields are emptied; clearing the syntax emits textChanged, which
      // disables Set through update_buttons().
      syntax_->clear();
      comment_->clear();
      apply_->setChecked(false);
      return;
    }
    const JumpEntry& e = entries_[static_cast<size_t>(row)];
    syntax_->setText(::kzprjmod::shown(e.syntax));
    comment_->setText(::kzprjmod::shown(e.comment));
    apply_->setEnabled(e.kind != "SYSTEM");
    // The box is checked for "ON" alone; "OFF" and "SYSTEM" both show it unchecked, and SYSTEM has
    // it disabled as well.
    apply_->setChecked(e.kind == "ON");
  }

  // The checks of Set, in order; the row of the entry to update, -1 for a
  // new one, or -2 when refused.
  int validate(const std::string& syntax, const std::string& comment) {
    // The comma operator shows the message, drops its result and returns -2. The refusals below
    // use the same form, so the first failing check is the one the user sees.
    if (syntax.empty()) return svc::Message(8222, "E4769W: 構文を指定してください。", "", 0), -2;
    if (::kzprjmod::shown(syntax).size() > kMaxJumpText) return svc::Message(8224, "E4771W: 構文が長すぎます。", "", 0), -2;
    if (::kzprjmod::shown(comment).size() > kMaxJumpText) return svc::Message(8225, "E4772W: ｺﾒﾝﾄが長すぎます。", "", 0), -2;
    if (!kzopt::CheckErrJumpSyntax(syntax)) return -2;
    for (size_t i = 0; i < entries_.size(); ++i) {
      // The comparison is exact, so two syntaxes that differ in case are separate entries. The
      // first match decides and the loop goes no further.
      if (entries_[i].syntax != syntax) continue;
      if (entries_[i].kind == "SYSTEM")
        return svc::Message(8227, "E4774W: 同じ構文がSYSTEMとして登録されているため変更できません。", "", 0), -2;
      // An answer other than Yes refuses the change and leaves the entry as it was. On Yes the row
      // is returned, and on_set() does the update.
      if (svc::Message(8221, "E4768W: 同じ構文が既に登録されています。変更しますか?", "", kzprj::kMbYesNo) !=
          kzprj::kIdYes)
        return -2;
      return static_cast<int>(i);
    }
    return -1;
  }

  void on_set() {
    if (!set_->isEnabled()) return;
    const std::string syntax = ::kzprjmod::stored(syntax_->text()), comment = ::kzprjmod::stored(comment_->text());
    const int row = validate(syntax, comment);
    if (row == -2) return;
    if (row == -1) {
      // A new entry starts switched on and goes to the end; its row is appended in the same step
      // so that the indexes keep matching.
      entries_.push_back({syntax, comment, "ON"});
      list_->addItem(::kzprjmod::shown(JumpLine(entries_.back())));
      select(list_->count() - 1);
    } else {
      // kind is left alone, so an entry that was "OFF" stays off when its comment is changed. The
      // syntax equals the old one here, since validate() found the row by that match.
      entries_[static_cast<size_t>(row)].syntax = syntax;
      entries_[static_cast<size_t>(row)].comment = comment;
      refresh_line(row);
      select(row);
    }
    update_buttons();
  }

  void on_delete() {
    const int row = selected();
    if (row < 0 || system_entry(row)) return;
    entries_.erase(entries_.begin() + row);
    // takeItem() removes the item and passes its ownership to the caller, so it has to be deleted
    // here. The entry of the same row has just been erased, which keeps list_ and entries_ in
    // step.
    delete list_->takeItem(row);
    // The row that moved up into the gap is selected, or the new last row if the end was deleted.
    // Deleting row 0 of 3 selects row 0; deleting row 2 of 3 leaves a count of 2 and selects row
    // 1. An emptied list clears the fields instead.
    if (list_->count()) select(row < list_->count() ? row : list_->count() - 1);
    else show_selection();
    syntax_->setFocus();
    update_buttons();
  }

  void on_move(int by) {
    // by is -1 for Up and 1 for Down. With no selection row is -1, so Down would give a target of
    // 0; the separate test of row rules that out.
    const int row = selected(), to = row + by;
    if (row < 0 || to < 0 || to >= list_->count()) return;
    // The entries are swapped and both lines are rebuilt from them, so the list items stay in
    // place and just change text. The selection then follows the moved entry, and repeated clicks
    // carry it on.
    std::swap(entries_[static_cast<size_t>(row)], entries_[static_cast<size_t>(to)]);
    refresh_line(row);
    refresh_line(to);
    select(to);
    update_buttons();
    QPushButton* used = by < 0 ? up_ : down_;
    QPushButton* other = by < 0 ? down_ : up_;
    // At an end of the list the button just used goes disabled, so focus and default pass to the
    // opposite one. Moving row 1 of 3 up puts it at row 0, where Up is disabled and Down takes
    // over.
    if (!used->isEnabled()) {
      other->setFocus();
      other->setDefault(true);
    }
  }

  void on_apply() {
    const int row = selected();
    if (row < 0 || system_entry(row)) return;
    // The new state goes into the entry at once, without Set, and the line is rebuilt because it
    // shows the kind. It reaches the settings when OK is pressed.
    entries_[static_cast<size_t>(row)].kind = apply_->isChecked() ? "ON" : "OFF";
    refresh_line(row);
    select(row);
  }

  // The working copy; entries_[i] belongs to row i of list_. Insertions, deletions and swaps have
  // to be made in both.
  std::vector<JumpEntry> entries_;
  // The widgets are created in build() with the dialog as parent, so Qt deletes them with it. The
  // pointers are null until build() has run.
  QLineEdit* syntax_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* set_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QCheckBox* apply_ = nullptr;
};


// ---- Tool list (5213) and the additional parameter (5200) ----------------------------

enum : int {
  kToolTitle = 5522, kToolProgram = 5523, kToolProgramBrowse = 5517, kToolOptions = 5521, kToolDirectory = 5520,
  kToolDirectoryBrowse = 5516, kToolAskOption = 5515, kToolUseOutput = 5519, kToolSet = 5514, kToolDelete = 5518,
  kToolList = 5524, kParamLine = 5401, kParamEdit = 5400,
};
// Compared with the number of entries to enable Set. It does not limit how many tools are loaded
// or written back.
constexpr int kMaxToolEntries = 32;

struct ToolEntry {
  // add_option has no field in the dialog; it is loaded, carried along and written back, so code
  // that rebuilds an entry has to preserve it.
  std::string title, program, options, add_option, directory;
  int use_output = 0, ask_option = 0;
};

bool equal_no_case(const std::string& a, const std::string& b) { return kzopt::EqualNoCase(a, b); }

// Shows a command line read-only and lets the user edit the additional parameter. The result
// travels two ways: the text through the caller's string, the decision through do_modal().
class CManGuiToolParam : public kzui::Dialog {
 public:
  CManGuiToolParam(const std::string& command_line, std::string& parameter)
      : kzui::Dialog(nullptr), line_text_(command_line), parameter_(parameter) {}

 protected:
  void build() override {
    kzui::set_control_id(this, 5200);
    setWindowTitle(tr2("追加ﾊﾟﾗﾒｰﾀの設定", "Additional Parameter"));
    line_ = new QLineEdit(this);
    line_->setReadOnly(true);
    edit_ = new QLineEdit(this);
    kzui::set_control_id(line_, kParamLine);
    kzui::set_control_id(edit_, kParamEdit);
    auto* grid = new QGridLayout;
    auto* l1 = new QLabel(tr2("実行文字列(&S):", "&Command line:"), this);
    l1->setBuddy(line_);
    auto* l2 = new QLabel(tr2("追加ﾊﾟﾗﾒｰﾀ(&A):", "&Additional parameter:"), this);
    l2->setBuddy(edit_);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(line_, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(edit_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(460, 120);
  }
  bool on_init_dialog() override {
    edit_->setMaxLength(255);
    line_->setText(::kzprjmod::shown(line_text_));
    // The caller's current parameter is the starting text, so pressing OK without typing gives it
    // back, within the field's 255 characters.
    edit_->setText(::kzprjmod::shown(parameter_));
    edit_->setFocus();
    kzui::Dialog::on_init_dialog();
    return false;
  }
  // Both buttons hand the text back; the caller decides by the result.
  void on_ok() override {
    parameter_ = ::kzprjmod::stored(edit_->text());
    kzui::Dialog::on_ok();
  }
  void on_cancel() override {
    parameter_ = ::kzprjmod::stored(edit_->text());
    kzui::Dialog::on_cancel();
  }

 private:
  std::string line_text_;
  // Refers to the caller's string, which has to outlive the dialog. It is read in on_init_dialog()
  // and written in on_ok() and on_cancel().
  std::string& parameter_;
  QLineEdit* line_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

// Edits the tool list in entries_, matched row for row with list_. A title identifies a tool
// regardless of case, so Set with a known title replaces that tool, whichever row is selected.
class CManGuiTool : public kzui::Dialog {
 public:
  CManGuiTool() : kzui::Dialog(nullptr) {}

 protected:
  void build() override {
    kzui::set_control_id(this, 5213);
    setWindowTitle(tr2("ﾂｰﾙの設定", "Tool Settings"));
    list_ = new QListWidget(this);
    title_ = new QLineEdit(this);
    program_ = new QLineEdit(this);
    options_ = new QLineEdit(this);
    directory_ = new QLineEdit(this);
    auto* program_browse = new QPushButton(tr2("参照(&B)...", "&Browse..."), this);
    auto* directory_browse = new QPushButton(tr2("参照(&R)...", "B&rowse..."), this);
    ask_ = new QCheckBox(tr2("実行時に追加ｵﾌﾟｼｮﾝを指定(&P)", "As&k for additional options when run"), this);
    use_output_ = new QCheckBox(tr2("ｱｳﾄﾌﾟｯﾄｳｨﾝﾄﾞｳを使用(&U)", "&Use the output window"), this);
    set_ = new QPushButton(tr2("設定(&E)", "S&et"), this);
    delete_ = new QPushButton(tr2("削除(&D)", "&Delete"), this);
    const std::pair<QWidget*, int> ids[] = {
        {list_, kToolList}, {title_, kToolTitle}, {program_, kToolProgram}, {options_, kToolOptions},
        {directory_, kToolDirectory}, {program_browse, kToolProgramBrowse}, {directory_browse, kToolDirectoryBrowse},
        {ask_, kToolAskOption}, {use_output_, kToolUseOutput}, {set_, kToolSet}, {delete_, kToolDelete}};
    for (const auto& [w, id] : ids) kzui::set_control_id(w, id);

    auto* fields = new QGridLayout;
    const std::pair<QString, QWidget*> rows[] = {{tr2("ﾀｲﾄﾙ(&T):", "&Title:"), title_},
                                                 {tr2("ﾌﾟﾛｸﾞﾗﾑ名(&N):", "Program &name:"), program_},
                                                 {tr2("ｵﾌﾟｼｮﾝ(&O):", "&Options:"), options_},
                                                 {tr2("実行ﾃﾞｨﾚｸﾄﾘ(&I):", "Run &in directory:"), directory_}};
    int r = 0;
    for (const auto& [text, edit] : rows) {
      auto* l = new QLabel(text, this);
      l->setBuddy(edit);
      fields->addWidget(l, r, 0);
      fields->addWidget(edit, r, 1);
      ++r;
    }
    // The column beside a field is addressed by row number, so rows 1 and 3 have to stay those of
    // the program and the directory in the table above; reordering the table would move the
    // buttons away from their fields.
    fields->addWidget(program_browse, 1, 2);
    fields->addWidget(directory_browse, 3, 2);
    fields->addWidget(ask_, 4, 1);
    fields->addWidget(use_output_, 5, 1);
    auto* macros = new QGroupBox(tr2("ﾏｸﾛ記述", "Macros"), this);
    auto* macro_grid = new QGridLayout(macros);
    static const char* const kMacros[][2] = {{"%f", "Filename"},
                                             {"%d", "File Path"},
                                             {"%F", "Filename(Main)"},
                                             {"%e", "Filename(Extension)"},
                                             {"%a", "Loadmodulefile"},
                                             {"%D", "Loadmodulefile path"},
                                             {"%A", "Loadmodulefile(Main)"},
                                             {"%E", "Loadmodulefile(Extension)"},
                                             {"%x", "Projectfile Path"},
                                             {"%X", "Projectfile(Main)"}};
    // The bound has to equal the number of rows in kMacros. The pairs fill two columns from left
    // to right: i = 5 goes to row 2, column 1.
    for (int i = 0; i < 10; ++i)
      macro_grid->addWidget(new QLabel(QString::fromLatin1(kMacros[i][0]) + " : " + QString::fromLatin1(kMacros[i][1]),
                                       macros),
                            i / 2, i % 2);
    auto* list_label = new QLabel(tr2("ﾂｰﾙﾘｽﾄ(&L):", "Tool &list:"), this);
    list_label->setBuddy(list_);
    auto* left = new QVBoxLayout;
    left->addWidget(list_label);
    left->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(set_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(macros);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 2);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(720, 380);

    connect(list_, &QListWidget::currentRowChanged, this, [this] { show_selection(); });
    connect(set_, &QPushButton::clicked, this, [this] { on_set(); });
    connect(delete_, &QPushButton::clicked, this, [this] { on_delete(); });
    connect(title_, &QLineEdit::textChanged, this, [this] { update_buttons(); });
    connect(program_, &QLineEdit::textChanged, this, [this] { update_buttons(); });
    connect(program_browse, &QPushButton::clicked, this, [this] { browse_program(); });
    connect(directory_browse, &QPushButton::clicked, this, [this] { browse_directory(); });
    // The check boxes are not watched by the event filter, so a click on one makes Set the default
    // here. Enter then applies the changed option instead of closing the dialog.
    for (QCheckBox* c : {ask_, use_output_}) connect(c, &QCheckBox::clicked, this, [this] { default_to(set_); });
    // Enter in a field is Set, in the list OK: the default button follows the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{title_, program_, options_, directory_, list_})
      w->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The list makes OK the default and the four edits make it Set.
    if (event->type() == QEvent::FocusIn) default_to(watched == list_ ? ok_button() : set_);
    return kzui::Dialog::eventFilter(watched, event);
  }

  bool on_init_dialog() override {
    title_->setMaxLength(255);
    program_->setMaxLength(259);
    options_->setMaxLength(255);
    directory_->setMaxLength(259);
    intptr_t at = YciManDLLGetFirstTool();
    ToolInfoRecord r{};
    // Turns a null member of the record into an empty string; constructing std::string from null
    // is undefined.
    auto text = [](const char* t) { return std::string(t ? t : ""); };
    while (at && YciManDLLGetNextTool(&at, &r)) {
      // The members are given in the order ToolEntry declares them, which is not that of the
      // controls: the output flag comes before the ask flag. Swapping the last two would compile
      // and exchange the two check boxes.
      entries_.push_back({text(r.Title), text(r.ExeName), text(r.Option), text(r.AddOption), text(r.Directory),
                          r.UseOutput, r.AddOptDialog});
      list_->addItem(::kzprjmod::shown(entries_.back().title));
    }
    list_->setCurrentRow(-1);
    // Called directly since setCurrentRow(-1) may change nothing and so emit no signal. It empties
    // the fields, and its update_buttons() disables Set and Delete.
    show_selection();
    title_->setFocus();
    kzui::Dialog::on_init_dialog();
    return false;
  }

  // OK: the settings' list replaced by the dialog's, in order.
  void on_ok() override {
    ClearToolMenuList();
    for (const ToolEntry& e : entries_) {
      // The record points into the strings of the entry, which stay valid through the call because
      // entries_ is not changed in this loop. add_option goes back as it was loaded.
      ToolInfoRecord r{e.title.c_str(), e.program.c_str(), e.options.c_str(), e.add_option.c_str(),
                       e.directory.c_str(), e.use_output, e.ask_option, 0};
      AddToolMenuEntry(&r);
    }
    kzui::Dialog::on_ok();
  }

 private:
  void default_to(QPushButton* b) {
    // Both buttons are set on each call, so one of the two is the default and the other is not,
    // whatever the state was before.
    set_->setDefault(b == set_);
    ok_button()->setDefault(b != set_);
  }
  int selected() const {
    const int r = list_->currentRow();
    return r >= 0 && list_->item(r)->isSelected() ? r : -1;
  }
  void update_buttons() {
    // Title and program are required, and the list must have room. Options and directory may be
    // empty, unlike the options in the editor dialog.
    set_->setEnabled(!title_->text().isEmpty() && !program_->text().isEmpty() &&
                     static_cast<int>(entries_.size()) < kMaxToolEntries);
    delete_->setEnabled(selected() >= 0);
  }
  void show_selection() {
    const int row = selected();
    if (row < 0) {
      // Clearing the title and program emits textChanged and so calls update_buttons() along the
      // way; the call at the end settles the final state.
      for (QLineEdit* e : {title_, program_, options_, directory_}) e->clear();
      ask_->setChecked(false);
      use_output_->setChecked(false);
    } else {
      const ToolEntry& e = entries_[static_cast<size_t>(row)];
      title_->setText(::kzprjmod::shown(e.title));
      program_->setText(::kzprjmod::shown(e.program));
      options_->setText(::kzprjmod::shown(e.options));
      directory_->setText(::kzprjmod::shown(e.directory));
      use_output_->setChecked(e.use_output != 0);
      ask_->setChecked(e.ask_option != 0);
    }
    update_buttons();
  }
  void select(int row) {
    list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    show_selection();
  }

  void browse_program() {
    kzui::FileDialogRequest q;
    q.title = tr2("ﾂｰﾙの設定", "Tool Settings");
    q.filter = tr2("すべて(*)|*||", "All files (*)|*||");
    const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, q);
    // A cancelled or empty choice leaves the fields as they are.
    if (!res.ok || res.paths.isEmpty()) return;
    const QString path = res.paths.front();
    PutWhole(program_, path);
    // For "/usr/bin/make" slash is 8, which gives the title "make" and the directory "/usr/bin".
    // Without a slash it is -1, so the whole text becomes the title and no directory is filled in.
    // For "/make" it is 0, and the directory is left empty too.
    const int slash = static_cast<int>(path.lastIndexOf('/'));
    // The title and the directory are filled in when they are empty; what the user has typed there
    // is kept. The program is replaced in any case.
    if (title_->text().isEmpty()) PutWhole(title_, path.mid(slash + 1));
    if (directory_->text().isEmpty() && slash > 0) PutWhole(directory_, path.left(slash));
  }
  void browse_directory() {
    const auto folder =
        kzui::common_dialogs().choose_folder(this, tr2("ﾂｰﾙの設定", "Tool Settings"), directory_->text());
    if (folder) PutWhole(directory_, *folder);
  }

  // The checks of Set, in order: 0 a new entry, 1 the entry of the same
  // title replaced, any other value refused (the user has been told).
  int validate(const ToolEntry& e, int& same) {
    // same is an output: it stays -1 unless an entry with this title exists and the user agreed to
    // replace it. The function changes no entry itself, so a later refusal leaves the list
    // untouched.
    same = -1;
    if (e.title.empty()) return svc::Message(8194, "E4741W: ﾀｲﾄﾙを指定してください。", "", 0), 10;
    // This and the later length steps can be reached because PutWhole() raises a field's limit for
    // a chosen path. The limits match those set in on_init_dialog().
    if (::kzprjmod::shown(e.title).size() > 255) return svc::Message(8198, "E4745W: ﾀｲﾄﾙが長すぎます。", "", 0), 14;
    if (e.program.empty()) return svc::Message(8195, "E4742W: ﾌﾟﾛｸﾞﾗﾑ名を指定してください。", "", 0), 11;
    if (::kzprjmod::shown(e.program).size() > 259)
      return svc::Message(8199, "E4746W: ﾌﾟﾛｸﾞﾗﾑ名が長すぎます。", "", 0), 15;
    if (::kzprjmod::shown(e.options).size() > 255) return svc::Message(8200, "E4747W: ｵﾌﾟｼｮﾝが長すぎます。", "", 0), 16;
    if (::kzprjmod::shown(e.directory).size() > 259)
      return svc::Message(8201, "E4748W: 実行ﾃﾞｨﾚｸﾄﾘが長すぎます。", "", 0), 17;
    for (size_t i = 0; i < entries_.size(); ++i)
      if (equal_no_case(entries_[i].title, e.title)) {
        if (svc::Message(8203, "E4750W: 同じ名前のﾀｲﾄﾙが登録されています。内容を変更しますか?", "\r\n" + e.title,
                         kzprj::kMbYesNo) != kzprj::kIdYes)
          return 2;
        same = static_cast<int>(i);
        break;
      }
    if (!kzprj::CheckModelToolOptions(e.options)) return 20;
    // The result has three outcomes here: 0 refuses the entry, 2 brings in CheckRunDirectory() at
    // the end, and any other value passes as it is.
    const int dir_check = kzprj::CheckModelToolDirectory(e.directory);
    if (!dir_check) return 21;
    // A program that is not found does not refuse the entry by itself; the user is asked, and Yes
    // keeps it. The question is skipped when the program is found.
    if (!ProgramFound(e.program) &&
        svc::Message(8193, "E4740W: ﾌﾟﾛｸﾞﾗﾑが存在しません。ﾘｽﾄに登録しますか?", "\r\n" + e.program,
                     kzprj::kMbYesNo) != kzprj::kIdYes)
      return 3;
    // This step comes last, so the question about the directory does not come up for an entry that
    // an earlier check or answer has already refused.
    if (dir_check == 2 && !CheckRunDirectory(e.directory, 8202, "E4749W: ﾃﾞｨﾚｸﾄﾘが存在しません。作成しますか?"))
      return 20;
    return same >= 0 ? 1 : 0;
  }

  void on_set() {
    if (!set_->isEnabled()) return;
    ToolEntry e;
    e.title = ::kzprjmod::stored(title_->text());
    e.program = ::kzprjmod::stored(program_->text());
    e.options = ::kzprjmod::stored(options_->text());
    e.directory = ::kzprjmod::stored(directory_->text());
    e.use_output = use_output_->isChecked() ? 1 : 0;
    e.ask_option = ask_->isChecked() ? 1 : 0;
    int same = -1;
    // Values other than 0 and 1 fall through both branches below: the list and the fields stay as
    // they are, and the user can correct the text.
    const int r = validate(e, same);
    if (r == 0) {
      entries_.push_back(e);
      list_->addItem(::kzprjmod::shown(e.title));
      select(list_->count() - 1);
    } else if (r == 1) {
      // e was built from the fields, which do not include add_option, so the old value is taken
      // over before the entry is overwritten. Without this line each update of a tool would lose
      // it.
      e.add_option = entries_[static_cast<size_t>(same)].add_option;
      entries_[static_cast<size_t>(same)] = e;
      // The text is set again because the new title may differ from the old one in case.
      list_->item(same)->setText(::kzprjmod::shown(e.title));
      select(same);
    }
    update_buttons();
  }

  void on_delete() {
    const int row = selected();
    if (row < 0) return;
    entries_.erase(entries_.begin() + row);
    delete list_->takeItem(row);
    // Selects the row that took the deleted one's place, or the last row when the end was deleted;
    // with no rows left the fields are emptied.
    if (list_->count()) select(row < list_->count() ? row : list_->count() - 1);
    else show_selection();
    title_->setFocus();
    update_buttons();
  }

  // The working copy of the tool list; its index is the row in list_, and its order is the order
  // written back by on_ok().
  std::vector<ToolEntry> entries_;
  QListWidget* list_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* program_ = nullptr;
  QLineEdit* options_ = nullptr;
  QLineEdit* directory_ = nullptr;
  QCheckBox* ask_ = nullptr;
  QCheckBox* use_output_ = nullptr;
  QPushButton* set_ = nullptr;
  QPushButton* delete_ = nullptr;
};


// ---- External editors (5201) ------------------------------------------------------------

enum : int {
  kEdTitle = 5412, kEdProgram = 5410, kEdProgramBrowse = 5406, kEdOptions = 5411, kEdDirectory = 5409,
  kEdDirectoryBrowse = 5405, kEdSet = 5404, kEdDelete = 5407, kEdList = 5413, kEdChosen = 5408,
};

struct EditorEntry {
  std::string title, program, options, directory;
};

// Edits the external editors and picks the one in use. entries_, list_ and chosen_ share one
// numbering, with the standard editor at index 0 and the external ones from 1. Adding, replacing
// and deleting therefore touch all three.
class CManGuiEditor : public kzui::Dialog {
 public:
  CManGuiEditor() : kzui::Dialog(nullptr) {}

 protected:
  void build() override {
    kzui::set_control_id(this, 5201);
    setWindowTitle(tr2("ｴﾃﾞｨﾀの設定", "Editor Settings"));
    // The title depends on the interface language and doubles as a marker: the title field is
    // compared with it to recognise the standard editor.
    standard_ = tr2("標準ｴﾃﾞｨﾀ", "Standard editor");
    list_ = new QListWidget(this);
    chosen_ = new QComboBox(this);
    title_ = new QLineEdit(this);
    program_ = new QLineEdit(this);
    options_ = new QLineEdit(this);
    directory_ = new QLineEdit(this);
    auto* program_browse = new QPushButton(tr2("参照(&B)...", "&Browse..."), this);
    auto* directory_browse = new QPushButton(tr2("参照(&R)...", "B&rowse..."), this);
    set_ = new QPushButton(tr2("設定(&E)", "S&et"), this);
    delete_ = new QPushButton(tr2("削除(&D)", "&Delete"), this);
    const std::pair<QWidget*, int> ids[] = {
        {list_, kEdList}, {chosen_, kEdChosen}, {title_, kEdTitle}, {program_, kEdProgram}, {options_, kEdOptions},
        {directory_, kEdDirectory}, {program_browse, kEdProgramBrowse}, {directory_browse, kEdDirectoryBrowse},
        {set_, kEdSet}, {delete_, kEdDelete}};
    for (const auto& [w, id] : ids) kzui::set_control_id(w, id);

    auto* fields = new QGridLayout;
    const std::pair<QString, QWidget*> rows[] = {{tr2("ﾀｲﾄﾙ(&T):", "&Title:"), title_},
                                                 {tr2("ﾌﾟﾛｸﾞﾗﾑ名(&N):", "Program &name:"), program_},
                                                 {tr2("ｵﾌﾟｼｮﾝ(&O):", "&Options:"), options_},
                                                 {tr2("実行ﾃﾞｨﾚｸﾄﾘ(&I):", "Run &in directory:"), directory_}};
    int r = 0;
    for (const auto& [text, edit] : rows) {
      auto* l = new QLabel(text, this);
      l->setBuddy(edit);
      fields->addWidget(l, r, 0);
      fields->addWidget(edit, r, 1);
      ++r;
    }
    fields->addWidget(program_browse, 1, 2);
    fields->addWidget(directory_browse, 3, 2);
    auto* macros = new QGroupBox(tr2("ﾏｸﾛ記述", "Macros"), this);
    auto* macro_grid = new QGridLayout(macros);
    const char* const kMacros[] = {"%% = %", "%f = Filename", "%l = Line Number", "%x = Project Path"};
    for (int i = 0; i < 4; ++i) macro_grid->addWidget(new QLabel(QString::fromLatin1(kMacros[i]), macros), i / 2, i % 2);
    auto* list_label = new QLabel(tr2("ｴﾃﾞｨﾀﾘｽﾄ(&L):", "Editor &list:"), this);
    list_label->setBuddy(list_);
    auto* chosen_label = new QLabel(tr2("使用するｴﾃﾞｨﾀ:(&A):", "Editor in &use:"), this);
    chosen_label->setBuddy(chosen_);
    auto* left = new QVBoxLayout;
    left->addWidget(list_label);
    left->addWidget(list_, 1);
    left->addWidget(chosen_label);
    left->addWidget(chosen_);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(set_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(macros);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 2);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(ok_cancel_row(this, tr2("ｷｬﾝｾﾙ", "Cancel")));
    resize(680, 330);

    connect(list_, &QListWidget::currentRowChanged, this, [this] { show_selection(); });
    // activated is emitted when the user picks an item and not for setCurrentIndex(), so
    // show_selection() can restore the box without changing chosen_index_.
    connect(chosen_, qOverload<int>(&QComboBox::activated), this, [this](int i) { chosen_index_ = i; });
    connect(set_, &QPushButton::clicked, this, [this] { on_set(); });
    connect(delete_, &QPushButton::clicked, this, [this] { on_delete(); });
    // The title has its own handler because the standard editor's title locks the other three
    // fields; it ends in update_buttons() like the rest.
    connect(title_, &QLineEdit::textChanged, this, [this] { title_changed(); });
    connect(program_, &QLineEdit::textChanged, this, [this] { update_buttons(); });
    connect(options_, &QLineEdit::textChanged, this, [this] { update_buttons(); });
    connect(program_browse, &QPushButton::clicked, this, [this] { browse_program(); });
    connect(directory_browse, &QPushButton::clicked, this, [this] { browse_directory(); });
    for (QWidget* w : std::initializer_list<QWidget*>{title_, program_, options_, directory_, list_, chosen_})
      w->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The editor box counts on losing the focus as well as on gaining it, and OK becomes the
    // default either way. If the focus goes on to an edit, that edit's FocusIn arrives afterwards
    // and makes Set the default.
    if (event->type() == QEvent::FocusIn || (watched == chosen_ && event->type() == QEvent::FocusOut)) {
      const bool edit = watched != list_ && watched != chosen_;
      set_->setDefault(edit);
      ok_button()->setDefault(!edit);
    }
    return kzui::Dialog::eventFilter(watched, event);
  }

  bool on_init_dialog() override {
    title_->setMaxLength(255);
    program_->setMaxLength(259);
    options_->setMaxLength(255);
    directory_->setMaxLength(259);
    // The standard editor is put in front of the loaded ones and has no program, options or
    // directory. It is not one of the loaded records, so on_ok() has to leave it out again.
    entries_.push_back({::kzprjmod::stored(standard_), "", "", ""});
    list_->addItem(standard_);
    chosen_->addItem(standard_);
    intptr_t at = GetFirstEditorPosition();
    EditorInfoRecord r{};
    auto text = [](const char* t) { return std::string(t ? t : ""); };
    while (at && GetNextEditorInfo(&at, &r)) {
      entries_.push_back({text(r.Title), text(r.Name), text(r.Option), text(r.Directory)});
      list_->addItem(::kzprjmod::shown(entries_.back().title));
      chosen_->addItem(::kzprjmod::shown(entries_.back().title));
      // The entry was appended just above, so its index is the size less one: the second external
      // editor makes the size 3 and gets index 2. If no record is marked current, the index stays
      // 0, the standard editor.
      if (r.current) chosen_index_ = static_cast<int>(entries_.size()) - 1;
    }
    // No editor is selected on opening; show_selection() then empties the fields and puts the
    // editor box on chosen_index_, which the loop may have changed.
    list_->setCurrentRow(-1);
    show_selection();
    title_->setFocus();
    kzui::Dialog::on_init_dialog();
    return false;
  }

  // OK: every editor but the standard one, the chosen one marked current.
  void on_ok() override {
    std::vector<EditorInfoRecord> records;
    // Starts at 1 to skip the standard editor. If that one is in use, chosen_index_ is 0 and no
    // record is marked current, which on_init_dialog() reads back as the standard editor.
    for (size_t i = 1; i < entries_.size(); ++i) {
      // This has to be a reference: the records keep pointers to the entry's strings until the
      // call after the loop, and those of a local copy would be gone by then.
      const EditorEntry& e = entries_[i];
      records.push_back({static_cast<int>(i) == chosen_index_ ? 1 : 0, e.title.c_str(), e.program.c_str(),
                         e.options.c_str(), e.directory.c_str()});
    }
    ReplaceEditorList(records);
    kzui::Dialog::on_ok();
  }

 private:
  int selected() const {
    const int r = list_->currentRow();
    return r >= 0 && list_->item(r)->isSelected() ? r : -1;
  }
  int find_title(const QString& title) const {
    for (int i = 0; i < list_->count(); ++i)
      if (kzopt::EqualNoCase(::kzprjmod::stored(list_->item(i)->text()), ::kzprjmod::stored(title))) return i;
    return -1;
  }
  void update_buttons() {
    // Options are required here along with title and program. The count includes the standard
    // editor, so Set is off from 31 external editors on.
    set_->setEnabled(!title_->text().isEmpty() && !program_->text().isEmpty() && !options_->text().isEmpty() &&
                     list_->count() < 32);
    // Row 0 is the standard editor, which cannot be deleted, so the test is for a row above 0 and
    // not just for a selection.
    delete_->setEnabled(selected() > 0);
  }
  void title_changed() {
    const bool standard = title_->text() == standard_;
    // The standard title empties the other fields and makes them read-only, which also disables
    // Set, since it needs a program and options. With a different title they can be edited again.
    for (QLineEdit* e : {program_, options_, directory_}) {
      e->setReadOnly(standard);
      if (standard) e->clear();
    }
    update_buttons();
  }
  void show_selection() {
    // Puts the box back on the editor in use after items were added, renamed or removed. Callers
    // that change chosen_index_ have to do so before they call select().
    chosen_->setCurrentIndex(chosen_index_);
    const int row = selected();
    if (row < 0) {
      for (QLineEdit* e : {title_, program_, options_, directory_}) e->clear();
    } else {
      const EditorEntry& e = entries_[static_cast<size_t>(row)];
      // Setting the title runs title_changed(), which locks the fields for the standard editor and
      // unlocks them for the others. The fields are filled after that.
      title_->setText(list_->item(row)->text());
      program_->setText(::kzprjmod::shown(e.program));
      options_->setText(::kzprjmod::shown(e.options));
      directory_->setText(::kzprjmod::shown(e.directory));
    }
    update_buttons();
  }
  void select(int row) {
    list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    show_selection();
  }

  void browse_program() {
    kzui::FileDialogRequest q;
    q.title = tr2("ｴﾃﾞｨﾀの設定", "Editor Settings");
    q.filter = tr2("すべて(*)|*||", "All files (*)|*||");
    const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, q);
    if (!res.ok || res.paths.isEmpty()) return;
    const QString path = res.paths.front();
    const int slash = static_cast<int>(path.lastIndexOf('/'));
    // A title still naming the standard editor counts as unset and gives way to the program's
    // name. The change runs title_changed(), which makes the other fields editable. For
    // "/usr/bin/vi" the title becomes "vi" and an empty directory becomes "/usr/bin".
    if (title_->text().isEmpty() || title_->text() == standard_) PutWhole(title_, path.mid(slash + 1));
    PutWhole(program_, path);
    if (directory_->text().isEmpty() && slash > 0) PutWhole(directory_, path.left(slash));
  }
  void browse_directory() {
    const auto folder =
        kzui::common_dialogs().choose_folder(this, tr2("ｴﾃﾞｨﾀの設定", "Editor Settings"), directory_->text());
    if (!folder) return;
    // A directory belongs to an external editor, so the standard title is removed. The title is
    // then empty, and Set stays disabled until one is entered.
    if (title_->text() == standard_) title_->clear();
    for (QLineEdit* e : {program_, options_, directory_}) e->setReadOnly(false);
    PutWhole(directory_, *folder);
  }

  // Returns 0 for a new editor and 1 for replacing the one at same; other values are refusals,
  // which on_set() does not tell apart. Nothing is changed here, so a refusal at a later step
  // leaves the list as it was.
  int validate(const EditorEntry& e, int& same) {
    same = -1;
    const auto length = [](const std::string& t) { return static_cast<size_t>(::kzprjmod::shown(t).size()); };
    if (e.title.empty()) return svc::Message(8233, "E4780W: ﾀｲﾄﾙを指定してください。", "", 0), 10;
    if (length(e.title) > 255) return svc::Message(8248, "E4795W: ﾀｲﾄﾙが長すぎます。", "", 0), 14;
    if (e.program.empty()) return svc::Message(8234, "E4781W: ﾌﾟﾛｸﾞﾗﾑ名を指定してください。", "", 0), 11;
    if (length(e.program) > 259) return svc::Message(8249, "E4796W: ﾌﾟﾛｸﾞﾗﾑ名が長すぎます。", "", 0), 15;
    if (e.options.empty()) return svc::Message(8235, "E4782W: ｵﾌﾟｼｮﾝを指定してください。", "", 0), 12;
    if (length(e.options) > 255) return svc::Message(8250, "E4797W: ｵﾌﾟｼｮﾝが長すぎます。", "", 0), 16;
    if (length(e.directory) > 259) return svc::Message(8251, "E4798W: 実行ﾃﾞｨﾚｸﾄﾘが長すぎます。", "", 0), 17;
    // A match asks before anything is replaced, and same is set on Yes alone; the checks that
    // follow can still refuse the entry.
    if (const int at = find_title(::kzprjmod::shown(e.title)); at >= 0) {
      if (svc::Message(8236, "E4783W: 同じ名前のﾀｲﾄﾙが登録されています。内容を変更しますか?", "\r\n" + e.title,
                       kzprj::kMbYesNo) != kzprj::kIdYes)
        return 2;
      same = at;
    }
    if (!kzprj::CheckModelEditorOptions(e.options)) return 20;
    // 0 refuses the directory, and 2 leads to the CheckRunDirectory() step below. That step is
    // last, so its question does not come up for an entry refused earlier.
    const int dir_check = kzprj::CheckModelEditorDirectory(e.directory);
    if (!dir_check) return 21;
    if (!ProgramFound(e.program) &&
        svc::Message(8245, "E4792W: ﾌﾟﾛｸﾞﾗﾑが存在しません。ﾘｽﾄに登録しますか?", "\r\n" + e.program,
                     kzprj::kMbYesNo) != kzprj::kIdYes)
      return 3;
    if (dir_check == 2 && !CheckRunDirectory(e.directory, 8247, "E4794W: ﾃﾞｨﾚｸﾄﾘが存在しません。作成しますか?"))
      return 20;
    return same >= 0 ? 1 : 0;
  }

  void on_set() {
    if (!set_->isEnabled()) return;
    const EditorEntry e{::kzprjmod::stored(title_->text()), ::kzprjmod::stored(program_->text()),
                        ::kzprjmod::stored(options_->text()), ::kzprjmod::stored(directory_->text())};
    // The title of the editor in use is noted before the lists change, so that it can be looked up
    // again afterwards.
    const QString chosen_title = chosen_->itemText(chosen_index_);
    int same = -1;
    const int r = validate(e, same);
    if (r == 0) {
      // The new editor goes last; the standard editor stays first.
      entries_.push_back(e);
      list_->addItem(::kzprjmod::shown(e.title));
      chosen_->addItem(::kzprjmod::shown(e.title));
      const int at = find_title(chosen_title);
      // If the title is no longer found, the standard editor at index 0 becomes the one in use.
      // This has to precede select(), which sets the box from chosen_index_.
      chosen_index_ = at < 0 ? 0 : at;
      select(list_->count() - 1);
    } else if (r == 1) {
      entries_[static_cast<size_t>(same)] = e;
      // The list and the editor box both get the new spelling of the title at the same index.
      // chosen_index_ needs no change, as no row has moved.
      list_->item(same)->setText(::kzprjmod::shown(e.title));
      chosen_->setItemText(same, ::kzprjmod::shown(e.title));
      select(same);
    }
    update_buttons();
  }

  void on_delete() {
    // Read before the removal, because afterwards the same index may stand for a different editor.
    const QString chosen_title = chosen_->itemText(chosen_index_);
    const int row = selected();
    // The cast to void drops the message's result, which lets the function show it and leave in
    // one statement.
    if (row < 0) return void(svc::Message(8243, "E4790W: ﾘｽﾄのｴﾃﾞｨﾀが選択されていません。", "", 0));
    if (row == 0) return void(svc::Message(8244, "E4791W: 標準ｴﾃﾞｨﾀは削除・変更できません。", "", 0));
    entries_.erase(entries_.begin() + row);
    delete list_->takeItem(row);
    chosen_->removeItem(row);
    const int at = find_title(chosen_title);
    // With index 3 in use, deleting row 1 moves that editor to index 2, where the search finds it.
    // Deleting the editor in use itself finds nothing and falls back to 0, the standard editor.
    chosen_index_ = at < 0 ? 0 : at;
    // Row 0 cannot get this far, so at least the standard editor is left and there is a row to
    // select. Deleting row 2 of 3 selects row 1.
    select(row < list_->count() ? row : list_->count() - 1);
    title_->setFocus();
    update_buttons();
  }

  QString standard_;
  std::vector<EditorEntry> entries_;
  // Index of the editor in use, valid for entries_, list_ and chosen_ alike. It is independent of
  // the row selected for editing, and 0 means the standard editor.
  int chosen_index_ = 0;
  QListWidget* list_ = nullptr;
  QComboBox* chosen_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* program_ = nullptr;
  QLineEdit* options_ = nullptr;
  QLineEdit* directory_ = nullptr;
  QPushButton* set_ = nullptr;
  QPushButton* delete_ = nullptr;
};

// Dialog 5200 before a Tools entry that asks for its additional option.
[[maybe_unused]] const bool kToolParamHooked =
    (Seams().ask_tool_parameter =
         [](const std::string& command_line, std::string& parameter) {
           CManGuiToolParam dialog(command_line, parameter);
           // Returns 1 for OK and 2 for any other ending. parameter receives the edited text from
           // on_ok() and on_cancel() alike, so the caller has to go by the number and not by
           // whether the text changed.
           return dialog.do_modal() == kzui::kIdOk ? 1 : 2;
         },
     true);
}  // namespace

}  // namespace kzprjmod

// Tools > Error Jump: the error-jump syntax dialog over the settings' list.
PRJ_API void YciManSetErrorJump() {
  // The result of do_modal() is not needed, because on_ok() has already replaced the settings'
  // list by the time it returns.
  kzprjmod::CManGuiErrJumpDlg dialog;
  dialog.do_modal();
}

// Tools > Editor: the external editor list and the editor in use.
PRJ_API void YciManSetEditor() {
  // The dialog lives for this one call, so each opening loads the editors and the one in use
  // afresh.
  kzprjmod::CManGuiEditor dialog;
  dialog.do_modal();
}

// Tools > Customize: the tool list dialog over the Tools menu's entries.
PRJ_API void YciManSetTool() {
  // Starts from the current tool list at each call; edits not confirmed with OK vanish with this
  // object.
  kzprjmod::CManGuiTool dialog;
  dialog.do_modal();
}
