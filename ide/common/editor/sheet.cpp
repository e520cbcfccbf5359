// The editor option sheet (8022: display page 4306, colour and keyword page
// 4313) and the keyword list dialog (4314).
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "bars/cmndlg.h"
#include "bars/propsheet.h"
#include "cmnmod.h"
#include "editor/docs.h"
#include "editor/find.h"
#include "editor/store.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "kzui/sheet.h"

namespace kzcmn {

namespace {


// With no manage module both tests answer false, so the Japanese-only and C++-only controls are
// left out or hidden rather than a null pointer being read.
bool japanese() { return module().manage && module().manage->languageId == 0x11; }
bool cpp_mode() { return module().manage && module().manage->cppMode; }

CColorButton* colour_button(QWidget* parent, int id, uint32_t colour) {
  auto* b = new CColorButton(parent);
  kzui::set_control_id(b, id);
  b->color = colour;
  b->setFixedSize(40, 22);
  // The picked colour lives only in the button until a page's on_apply reads it back by control
  // id. An empty result from the chooser leaves the old colour standing.
  QObject::connect(b, &QPushButton::clicked, b, [b] {
    if (auto c = kzui::common_dialogs().choose_colour(b, b->color)) {
      b->color = *c;
      b->update();
    }
  });
  return b;
}

// The module-wide pending font of the display page.
struct PendingFont {
  std::string face;
  // Held in whole units, while the font dialog works in tenths.
  int32_t size = 0;
};
PendingFont& pending_font() {
  // One instance serves every option sheet, so the page constructor has to seed it afresh;
  // otherwise a font picked in a cancelled sheet would turn up in the next one.
  static PendingFont f;
  return f;
}
// The module-wide pending keyword locations (folder, file) per store kind.
std::pair<std::string, std::string>* pending_keywords() {
  // Indexed by store kind, not by combo row, so callers holding a combo entry's data must pass it
  // through store_kind first.
  static std::pair<std::string, std::string> p[4];
  return p;
}

// Shows the store's fonts, colours, tab size and flags, and writes them back only in on_apply.
// Until then each edit rests in its own widget, except the font, which waits in pending_font.
class DisplayPage : public kzui::PropertyPage {
 public:
  explicit DisplayPage(CYiiEdDataBase& s) : PropertyPage(text(4306)), store_(s) {
    setObjectName("4306");
    pending_font() = {s.GetFontName(), s.GetFontSize()};
    auto* grid = new QGridLayout(this);
    list_ = new QListWidget(this);
    kzui::set_control_id(list_, 4410);
    grid->addWidget(list_, 0, 0, 6, 1);
    auto* label = new QLabel(text(cpp_mode() ? 8073 : 8072), this);
    kzui::set_control_id(label, 4417);
    const std::pair<int, int> buttons[] = {{4419, kTagCol}, {4420, kErrCol}, {4421, kCColor}, {4422, kASMColor}};
    // The third entry is a placeholder: that row takes the label made above, whose text depends on
    // C++ mode and which carries a control id of its own.
    const uint32_t labels[] = {8916, 8917, 0, 8918};
    int row = 0;
    for (size_t i = 0; i < 4; ++i) {
      grid->addWidget(i == 2 ? label : new QLabel(text(labels[i]), this), row, 1);
      grid->addWidget(colour_button(this, buttons[i].first, static_cast<uint32_t>(s.Get(buttons[i].second))), row++, 2);
    }
    grid->addWidget(new QLabel(text(8919), this), row, 1);
    tab_ = new QLineEdit(QString::number(s.Get(kTabNum)), this);
    kzui::set_control_id(tab_, 4413);
    grid->addWidget(tab_, row++, 2);
    auto* font = new QPushButton(text(4414), this);
    kzui::set_control_id(font, 4414);
    grid->addWidget(font, row, 1, 1, 2);
    connect(font, &QPushButton::clicked, this, [this] {
      // The store's size is scaled to tenths for the dialog and back on OK, so 12 goes in as 120.
      // The integer division drops any fraction: 105 tenths are kept as 10.
      CmnLogFont f{local(store_.GetFontName()), store_.GetFontSize() * 10};
      CYciCmnFontDialog d(f, 0x01004101, this);
      if (d.DoModal() == kzui::kIdOk) pending_font() = {bytes(f.face), f.tenths / 10};
    });
    // The flags in list order; Space only in Japanese, CPPHilite only in C++ mode.
    const std::pair<uint32_t, int> items[] = {{8023, kRet},       {8024, kTab},        {8025, kEOF},
                                              {8026, kNumber},    {8027, kSpace},      {8028, kRuler},
                                              {8029, kAutoIndent}, {8030, kCHilite},   {8070, kCPPHilite},
                                              {8031, kASMHilite}, {8038, kREMHilite}, {8082, kEXTHilite}};
    for (auto [str, flag] : items) {
      // A skipped flag enters neither the list nor flags_, which keeps row i and flags_[i] in
      // step. With both Space and CPPHilite left out, kASMHilite moves from row 9 to row 7 in
      // each.
      if (flag == kSpace && !japanese()) continue;
      if (flag == kCPPHilite && !cpp_mode()) continue;
      auto* it = new QListWidgetItem(text(str), list_);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(s.Get(flag) ? Qt::Checked : Qt::Unchecked);
      flags_.push_back(flag);
    }
    // Connected after the list is filled, because setting the first check states also raises
    // itemChanged and would mark an untouched page as modified.
    connect(list_, &QListWidget::itemChanged, this, [this] { set_modified(); });
  }

