// The break sheet's pages of the real-time kernel: the task dispatch break
// and the system-call break, each the engine's single break of its kind
// kept in the kernel's debug data. A task id travels as 16 bits, 0 for any
// task (only through the page's check box).
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/value_exchange.h"

namespace {

using namespace brkui;

// A task id in decimal: 1 to 65535 (another number is refused with error
// 6, not cut to 16 bits).
void initTaskId(CExprValueEx& f) {
  f.ExprValueReset(0);
  f.ExprValueSetRadix(10);
  f.ExprValueSetPrefixFlag(0);
  // Fields start at 1, the lowest id the range admits. 0 stays outside the range because the
  // engine reads it as any task.
  f.ExprValueSetWord(1);
  f.ExprValueSetRange(1, 65535);
}

// An editable combo of the task ids 1 to 100; its edit part carries the id
// the value exchange finds.
QComboBox* taskCombo(QWidget* p, int id) {
  QComboBox* c = brkui::combo(p, id);
  c->setEditable(true);
  // The list is only a shortcut: a larger id such as 500 can be typed, and NoInsert keeps Enter
  // from adding it to the list.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->lineEdit()->setObjectName(QString::number(id));
  for (int n = 1; n <= 100; ++n) c->addItem(QString::number(n));
  return c;
}

// A group with the all-tasks check box and the labelled combo.
QGroupBox* taskGroup(QWidget* p, int groupId, const char* title, const char* all, const char* label) {
  auto* g = brkui::group(p, groupId, title);
  auto* v = new QGridLayout(g);
  // The controls are numbered from the group: for 3197 the check box is 3198, the label 3199 and
  // the combo 3200. Exchange and EnableCombos use those numbers directly, so a changed offset must
  // be changed there too.
  v->addWidget(brkui::check(g, groupId + 1, all), 0, 0, 1, 2);
  v->addWidget(brkui::label(g, groupId + 2, label), 1, 0);
  v->addWidget(taskCombo(g, groupId + 3), 1, 1);
  return g;
}

// The first radio is groupId + 1, and exchangeState expects the second right after it: group 3205
// gives 3206 for enabled and 3207 for disabled.
QGroupBox* stateGroup(QWidget* p, int groupId, const char* disabled) {
  return radioGroup(p, groupId, "状態", groupId + 1, {"有効(&E)", disabled});
}

// The page's form: its groups in a column beside the default button 設定
// (setId), which runs set.
void pageForm(CRunBrkPage* page, std::initializer_list<QWidget*> groups, int setId, std::function<void()> set) {
  auto* v = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  auto* column = new QVBoxLayout;
  for (QWidget* g : groups) column->addWidget(g);
  top->addLayout(column, 1);
  auto* side = new QVBoxLayout;
  auto* button = brkui::button(page, setId, "設定(&T)");
  button->setDefault(true);
  side->addWidget(button);
  side->addStretch(1);
  top->addLayout(side);
  v->addLayout(top);
  v->addStretch(1);
  // The page is the connection's context object, so Qt drops the handler when the page is
  // destroyed and the captured pointer is not used after that.
  QObject::connect(button, &QPushButton::clicked, page, std::move(set));
}

// A check box's click runs the handler.
void onCheck(QWidget* page, int id, std::function<void()> handler) {
  // Qt emits clicked for a user's click but not for setChecked, so writing the boxes in
  // Exchange(false) does not run the handler again.
  QObject::connect(kzui::find_control_as<QCheckBox>(page, id), &QCheckBox::clicked, page, std::move(handler));
}

void exchangeCheck(CDataExchange& dx, int id, int* value) {
  auto* box = kzui::find_control_as<QCheckBox>(dx.dialog, id);
  // If the box isn't found, the member keeps its value.
  if (!box) return;
  if (dx.save) *value = box->isChecked() ? 1 : 0;
  else box->setChecked(*value != 0);
}

// The state radio pair: 0 enabled, 1 disabled, -1 neither.
void exchangeState(CDataExchange& dx, int first, int* state) {
  auto* on = kzui::find_control_as<QRadioButton>(dx.dialog, first);
  auto* off = kzui::find_control_as<QRadioButton>(dx.dialog, first + 1);
  if (!on || !off) return;
  if (dx.save) {
    *state = on->isChecked() ? 0 : off->isChecked() ? 1 : -1;
  } else {
    // Qt won't let the checked button of an exclusive group be unchecked, so exclusivity is lifted
    // while both are written. Without that, state -1 could not clear the pair.
    on->setAutoExclusive(false), off->setAutoExclusive(false);
    on->setChecked(*state == 0), off->setChecked(*state == 1);
    on->setAutoExclusive(true), off->setAutoExclusive(true);
  }
}

}  // namespace

// ---- Task dispatch ----

