// The find-text dialog of the views (706), the message window's find
// window (713) and its searcher.
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <string_view>

#include "kzanalyser/editor.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/text_search.h"
#include "kzui/linelist.h"
#include "kzui/strings.h"

namespace kzanalyser {

namespace {

// Gives a view of the string's own UTF-16 units without copying them, so the string must outlive
// the view and stay unchanged meanwhile.
std::u16string_view units(const QString& s) {
  return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())};
}

// The buttons made for one parent exclude each other, which is why both directions of a dialog are
// created in the same group box.
QRadioButton* radio(QWidget* parent, int id, const QString& label) {
  auto* r = new QRadioButton(label, parent);
  kzui::set_control_id(r, id);
  return r;
}

}  // namespace

// Both texts are read as UTF-8. A language other than Japanese gets the English one.
QString ui_text(const char* english, const char* japanese) {
  return kzui::ui_language() == kzui::Language::japanese ? QString::fromUtf8(japanese) : QString::fromUtf8(english);
}

CFindTextDlg::CFindTextDlg(QWidget* parent) : kzui::Dialog(parent) {
  setObjectName("706");
  setWindowTitle(ui_text("Find", "検索"));
}

void CFindTextDlg::build() {
  auto* layout = new QGridLayout(this);
  auto* label = new QLabel(ui_text("Fi&nd what:", "検索する文字列(&N):"), this);
  auto* edit = new QLineEdit(this);
  kzui::set_control_id(edit, 826);
  layout->addWidget(label, 0, 0);
  layout->addWidget(edit, 0, 1, 1, 2);
  auto* box = new QGroupBox(ui_text("Direction", "方向"), this);
  auto* row = new QHBoxLayout(box);
  row->addWidget(radio(box, 827, ui_text("&Up", "上へ(&U)")));
  row->addWidget(radio(box, 828, ui_text("&Down", "下へ(&D)")));
  layout->addWidget(box, 1, 1, 1, 2);
  auto* check = new QCheckBox(ui_text("Match &case", "大文字と小文字を区別する(&C)"), this);
  kzui::set_control_id(check, 830);
  layout->addWidget(check, 1, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  buttons->addStretch();
  layout->addLayout(buttons, 0, 3, 2, 1);
}

bool CFindTextDlg::on_init_dialog() {
  // A caller can set other wording for the two direction buttons; an empty label keeps the one
  // from build().
  if (!first_label.isEmpty()) kzui::find_control_as<QRadioButton>(this, 827)->setText(first_label);
  if (!second_label.isEmpty()) kzui::find_control_as<QRadioButton>(this, 828)->setText(second_label);
  // Forwards unless backwards was asked for (also when never set).
  const int shown = direction;
  // Direction 0 is the first button, 1 the second, and -1 means never set. A -1 is shown as 1
  // during the base call and then put back, so the field still tells that nothing was chosen until
  // the controls are read.
  if (direction != 0) direction = 1;
  const bool ok = kzui::Dialog::on_init_dialog();
  if (shown == -1) direction = -1;
  kzui::find_control(this, 826)->setFocus();
  return ok;
}

void CFindTextDlg::do_data_exchange(kzui::DataExchange& dx) {
  kzui::ddx_text(dx, 826, find_text);
  kzui::ddx_check(dx, 830, match_case);
  kzui::ddx_radio(dx, 827, direction);
}

// Searches from one character after the selection's start, then once more from the top. With "aa"
// selected at 0 in "aaa", the search starts at 1 and finds the overlapping match there. A sole
// match that is already selected is found again by the second pass and returns 1. On 0 the
// selection is unchanged.
int CRichTextSearcher::FindNext(const QString& text, bool match_case) {
  window_->setFocus();
  const QString& all = window_->text();
  // The position is both input and output: it goes in as the start and holds the match when the
  // search succeeds.
  int64_t at = window_->selection_start() + 1;
  if (!SearchForward<char16_t>(units(all), units(text), at, match_case)) {
    at = 0;
    if (!SearchForward<char16_t>(units(all), units(text), at, match_case)) return 0;
  }
  Select(static_cast<int>(at), static_cast<int>(text.size()));
  return 1;
}

int CRichTextSearcher::FindPrevious(const QString& text, bool match_case) {
  window_->setFocus();
  const QString& all = window_->text();
  // Starting before the selection's start keeps the current match from being found again. The
  // second pass starts at the end of the text, so a match below the selection can be reached.
  int64_t at = window_->selection_start() - 1;
  if (!SearchBackward<char16_t>(units(all), units(text), at, match_case)) {
    at = all.size();
    if (!SearchBackward<char16_t>(units(all), units(text), at, match_case)) return 0;
  }
  Select(static_cast<int>(at), static_cast<int>(text.size()));
  return 1;
}

void CRichTextSearcher::Select(int at, int length) {
  window_->select(at, at + length);
  // The position scrolled to is the end of the match: 3 characters at 5 select 5 to 8 and bring 8
  // into view.
  window_->ensure_visible(at + length);
}

// The dialog neither searches nor closes by itself. It passes 912 for a search and 913 for closing
// to the request function, and its owner acts on them.
CMessageFindDlg::CMessageFindDlg(QWidget* owner, AnaPrompts& prompts, std::function<QString(int)> text,
                                 std::function<int(int)> request)
    : kzui::Dialog(owner), prompts_(prompts), text_(std::move(text)), request_(std::move(request)) {
  setObjectName("713");
  setWindowTitle(ui_text("Find Message", "メッセージの検索"));
  // Without a modal state the user can go on working in the other windows while this one is open.
  setModal(false);
}

void CMessageFindDlg::build() {
  auto* layout = new QGridLayout(this);
  auto* edit = new QLineEdit(this);
  kzui::set_control_id(edit, 908);
  layout->addWidget(new QLabel(ui_text("Fi&nd what:", "検索する文字列(&N):"), this), 0, 0);
  layout->addWidget(edit, 0, 1, 1, 2);
  auto* check = new QCheckBox(ui_text("Match &case", "大文字と小文字を区別する(&C)"), this);
  kzui::set_control_id(check, 890);
  layout->addWidget(check, 1, 0);
  auto* box = new QGroupBox(ui_text("Direction", "方向"), this);
  auto* row = new QHBoxLayout(box);
  row->addWidget(radio(box, 909, ui_text("&Up", "上へ(&U)")));
  row->addWidget(radio(box, 910, ui_text("&Down", "下へ(&D)")));
  layout->addWidget(box, 1, 1, 1, 2);
  auto* find = new QPushButton(ui_text("&Find Next", "次を検索(&F)"), this);
  kzui::set_control_id(find, 912);
  // As the default button, it lets Enter in the text field start the search.
  find->setDefault(true);
  auto* close = new QPushButton(ui_text("Close", "閉じる"), this);
  kzui::set_control_id(close, 913);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(find);
  buttons->addWidget(close);
  buttons->addStretch();
  layout->addLayout(buttons, 0, 3, 2, 1);
  connect(find, &QPushButton::clicked, this, [this] { OnFind(); });
  connect(close, &QPushButton::clicked, this, [this] { request_(913); });
}

bool CMessageFindDlg::on_init_dialog() {
  // A direction that was never set becomes 1 here and stays so, unlike in CFindTextDlg, which
  // restores its -1.
  if (direction != 0) direction = 1;
  const bool ok = kzui::Dialog::on_init_dialog();
  kzui::find_control(this, 908)->setFocus();
  return ok;
}

void CMessageFindDlg::do_data_exchange(kzui::DataExchange& dx) {
  kzui::ddx_check(dx, 890, match_case);
  kzui::ddx_text(dx, 908, search_text);
  kzui::ddx_radio(dx, 909, direction);
}

void CMessageFindDlg::OnFind() {
  // Copies the controls into search_text, match_case and direction before the request, so the
  // owner finds the current entries there. When the exchange fails, no search is asked for.
  if (!update_data(true)) return;
  // An empty text brings message 2002 and never reaches the owner as a search.
  if (search_text.isEmpty()) {
    prompts_.Box(0x30, 2002, text_(2002).toStdString());
    return;
  }
  request_(912);
}

void CMessageFindDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window, and the request leaves that to the owner.
  event->ignore();
  request_(913);
}

// Escape arrives here in a Qt dialog. The base method is not called, so this way out goes through
// the same request as the Close button and the window's close box.
void CMessageFindDlg::reject() { request_(913); }

}  // namespace kzanalyser
