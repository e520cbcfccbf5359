// The self test of uidemo: each case drives the framework through the
// dialog driver offscreen and prints "ok NAME" or "FAIL NAME: detail".
#include <QApplication>
#include <QBoxLayout>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "kzsettings/profile.h"
#include "kzui/dispatcher.h"
#include "kzui/driver.h"
#include "kzui/messages.h"
#include "kzui/services.h"
#include "kzui/sheet.h"
#include "uidemo.h"

namespace uidemo {

namespace {

using namespace kzui;

// A failed expectation of a case.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Ends the running case by throwing, and the loop in run_selftest() prints the text as the case's
// detail. Nothing after a failed expectation runs, so a case must undo its changes to shared state
// before its first call here. The text is built even when ok is true, so its expression has to be
// valid in the passing case as well.
void expect(bool ok, const std::string& what) {
  if (!ok) throw Failure(what);
}

std::string str(const QString& s) { return s.toStdString(); }

constexpr int kCount = 1001, kName = 1002, kLimit = 1003;

// The test dialog: a number and a name (exchanged on OK) and a limit checked
// when it is left.
class TestDialog : public Dialog {
 public:
  int32_t count = 5;
  QString name = "old";
  int32_t limit = 10;

 protected:
  void build() override {
    setWindowTitle(text(20));
    auto* form = new QFormLayout(this);
    // Pairs each control id with the string id of its label.
    const std::pair<int, uint32_t> fields[] = {{kCount, 21}, {kName, 22}, {kLimit, 23}};
    for (const auto& [id, label] : fields) {
      auto* e = new QLineEdit(this);
      set_control_id(e, id);
      form->addRow(text(label), e);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok_button());
    row->addWidget(cancel_button());
    form->addRow(row);
    // Must follow the loop, which creates the field looked up here. The check returns the
    // complaint, or an empty string to accept. An accepted value is stored at once, while "150"
    // returns before the assignment and leaves limit at 10.
    guard().add(find_control(this, kLimit), [this](const QString& t) {
      bool ok = false;
      const int v = t.toInt(&ok);
      if (!ok || v < 0 || v > 99) return QString("limit 0 to 99");
      limit = v;
      return QString();
    });
  }
  // The limit is absent here because its check already stores it.
  void do_data_exchange(DataExchange& dx) override {
    ddx_int(dx, kCount, count);
    ddx_text(dx, kName, name);
  }
};

// A page that logs what happens to it.
class LogPage : public PropertyPage {
 public:
  LogPage(int n, std::vector<std::string>& log) : PropertyPage(QString("Page %1").arg(n)), n_(n), log_(log) {}
  bool veto = false;
  // The comma operator writes the log entry first and then returns the answer of the base class.
  bool on_set_active() override { return note("active"), PropertyPage::on_set_active(); }
  bool on_apply() override { return note("apply"), !veto; }

 protected:
  void build() override {
    note("create");
    new QLineEdit(this);
  }