  // The tab size is checked before anything is stored, so a refused value leaves the store wholly
  // unchanged. " 8 " is accepted after trimming; an empty field, "abc", 0 and 33 are refused.
  bool on_apply() override {
    bool ok = false;
    const int tab = tab_->text().trimmed().toInt(&ok);
    if (!ok || tab < 1 || tab > 32) {
      kzui::message_box(text(8920), QString(), kzui::kMbOk | kzui::kMbIconExclamation, this);
      tab_->setFocus();
      tab_->selectAll();
      return false;
    }
    store_.SetFont(pending_font().face, pending_font().size);
    const std::pair<int, int> buttons[] = {{4419, kTagCol}, {4420, kErrCol}, {4421, kCColor}, {4422, kASMColor}};
    // The ids must stay the same as those given to the buttons in the constructor, since they are
    // the only link from an option to its button.
    for (auto [id, opt] : buttons)
      store_.Set(opt, static_cast<int32_t>(kzui::find_control_as<CColorButton>(this, id)->color));
    store_.Set(kTabNum, tab);
    for (size_t i = 0; i < flags_.size(); ++i)
      store_.Set(flags_[i], list_->item(static_cast<int>(i))->checkState() == Qt::Checked ? 1 : 0);
    // Comes after the last Set, so that open editors are given the complete new settings.
    apply_options_to_all();
    return true;
  }

