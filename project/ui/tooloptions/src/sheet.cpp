// The tool option sheet, its page base and the page frame of the tool
// pages, and the family's sheet with its eight pages in order.
#include "kztolopt/sheet.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <new>

#include "dialog_rows.h"
#include "kzprj/message.h"
#include "kzprjmod/strings.h"
#include "kztolopt/categories.h"
#include "kztolopt/debug.h"
#include "kztolopt/linker.h"
#include "kztolopt/pages.h"
#include "kztolopt/settings.h"
#include "kztolopt/tool_categories.h"
#include "kzui/helpers.h"
#include "option_field.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::tr2;

namespace {

constexpr int kCategoryCombo = 5579, kCategoryLabel = 5580, kBackToCommon = 6244, kOptionField = 6165,
              kOptionLabel = 6166;

// Gives the module's text for the id, or the fallback in the current language. The result is read
// as UTF-8.
QString module_text(uint32_t id, const char* fallback_ja, const char* fallback_en) {
  return QString::fromStdString(kzprjmod::ModuleText(id, kzprjmod::ja() ? fallback_ja : fallback_en));
}

}  // namespace

PageOwner::~PageOwner() = default;

// The page number identifies the page for PageOf, IndexOf and CommitPageData. It is not the tab
// position, which shifts when ShowPages leaves pages out.
CManGuiTolOptPage::CManGuiTolOptPage(int page, int dialog_id, const QString& title)
    : kzui::PropertyPage(title), page_(page), dialog_id_(dialog_id) {
  kzui::set_control_id(this, dialog_id);
}

// Runs a handler and turns a failed allocation into the sheet's out of memory state; other
// exceptions pass through. The caller carries on after a failure, so state that must be reset
// belongs after the call and not inside the handler, as ReloadFromData does with loading_.
void CManGuiTolOptPage::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    // A wait cursor set before the failure goes with it.
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (auto* s = dynamic_cast<CManGuiTolOpt*>(sheet())) s->EnterOutOfMemory(owner_);
  }
}

// A page that is not in such a sheet counts as having memory.
bool CManGuiTolOptPage::OutOfMemory() const {
  auto* s = dynamic_cast<CManGuiTolOpt*>(sheet());
  return s && s->out_of_memory;
}

void CManGuiTolOptPage::build() {
  // The General and MCU pages get their controls with their own pages.
  new QVBoxLayout(this);
}

// Made without a parent and hidden, since a visible widget without a parent would be a window of
// its own. The frame adopts it in build or AddCategory, and ShowCurrentCategory makes it visible.
CManGuiTolOptCategory::CManGuiTolOptCategory(int dialog_id) : QWidget(nullptr), dialog_id_(dialog_id) {
  kzui::set_control_id(this, dialog_id);
  hide();
}

CManGuiTolOptFrame::CManGuiTolOptFrame(int page, int dialog_id, const QString& title, bool option_field)
    : CManGuiTolOptPage(page, dialog_id, title), option_field_wanted_(option_field) {}

// Works before and after build. Before it, the category and its text are only queued; afterwards
// they also go into the combo and the layout at once. The position in categories_ must stay equal
// to the combo index, because ShowCurrentCategory uses one as the other.
void CManGuiTolOptFrame::AddCategory(const QString& text, CManGuiTolOptCategory* category) {
  categories_.push_back(category);
  pending_texts_.push_back(text);
  if (combo_) {
    combo_->addItem(text);
    category->setParent(this);
    area_->addWidget(category);
  }
}