 private:
  void note(const char* what) { log_.push_back(std::string(what) + " " + std::to_string(n_)); }
  int n_;
  std::vector<std::string>& log_;
};

std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
  return out;
}

void open(QWidget* w) {
  w->show();
  w->activateWindow();
  // Activation and focus arrive as events, so they have to be processed before a case asks which
  // field has the focus.
  process_events();
}

void sheet_order() {
  std::vector<std::string> log;
  PropertySheet sheet("Sheet");
  LogPage* pages[3];
  // The array counts from 0 and the pages from 1, so pages[1], which gets the veto, is page 2.
  for (int i = 0; i < 3; ++i) sheet.add_page(pages[i] = new LogPage(i + 1, log));
  pages[1]->veto = true;
  // Shows that the handler ran; a sheet that ended with Cancel for some other reason would pass
  // otherwise.
  bool checked = false;
  // Registered before do_modal(), which blocks until the sheet closes; the handler runs while the
  // sheet is open.
  DialogDriver::answer_next_modal([&](QDialog* d) {
    DialogDriver drv(d);
    find_control_as<QTabBar>(d, 0x3020)->setCurrentIndex(1);  // page 2 shown
    drv.ok();
    checked = true;
    expect(drv.open(), "the veto of page 2 did not keep the sheet open");
    expect(sheet.active_index() == 1, "the sheet is not on page 2 after its veto");
    expect(!pages[2]->created(), "page 3 was created");
    // Opening the sheet gives the first two entries, the tab change the next two, and OK applies
    // page 1 and then page 2, whose veto ends the run. This page class does not log kill-active.
    expect(join(log) == "create 1, active 1, create 2, active 2, apply 1, apply 2", "order: " + join(log));
    // The veto left the sheet open, so Cancel is what lets do_modal() return.
    drv.cancel();
  });
  expect(sheet.do_modal() == kIdCancel, "the sheet did not end with Cancel");
  expect(checked, "the sheet was not driven");
}

void ddx_focus() {
  ScriptedMessageBox box;
  box.answer(kIdOk);
  TestDialog d;
  open(&d);
  DialogDriver drv(&d);
  // Typing "12x" succeeds, because the field takes any text; the number is only checked when OK
  // exchanges the data.
  expect(drv.type(kCount, "12x"), drv.error());
  drv.ok();
  expect(drv.open(), "OK closed the dialog");
  expect(drv.has_focus(kCount), "the bad field does not have the focus");
  expect(drv.all_selected(kCount), "the text of the bad field is not selected");
  expect(box.asked().size() == 1, "no message about the bad field");
  // 5 is the initial value: a failed exchange must leave the member as it was.
  expect(d.count == 5, "the bad value was stored");
}

void pending_cancel() {
  ScriptedMessageBox box;
  box.answer(kIdOk);
  TestDialog d;
  open(&d);
  DialogDriver drv(&d);
  drv.type(kName, "new");
  // Outside 0 to 99, so the Tab below is refused with a message and the focus stays on this field.
  drv.type(kLimit, "150");
  drv.key(Qt::Key_Tab);
  process_events();
  expect(drv.has_focus(kLimit), "the bad field could be left");
  // Cancel has to work although the field is still bad. Only one answer was scripted, so a second
  // message would reach the failure handler and fail the case.
  drv.cancel();
  expect(!drv.open() && d.result() == kIdCancel, "Cancel did not close the dialog");
  // The limit was refused by its check, and the name is stored only on OK, so "new" is dropped
  // with the dialog.
  expect(d.limit == 10 && d.name == "old" && d.count == 5, "Cancel stored something");
}

void update_ui() {
  auto f = make_demo_frame();
  bool enabled = false;
  // The handler serves the menu item and the toolbar button alike, since both belong to the same
  // command.
  f->own_commands().on_update(kCmdSave, [&](CmdUI& ui) {
    ui.enable(enabled);
    ui.set_check(1);
  });
  // The File menu opens (its pass), and the idle pass of the toolbars runs.
  QMenu* file = f->menuBar()->actions().front()->menu();
  // Emitted by hand, so the menu's update pass runs without a menu being opened on screen.
  emit file->aboutToShow();
  f->commands().update_toolbars();
  const auto actions = f->commands().actions(kCmdSave);
  expect(actions.size() == 2, "Save is not one menu item and one button");
  for (QAction* a : actions) {
    // Both actions carry the same command, so membership in the File menu is what tells them apart
    // in a failure text.
    const bool in_menu = file->actions().contains(a);
    const std::string where = in_menu ? "menu item" : "toolbar button";
    expect(!a->isEnabled(), "the " + where + " is not greyed");
    expect(a->isChecked(), "the " + where + " has no check mark");
  }
}

void driver_modal() {
  TestDialog d;
  DialogDriver::answer_next_modal([](QDialog* dialog) {
    DialogDriver drv(dialog);
    expect(drv.type(kCount, "4096"), drv.error());
    expect(drv.ok(), drv.error());
  });
  expect(d.do_modal() == kIdOk, "the modal dialog did not end with OK");
  // The member started at 5, so 4096 can only have come through the exchange on OK.
  expect(d.count == 4096, "stored " + std::to_string(d.count));
}

void msgbox_script() {
  ScriptedMessageBox box;
  box.answer(kIdYes);
  const int r = message_box("Save changes to main.c?", "kzsuite", kMbYesNoCancel | kMbIconQuestion);
  // Compared with the number instead of kIdYes, so a change to the constant's value shows up here.
  expect(r == 6, "answered " + std::to_string(r));
  expect(box.asked().size() == 1, "the box was not recorded");
  expect(box.asked()[0].text == "Save changes to main.c?", "recorded text " + str(box.asked()[0].text));
  expect(box.asked()[0].type == (kMbYesNoCancel | kMbIconQuestion), "recorded buttons");
}

void strings_case() {
  const char* saved = std::getenv("LANG");
  // Copied because the pointer from getenv() may no longer be valid once setenv() changes the
  // variable; afterwards the pointer only tells whether LANG was set at all.
  const std::string keep = saved ? saved : "";
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "ja_JP.UTF-8", 1);
  const QString ja = strings().current().text(8018);
  setenv("LANG", "C", 1);
  const QString en = strings().current().text(8018);
  // Put back before the first expectation, since a failed one throws and would leave the changed
  // language to the cases that follow.
  if (saved) setenv("LANG", keep.c_str(), 1); else unsetenv("LANG");
  expect(ja == QString::fromUtf8("ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳ"), "Japanese text " + str(ja));
  expect(en == "Project Window", "English text " + str(en));
  // Fetched by language, so these tables do not depend on the environment restored above.
  const StringTable& table_ja = strings().table(Language::japanese);
  const StringTable& table_en = strings().table(Language::english);
  ResourceScope outer(table_en);
  try {
    ResourceScope inner(table_ja);
    expect(load_string(8018) == ja, "the guard did not switch the table");
    throw std::runtime_error("through the guard");
  } catch (const Failure&) {
    // Failure derives from runtime_error, so without this handler the next one would swallow a
    // failed expectation inside the block.
    throw;
  } catch (const std::runtime_error&) {
  }
  expect(current_string_table() == &table_en, "the guard did not restore the previous table");
  expect(load_string(8018) == en, "the previous table does not answer");
}