 private:
  CYiiEdDataBase& store_;
  QListWidget* list_;
  QLineEdit* tab_;
  std::vector<int> flags_;
};

// The store kind of a combo entry's data (0 C, 1 asm, 2 C++, 3 user).
int store_kind(int data) { return data == 0 ? kKwC : data == 1 ? kKwAsm : data == 2 ? kKwCpp : kKwExt; }

// Edits the syntax colours and one keyword file location per kind. A single path box serves all
// kinds: KindChanged swaps locations between the box and pending_keywords, and on_apply copies the
// pending set to the store.
class KeywordPage : public kzui::PropertyPage {
 public:
  explicit KeywordPage(CYiiEdDataBase& s) : PropertyPage(text(4313)), store_(s) {
    setObjectName("4313");
    auto* grid = new QGridLayout(this);
    const std::tuple<int, int, uint32_t> buttons[] = {
        {4493, kRemCol, 8921}, {4488, kRetCol, 8922}, {4489, kTabCol, 8923}, {4491, kZspcCol, 8924}, {4514, kEXTColor, 8925}};
    int row = 0;
    for (auto [id, opt, str] : buttons) {
      auto* l = new QLabel(text(str), this);
      auto* b = colour_button(this, id, static_cast<uint32_t>(s.Get(opt)));
      if (id == 4491) {
        kzui::set_control_id(l, 4490);
        // Outside Japanese the label and button still exist but stay hidden, and on_apply then
        // leaves kZspcCol alone.
        l->setVisible(japanese());
        b->setVisible(japanese());
      }
      grid->addWidget(l, row, 0);
      grid->addWidget(b, row++, 1);
    }
    // Reloading all four kinds from the store discards whatever an earlier, cancelled sheet left
    // pending.
    for (int k = 0; k < 4; ++k) pending_keywords()[k] = {s.KeywordFolder(k), s.KeywordFile(k)};
    kind_ = new QComboBox(this);
    kzui::set_control_id(kind_, 4501);
    kind_->addItem(QStringLiteral("C Keyword"), 0);
    kind_->addItem(QStringLiteral("Asm Keyword"), 1);
    // The number with each entry, not its row, identifies the kind. Without C++ mode the user
    // entry sits in row 2 but still carries 3.
    if (cpp_mode()) kind_->addItem(QStringLiteral("C++ Keyword"), 2);
    kind_->addItem(QStringLiteral("User Keyword"), 3);
    grid->addWidget(kind_, row++, 0, 1, 2);
    file_ = new QLineEdit(this);
    kzui::set_control_id(file_, 4498);
    file_->setReadOnly(true);
    file_->setTextMargins(3, 0, 3, 0);
    grid->addWidget(file_, row, 0);
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    kzui::set_control_id(choose, 4499);
    grid->addWidget(choose, row++, 1);
    if (!s.ExtKeywords()) {
      choose->setEnabled(false);
      choose->hide();
    }
    auto* details = new QPushButton(text(4500), this);
    kzui::set_control_id(details, 4500);
    grid->addWidget(details, row, 0, 1, 2);
    // Adding the first combo entry changes the current index, so this is connected only once file_
    // exists and the combo is filled. The direct call below then does the first fill.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    connect(choose, &QPushButton::clicked, this, [this] { Choose(); });
    connect(details, &QPushButton::clicked, this, [this] { Details(); });
    KindChanged();
  }

  void KindChanged() {
    // Saves the box under the kind being left before it is overwritten. On the first call
    // currentKind_ is -1, so the still empty box does not wipe the location loaded from the store.
    if (currentKind_ >= 0) pending_keywords()[store_kind(currentKind_)] = split(bytes(file_->text()));
    const int data = kind_->currentData().toInt();
    const auto& p = pending_keywords()[store_kind(data)];
    // Adds a slash only where one is needed: folder "a/b" and file "c.txt" give "a/b/c.txt".
    // Splitting that later yields "a/b/", so a pending folder gains its trailing slash once it has
    // passed through the box.
    const std::string joined = p.first.empty() || p.first.back() == '/' ? p.first + p.second : p.first + "/" + p.second;
    file_->setText(local(joined));
    currentKind_ = data;
  }

  // The slash stays with the folder, so "/a/b.txt" becomes "/a/" and "b.txt". A bare "b.txt" gets
  // an empty folder, and joining the two parts restores the path in either case.
  static std::pair<std::string, std::string> split(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
  }