CRunBrkTaskPage::CRunBrkTaskPage(CRunBrkSheet* sheet) : CRunBrkPage(brkui::str(8210), sheet) {
  kzui::set_control_id(this, 2211);
  initTaskId(m_source);
  initTaskId(m_destination);
}

void CRunBrkTaskPage::build() {
  pageForm(this,
           {taskGroup(this, 3197, "ﾃﾞｨｽﾊﾟｯﾁ元", "全てのﾀｽｸ(&A)", "ﾀｽｸID(&I):"),
            taskGroup(this, 3201, "ﾃﾞｨｽﾊﾟｯﾁ先", "全てのﾀｽｸ(&L)", "ﾀｽｸID(&D):"), stateGroup(this, 3205, "無効(&S)")},
           3208, [this] { OnSet(); });
  // The boxes are looked up by id, so this must follow pageForm, whose arguments create them.
  onCheck(this, 3198, [this] { OnAllSource(); });
  onCheck(this, 3202, [this] { OnAllDestination(); });
}

// With save set, the controls are read into the members, otherwise the members are written out.
// Boxes and state go first, so their new values are kept even when an id text is refused; OnAll
// depends on that. False means an id was bad.
bool CRunBrkTaskPage::Exchange(bool save) {
  CDataExchange dx{this, save};
  exchangeCheck(dx, 3198, &m_allSource);
  exchangeCheck(dx, 3202, &m_allDestination);
  exchangeState(dx, 3206, &m_state);
  if (!DDX_ValueFieldEx(dx, 3200, m_source) || dx.failed) return false;
  if (!DDX_ValueFieldEx(dx, 3204, m_destination) || dx.failed) return false;
  return true;
}

// An id can be edited only while its all-tasks box is clear. The members are used here, so
// Exchange must have run first.
void CRunBrkTaskPage::EnableCombos() {
  brkui::enable(kzui::find_control(this, 3200), m_allSource == 0);
  brkui::enable(kzui::find_control(this, 3204), m_allDestination == 0);
}

bool CRunBrkTaskPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  uint16_t from = 0, to = 0;
  // A nonzero result is taken as no break being kept: the page then opens as disabled.
  if (e.ubGetDispatchBreak(&from, &to) == 0) {
    int32_t state = 0;
    e.ubIsDispatchBreakSet(&state);
    // The senses are reversed: the engine's 1 means set, while 0 is the page's index of the
    // enabled radio.
    m_state = state == 1 ? 0 : 1;
  } else {
    m_state = 1;
  }
  // A kept 0 can't be shown in a field that starts at 1, so the field gets 1 and the box carries
  // the meaning. With from 0 and to 5, the source shows 1 with its box checked, and the
  // destination shows 5 with its box clear.
  m_source.ExprValueSetWord(from ? from : 1);
  m_destination.ExprValueSetWord(to ? to : 1);
  m_allSource = from ? 0 : 1;
  m_allDestination = to ? 0 : 1;
  Exchange(false);
  EnableCombos();
  return true;
}

// A bad id text: the kept id (else 1) comes back.
void CRunBrkTaskPage::OnAll(bool source) {
  // The read takes in the box just clicked. If an id is refused, only the field of that box is
  // reset, and Exchange(false) then writes the members back, with the box still as the user left
  // it.
  if (!Exchange(true)) {
    uint16_t from = 0, to = 0;
    DlgEng().ubGetDispatchBreak(&from, &to);
    CExprValueEx& field = source ? m_source : m_destination;
    const uint16_t kept = source ? from : to;
    field.ExprValueSetWord(kept ? kept : 1);
    Exchange(false);
  }
  EnableCombos();
}
void CRunBrkTaskPage::OnAllSource() { OnAll(true); }
void CRunBrkTaskPage::OnAllDestination() { OnAll(false); }

void CRunBrkTaskPage::OnSet() {
  // A refused id ends the action before the engine is touched.
  if (!Exchange(true)) return;
  // The box wins over the field: when checked, 0 is sent whatever id is shown.
  const uint16_t from = m_allSource ? 0 : uint16_t(m_source.ExprValueGetLowWord());
  const uint16_t to = m_allDestination ? 0 : uint16_t(m_destination.ExprValueGetLowWord());
  DlgEngine& e = DlgEng();
  // The state is applied only to a break the engine accepted. Only 1 disables it, so a page with
  // neither radio checked enables the break.
  if (e.ubSetDispatchBreak(from, to) == 0) {
    if (m_state == 1) e.ubDisableDispatchBreak();
    else e.ubEnableDispatchBreak();
  }
  brkui::updateWindows();
  // Errors from any of the calls above are shown last, after the windows have been updated.
  ErrorsShow();
}

// ---- System call ----

CRunBrkSysCallPage::CRunBrkSysCallPage(CRunBrkSheet* sheet) : CRunBrkPage(brkui::str(8211), sheet) {
  kzui::set_control_id(this, 2212);
  initTaskId(m_task);
}

