// The find (4308, modeless), replace (4309) and jump (4311) dialogs and
// find in files (4310, modeless, with its hidden control 4519).
#include "editor/find.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QSignalBlocker>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "bars/dockprj.h"
#include "bars/output.h"
#include "cmnmod.h"
#include "editor/bookmarks.h"
#include "editor/docs.h"
#include "editor/exports.h"
#include "editor/store.h"
#include "kzsettings/profile.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "entries.h"
#include "manwrap.h"

// Runs the search dialogs on the active editor document; the modeless find can also drive the
// debugger module when no document is active. Find and replace keep a restart flag: a changed
// input sets it, the next press then makes a Start call, and later presses continue with Next
// calls. Find in files has a control of its own and receives hits through on_event. The find and
// find in files dialogs are made once and kept until destroy_find_dialogs, while replace and jump
// are built for each run. Searched texts go into the histories that fill the boxes.
CMN_API int32_t YciFrmGetFindHistoryString(int32_t, char*, int32_t);
CMN_API int32_t YciFrmGetFindHistoryDirectory(int32_t, char*, int32_t);
CMN_API int32_t YciFrmGetFindHistoryFileType(int32_t, char*, int32_t);
CMN_API void YciFrmAddFindHistoryString(const char*);
CMN_API void YciFrmAddFindHistoryDirectory(const char*);
CMN_API void YciFrmAddFindHistoryFileType(const char*);
CMN_API const char* YciCmnGetSelectString();
CMN_API kzshell::ModuleRef YciCmnGetDLLInstance(int32_t slot);
CMN_API int32_t YciCmnDisplayString(const char* text, int32_t clear);

