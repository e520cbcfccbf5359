// Property sheets and pages.
#include "kzui/sheet.h"

#include <QBoxLayout>
#include <QKeyEvent>

#include <algorithm>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

#include "kzui/strings.h"
#include "kzui/thread.h"

namespace kzui {

namespace {
// The tab control's id among the sheet's controls.
constexpr int kIdTabControl = 0x3020;
}  // namespace

// The page has no parent until add_page puts it into a sheet.
PropertyPage::PropertyPage(const QString& title) : QWidget(nullptr), ExchangeHost(this), title_(title) {}

void PropertyPage::set_modified(bool modified) {
  modified_ = modified;
  // A page may be marked before it is added; there is no Apply button to refresh then.
  if (sheet_) sheet_->refresh_apply();
}

bool PropertyPage::on_init_dialog() { return update_data(false); }

bool PropertyPage::on_set_active() {
  // The first activation follows on_init_dialog, which filled the controls.
  if (first_active_) {
    first_active_ = false;
    return true;
  }
  // On later visits the controls are filled again, so they show values that changed while another
  // page was in front.
  return update_data(false);
}

// The commit comes first, and the controls are read only if it succeeds. False keeps the sheet on
// this page.
bool PropertyPage::on_kill_active() { return guard().commit() && update_data(true); }

bool PropertyPage::on_apply() { return true; }

// Runs when the page is first shown and not when it is added, so a page the user never opened
// stays uncreated, and apply_pages and reject pass over it.
void PropertyPage::create_now() {
  if (created()) return;
  ensure_built();
  on_init_dialog();
}

PropertySheet::PropertySheet(const QString& caption, QWidget* parent) : QDialog(parent) {
  KZUI_ASSERT_UI_THREAD();
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabBar(this);
  set_control_id(tabs_, kIdTabControl);
  tabs_->setExpanding(false);
  stack_ = new QStackedWidget(this);
  stack_->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(tabs_);
  layout->addWidget(stack_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(framework_string(kStrOk), this);
  cancel_ = new QPushButton(framework_string(kStrCancel), this);
  apply_ = new QPushButton(framework_string(kStrApply), this);
  set_control_id(ok_, kIdOk);
  set_control_id(cancel_, kIdCancel);
  set_control_id(apply_, kIdApplyNow);
  ok_->setDefault(true);
  apply_->setEnabled(false);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(apply_);
  layout->addLayout(buttons);
  QObject::connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  QObject::connect(apply_, &QPushButton::clicked, this, [this] {
    // If a page refuses, the modified marks stay and Apply remains enabled.
    if (apply_pages()) {
      for (PropertyPage* p : pages_) p->modified_ = false;
      refresh_apply();
    }
  });
  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // switching_ is set while the code itself moves the tabs, so only a change made by the user
    // gets past this line.
    if (switching_ || index == active_) return;
    if (!set_active_page(index)) {
      // The tab bar has already moved when this signal comes, so after a refusal it has to be put
      // back to the page still shown.
      switching_ = true;
      tabs_->setCurrentIndex(active_);
      switching_ = false;
    }
  });
}

void PropertySheet::add_page(PropertyPage* page) {
  KZUI_ASSERT_UI_THREAD();
  page->sheet_ = this;
  page->setParent(stack_);
  stack_->addWidget(page);
  page->guard().add_exempt(cancel_);
  pages_.push_back(page);
  // QTabBar makes the first tab current as it is added and signals it. The flag keeps that from
  // creating the page before the sheet is shown.
  switching_ = true;
  tabs_->addTab(page->title());
  switching_ = false;
}

void PropertySheet::remove_page(int index) {
  KZUI_ASSERT_UI_THREAD();
  if (index < 0 || index >= page_count()) return;
  PropertyPage* p = pages_[static_cast<size_t>(index)];
  // Removing a tab can signal a new current index while pages_ still holds the old page, so the
  // handler must not act on it.
  switching_ = true;
  tabs_->removeTab(index);
  switching_ = false;
  stack_->removeWidget(p);
  p->hide();
  // Without a parent the page is no longer deleted with the sheet; whoever removed it has to look
  // after it.
  p->setParent(nullptr);
  p->sheet_ = nullptr;
  pages_.erase(pages_.begin() + index);
  if (active_ == index) {
    active_ = -1;
    // The page that moved into the gap is shown, or the new last one if the last was removed.
    if (!pages_.empty()) show_page(std::min(index, page_count() - 1));
  } else if (active_ > index) {
    // Same page, new position: with page 3 active, removing page 1 makes it page 2.
    --active_;
  }
}