void CManGuiTolOptFrame::build() {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(tr2("ｶﾃｺﾞﾘ(&Y):", "Categor&y:"), this);
  kzui::set_control_id(label, kCategoryLabel);
  combo_ = new QComboBox(this);
  kzui::set_control_id(combo_, kCategoryCombo);
  label->setBuddy(combo_);
  back_ = new QPushButton(tr2("共通に戻す(&C)", "Back to &Common"), this);
  kzui::set_control_id(back_, kBackToCommon);
  // Enter on the focused button runs it, not the dialog's default.
  back_->setAutoDefault(true);
  row->addWidget(label);
  row->addWidget(combo_, 1);
  row->addWidget(back_);
  layout->addLayout(row);
  area_ = new QVBoxLayout;
  layout->addLayout(area_, 1);
  // The categories have no data yet, so the validity check in ShowCurrentCategory is held off
  // until the first one is shown.
  loading_ = true;
  for (size_t i = 0; i < categories_.size(); ++i) {
    combo_->addItem(pending_texts_[i]);
    categories_[i]->setParent(this);
    area_->addWidget(categories_[i]);
  }
  area_->addStretch(1);
  if (option_field_wanted_) {
    auto* olabel = new QLabel(tr2("ｵﾌﾟｼｮﾝ(&O):", "&Options:"), this);
    kzui::set_control_id(olabel, kOptionLabel);
    option_ = new QPlainTextEdit(this);
    option_->setReadOnly(true);
    option_->setLineWrapMode(QPlainTextEdit::NoWrap);
    option_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for about five lines of text; longer option texts scroll.
    option_->setFixedHeight(option_->fontMetrics().lineSpacing() * 5 + 10);
    kzui::set_control_id(option_, kOptionField);
    olabel->setBuddy(option_);
    layout->addWidget(olabel);
    layout->addWidget(option_);
  }
  if (!categories_.empty()) combo_->setCurrentIndex(0);
  current_ = 0;
  ShowCurrentCategory();
  loading_ = false;
  // activated is sent for a user's choice only, so putting the index back from code does not call
  // this handler again.
  QObject::connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int) {
    // Out of memory, the combo keeps showing the category that is shown.
    if (OutOfMemory()) {
      combo_->setCurrentIndex(current_);
      return;
    }
    Guarded([this] { ShowCurrentCategory(); });
  });
  QObject::connect(back_, &QPushButton::clicked, this, [this] {
    // Any answer other than Yes leaves the settings as they are.
    if (kzprj::ManMessageBox(8008, "", "", 0, kzprj::kMbYesNo) != kzprj::kIdYes) return;
    BackToCommon();
    back_->setEnabled(false);
  });
  UpdateBackToCommon();
  // The categories show the record from the start (a page is built when
  // first shown, after the targets' data were loaded).
  if (record_) ReloadFromData(mode_);
}

// Shows the category chosen in the combo and hides the others. It returns false when the change is
// refused, either for lack of memory or because the category being left holds invalid input.
bool CManGuiTolOptFrame::ShowCurrentCategory() {
  if (!combo_ || OutOfMemory()) return false;
  if (!loading_ && current_ >= 0 && current_ < category_count())
    if (QWidget* bad = categories_[static_cast<size_t>(current_)]->GetInvalidControl()) {
      // The combo has already moved to the new entry by now, so it is put back to match the
      // category still shown, and the focus goes to the control at fault.
      combo_->setCurrentIndex(current_);
      bad->setFocus(Qt::OtherFocusReason);
      return false;
    }
  const int i = combo_->currentIndex();
  // With no valid choice there is nothing to switch, which does not count as a refusal.
  if (i < 0 || i >= category_count()) return true;
  current_ = i;
  for (int n = 0; n < category_count(); ++n) categories_[static_cast<size_t>(n)]->setVisible(n == i);
  return true;
}

// With all set, the categories are searched in order and the first invalid control is returned,
// which may lie in a category not shown now. Otherwise only the current one is asked. A null
// result also covers a page not yet created, which has no input to check.
QWidget* CManGuiTolOptFrame::FindInvalidControl(bool all) {
  if (!created() || loading_ || OutOfMemory()) return nullptr;
  // An empty frame has current_ at 0 and a count of 0, so the comparison prevents an access past
  // the end.
  if (!all) return current_ < category_count() ? categories_[static_cast<size_t>(current_)]->GetInvalidControl() : nullptr;
  for (CManGuiTolOptCategory* c : categories_)
    if (QWidget* w = c->GetInvalidControl()) return w;
  return nullptr;
}

