// The variable, array, watch, call stack, trace-frame and function call
// dialogs offscreen, with a fake call stack and call engine.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/deb_dialogs.h"
#include "kzdbgui/stack_dialogs.h"
#include "kzdbgui/value_exchange.h"
#include "kzdbgui/var_dialogs.h"
#include "symbols/callstack.h"
#include "kzui/dialog.h"

namespace {

// A stack of `depth` frames (frame pointer = level), the outermost marked
// main; `current` the selected level.
struct FakeStack {
  static inline uint32_t depth = 300;
  static inline int current = 0;
  static inline int selected = -1;
  static inline int calls = 0;
  static int first(CallFrame* out) {
    *out = CallFrame{};
    out->framePointer.offset = 0;
    return 0;
  }
  static int caller(const CallFrame& f, CallFrame* out) {
    ++calls;
    const uint32_t next = f.framePointer.offset + 1;
    if (next >= depth) return -1;
    *out = CallFrame{};
    out->framePointer.offset = next;
    if (next + 1 == depth) out->flags = CF_MAIN;
    return 0;
  }
  static int format(const CallFrame& f, std::string* text, int withArgs) {
    *text = "f" + std::to_string(f.framePointer.offset) + (withArgs ? "(1)" : "()");
    return 0;
  }
  static int currentFrame(TargetAddress* fp) {
    if (current < 0) return 0;
    fp->offset = uint32_t(current);
    return 1;
  }
  static int select(const CallFrame& f) {
    selected = int(f.framePointer.offset);
    return 0;
  }
};

struct FakeCall {
  static inline std::string parsed;
  static inline uint32_t option = 99;
  static inline int starts = 0;
  static inline int refreshes = 0;
  static int call(const char* text) {
    if (std::string(text).find('(') == std::string::npos) return ErrorPush(32), -1;
    parsed = text;
    return 0;
  }
  static void setOption(uint32_t o) { option = o; }
  static int state() { return 1; }
  static const char* name() { return "count_up"; }
  static const char* result() { return "<void>"; }
  static int start() { return ++starts, 0; }
  static void refresh() { ++refreshes; }
};

// The running state the array dialogs of these tests compare.
int g_running = 0;
int running_state() { return g_running; }

class VarDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    core = std::make_unique<CDebCore>();
    SetCoreUi(&ui);
    ErrorSinkEnable();
    dbgClearErrors();
    StackDialogEngine e;
    e.firstFrame = FakeStack::first;
    e.callerFrame = FakeStack::caller;
    e.formatFrame = FakeStack::format;
    e.currentFrame = FakeStack::currentFrame;
    e.selectFrame = FakeStack::select;
    e.callFunction = FakeCall::call;
    e.setCallOption = FakeCall::setOption;
    e.callState = FakeCall::state;
    e.calledName = FakeCall::name;
    e.callResult = FakeCall::result;
    e.startCall = FakeCall::start;
    e.refreshAll = FakeCall::refresh;
    SetStackDialogEngine(e);
    FakeStack::depth = 300, FakeStack::current = 0, FakeStack::selected = -1, FakeStack::calls = 0;
    FakeCall::refreshes = 0, FakeCall::starts = 0, FakeCall::option = 99;
    g_running = 0;
  }
  void TearDown() override {
    SetStackDialogEngine(StackDialogEngine{});
    ErrorSinkDisable();
    SetCoreUi(nullptr);
    core.reset();
    dbgClearErrors();
  }
  int boxesWith(const std::string& text) {
    int n = 0;
    for (const std::string& l : ui.log)
      if (l.rfind("box ", 0) == 0 && l.find(text) != std::string::npos) ++n;
    return n;
  }
  static void type(QWidget* dlg, uint32_t id, const char* text) {
    QLineEdit* e = ExchangeEdit(dlg, id);
    ASSERT_NE(e, nullptr) << id;
    e->setText(QString::fromUtf8(text));
  }
  std::unique_ptr<CDebCore> core;
  RecordingCoreUi ui;
};