  void Choose() {
    const auto& p = pending_keywords()[store_kind(kind_->currentData().toInt())];
    kzui::FileDialogRequest r;
    r.open = true;
    r.default_ext = "txt";
    r.filter = QStringLiteral("Keyword Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    r.folder = local(p.first);
    r.file_name = local(p.second);
    const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
    if (!res.ok || res.paths.isEmpty()) return;
    const std::string path = bytes(res.paths.front());
    std::ifstream in(path, std::ios::binary);
    std::string first;
    // Only a file that opens has its heading checked; a path that cannot be read is taken as it
    // stands.
    if (in) {
      std::getline(in, first);
      // Binary mode keeps the carriage return of a CRLF line, which would make the comparison with
      // the heading fail.
      if (!first.empty() && first.back() == '\r') first.pop_back();
      if (first != "[YiiEd EXTENDED KEYWORD_FILE]") {
        kzui::message_box(QStringLiteral("Illegal format type"), QStringLiteral("Error"),
                          kzui::kMbOk | kzui::kMbIconStop, this);
        return;
      }
    }
    file_->setText(local(path));
    pending_keywords()[store_kind(kind_->currentData().toInt())] = split(path);
  }

  void Details() {
    const int kind = kind_->currentIndex() < 0 ? -1 : kind_->currentData().toInt();
    // The list dialog saves the keyword file on its own OK, so cancelling the option sheet
    // afterwards does not undo those edits.
    run_keyword_dialog(bytes(file_->text().trimmed()), kind, store_.ExtKeywords());
  }

  bool on_apply() override {
    // Reselecting the same kind moves the path now in the box into the pending set, so the loop
    // below stores what is shown.
    KindChanged();
    for (int k = 0; k < 4; ++k) {
      store_.SetKeywordFolder(k, pending_keywords()[k].first);
      store_.SetKeywordFile(k, pending_keywords()[k].second);
    }
    const std::pair<int, int> buttons[] = {{4493, kRemCol}, {4488, kRetCol}, {4489, kTabCol}, {4514, kEXTColor}};
    for (auto [id, opt] : buttons)
      store_.Set(opt, static_cast<int32_t>(kzui::find_control_as<CColorButton>(this, id)->color));
    if (japanese()) store_.Set(kZspcCol, static_cast<int32_t>(kzui::find_control_as<CColorButton>(this, 4491)->color));
    apply_options_to_all();
    return true;
  }

 private:
  CYiiEdDataBase& store_;
  QComboBox* kind_;
  QLineEdit* file_;
  int currentKind_ = -1;
};

// ---- keyword list (4314)

class KeywordListDialog : public QDialog {
 public:
  // The kind is the combo's data number (0 to 3), or -1 for none, in which case the button that
  // loads the built-in words is disabled.
  KeywordListDialog(std::string path, int kind, bool extended, QWidget* parent)
      : QDialog(parent), path_(std::move(path)), kind_(kind), extended_(extended) {
    setObjectName("4314");
    setWindowTitle(text(4314));
    auto* grid = new QGridLayout(this);
    list_ = new QListWidget(this);
    kzui::set_control_id(list_, 4494);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    list_->installEventFilter(this);
    grid->addWidget(list_, 0, 0, 5, 1);
    edit_ = new QLineEdit(this);
    kzui::set_control_id(edit_, 4495);
    edit_->installEventFilter(this);
    grid->addWidget(edit_, 5, 0);
    const std::pair<int, uint32_t> buttons[] = {{4496, 4496}, {4497, 4497}, {4518, 4518}, {kzui::kIdOk, 8096},
                                                {kzui::kIdCancel, 8097}};
    int row = 0;
    for (auto [id, str] : buttons) {
      auto* b = new QPushButton(text(str), this);
      kzui::set_control_id(b, id);
      // Otherwise Enter in the edit field could press one of these buttons, as QDialog does with
      // auto-default ones.
      b->setAutoDefault(false);
      grid->addWidget(b, row++, 1);
      // The init-capture makes a plain copy, since C++17 does not let a lambda capture a
      // structured binding directly.
      connect(b, &QPushButton::clicked, this, [this, id = id] { Button(id); });
    }
    // A person's own copy of a tool root's file is the one edited.
    const std::string own = person_keyword_path(path_);
    // The own copy is used only if it can be opened; until one has been saved, the words come from
    // path_ itself.
    for (const std::string& w : load_keywords(std::ifstream(own) ? own : path_, extended_)) Append(w);
    if (kind_ < 0) kzui::find_control(this, 4518)->setEnabled(false);
  }

  void Append(const std::string& w) {
    auto* it = new QListWidgetItem(local(w), list_);
    it->setFlags(it->flags() | Qt::ItemIsEditable);
  }