namespace kzcmn {

namespace {


template <class T>
T* add(QWidget* parent, int id, const QString& label = QString()) {
  T* w = new T(parent);
  if constexpr (std::is_base_of_v<QAbstractButton, T>) w->setText(label);
  kzui::set_control_id(w, id);
  return w;
}

// A frame history (0, 1, ... until -1) into a combo box's list.
using HistoryFn = int32_t (*)(int32_t, char*, int32_t);
void fill_history(QComboBox* box, HistoryFn get) {
  // Signals stay blocked while the list is rebuilt, so the box's handlers do not take the refill
  // for typing by the user.
  const QSignalBlocker quiet(box);
  const QString keep = box->currentText();
  box->clear();
  for (int32_t i = 0; i < 1000; ++i) {
    std::vector<char> b(512, 0);
    int32_t n = get(i, b.data(), 512);
    if (n == -1) break;
    // A result above 512 is taken as the size needed: for 600 the buffer grows to 600 bytes and
    // the same entry is fetched again.
    if (n > 512) {
      b.assign(static_cast<size_t>(n), 0);
      n = get(i, b.data(), n);
      if (n == -1) break;
    }
    box->insertItem(i, local(b.data()));
  }
  // The first history entry becomes the shown text. What the box held before comes back only when
  // the history is empty, so callers that want their text kept must set it again.
  if (box->count() > 0) box->setCurrentIndex(0);
  else box->setEditText(keep);
}

void add_history(const std::string& text) {
  YciFrmAddFindHistoryString(text.c_str());
  if (CDockPrj* d = dock_manager()) d->AddFindHistoryString(text);
}

// All three are needed: an active window, the debugger interface, and the module in slot 6, from
// which FindNext takes its functions.
bool debugger_present() {
  kzui::MainFrame* f = kzui::main_frame();
  return f && f->mdi()->activeSubWindow() && module().deb && YciCmnGetDLLInstance(6) != nullptr;
}

void end_box(uint32_t id) {
  kzui::message_box(text(id), QCoreApplication::applicationName(), kzui::kMbOk | kzui::kMbIconInformation,
                    kzui::main_frame());
}

EditorDialogWatch& watch() {
  static EditorDialogWatch w;
  return w;
}

// Reports the call and its result to the watch, if one is set, and passes the result on unchanged,
// so it can wrap a call in place.
int32_t searched(const char* call, int32_t result) {
  if (watch().search_call) watch().search_call(call, result);
  return result;
}

// The defaults equal the state the find dialog's constructor sets, because find_dialog_settings
// returns them when no dialog exists yet.
struct Settings {
  std::string text;
  bool down = true;
  int16_t position = 0;
  bool word = false, match = false, reg = false, ambig = false;
};

// A label of the control's dialog attached to the control: its "&" key
// moves the focus there.
QLabel* labelOf(const QString& caption, QWidget* control) {
  auto* label = new QLabel(caption, control->parentWidget());
  label->setBuddy(control);
  return label;
}

// ---- find (4308)

class FindDialog : public QDialog {
 public:
  FindDialog() : QDialog(kzui::main_frame()) {
    setObjectName("4308");
    setWindowTitle(text(4308));
    setModal(false);
    auto* grid = new QGridLayout(this);
    box_ = add<QComboBox>(this, 4469);
    box_->setEditable(true);
    grid->addWidget(labelOf(text(8910), box_), 0, 0);
    box_->setMinimumWidth(220);
    grid->addWidget(box_, 0, 1, 1, 2);
    word_ = add<QCheckBox>(this, 4467, text(4467));
    case_ = add<QCheckBox>(this, 4464, text(4464));
    reg_ = add<QCheckBox>(this, 4465, text(4465));
    ambig_ = add<QCheckBox>(this, 4466, text(4466));
    auto* checks = new QVBoxLayout;
    for (QCheckBox* c : {word_, case_, reg_, ambig_}) checks->addWidget(c);
    grid->addLayout(checks, 1, 0, 2, 1);
    dir_ = add<QGroupBox>(this, 4468);
    dir_->setTitle(text(4468));
    auto* dl = new QHBoxLayout(dir_);
    up_ = add<QRadioButton>(dir_, 4471, text(4471));
    down_ = add<QRadioButton>(dir_, 4472, text(4472));
    dl->addWidget(up_);
    dl->addWidget(down_);
    grid->addWidget(dir_, 1, 1);
    pos_ = add<QGroupBox>(this, 4470);
    pos_->setTitle(text(4470));
    auto* pl = new QVBoxLayout(pos_);
    caret_ = add<QRadioButton>(pos_, 4473, text(4473));
    top_ = add<QRadioButton>(pos_, 4474, text(4474));
    end_ = add<QRadioButton>(pos_, 4475, text(4475));
    for (QRadioButton* r : {caret_, top_, end_}) pl->addWidget(r);
    grid->addWidget(pos_, 2, 1);
    auto* buttons = new QVBoxLayout;
    next_ = add<QPushButton>(this, kzui::kIdOk, text(8911));
    all_ = add<QPushButton>(this, 4463, text(4463));
    auto* cancel = add<QPushButton>(this, kzui::kIdCancel, text(8097));
    for (QPushButton* b : {next_, all_, cancel}) {
      // With no default button in the dialog, Enter in the text box presses none of them.
      b->setAutoDefault(false);
      buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 3, 3, 1);
    down_->setChecked(true);
    caret_->setChecked(true);
    // clicked comes from the user's action and not from setChecked, so code that changes a button
    // itself has to set restart, as SetEditorActive does.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{word_, case_, reg_, ambig_, up_, down_, caret_, top_, end_})
      connect(b, &QAbstractButton::clicked, this, [this] { restart = 1; });
    connect(box_, &QComboBox::editTextChanged, this, [this] { text_changed(box_->currentText()); });
    connect(box_, &QComboBox::activated, this, [this](int i) { text_changed(box_->itemText(i)); });
    connect(next_, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(all_, &QPushButton::clicked, this, [this] { FindAll(); });
    // The dialog is only hidden, so its settings are still there at the next Open, and the focus
    // goes back to the active window.
    connect(cancel, &QPushButton::clicked, this, [this] {
      hide();
      if (kzui::MainFrame* f = kzui::main_frame(); f && f->mdi()->activeSubWindow()) f->mdi()->activeSubWindow()->setFocus();
    });
  }

  // Any change of the text makes the next search start anew. Find all needs an active editor as
  // well as a text; find next needs only the text.
  void text_changed(const QString& t) {
    next_->setEnabled(!t.isEmpty());
    all_->setEnabled(!t.isEmpty() && editorActive);
    restart = 1;
  }

  // Prepares the kept dialog for each showing: history first, then the selection of the editor or
  // debugger over it. With neither present the newest text shown by fill_history remains.
  void Open() {
    if (CYiiEdDoc* d = active_document()) d->editCtl.ResetFind();
    fill_history(box_, &YciFrmGetFindHistoryString);
    next_->setEnabled(false);
    all_->setEnabled(false);
    editorActive = 0;
    if (CYiiEdDoc* d = active_document()) {
      box_->setEditText(local(d->editCtl.GetSelText()));
      editorActive = 1;
    } else if (debugger_present()) {
      // Zeroed beforehand, so the text is empty if nothing is written into it.
      std::vector<char> b(2049, 0);
      if (module().deb) module().deb->GetSelection(b.data());
      box_->setEditText(local(b.data()));
    }
    // Called after the text is set, since it enables find all by both the text and the flag.
    // text_changed then sets restart, so each opening begins a new search.
    SetEditorActive(editorActive);
    text_changed(box_->currentText());
    show();
    raise();
    box_->setFocus();
  }

  void SetEditorActive(int32_t flag) {
    editorActive = flag;
    all_->setEnabled(!box_->currentText().isEmpty() && editorActive);
    const bool on = flag != 0;
    // Without an editor the start position cannot be chosen, so it is put back to the caret before
    // its buttons are disabled. Direction and match case stay available.
    if (!on) {
      caret_->setChecked(true);
      restart = 1;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{pos_, caret_, top_, end_, word_, reg_, ambig_}) w->setEnabled(on);
  }

  Settings Read() const {
    Settings s;
    s.text = bytes(box_->currentText());
    s.down = down_->isChecked();
    // The position is coded as 0 for the caret, 1 for the top and 2 for the end.
    s.position = static_cast<int16_t>(top_->isChecked() ? 1 : end_->isChecked() ? 2 : 0);
    s.word = word_->isChecked();
    s.match = case_->isChecked();
    s.reg = reg_->isChecked();
    s.ambig = ambig_->isChecked();
    return s;
  }

  void FindNext() {
    const Settings s = Read();
    if (CYiiEdDoc* d = active_document()) {
      // The control of another document knows nothing of the running search, so a change of
      // document forces StartFind. The stored pointer is only compared, never followed.
      if (d != lastDocument) {
        lastDocument = d;
        restart = 1;
      }
      int32_t r;
      if (restart) {
        // Cleared before the search: the next press with unchanged input continues with NextFind.
        restart = 0;
        r = searched("StartFind", d->editCtl.StartFind(s.text, s.down, s.position, s.word, s.match, s.reg, s.ambig));
      } else {
        r = searched("NextFind", d->editCtl.NextFind());
      }
      if (r == -1) end_box(8060);
    } else if (debugger_present()) {
      kzshell::ModuleRef m = YciCmnGetDLLInstance(6);
      // A function the module does not export is skipped, so the remaining settings still reach
      // it.
      auto call = [m](const char* name, int32_t v) {
        if (auto f = reinterpret_cast<void (*)(int32_t)>(m->symbol(name))) f(v);
      };
      call("SetFindDirect", s.down);
      call("SetFindStartPos", s.position);
      call("SetFindWord", s.word);
      call("SetFindCase", s.match);
      call("SetFindReg", s.reg);
      call("SetFindAmbig", s.ambig);
      if (auto f = reinterpret_cast<int32_t (*)(const char*)>(m->symbol("FindStringCmd")))
        if (f(s.text.c_str()) == -1) return;
    } else {
      return;
    }
    add_history(s.text);
    fill_history(box_, &YciFrmGetFindHistoryString);
    // Refilling may have shown another entry, so the searched text is put back. Unblocked, that
    // would run text_changed and set restart, and each press would start over instead of moving
    // on.
    const QSignalBlocker quiet(box_);
    box_->setEditText(local(s.text));
  }

  void FindAll() {
    CYiiEdDoc* d = active_document();
    if (!d) return;
    if (d != lastDocument) lastDocument = d;
    const Settings s = Read();
    // Find all counts as the start of a search, so a find next after it continues with NextFind.
    restart = 0;
    d->editCtl.SetDispFindAllResult(false);
    searched("FindAll", d->editCtl.FindAll(s.text, s.down, s.position, s.word, s.match, s.reg, s.ambig));
    add_history(s.text);
    fill_history(box_, &YciFrmGetFindHistoryString);
    const QSignalBlocker quiet(box_);
    box_->setEditText(local(s.text));
  }

  int32_t restart = 1;
  CYiiEdDoc* lastDocument = nullptr;
  int32_t editorActive = 0;

 private:
  QComboBox* box_;
  QCheckBox *word_, *case_, *reg_, *ambig_;
  QGroupBox *dir_, *pos_;
  QRadioButton *up_, *down_, *caret_, *top_, *end_;
  QPushButton *next_, *all_;
};

// ---- replace (4309)

class ReplaceDialog : public QDialog {
 public:
  ReplaceDialog() : QDialog(kzui::main_frame()) {
    setObjectName("4309");
    setWindowTitle(text(4309));
    auto* grid = new QGridLayout(this);
    find_ = add<QLineEdit>(this, 4430);
    grid->addWidget(labelOf(text(8910), find_), 0, 0);
    grid->addWidget(find_, 0, 1);
    rep_ = add<QLineEdit>(this, 4441);
    grid->addWidget(labelOf(text(8912), rep_), 1, 0);
    grid->addWidget(rep_, 1, 1);
    word_ = add<QCheckBox>(this, 4431, text(4467));
    case_ = add<QCheckBox>(this, 4432, text(4464));
    reg_ = add<QCheckBox>(this, 4433, text(4465));
    ambig_ = add<QCheckBox>(this, 4434, text(4466));
    auto* checks = new QVBoxLayout;
    for (QCheckBox* c : {word_, case_, reg_, ambig_}) checks->addWidget(c);
    grid->addLayout(checks, 2, 0);
    auto* radios = new QVBoxLayout;
    // All five radio buttons share the dialog as parent and would exclude one another; the two
    // groups let a direction and a position be chosen together.
    auto* g1 = new QButtonGroup(this);
    auto* g2 = new QButtonGroup(this);
    up_ = add<QRadioButton>(this, 4442, text(4471));
    down_ = add<QRadioButton>(this, 4443, text(4472));
    caret_ = add<QRadioButton>(this, 4435, text(4473));
    top_ = add<QRadioButton>(this, 4436, text(4474));
    end_ = add<QRadioButton>(this, 4437, text(4475));
    g1->addButton(up_);
    g1->addButton(down_);
    for (QRadioButton* r : {caret_, top_, end_}) g2->addButton(r);
    for (QRadioButton* r : {up_, down_, caret_, top_, end_}) radios->addWidget(r);
    grid->addLayout(radios, 2, 1);
    auto* buttons = new QVBoxLayout;
    next_ = add<QPushButton>(this, 4440, text(8911));
    one_ = add<QPushButton>(this, 4439, text(4439));
    all_ = add<QPushButton>(this, 4438, text(4438));
    auto* cancel = add<QPushButton>(this, kzui::kIdCancel, text(8097));
    for (QPushButton* b : {next_, one_, all_, cancel}) {
      b->setAutoDefault(false);
      buttons->addWidget(b);
    }
    grid->addLayout(buttons, 0, 2, 3, 1);
    down_->setChecked(true);
    caret_->setChecked(true);
    for (QPushButton* b : {next_, one_, all_}) b->setEnabled(false);
    // Set before the handlers are connected, so the buttons' state has to be worked out once more
    // below.
    if (CYiiEdDoc* d = active_document()) find_->setText(local(d->editCtl.GetSelText()));
    connect(find_, &QLineEdit::textChanged, this, [this](const QString& t) {
      for (QPushButton* b : {next_, one_, all_}) b->setEnabled(!t.isEmpty());
      restart = 1;
    });
    connect(rep_, &QLineEdit::textChanged, this, [this] { restart = 1; });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{word_, case_, reg_, ambig_, up_, down_, caret_, top_, end_})
      connect(b, &QAbstractButton::clicked, this, [this] { restart = 1; });
    for (QPushButton* b : {next_, one_, all_}) b->setEnabled(!find_->text().isEmpty());
    connect(next_, &QPushButton::clicked, this, [this] { Act(0); });
    connect(one_, &QPushButton::clicked, this, [this] { Act(1); });
    connect(all_, &QPushButton::clicked, this, [this] { Act(2); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  }

  // 0 find next, 1 replace, 2 replace all.
  void Act(int what) {
    CYiiEdDoc* d = active_document();
    if (!d) return;
    // Finding is mode 1, replacing and replacing all are mode 0. After find next, a press on
    // replace sees 1 against 0 and begins with StartRep; a second press goes on with NextRep.
    const int32_t mode = what == 0 ? 1 : 0;
    if (d != lastDocument || findMode != mode) {
      findMode = mode;
      lastDocument = d;
      restart = 1;
    }
    const std::string t = bytes(find_->text()), r = bytes(rep_->text());
    const bool down = down_->isChecked();
    const int16_t pos = static_cast<int16_t>(top_->isChecked() ? 1 : end_->isChecked() ? 2 : 0);
    const bool w = word_->isChecked(), c = case_->isChecked(), g = reg_->isChecked(), a = ambig_->isChecked();
    CYiiEd& e = d->editCtl;
    int32_t res = 0;
    // Replace all makes one complete call whatever restart says, and its result brings up no end
    // message.
    if (what == 2) {
      restart = 0;
      e.SetDispFindAllResult(false);
      res = searched("RepAll", e.RepAll(t, r, down, pos, w, c, g, a));
    } else if (restart) {
      restart = 0;
      res = what == 0 ? searched("StartFind", e.StartFind(t, down, pos, w, c, g, a))
                      : searched("StartRep", e.StartRep(t, r, down, pos, w, c, g, a));
    } else {
      res = what == 0 ? searched("NextFind", e.NextFind()) : searched("NextRep", e.NextRep());
    }
    // A result of -1 means the end was reached; finding and replacing have a text each.
    if (what != 2 && res == -1) end_box(what == 0 ? 8060 : 8061);
  }

  int32_t findMode = 1, restart = 1;
  CYiiEdDoc* lastDocument = nullptr;

 private:
  QLineEdit *find_, *rep_;
  QCheckBox *word_, *case_, *reg_, *ambig_;
  QRadioButton *up_, *down_, *caret_, *top_, *end_;
  QPushButton *next_, *one_, *all_;
};

// ---- jump (4311)

class JumpDialog : public QDialog {
 public:
  JumpDialog() : QDialog(kzui::main_frame()) {
    setObjectName("4311");
    setWindowTitle(text(4311));
    auto* row = new QHBoxLayout(this);
    edit_ = add<QLineEdit>(this, 4456);
    row->addWidget(labelOf(text(8915), edit_));
    row->addWidget(edit_);
    auto* ok = add<QPushButton>(this, kzui::kIdOk, text(8096));
    auto* cancel = add<QPushButton>(this, kzui::kIdCancel, text(8097));
    row->addWidget(ok);
    row->addWidget(cancel);
    // Enter in the line box presses this button.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
      CYiiEdDoc* d = active_document();
      if (!d) return;  // stays open
      // The number at the start of the entered text is the target line.
      d->editCtl.JumpLine(leading_number(bytes(edit_->text())));
      accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  }

