// The settings-list dialogs of the Tools menu's setup: the error-jump
// syntaxes (5204). Each edits a copy of the manager settings' list and
// hands it back on OK; Cancel leaves the settings as they were.
#include <QCheckBox>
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

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "dialog_rows.h"
#include "kzopt/errjump.h"
#include "kzprj/message.h"
#include "kzprjmod/records.h"
#include "kzprjmod/services.h"
#include "kzui/dialog.h"
#include "svc_common.h"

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

// A text cut to keep of its first characters and "..", when longer than
// limit (counted in the stored code page's characters).
std::string cut(const std::string& text, size_t limit, size_t keep) {
  const QString s = ::kzprjmod::shown(text);
  if (static_cast<size_t>(s.size()) <= limit) return text;
  return ::kzprjmod::stored(s.left(static_cast<int>(keep))) + "..";
}

// ---- Error-jump syntaxes (5204) -------------------------------------------------------

enum : int {
  kJumpSyntax = 5442, kJumpComment = 5441, kJumpSet = 5436, kJumpList = 5443, kJumpDelete = 5438,
  kJumpUp = 5440, kJumpDown = 5439, kJumpApply = 5437, kJumpHelpGroup = 5445, kJumpHelp = 5446,
};
constexpr size_t kMaxJumpEntries = 32;
constexpr int kMaxJumpText = 255;

struct JumpEntry {
  std::string syntax, comment, kind;
};