// The button needs a record, mode 0 and settings of the target's own. Page types without such
// settings report 0 and keep it greyed.
void CManGuiTolOptFrame::UpdateBackToCommon() {
  if (back_) back_->setEnabled(record_ && mode_ == 0 && OwnSettings() == 1);
}

void CManGuiTolOptFrame::ReloadFromData(int mode) {
  // Stored even before the page exists, because build ends with a reload that uses this mode.
  mode_ = mode;
  if (!created()) return;
  if (OutOfMemory()) return;
  Guarded([this] {
    loading_ = true;
    for (CManGuiTolOptCategory* c : categories_) c->LoadFromData();
    UpdateBackToCommon();
  });
  // Outside the guarded part, so it is reset even when loading ran out of memory half way.
  loading_ = false;
  RefreshOptionText();
}

void CManGuiTolOptFrame::RefreshOptionText() {
  // The option field, the record and the owner may each be missing; then there is nothing to show.
  if (!created() || !option_ || !record_ || !owner_) return;
  if (OutOfMemory()) return;
  Guarded([this] {
    // The quoted paths of the options as a person reads them.
    const std::string text = owner_->model().ExpandOptionTextMacros(BuildOptionText());
    QString t = QString::fromStdString(kzsys::shown_text(text));
    // The text edit returns its text with plain newlines. show_option_text compares against that,
    // so carriage returns left in would look like a difference on each refresh.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One final newline is dropped so that the field does not end in an empty line.
    if (t.endsWith('\n')) t.chop(1);
    show_option_text(option_, t);
  });
}

// The option text is rebuilt each time the page comes to the front.
bool CManGuiTolOptFrame::on_set_active() {
  RefreshOptionText();
  return CManGuiTolOptPage::on_set_active();
}

// The tool pages.

namespace {

// A tool page for one record type. record_ carries no type of its own, so R must be the type
// really stored there; the casts below do not check it.
template <class R>
class ToolPage : public CManGuiTolOptFrame {
 public:
  using Text = std::string (*)(const R&);
  ToolPage(int page, int id, const QString& title, bool field, Text text)
      : CManGuiTolOptFrame(page, id, title, field), text_(text) {}

 protected:
  // Without a record or a text function the option text is empty.
  std::string BuildOptionText() const override {
    return record_ && text_ ? text_(*static_cast<const R*>(record_)) : std::string();
  }
  int OwnSettings() const override {
    // The constexpr test removes this branch for other record types, so they need no own field to
    // compile.
    if constexpr (std::is_same_v<R, AsmData> || std::is_same_v<R, CplData>)
      return record_ ? static_cast<const R*>(record_)->own : 0;
    return 0;
  }
  // Clears the target's own settings mark in the record and then commits. CommitPageData gets only
  // the page number, so the record has to be complete before the call.
  void BackToCommon() override {
    if constexpr (std::is_same_v<R, AsmData> || std::is_same_v<R, CplData>) {
      if (!record_ || !owner_) return;
      R* r = static_cast<R*>(record_);
      r->own = 0;
      r->mask = R::kBackToCommon;
      owner_->CommitPageData(page_number());
    }
  }