TEST_F(VarDialogsTest, ArrayRange) {
  struct Case {
    const char* start;
    const char* end;
    int ended;         // 1 OK, 0 still open
    uint16_t error;    // shown, 0 none
  };
  const Case cases[] = {
      {"0", "99", 1, 0},
      {"50", "10", 0, 6},  // start above the end
      {"10", "100", 0, 6}, // past the last element
      {"", "5", 0, 5},
      {"10", "10", 1, 0},
  };
  for (const Case& c : cases) {
    ui.log.clear();
    CArrayRangeDlg dlg(running_state);
    dlg.m_count = 100;
    dlg.m_text = "tab = [100]";
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.findChild<QLabel*>("3064")->text().toStdString(), "tab = [100]");
    type(&dlg, 3067, c.start);
    type(&dlg, 3068, c.end);
    dlg.OnOK();
    EXPECT_EQ(dlg.Ended(), c.ended) << c.start << " " << c.end;
    if (c.error) {
      EXPECT_EQ(boxesWith(CoreErrorText(c.error)), 1) << c.start << " " << c.end;
    }
    // The start range is 0 .. 99 again whatever happened.
    EXPECT_EQ(dlg.m_start.lower, 0u);
    EXPECT_EQ(dlg.m_start.upper, 99u) << c.start << " " << c.end;
    if (c.ended == 1) {
      EXPECT_EQ(dlg.m_end.ExprValueGetLowWord(), uint32_t(std::atoi(c.end)));
    }
  }
  // A target that starts meanwhile makes OK a Cancel, good entries or not.
  for (const char* end : {"10", "500"}) {
    CArrayRangeDlg dlg(running_state);
    dlg.m_count = 100;
    g_running = 0;
    dlg.OnInitDialog();
    type(&dlg, 3067, "0");
    type(&dlg, 3068, end);
    g_running = 1;
    dlg.OnOK();
    EXPECT_EQ(dlg.Ended(), 2) << end;
  }
}

// The tree's edit question: the field takes the item's size, radix and raw
// word (or its value text), and OK gives the typed value in the field's form.
TEST_F(VarDialogsTest, EditQuestionFieldFollowsTheItem) {
  struct Case {
    int sizeIndex, radix;
    bool raw;
    uint32_t word;
    const char* valueText;
    const char* shown;
    const char* typed;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {0, 16, true, 0x41, "", "H'41", "7F", "H'7F"},
      {2, 10, true, 300, "", "D'300", "12", "D'12"},
      {6, 0, false, 0, "1.5", " 1.5D+0", "2.25", " 2.25D+0"},
  };
  for (const Case& c : cases) {
    std::string shown;
    kzui::push_modal_hook([&](QDialog* d) {
      shown = ExchangeEdit(d, 2831)->text().toStdString();
      type(d, 2831, c.typed);
      d->findChild<QPushButton*>("1")->click();
    });
    std::string value = c.valueText;
    EXPECT_TRUE(VarAskValue("v", c.sizeIndex, c.radix, c.raw ? &c.word : nullptr, &value));
    EXPECT_EQ(shown, c.shown) << c.sizeIndex;
    EXPECT_EQ(value, c.answer) << c.sizeIndex;
  }
}

TEST_F(VarDialogsTest, WatchSettingAndVariableEdit) {
  core->debSetting.SetWatchMode(2);
  CWatchSetDlg dlg;
  dlg.m_mode = 0;  // not used for the first selection
  dlg.m_watch = 2;
  ASSERT_TRUE(dlg.OnInitDialog());
  auto* mode = dlg.findChild<QComboBox*>("2846");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->count(), 3);
  EXPECT_EQ(mode->itemText(0).toStdString(), "自動");
  EXPECT_EQ(mode->currentIndex(), 2);
  EXPECT_EQ(dlg.findChild<QComboBox*>("2848")->currentText().toStdString(), "3");
  dlg.OnOK();
  EXPECT_EQ(dlg.Ended(), 0);
  EXPECT_EQ(boxesWith(CoreErrorText(5)), 1);
  type(&dlg, 2844, "buf");
  mode->setCurrentIndex(1);
  dlg.OnOK();
  EXPECT_EQ(dlg.Ended(), 1);
  EXPECT_EQ(dlg.m_expression.text, "buf");
  EXPECT_EQ(dlg.m_mode, 1u);
  EXPECT_EQ(dlg.m_watch, 2u);

  CVarEditDlg edit;
  edit.m_name = "count";
  ASSERT_TRUE(edit.OnInitDialog());
  EXPECT_EQ(edit.findChild<QLabel*>("2830")->text().toStdString(), "count :");
  type(&edit, 2831, "");
  edit.OnOK();
  EXPECT_EQ(edit.Ended(), 0);
  type(&edit, 2831, "H'10");
  edit.OnOK();
  EXPECT_EQ(edit.Ended(), 1);
  EXPECT_EQ(edit.m_value.ExprValueGetLowWord(), 16u);
}