void help_stub() {
  auto f = make_demo_frame();
  // A different text first, so the one found afterwards must come from the command.
  f->set_pane_text(0, "Ready");
  expect(f->router().execute(kCmdHelp), "the help command was not taken");
  expect(f->pane_text(0) == "no help installed", "pane 0 shows " + str(f->pane_text(0)));
}

void invoke_blocking() {
  constexpr int kWorkers = 4, kCalls = 1000;
  // A plain int is enough: only the dispatched calls change it, and those run one after another on
  // this thread. The two counters below are changed by the workers themselves and have to be
  // atomic.
  int counter = 0;
  std::atomic<int> finished{0}, refused{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i)
        if (UiDispatcher::instance().invoke_blocking([&] { ++counter; }) != UiDispatcher::Result::done) ++refused;
      ++finished;
    });
  QElapsedTimer t;
  // The workers block until this thread runs their calls, so events are processed here before any
  // join; joining first would wait forever. The loop gives up after 30 seconds.
  t.start();
  while (finished < kWorkers && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Fixed before the joins, because finished can still rise once the dispatcher is closed.
  const bool all = finished == kWorkers;
  for (auto& w : workers) {
    // After a time-out nobody processes events any more, so the dispatcher is closed ahead of a
    // join that would otherwise wait for calls that never run.
    if (!all) UiDispatcher::instance().close();
    w.join();
  }
  expect(all, "the workers did not finish");
  // 4 workers with 1000 calls each must give exactly 4000; a lost or doubled call shows up here.
  expect(counter == kWorkers * kCalls && refused == 0, "ran " + std::to_string(counter) + " calls");
}