 private:
  Text text_;
};

class CKzManGuiTolOpt : public CManGuiTolOpt {
 public:
  // The compiler, assembler and librarian pages get their categories here, before the pages join
  // the sheet, so they are queued until each page is built. The order of the calls is the order in
  // the combo.
  CKzManGuiTolOpt()
      : cpl_(kPageCompiler, 5222, tr2("Cｺﾝﾊﾟｲﾗ", "C Compiler"), true, &BuildCplOptionText),
        asm_(kPageAssembler, 5219, tr2("ｱｾﾝﾌﾞﾗ", "Assembler"), true, &BuildAsmOptionText),
        lib_(kPageLibrarian, 5232, tr2("ﾗｲﾌﾞﾗﾘｱﾝ", "Librarian"), true, &BuildLibOptionText) {
    // The categories in the family's order (the General, target, optimisation
    // and language categories join with their own dialogs).
    cpl_.AddCategory(module_text(8396, "一般", "General"), new CplGeneralCategory());
    cpl_.AddCategory(module_text(8390, "ﾏｸﾛ名の指定", "Macro Names"),
                     new MacroCategory<CplData>({5223, 5598, 5597, 5602, 0, 5600, 0, 5599, 0}));
    cpl_.AddCategory(module_text(8391, "ｲﾝｸﾙｰﾄﾞﾊﾟｽ", "Include Paths"),
                     new PathCategory<CplData>({5224, 5612, 0, 5608, 5607, 5609, 5611, 5610, 5614, 0}));
    cpl_.AddCategory(module_text(8395, "最適化", "Optimisation"), new CplOptimizeCategory());
    cpl_.AddCategory(module_text(8589, "C++", "C++"), new CplTemplateCategory());
    cpl_.AddCategory(module_text(8590, "言語仕様", "Language"), new CplLanguageCategory());
    asm_.AddCategory(module_text(8388, "一般", "General"), new AsmGeneralCategory());
    asm_.AddCategory(module_text(8384, "ﾏｸﾛ名の指定", "Macro Names"),
                     new MacroCategory<AsmData>({5215, 5536, 5535, 5540, 5541, 5538, 5543, 5537, 5542}));
    asm_.AddCategory(module_text(8386, "ｲﾝｸﾙｰﾄﾞﾊﾟｽ", "Include Paths"),
                     new PathCategory<AsmData>({5217, 5556, 5560, 5552, 5551, 5553, 5555, 5554, 5558, 5559}));
    asm_.AddCategory(module_text(8385, "ﾀｰｹﾞｯﾄ依存", "Target"), new AsmTargetCategory());
    asm_.AddCategory(module_text(8387, "ﾘｽﾄ出力", "List Output"), new AsmListCategory());
    lib_.AddCategory(module_text(8649, "一般", "General"), new LibGeneralCategory());
    lib_.AddCategory(module_text(8650, "ﾘｽﾄ出力", "List Output"), new LibListCategory());
    // The tabs follow the order of pages().
    for (CManGuiTolOptPage* p : pages()) add_page(p);
    // Replaces the title given to the page above. The page number can serve as the tab index here
    // because the full set of pages has just been added; ShowPages has to use the real position.
    set_tab_text(kPageCompiler, module_text(8591, "C/C++ｺﾝﾊﾟｲﾗ", "C/C++ Compiler"));
  }
  ~CKzManGuiTolOpt() override {
    // The pages are members: out of the widget tree before they go.
    for (CManGuiTolOptPage* p : pages()) {
      // The body of the destructor runs while the sheet and its pages are both still whole; the
      // members are destroyed after it, and the base sheet last.
      p->hide();
      p->setParent(nullptr);
    }
  }
  // These getters return addresses of members, valid as long as the sheet; a caller must not
  // delete them.
  CManGuiTolOptPage* GetGeneralPage() override { return &general_; }
  CManGuiTolOptPage* GetMcuPage() override { return &mcu_; }
  CManGuiTolOptPage* GetCompilerPage() override { return &cpl_; }
  CManGuiTolOptPage* GetAssemblerPage() override { return &asm_; }
  CManGuiTolOptPage* GetLinkerPage() override { return &lnk_; }
  CManGuiTolOptPage* GetLibrarianPage() override { return &lib_; }
  CManGuiTolOptPage* GetConverterPage() override { return &cnv_; }
  CManGuiTolOptPage* GetDebugPage() override { return &dbg_; }

 private:
  std::vector<CManGuiTolOptPage*> pages() {
    return {&general_, &mcu_, &cpl_, &asm_, &lnk_, &lib_, &cnv_, &dbg_};
  }
  CManGuiTolOptGeneral general_;
  CKzManGuiTolOptMcu mcu_;
  ToolPage<CplData> cpl_;
  ToolPage<AsmData> asm_;
  CKzManGuiTolOptLnk lnk_;
  ToolPage<LibData> lib_;
  CManGuiTolOptCnv cnv_;
  CManGuiTolOptDbg dbg_;
};

}  // namespace