// Each dialog shows with its first field holding the focus, and Tab walks
// the fields in the order they are shown, then OK and Cancel: keys typed as
// soon as the dialog shows land in the field (the buttons, made before the
// fields, came first and took them).
TEST_F(VarDialogsTest, TheFirstFieldHasTheFocusAndTabEndsOnTheButtons) {
  struct Case {
    const char* name;
    std::function<int()> run;
    const char* chain;
  };
  const Case cases[] = {
      {"variable edit", [] { CVarEditDlg d; return d.DoModal(); }, "2831 1 2"},
      {"array expansion", [] { CArrayRangeDlg d; return d.DoModal(); }, "3067 3068 1 2"},
      {"watch setting", [] { CWatchSetDlg d; return d.DoModal(); }, "2844 2846 2848 1 2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string chain;
    kzui::push_modal_hook([&chain](QDialog* d) {
      QWidget* first = d->focusWidget();
      for (QWidget* w = first; w;) {
        if (w->focusPolicy() & Qt::TabFocus) chain += (chain.empty() ? "" : " ") + w->objectName().toStdString();
        w = w->nextInFocusChain();
        if (w == first || w == d) break;
      }
      d->done(2);
    });
    EXPECT_EQ(k.run(), 2);
    EXPECT_EQ(chain, k.chain);
  }
}

TEST_F(VarDialogsTest, CallStackLoadsTwelveLinesThenOneMorePerScroll) {
  struct Case {
    int current;  // -1: no frame selected
    int lines;
    int selected;
  };
  // Innermost current: 12 lines; a current frame further out: 11 lines
  // past it; none selected: the first line counts as current.
  const Case cases[] = {{0, 12, 0}, {5, 12, 5}, {20, 32, 20}, {-1, 12, 0}};
  for (const Case& c : cases) {
    FakeStack::current = c.current;
    CCallStackDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.List()->count(), c.lines) << c.current;
    EXPECT_EQ(dlg.List()->currentRow(), c.selected) << c.current;
    EXPECT_EQ(dlg.List()->item(0)->text().toStdString(), "f0(1)");
  }
  FakeStack::current = 0;
  CCallStackDlg dlg;
  dlg.OnInitDialog();
  dlg.List()->verticalScrollBar()->setValue(dlg.List()->verticalScrollBar()->maximum());
  dlg.List()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(dlg.List()->count(), 13);
  dlg.OnScrolledToEnd();
  EXPECT_EQ(dlg.List()->count(), 14);
  EXPECT_EQ(dlg.List()->item(13)->text().toStdString(), "f13(1)");
  // The arguments switch rebuilds every loaded line and keeps the selection.
  dlg.List()->setCurrentRow(3);
  dlg.findChild<QCheckBox*>("3248")->click();
  EXPECT_EQ(dlg.List()->count(), 14);
  EXPECT_EQ(dlg.List()->item(13)->text().toStdString(), "f13()");
  EXPECT_EQ(dlg.List()->currentRow(), 3);
  dlg.OnJump();
  EXPECT_EQ(dlg.Ended(), 1);
  EXPECT_EQ(FakeStack::selected, 3);
  // Jump without a selection closes as Cancel.
  CCallStackDlg none;
  none.OnInitDialog();
  none.List()->setCurrentRow(-1);
  none.OnJump();
  EXPECT_EQ(none.Ended(), 2);
  // A short stack stops at the outermost frame; no more frames follow.
  FakeStack::depth = 3;
  CCallStackDlg shortStack;
  shortStack.OnInitDialog();
  EXPECT_EQ(shortStack.List()->count(), 3);
  shortStack.OnScrolledToEnd();
  EXPECT_EQ(shortStack.List()->count(), 3);
}