// Turns the sheet into a plain widget inside another dialog. Its buttons also lose their default
// roles, so that they do not compete with the outer dialog's for Enter.
void PropertySheet::set_child_mode() {
  child_ = true;
  setWindowFlags(Qt::Widget);
  setWindowTitle(QString());
  tabs_->setUsesScrollButtons(true);
  tabs_->setElideMode(Qt::ElideNone);
  for (QPushButton* b : {ok_, cancel_, apply_}) {
    b->hide();
    b->setDefault(false);
    b->setAutoDefault(false);
  }
  layout()->setContentsMargins(0, 0, 0, 0);
}

void PropertySheet::set_tab_text(int index, const QString& text) { tabs_->setTabText(index, text); }

// Switches without asking the old page or telling the new one; the callers do that. The index must
// be valid.
void PropertySheet::show_page(int index) {
  PropertyPage* p = pages_[index];
  p->create_now();
  bind_label_mnemonics(p);
  active_ = index;
  stack_->setCurrentWidget(p);
  switching_ = true;
  tabs_->setCurrentIndex(index);
  switching_ = false;
}

// The old page may refuse to be left, and the new one may refuse to be entered, which brings the
// old one back. If there was no old page, the refusing page stays in front.
bool PropertySheet::set_active_page(int index) {
  KZUI_ASSERT_UI_THREAD();
  if (index < 0 || index >= page_count()) return false;
  if (index == active_) return true;
  if (active_ >= 0 && !pages_[active_]->on_kill_active()) return false;
  const int previous = active_;
  show_page(index);
  if (!pages_[index]->on_set_active()) {
    if (previous >= 0) show_page(previous);
    return false;
  }
  return true;
}

void PropertySheet::set_no_apply(bool no_apply) { apply_->setVisible(!no_apply); }

void PropertySheet::set_ok_as_close(const QString& text) {
  // A hidden button takes no room, so OK moves to the place Cancel had.
  cancel_->hide();
  cancel_->setEnabled(false);
  ok_->setText(text);
}

QPushButton* PropertySheet::button(int id) const {
  switch (id) {
    case kIdOk: return ok_;
    case kIdCancel: return cancel_;
    case kIdApplyNow: return apply_;
    default: return nullptr;
  }
}

void PropertySheet::refresh_apply() {
  bool any = false;
  for (const PropertyPage* p : pages_) any = any || p->modified();
  apply_->setEnabled(any);
}

bool PropertySheet::apply_pages() {
  KZUI_ASSERT_UI_THREAD();
  // The active page is the one whose controls may not have been read yet; the others were read
  // when they were left.
  if (active_ >= 0 && !pages_[active_]->on_kill_active()) return false;
  for (int i = 0; i < page_count(); ++i) {
    PropertyPage* p = pages_[i];
    if (!p->created()) continue;
    if (!p->on_apply()) {
      // The refusing page is brought to the front so that the user can correct it. Pages before it
      // have already been applied.
      if (i != active_) {
        show_page(i);
        p->on_set_active();
      }
      return false;
    }
  }
  return true;
}

void PropertySheet::accept() {
  if (child_) return;
  if (apply_pages()) done(kIdOk);
}

void PropertySheet::keyPressEvent(QKeyEvent* event) {
  // QDialog would handle Enter and Escape itself; QWidget ignores the key, so it travels on to the
  // surrounding dialog.
  if (child_) return QWidget::keyPressEvent(event);
  QDialog::keyPressEvent(event);
}

void PropertySheet::reject() {
  if (child_) {
    // An embedded sheet has no result of its own, so cancelling it cancels the dialog around it,
    // if there is one.
    if (auto* d = parentWidget() ? qobject_cast<QDialog*>(parentWidget()->window()) : nullptr) d->reject();
    return;
  }
  for (PropertyPage* p : pages_)
    if (p->created()) p->on_cancel();
  done(kIdCancel);
}

void PropertySheet::showEvent(QShowEvent* event) {
  // Covers a sheet shown without do_modal. After do_modal active_ is already set, so the start
  // page is not activated twice.
  if (active_ < 0 && !pages_.empty()) {
    show_page(start_page_);
    pages_[start_page_]->on_set_active();
  }
  QDialog::showEvent(event);
}

int PropertySheet::do_modal() {
  KZUI_ASSERT_UI_THREAD();
  if (active_ < 0 && !pages_.empty()) {
    show_page(start_page_);
    pages_[start_page_]->on_set_active();
  }
  return run_modal(this);
}

}  // namespace kzui