CManGuiTolOpt::CManGuiTolOpt() : kzui::PropertySheet(QString()) { set_child_mode(); }

void CManGuiTolOpt::EnterOutOfMemory(PageOwner* owner) {
  // The state is entered once, so later failures bring no second message.
  if (out_of_memory) return;
  // Set before the buttons, the owner and the message, so that whatever runs meanwhile already
  // finds the pages locked.
  out_of_memory = 1;
  // Nothing half-changed goes into the targets: OK and Apply stay greyed.
  // (The dialog's buttons, not the sheet's own hidden ones.)
  for (QPushButton* b : window()->findChildren<QPushButton*>()) {
    const int id = kzui::control_id(b);
    if ((id == kzui::kIdOk || id == 6071) && !isAncestorOf(b)) b->setEnabled(false);
  }
  if (owner) owner->OutOfMemory();
  // Uses the message table when it has this number, else the module's text converted to the stored
  // encoding.
  if (!kzprj::MessageText(8013).empty()) kzprj::ManMessageBox(8013, "", "", 0, kzprj::kMbOk);
  else kzprj::ManMessageBoxText(8013, kzprjmod::stored(QString::fromStdString(kzprjmod::ModuleText(8013, "E4002W: ﾒﾓﾘ不足です。"))), kzprj::kMbOk);
}

// Goes through the virtual getters, so the derived sheet supplies the page objects. An unknown
// number gives null.
CManGuiTolOptPage* CManGuiTolOpt::PageOf(int page) {
  switch (page) {
    case kPageGeneral: return GetGeneralPage();
    case kPageMcu: return GetMcuPage();
    case kPageCompiler: return GetCompilerPage();
    case kPageAssembler: return GetAssemblerPage();
    case kPageLinker: return GetLinkerPage();
    case kPageLibrarian: return GetLibrarianPage();
    case kPageConverter: return GetConverterPage();
    case kPageDebug: return GetDebugPage();
    default: return nullptr;
  }
}

// Translates a page number into its present tab position, or -1 when the page is not shown. With
// only General and the compiler shown, the compiler is at 1.
int CManGuiTolOpt::IndexOf(int page) const {
  for (int i = 0; i < page_count(); ++i)
    if (auto* p = dynamic_cast<CManGuiTolOptPage*>(this->page(i)); p && p->page_number() == page) return i;
  return -1;
}

void CManGuiTolOpt::ShowPages(const std::vector<int>& pages) {
  QWidget* focus = QApplication::focusWidget();
  // Remembered by page number, since the tab positions change below.
  const int active = active_index() >= 0 ? static_cast<CManGuiTolOptPage*>(active_page())->page_number() : 0;
  // Removed from the back so that the remaining indexes stay valid. Tab 0, the General page, is
  // never taken out, which is why it is skipped when the others are added.
  for (int i = page_count() - 1; i >= 1; --i) remove_page(i);
  for (int p : pages) {
    if (p == kPageGeneral) continue;
    add_page(PageOf(p));
    // Adding the page again brings back its own title, so the tab text has to be set anew.
    if (p == kPageCompiler) set_tab_text(page_count() - 1, module_text(8591, "C/C++ｺﾝﾊﾟｲﾗ", "C/C++ Compiler"));
  }
  const int again = IndexOf(active);
  // When the page that was active is no longer among the tabs, the first one is shown.
  set_active_page(again >= 0 ? again : 0);
  // Rebuilding the tabs can move the focus; it is given back only if its widget can still be seen.
  if (focus && focus->isVisible()) focus->setFocus(Qt::OtherFocusReason);
}

// The sheet is created without a parent, so the caller has to take ownership of it.
CManGuiTolOpt* CreateKzToolOptionSheet() { return new CKzManGuiTolOpt(); }

}  // namespace kztolopt