TEST_F(VarDialogsTest, TraceFrameAndFunctionCalls) {
  CTraceFrameDlg trace;
  EXPECT_EQ(trace.GetFrameNumber(), 0u);
  trace.SetFrameNumber(7);
  EXPECT_EQ(trace.GetFrameNumber(), 0u);
  trace.OnInitDialog();  // no trace window: frame 0
  EXPECT_EQ(trace.IsOpen(), 1);
  EXPECT_EQ(trace.GetFrameNumber(), 0u);
  trace.BacktraceDlgSetFrame(7);
  EXPECT_EQ(trace.BacktraceDlgGetFrame(), 7u);
  trace.BacktraceDlgClose();
  EXPECT_EQ(trace.IsOpen(), 0);
  EXPECT_EQ(trace.GetFrameNumber(), 0u);

  {
    CFuncCallDlg call;
    call.OnInitDialog();
    EXPECT_EQ(FakeCall::option, 1u);
    // Unchecking takes effect for the engine at once.
    call.findChild<QCheckBox*>("3262")->click();
    EXPECT_EQ(FakeCall::option, 0u);
    type(&call, 3261, "count_up(1)");
    call.OnOK();
    EXPECT_EQ(call.Ended(), 1);
    EXPECT_EQ(FakeCall::starts, 1);
  }
  {
    // The second dialog shows the last accepted text; a text that does not
    // parse keeps it open and the text as it was.
    CFuncCallDlg again;
    again.OnInitDialog();
    EXPECT_EQ(ExchangeEdit(&again, 3261)->text().toStdString(), "count_up(1)");
    type(&again, 3261, "nonsense");
    again.OnOK();
    EXPECT_EQ(again.Ended(), 0);
    EXPECT_EQ(CFuncCallDlg::LastCallText(), "count_up(1)");
  }
  CFuncResultDlg result;
  ASSERT_TRUE(result.OnInitDialog());
  EXPECT_EQ(result.findChild<QLabel*>("3263")->text().toStdString(), "関数: count_up");
  EXPECT_EQ(result.findChild<QLabel*>("3264")->text().toStdString(), "結果: <void>");
  EXPECT_EQ(FakeCall::refreshes, 1);
}

// The command operations' seam runs the real dialogs: the watch dialog's
// expression, mode and watch index 0-3 come back in the record.
TEST_F(VarDialogsTest, SeamOpensTheDialogs) {
  DebFrameworkDialogs dialogs(nullptr);
  core->debSetting.SetWatchMode(1);
  kzui::push_modal_hook([](QDialog* d) {
    ExchangeEdit(d, 2844)->setText("tab[2]");
    d->findChild<QComboBox*>("2848")->setCurrentIndex(3);
    d->accept();
  });
  DebDialogData data;
  data.page = 1;
  EXPECT_EQ(dialogs.Show(DebDialog::Watch, data), 1);
  EXPECT_EQ(data.text, "tab[2]");
  EXPECT_EQ(data.value, 1);
  EXPECT_EQ(data.page, 3);
  // Jump without a line: Cancel.
  kzui::push_modal_hook([](QDialog* d) {
    auto* list = d->findChild<QListWidget*>("3247");
    list->setCurrentRow(-1);
    d->findChild<QPushButton*>("3249")->click();
  });
  DebDialogData none;
  EXPECT_EQ(dialogs.Show(DebDialog::CallStack, none), 0);
  EXPECT_EQ(FakeStack::selected, -1);
}

// Under Xvfb the dialogs are saved as pictures for a person to look at.
TEST_F(VarDialogsTest, Screenshots) {
  const char* dir = std::getenv("KZ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "only under Xvfb";
  const std::string d = dir;
  CCallStackDlg stack;
  stack.OnInitDialog();
  stack.show();
  CWatchSetDlg watch;
  watch.OnInitDialog();
  watch.show();
  CArrayRangeDlg range;
  range.m_count = 1000;
  range.m_text = "tab = [1000]\nこの配列は指定サイズを超えています。処理を継続しますか？";
  range.OnInitDialog();
  range.show();
  QApplication::processEvents();
  EXPECT_TRUE(stack.grab().save(QString::fromStdString(d + "/callstack.png")));
  EXPECT_TRUE(watch.grab().save(QString::fromStdString(d + "/watch.png")));
  EXPECT_TRUE(range.grab().save(QString::fromStdString(d + "/range.png")));
}

}  // namespace