 private:
  QLineEdit* edit_;
};

// ---- find in files (4310)

class FindInFilesDialog : public QDialog, public kzui::EventSink {
 public:
  FindInFilesDialog() : QDialog(kzui::main_frame()) {
    setObjectName("4310");
    setWindowTitle(text(4310));
    setModal(false);
    auto* grid = new QGridLayout(this);
    text_ = add<QComboBox>(this, 4459);
    grid->addWidget(labelOf(text(8910), text_), 0, 0);
    grid->addWidget(text_, 0, 1);
    pattern_ = add<QComboBox>(this, 4457);
    grid->addWidget(labelOf(text(8913), pattern_), 1, 0);
    grid->addWidget(pattern_, 1, 1);
    folder_ = add<QComboBox>(this, 4460);
    grid->addWidget(labelOf(text(8914), folder_), 2, 0);
    grid->addWidget(folder_, 2, 1);
    for (QComboBox* b : {text_, pattern_, folder_}) {
      b->setEditable(true);
      b->setMinimumWidth(240);
      // The check runs while the dialog is still being built only if a box changes; the
      // connections come before any text is set.
      connect(b, &QComboBox::editTextChanged, this, [this] { boxes_changed(); });
    }
    browse_ = add<QPushButton>(this, 4454, text(4454));
    grid->addWidget(browse_, 2, 2);
    word_ = add<QCheckBox>(this, 4452, text(4467));
    case_ = add<QCheckBox>(this, 4453, text(4464));
    grid->addWidget(word_, 3, 0);
    grid->addWidget(case_, 3, 1);
    auto* buttons = new QVBoxLayout;
    find_ = add<QPushButton>(this, kzui::kIdOk, text(8911));
    abort_ = add<QPushButton>(this, 4515, text(4515));
    cancel_ = add<QPushButton>(this, kzui::kIdCancel, text(8097));
    for (QPushButton* b : {find_, abort_, cancel_}) {
      b->setAutoDefault(false);
      buttons->addWidget(b);
    }
    grid->addLayout(buttons, 0, 3, 4, 1);
    connect(find_, &QPushButton::clicked, this, [this] { Find(); });
    connect(abort_, &QPushButton::clicked, this, [this] { Abort(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(browse_, &QPushButton::clicked, this, [this] {
      auto f = kzui::common_dialogs().choose_folder(this, text(8043), folder_->currentText());
      // A cancelled folder choice gives no value and leaves the box as it was.
      if (f) folder_->setEditText(*f);
      boxes_changed();
    });
  }
  // The search is stopped and the sink disconnected while the members still exist, so no event can
  // reach a partly destroyed dialog. A result file that is left over is deleted last.
  ~FindInFilesDialog() override {
    if (ctl_.object()) {
      if (ctl_.GetFindAtFilesProc()) ctl_.FindAtFilesAbort();
      ctl_.object()->events().disconnect(cookie_);
    }
    if (!resultPath_.empty()) std::remove(resultPath_.c_str());
  }

  // The window test comes first, so the control is not asked about a search before it has been
  // created.
  bool busy() { return ctl_.IsWindow() && ctl_.GetFindAtFilesProc(); }

  void boxes_changed() {
    // During a search the find button must stay off, even though Find itself writes to the boxes.
    if (searching) return;
    find_->setEnabled(!text_->currentText().isEmpty() && !pattern_->currentText().isEmpty() &&
                      !folder_->currentText().isEmpty());
  }

  void Idle() {
    // Cleared before boxes_changed, which would otherwise return at once and leave the find button
    // disabled.
    searching = 0;
    boxes_changed();
    // The focus is moved before the button is disabled, so it ends in the text box and not
    // wherever Qt would send it.
    if (abort_->hasFocus()) text_->setFocus();
    abort_->setEnabled(false);
    cancel_->setEnabled(true);
  }
  void Searching() {
    searching = 1;
    if (find_->hasFocus() || cancel_->hasFocus()) text_->setFocus();
    find_->setEnabled(false);
    abort_->setEnabled(true);
    cancel_->setEnabled(false);
  }

  void Fill() {
    fill_history(text_, &YciFrmGetFindHistoryString);
    fill_history(folder_, &YciFrmGetFindHistoryDirectory);
    fill_history(pattern_, &YciFrmGetFindHistoryFileType);
  }

  void Open() {
    Fill();
    // The control is made at the first opening and then kept. If creation fails, the next opening
    // tries again, and until then Find and Abort return without effect.
    if (!ctl_.IsWindow()) {
      if (ctl_.Create("", "", false, QRect(), this, 4519, &editor_site())) {
        ctl_.window()->setEnabled(false);
        cookie_ = ctl_.object()->events().connect(this);
        // The flag is false only for language id 0x11; without a manage pointer it is true.
        ctl_.SetLang(!(module().manage && module().manage->languageId == 0x11));
        const int32_t max = profile().get_int("Common", "FileFindMaxSize", 0);
        // A profile value of 0, also the default, leaves the control's own size limit in place.
        if (max) ctl_.SetFileFindMaxSize(max);
      }
    }
    Idle();
    std::string initial;
    // The output view comes first when it has the focus, then the active editor, then the
    // debugger; only the first that applies is asked.
    if (COutputView* v = output(); v && v->hasFocus()) {
      initial = YciCmnGetSelectString() ? YciCmnGetSelectString() : "";
    } else if (CYiiEdDoc* d = active_document()) {
      initial = d->editCtl.GetSelText();
    } else if (debugger_present()) {
      std::vector<char> b(2049, 0);
      if (module().deb) module().deb->GetSelection(b.data());
      initial = b.data();
    }
    // Covers both no source at all and a source with nothing selected.
    if (initial.empty())
      if (CDockPrj* d = dock_manager()) initial = d->GetFindString();
    text_->setEditText(local(initial));
    // Only an empty history leaves the box empty here, so this pattern does not replace an earlier
    // choice.
    if (pattern_->currentText().isEmpty()) pattern_->setEditText("*.*");
    // With no folder in the history, the project folder is proposed, or the current folder when
    // there is none.
    if (folder_->currentText().isEmpty()) {
      char dir[260] = {0};
      if (man().YciManDLLGetProjectDir(dir, sizeof dir) && dir[0])
        folder_->setEditText(local(dir));
      else
        folder_->setEditText(QDir::currentPath());
    }
    boxes_changed();
    show();
    raise();
    text_->setFocus();
  }

  // A private result file of this dialog; only it is deleted later.
  std::string private_result_path() {
    if (resultPath_.empty()) {
      char t[] = "/tmp/kzfindXXXXXX";
      // mkstemp replaces the six X in t and creates the file, which reserves the name; the
      // descriptor is not needed. The same path is returned until the result event clears it, and
      // it stays empty if creation fails.
      const int fd = ::mkstemp(t);
      if (fd >= 0) {
        ::close(fd);
        resultPath_ = t;
      }
    }
    return resultPath_;
  }

  void Find() {
    if (!ctl_.IsWindow()) return;
    const std::string t = bytes(text_->currentText()), f = bytes(folder_->currentText()),
                      p = bytes(pattern_->currentText());
    // Kept for the closing message, as the user may edit the box while the search runs.
    searchText_ = t;
    // Only a search that really started shows its message and switches the buttons; the histories
    // are updated in both cases.
    if (ctl_.FindAtFilesStart(t, f, p, case_->isChecked(), word_->isChecked(), private_result_path())) {
      std::string line = text_cp932(8084);
      const size_t at = line.find("%s");
      if (at != std::string::npos) line.replace(at, 2, t);
      YciCmnDisplayString(line.c_str(), 1);
      Searching();
    }
    add_history(t);
    YciFrmAddFindHistoryDirectory(f.c_str());
    YciFrmAddFindHistoryFileType(p.c_str());
    Fill();
    // Fill puts the first history entries into the boxes, so the three values just used are
    // written back.
    text_->setEditText(local(t));
    folder_->setEditText(local(f));
    pattern_->setEditText(local(p));
  }

  void Abort() {
    if (!ctl_.IsWindow()) return;
    if (ctl_.GetFindAtFilesProc()) {
      // The buttons are not switched here. They return with the FindResultCreated event, or with
      // another press that finds no search running and calls Idle.
      if (ctl_.FindAtFilesAbort()) YciCmnDisplayString(text_cp932(8085).c_str(), 1);
    } else {
      Idle();
    }
  }

  void Cancel() {
    // A running search is stopped first, so it does not go on behind the hidden dialog.
    if (ctl_.IsWindow() && ctl_.GetFindAtFilesProc()) ctl_.FindAtFilesAbort();
    hide();
    if (kzui::MainFrame* fr = kzui::main_frame(); fr && fr->mdi()->activeSubWindow()) fr->mdi()->activeSubWindow()->setFocus();
  }

  void on_event(int32_t, const std::string& name, const std::vector<kzui::Variant>& a) override {
    if (name == "HitText" && a.size() >= 3) {
      const std::string line = a[0].text + "(" + std::to_string(static_cast<uint32_t>(a[1].number)) + ") : " + a[2].text + "\n";
      YciCmnDisplayString(line.c_str(), 1);
    } else if (name == "FindResultCreated" && a.size() >= 2) {
      // A hidden dialog is left alone, because Open calls Idle itself before showing it.
      if (isVisible()) Idle();
      std::string line = text_cp932(8083);
      const size_t p1 = line.find("%1");
      // The placeholders %1 and %2 receive the searched text and the event's number; one missing
      // from the message is simply skipped.
      if (p1 != std::string::npos) line.replace(p1, 2, searchText_);
      const size_t p2 = line.find("%2");
      if (p2 != std::string::npos) line.replace(p2, 2, std::to_string(static_cast<uint32_t>(a[1].number)));
      YciCmnDisplayString(line.c_str(), 1);
      // Only the dialog's own result file is removed.
      if (!a[0].text.empty() && a[0].text == resultPath_) {
        std::remove(resultPath_.c_str());
        // The empty path makes the next search create a new file and keeps the destructor from
        // removing this one again.
        resultPath_.clear();
      }
    }
  }

  int32_t searching = 0;

 protected:
  // While a search runs the system menu's Close is off (and so is Cancel,
  // which Escape would press); otherwise closing is Cancel.
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (!searching) Cancel();
  }
  void reject() override {
    if (!searching) Cancel();
  }

 private:
  CYiiEd ctl_;
  uint32_t cookie_ = 0;
  std::string searchText_, resultPath_;
  QComboBox *text_, *pattern_, *folder_;
  QCheckBox *word_, *case_;
  QPushButton *find_, *abort_, *cancel_, *browse_;
};

// Empty until the first showing. The dialogs are children of the main frame, which would delete
// them with itself, so destroy_find_dialogs has to run before the frame goes.
std::unique_ptr<FindDialog>& g_find() {
  static std::unique_ptr<FindDialog> d;
  return d;
}
std::unique_ptr<FindInFilesDialog>& g_files() {
  static std::unique_ptr<FindInFilesDialog> d;
  return d;
}

}  // namespace

void set_editor_dialog_watch(const EditorDialogWatch& w) { watch() = w; }

// Gives the watch the dialog and its id before the modal loop starts, the last moment at which
// code outside that loop can act on it.
void prepare_editor_modal(QDialog* d, const std::string& id) {
  if (watch().before_modal) watch().before_modal(d, id);
}

int run_editor_modal(QDialog* d, const std::string& id) {
  prepare_editor_modal(d, id);
  return kzui::run_modal(d);
}

void show_find_dialog() {
  if (!g_find()) g_find() = std::make_unique<FindDialog>();
  g_find()->Open();
}

void run_replace_dialog() {
  ReplaceDialog d;
  run_editor_modal(&d, "4309");
  // The document is looked up again after the modal loop, and the search that the dialog left in
  // its control is ended.
  if (CYiiEdDoc* doc = active_document()) doc->editCtl.ResetFind();
}

void run_jump_dialog() {
  JumpDialog d;
  run_editor_modal(&d, "4311");
}

// Null until the dialog has been shown once; the pointer stays owned here.
QDialog* find_dialog() { return g_find().get(); }
QDialog* find_files_dialog() { return g_files().get(); }
bool find_in_files_busy() { return g_files() && g_files()->busy(); }
void destroy_find_dialogs() {
  g_find().reset();
  g_files().reset();
}
void find_dialog_settings(int32_t* down, int32_t* position, int32_t* word, int32_t* match, int32_t* reg,
                          int32_t* ambig) {
  Settings st;  // the dialog's initial state when it was never made
  if (g_find()) st = g_find()->Read();
  *down = st.down;
  *position = st.position;
  *word = st.word;
  *match = st.match;
  *reg = st.reg;
  *ambig = st.ambig;
}

void set_find_editor_active(int32_t flag) {
  // Without a dialog nothing needs to be remembered, since Open works out the state itself.
  if (g_find()) g_find()->SetEditorActive(flag);
}

}  // namespace kzcmn

using namespace kzcmn;

CMN_API void YciCmnYiiEdFindFile() {
  // The dialog and its control are reused for later calls, so only the first call builds them.
  if (!g_files()) g_files() = std::make_unique<FindInFilesDialog>();
  g_files()->Open();
}