void CRunBrkSysCallPage::build() {
  auto* calls = brkui::group(this, 3209, "ｼｽﾃﾑｺｰﾙ");
  auto* cg = new QGridLayout(calls);
  cg->addWidget(brkui::check(calls, 3210, "全てのｼｽﾃﾑｺｰﾙ(&A)"), 0, 0, 1, 2);
  cg->addWidget(brkui::label(calls, 3211, "ｼｽﾃﾑｺｰﾙ名(&S):"), 1, 0);
  m_pCalls = brkui::combo(calls, 3212);
  cg->addWidget(m_pCalls, 1, 1);
  pageForm(this, {calls, taskGroup(this, 3213, "ﾀｽｸ ID", "全てのﾀｽｸ(&L)", "ﾀｽｸID(&I):"), stateGroup(this, 3217, "無効(&D)")},
           3220, [this] { OnSet(); });
  onCheck(this, 3210, [this] { OnAllSysCalls(); });
  onCheck(this, 3214, [this] { OnAllTasks(); });
}

// The call name combo is not part of the exchange; OnSet reads its text itself. The id field is
// again last, so a bad id doesn't lose the boxes or the state.
bool CRunBrkSysCallPage::Exchange(bool save) {
  CDataExchange dx{this, save};
  exchangeCheck(dx, 3210, &m_allCalls);
  exchangeCheck(dx, 3214, &m_allTasks);
  exchangeState(dx, 3218, &m_state);
  return DDX_ValueFieldEx(dx, 3216, m_task) && !dx.failed;
}

void CRunBrkSysCallPage::EnableCombos() {
  brkui::enable(m_pCalls, m_allCalls == 0);
  brkui::enable(kzui::find_control(this, 3216), m_allTasks == 0);
}

bool CRunBrkSysCallPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  uint16_t code = 0, task = 0;
  if (e.ubGetSysCallBreak(&code, &task) == 0) {
    int32_t state = 0;
    e.ubIsSysCallBreakSet(&state);
    m_state = state == 1 ? 0 : 1;
  } else {
    m_state = 1;
  }
  m_pCalls->clear();
  // The engine's names are taken by index until it returns null, so list positions match the
  // engine's order.
  for (int n = 0;; ++n) {
    const char* name = e.uoGetSysCallNameAt(n);
    if (!name) break;
    m_pCalls->addItem(QString::fromLatin1(name));
  }
  int selected = 0;
  // A code of 0 stands for all calls, so it checks the box and leaves entry 0 selected.
  m_allCalls = code ? 0 : 1;
  if (code) {
    // The kept call's name, searched from entry 1 round to entry 0.
    const char* name = e.uoGetSysCallName(code);
    const QString kept = name ? QString::fromLatin1(name) : QString();
    const int n = m_pCalls->count();
    // With 3 entries the order tried is 1, 2, 0. An empty list never enters the loop, so the
    // modulo can't divide by zero.
    for (int i = 1; name && i <= n; ++i) {
      const int at = i % n;
      // The entry only has to begin with the kept name, in either case, and the first hit wins.
      // Without a hit, entry 0 stays selected.
      if (m_pCalls->itemText(at).startsWith(kept, Qt::CaseInsensitive)) {
        selected = at;
        break;
      }
    }
  }
  m_pCalls->setCurrentIndex(selected);
  m_task.ExprValueSetWord(task ? task : 1);
  m_allTasks = task ? 0 : 1;
  Exchange(false);
  EnableCombos();
  return true;
}

// Either check box: a bad id text brings the kept id (else 1) back.
void CRunBrkSysCallPage::OnAll() {
  // One handler serves both boxes because the task id is the only field that can be refused.
  if (!Exchange(true)) {
    uint16_t code = 0, task = 0;
    DlgEng().ubGetSysCallBreak(&code, &task);
    m_task.ExprValueSetWord(task ? task : 1);
    Exchange(false);
  }
  EnableCombos();
}
void CRunBrkSysCallPage::OnAllSysCalls() { OnAll(); }
void CRunBrkSysCallPage::OnAllTasks() { OnAll(); }

void CRunBrkSysCallPage::OnSet() {
  if (!Exchange(true)) return;
  DlgEngine& e = DlgEng();
  const std::string name = m_pCalls->currentText().toStdString();
  // The engine turns the shown name back into its code; with the all-calls box checked no lookup
  // is made and 0 is sent.
  const uint16_t code = m_allCalls ? 0 : e.uoFindSysCall(name.c_str());
  const uint16_t task = m_allTasks ? 0 : uint16_t(m_task.ExprValueGetLowWord());
  if (e.ubSetSysCallBreak(code, task) == 0) {
    // As on the dispatch page, only state 1 disables; this runs only after the break has been set.
    if (m_state == 1) e.ubDisableSysCallBreak();
    else e.ubEnableSysCallBreak();
  }
  brkui::updateWindows();
  ErrorsShow();
}