void keys() {
  auto f = make_demo_frame();
  open(f.get());
  auto* editor = f->findChild<QPlainTextEdit*>();
  editor->setFocus();
  process_events();
  PreTranslateChain chain;
  std::vector<MsgRecord> seen;
  chain.add([&](const MsgRecord& r) {
    // The key-down records, without those of the modifier keys themselves.
    const bool modifier = r.wparam >= kVkShift && r.wparam <= kVkMenu;
    if ((r.message == kWmKeyDown || r.message == kWmSysKeyDown) && !modifier) seen.push_back(r);
    return true;  // consumed: nothing else sees the keys
  });
  // The keys go to whichever widget really has the focus, as typed ones would.
  QWidget* to = QApplication::focusWidget();
  expect(to != nullptr, "no widget has the focus");
  QTest::keyClick(to, Qt::Key_F1);
  QTest::keyClick(to, Qt::Key_F10, Qt::ShiftModifier);
  QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(to, Qt::Key_Escape);
  std::ostringstream got;
  for (const MsgRecord& r : seen) got << "0x" << std::hex << r.message << std::dec << ":" << r.wparam << " ";
  // Checked before the loop below indexes four records.
  expect(seen.size() == 4, "records " + got.str());
  // F10 is 112 + 9 = 121, and with Shift it still arrives as a system key-down, while Ctrl+A is an
  // ordinary one with the code of the letter.
  const uint32_t want[4][2] = {{kWmKeyDown, 112}, {kWmSysKeyDown, 121}, {kWmKeyDown, 65}, {kWmKeyDown, 27}};
  for (int i = 0; i < 4; ++i)
    expect(seen[i].message == want[i][0] && seen[i].wparam == want[i][1], "records " + got.str());
  // Had F1 got past the chain, the help command would have written this text to pane 0.
  expect(f->pane_text(0) != "no help installed", "F1 was not consumed");
}

// The bar layout goes through the user's profile (the registry folder of
// the environment); the second frame reads it with a fresh registry, as a
// restarted program would.
void bar_state() {
  constexpr char kKey[] = "Software\\Korvane\\kzsuite\\uidemo";
  {
    kzsettings::Registry reg(kzsettings::Registry::default_folder());
    kzsettings::Profile profile(reg, kKey);
    ProfileBarStateStore store(profile);
    auto f = make_demo_frame();
    open(f.get());
    f->addDockWidget(Qt::RightDockWidgetArea, f->dock(kProjectBar));
    f->toolbar(kFindToolBar)->hide();
    // The last step of this block: the frame, the profile and the registry object are destroyed
    // before the second set is made, so what is read below must come from storage.
    expect(f->save_bar_state(store), "the bar state was not saved: " + store.error());
  }
  kzsettings::Registry reg(kzsettings::Registry::default_folder());
  kzsettings::Profile profile(reg, kKey);
  ProfileBarStateStore store(profile);
  auto g = make_demo_frame();
  open(g.get());
  expect(g->load_bar_state(store), "the saved bar state was not loaded");
  process_events();
  expect(g->dockWidgetArea(g->dock(kProjectBar)) == Qt::RightDockWidgetArea, "the project bar is not on the right");
  expect(g->toolbar(kFindToolBar)->isHidden(), "the find toolbar is shown");
  // This toolbar was left alone; the check catches a load that hides more than was saved as
  // hidden.
  expect(!g->toolbar(kCommonToolBar)->isHidden(), "the common toolbar is hidden");
}

}  // namespace

// Runs the cases in the order listed and returns 0 when all pass, otherwise 1. A case passes when
// it neither throws nor leaves a complaint from a fake.
int run_selftest() {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"sheet-order", sheet_order},     {"ddx-focus", ddx_focus},         {"pending-cancel", pending_cancel},
      {"update-ui", update_ui},         {"driver-modal", driver_modal},   {"msgbox-script", msgbox_script},
      {"strings", strings_case},        {"help-stub", help_stub},         {"invoke-blocking", invoke_blocking},
      {"keys", keys},                   {"bar-state", bar_state},
  };
  // A fake asked without an answer fails the case instead of the program.
  std::string fake;
  set_fake_failure_handler([&](const std::string& m) {
    // Keeps the first complaint only, as later ones may just follow from it.
    if (fake.empty()) fake = m;
  });
  int failed = 0;
  for (const auto& [name, run] : cases) {
    fake.clear();
    std::string detail;
    try {
      run();
    } catch (const std::exception& e) {
      detail = e.what();
    }
    // Events left over from a case run now, so a complaint they cause is charged to that case and
    // not to the next.
    process_events();
    // An exception's text wins over the complaint of a fake.
    if (detail.empty() && !fake.empty()) detail = fake;
    if (detail.empty()) {
      std::printf("ok %s\n", name);
    } else {
      std::printf("FAIL %s: %s\n", name, detail.c_str());
      ++failed;
    }
    // Flushed after each case, so the results so far are out even if the next case ends the
    // program.
    std::fflush(stdout);
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace uidemo