// "%-7s%-25s%-12s" over the kind and a blank, the syntax and " //" with
// the comment; a syntax over 25 characters and a comment over 10 are cut.
std::string JumpLine(const JumpEntry& e) {
  char line[260];
  const std::string kind = e.kind + " ";
  const std::string syntax = cut(e.syntax, 25, 23);
  const std::string comment = " //" + cut(e.comment, 10, 8);
  std::snprintf(line, sizeof line, "%-7s%-25s%-12s", kind.c_str(), syntax.c_str(), comment.c_str());
  return line;
}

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

    connect(list_, &QListWidget::currentRowChanged, this, [this] {
      show_selection();
      update_buttons();
    });
    connect(set_, &QPushButton::clicked, this, [this] { on_set(); });
    connect(delete_, &QPushButton::clicked, this, [this] { on_delete(); });
    connect(up_, &QPushButton::clicked, this, [this] { on_move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { on_move(1); });
    connect(apply_, &QCheckBox::clicked, this, [this] { on_apply(); });
    connect(syntax_, &QLineEdit::textChanged, this, [this] { update_buttons(); });
    // Enter in an edit is Set, in the list OK: the default button follows the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{syntax_, comment_, list_}) w->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      const bool edit = watched == syntax_ || watched == comment_;
      set_->setDefault(edit);
      ok_button()->setDefault(!edit);
    }
    return kzui::Dialog::eventFilter(watched, event);
  }

  bool on_init_dialog() override {
    syntax_->setMaxLength(kMaxJumpText);
    comment_->setMaxLength(kMaxJumpText);
    list_->setFont(column_font());
    intptr_t at = ErrJumpListGetFirst();
    ErrJumpRecord r{};
    while (at && ErrJumpListGetNext(&at, &r)) {
      entries_.push_back({r.syntax ? r.syntax : "", r.comment ? r.comment : "", r.kind ? r.kind : ""});
      list_->addItem(::kzprjmod::shown(JumpLine(entries_.back())));
    }
    list_->setCurrentRow(-1);
    apply_->setChecked(false);
    update_buttons();
    syntax_->setFocus();
    kzui::Dialog::on_init_dialog();
    return false;  // the focus is set here
  }

  // OK: the settings' list replaced by the dialog's, in order.
  void on_ok() override {
    ErrJumpListClear();
    for (const JumpEntry& e : entries_) {
      const ErrJumpRecord r{e.syntax.c_str(), e.comment.c_str(), e.kind.c_str()};
      ErrJumpListAdd(&r);
    }
    kzui::Dialog::on_ok();
  }

 private:
  int selected() const {
    const int r = list_->currentRow();
    return r >= 0 && list_->item(r)->isSelected() ? r : -1;
  }
  bool system_entry(int row) const { return row >= 0 && entries_[static_cast<size_t>(row)].kind == "SYSTEM"; }
  void refresh_line(int row) { list_->item(row)->setText(::kzprjmod::shown(JumpLine(entries_[static_cast<size_t>(row)]))); }
  void select(int row) {
    list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    show_selection();
  }

  void update_buttons() {
    const int row = selected();
    set_->setEnabled(!syntax_->text().isEmpty() && entries_.size() < kMaxJumpEntries);
    const bool any = row >= 0;
    delete_->setEnabled(any && !system_entry(row));
    apply_->setEnabled(any && !system_entry(row));
    up_->setEnabled(any && row > 0);
    down_->setEnabled(any && row + 1 < list_->count());
  }

  void show_selection() {
    const int row = selected();
    if (row < 0) {
      syntax_->clear();
      comment_->clear();
      apply_->setChecked(false);
      return;
    }
    const JumpEntry& e = entries_[static_cast<size_t>(row)];
    syntax_->setText(::kzprjmod::shown(e.syntax));
    comment_->setText(::kzprjmod::shown(e.comment));
    apply_->setEnabled(e.kind != "SYSTEM");
    apply_->setChecked(e.kind == "ON");
  }

  // The checks of Set, in order; the row of the entry to update, -1 for a
  // new one, or -2 when refused.
  int validate(const std::string& syntax, const std::string& comment) {
    if (syntax.empty()) return svc::Message(8222, "E4769W: 構文を指定してください。", "", 0), -2;
    if (::kzprjmod::shown(syntax).size() > kMaxJumpText) return svc::Message(8224, "E4771W: 構文が長すぎます。", "", 0), -2;
    if (::kzprjmod::shown(comment).size() > kMaxJumpText) return svc::Message(8225, "E4772W: ｺﾒﾝﾄが長すぎます。", "", 0), -2;
    if (!kzopt::CheckErrJumpSyntax(syntax)) return -2;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].syntax != syntax) continue;
      if (entries_[i].kind == "SYSTEM")
        return svc::Message(8227, "E4774W: 同じ構文がSYSTEMとして登録されているため変更できません。", "", 0), -2;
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
      entries_.push_back({syntax, comment, "ON"});
      list_->addItem(::kzprjmod::shown(JumpLine(entries_.back())));
      select(list_->count() - 1);
    } else {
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
    delete list_->takeItem(row);
    if (list_->count()) select(row < list_->count() ? row : list_->count() - 1);
    else show_selection();
    syntax_->setFocus();
    update_buttons();
  }

  void on_move(int by) {
    const int row = selected(), to = row + by;
    if (row < 0 || to < 0 || to >= list_->count()) return;
    std::swap(entries_[static_cast<size_t>(row)], entries_[static_cast<size_t>(to)]);
    refresh_line(row);
    refresh_line(to);
    select(to);
    update_buttons();
    QPushButton* used = by < 0 ? up_ : down_;
    QPushButton* other = by < 0 ? down_ : up_;
    if (!used->isEnabled()) {
      other->setFocus();
      other->setDefault(true);
    }
  }

  void on_apply() {
    const int row = selected();
    if (row < 0 || system_entry(row)) return;
    entries_[static_cast<size_t>(row)].kind = apply_->isChecked() ? "ON" : "OFF";
    refresh_line(row);
    select(row);
  }

  std::vector<JumpEntry> entries_;
  QLineEdit* syntax_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* set_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QCheckBox* apply_ = nullptr;
};

}  // namespace

}  // namespace kzprjmod

// Tools > Error Jump: the error-jump syntax dialog over the settings' list.
PRJ_API void YciManSetErrorJump() {
  kzprjmod::CManGuiErrJumpDlg dialog;
  dialog.do_modal();
}