  void Button(int id) {
    if (id == 4496) {
      const QString t = edit_->text().trimmed();
      if (t.isEmpty()) return;
      // A word already listed is not added twice, though the field is cleared either way. Case
      // counts, so "int" and "Int" can both be listed.
      if (list_->findItems(t, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) Append(bytes(t));
      edit_->clear();
    } else if (id == 4497) {
      // Deleting a QListWidgetItem also takes it out of its list, and selectedItems returns a
      // separate list, so the loop is not disturbed by the removals.
      qDeleteAll(list_->selectedItems());
    } else if (id == 4518) {
      if (kind_ < 0 || kind_ > 3) return;
      // Replaces only the rows on screen; the file keeps its old words until OK.
      list_->clear();
      for (const std::string& w : builtin_keywords(kind_)) Append(w);
    } else if (id == kzui::kIdOk) {
      std::vector<std::string> words;
      for (int i = 0; i < list_->count(); ++i) words.push_back(bytes(list_->item(i)->text()));
      const std::string own = person_keyword_path(path_);
      if (own != path_) {
        // The own copy's folder may not exist yet. Passing an error code keeps a failure from
        // throwing, and the save is then tried regardless.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(own).parent_path(), ec);
      }
      save_keywords(own, words, extended_);  // a file that cannot be made is left alone
      accept();
    } else {
      reject();
    }
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // Delete on the list acts like button 4497, and returning true stops the list from handling
    // the key as well.
    if (o == list_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
      Button(4497);
      return true;
    }
    // Button 4497 is disabled while the edit field has the focus and enabled again when the focus
    // leaves it.
    if (o == edit_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
      kzui::find_control(this, 4497)->setEnabled(e->type() == QEvent::FocusOut);
    return QDialog::eventFilter(o, e);
  }

 private:
  std::string path_;
  int kind_;
  bool extended_;
  QListWidget* list_;
  QLineEdit* edit_;
};

// The file-properties sheet's view of the active editor window: its file
// and the control's tab size.
struct EditorFileAccess : ActiveFileAccess {
  bool active_path(std::string& path) override {
    CYiiEdDoc* d = active_document();
    // A document that has no path yet counts as having no active file.
    if (!d || d->GetPathName().empty()) return false;
    path = d->GetPathName();
    return true;
  }
  int32_t tab_size() override {
    CYiiEdDoc* d = active_document();
    // -1 stands for no active document, as distinct from a real tab size.
    return d ? d->editCtl.GetTabNum() : -1;
  }
  void set_tab_size(int32_t n) override {
    if (CYiiEdDoc* d = active_document()) d->editCtl.SetTabNum(static_cast<int16_t>(n));
  }
};

}  // namespace

void run_property_sheet() {
  EditorFileAccess access;
  // The registered pointer refers to a local object, so it must be set before the sheet is built
  // and run, and cleared before this function returns.
  set_active_file_access(&access);
  CPropSheet sheet(kzui::main_frame());
  sheet.setObjectName("8048");
  run_editor_modal(&sheet, "8048");
  set_active_file_access(nullptr);
}

void run_keyword_dialog(const std::string& path, int kind, bool extended) {
  // Parented to the modal window on top, such as the option sheet whose button opened it, so that
  // it appears above that window.
  KeywordListDialog d(path, kind, extended, QApplication::activeModalWidget());
  run_editor_modal(&d, "4314");
}

void run_option_sheet() {
  CYiiEdDataBase* s = editor_store();
  // Both pages hold a reference to the store, so without one no sheet is shown.
  if (!s) return;
  kzui::PropertySheet sheet(text(8022), kzui::main_frame());
  sheet.setObjectName("8022");
  sheet.set_no_apply(true);
  sheet.add_page(new DisplayPage(*s));
  sheet.add_page(new KeywordPage(*s));
  // do_modal returns only after the sheet has closed, so the watch has to be told beforehand.
  prepare_editor_modal(&sheet, "sheet");
  sheet.do_modal();
}

}  // namespace kzcmn
