// The real-time memory window on a session of simlink with a monitor of
// our own: opening at an area in either pane, request 33, the ticks'
// refresh, drops and the saved layout.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include <cstdlib>
#include <memory>
#include <string>

#include "fake_rmem_monitor.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/rmemwnd.h"
#include "sim_windows.h"

namespace rmemwnd {

class RMemWndTest : public SimWindowsTest {
 protected:
  void SetUp() override {
    SimWindowsTest::SetUp();
    SetRMemMonitorFactory([this]() -> std::unique_ptr<RMemMonitor> {
      auto m = std::make_unique<FakeRMemMonitor>();
      m->starts[0] = starts[0], m->starts[1] = starts[1];
      monitor = m.get();
      return m;
    });
    core().winUpdater.CreateWindowClasses();
    t = DebWndTemplateOf(kWndRealtimeMemory);
    ASSERT_NE(t, nullptr);
  }
  void TearDown() override {
    SetRMemMonitorFactory(nullptr);
    SimWindowsTest::TearDown();
  }
  CRMemView* view(int n = 0, int columns = 80, int rows = 6) {
    CRMemDoc* doc = OpenRMemDoc();
    CRMemView* v = doc ? doc->GetView(n) : nullptr;
    if (v) v->OnSize(columns * v->m_nCharWidth, rows * v->m_nCharHeight);
    return v;
  }
  int update(uint32_t code, uint32_t address = 0, uint32_t value = 0) {
    DebWndRequest r;
    r.nCode = code;
    r.addr = TargetAddress{address, 0, 0};
    r.nValue = value;
    return t->Update(&r);
  }
  uint32_t starts[2] = {0x400000, 0x500000};
  FakeRMemMonitor* monitor = nullptr;
  CDebWndTemplateQt* t = nullptr;
};

TEST_F(RMemWndTest, OpensAtAnAreaAndTheSecondAreaInTheSecondPane) {
  EXPECT_EQ(update(3, 0x400000, 1), 1);
  CRMemView* one = view(0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->Grid().top, 0x400000u);
  EXPECT_EQ(one->Rows()[0].substr(0, 16), "Area1     +0 +1 ");
  EXPECT_EQ(one->Rows()[1].substr(0, 22), "00400000  00 01 02 03 ");
  EXPECT_EQ(update(3, 0x500000, 2), 1);
  CRMemView* two = view(1);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->Grid().top, 0x500000u);
  EXPECT_EQ(two->Rows()[1].substr(0, 14), "00500000  01 0");
  // The saved layout: both panes.
  OpenRMemDoc()->SaveState();
  EXPECT_EQ(core().debSetting.layout.rmemState.flags, 0x45u);
  EXPECT_EQ(core().debSetting.layout.rmemState.pane2.address.offset, 0x500000u);
}

TEST_F(RMemWndTest, Request33ShowsAnAreaInTheOnePaneAnUnsetAreaChangesNothing) {
  ASSERT_EQ(update(3, 0x400010), 1);
  CRMemView* v = view(0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(update(33, 0, 2), 1);
  EXPECT_EQ(v->Grid().top, 0x500000u);
  EXPECT_EQ(update(33, 0, 3), 0);
  monitor->starts[0] = kRMemNotSet;
  EXPECT_EQ(update(33, 0, 1), 0);
  EXPECT_EQ(v->Grid().top, 0x500000u);
  // An address outside both areas is not shown.
  EXPECT_EQ(update(3, 0x600000), 0);
  EXPECT_EQ(v->Grid().top, 0x500000u);
}

TEST_F(RMemWndTest, EveryTickReadsTheAreaAgain) {
  ASSERT_EQ(update(3, 0x400000), 1);
  CRMemView* v = view(0);
  ASSERT_NE(v, nullptr);
  const int before = monitor->reads;
  monitor->bytes[0][0] = 0xAB;
  monitor->changed[0][0] = 1;
  EXPECT_EQ(update(36), 1);
  EXPECT_EQ(monitor->reads, before + 1);
  EXPECT_EQ(v->Rows()[1].substr(10, 3), "AB ");
  EXPECT_EQ(v->Pairs()[1].substr(10, 3), "111");
  EXPECT_EQ(update(36), 1);
  EXPECT_EQ(monitor->reads, before + 2);
}

TEST_F(RMemWndTest, DropsInsideAnAreaMoveTheView) {
  starts[0] = 0x400000;
  ASSERT_EQ(update(3, 0x400000), 1);
  CRMemView* v = view(0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->OnDrop(" 0x400000+4 "), 1);  // an address of area 1
  EXPECT_EQ(v->Grid().top, 0x400004u);
  EXPECT_EQ(v->Grid().caretAddress, 0x400004u);
  EXPECT_EQ(v->OnDrop("main"), 0);  // outside both areas
  EXPECT_EQ(v->Grid().top, 0x400004u);
  EXPECT_EQ(v->OnDrop("not_a_symbol"), 0);
  EXPECT_EQ(boxes(17), 1);
}

// Shift with the caret keys moves the selection's end by unit and line and
// keeps the caret; the query of code 2 answers the selected text; a key
// without Shift drops it.
TEST_F(RMemWndTest, ShiftWithTheCaretKeysSelects) {
  ASSERT_EQ(update(3, 0x400000), 1);
  CRMemView* v = view(0);
  ASSERT_NE(v, nullptr);
  const auto selected = [&]() {
    char text[2052] = "";
    DebWndRequest q;
    q.nCode = 2;
    q.pszText = text;
    return OpenRMemDoc()->Query(&q) == 1 ? std::string(text) : std::string("(none)");
  };
  v->OnRMemMove(RMemGrid::kRMemRight, true);
  v->OnRMemMove(RMemGrid::kRMemRight, true);
  EXPECT_EQ(selected(), "00 01 ");
  EXPECT_EQ(v->Grid().caretAddress, 0x400000u);
  v->OnRMemMove(RMemGrid::kRMemLeft, true);
  EXPECT_EQ(selected(), "00 ");
  v->OnRMemMove(RMemGrid::kRMemLeft, true);
  EXPECT_EQ(selected(), "(none)");
  v->OnRMemMove(RMemGrid::kRMemRight, true);
  v->OnRMemMove(RMemGrid::kRMemRight, false);
  EXPECT_EQ(selected(), "(none)");
  EXPECT_EQ(v->Grid().caretAddress, 0x400001u);
}

// The display format dialog: without a window it offers bytes with the
// characters and OK opens the window so; over a window of words without
// characters it offers that, and OK puts the caret on the first address.
TEST_F(RMemWndTest, FormatDialog) {
  {
    CRMemFormatDlg d;
    ASSERT_TRUE(d.OnInitDialog());
    auto* combo = d.findChild<QComboBox*>("2821");
    auto* ascii = d.findChild<QCheckBox*>("2822");
    ASSERT_TRUE(combo && ascii);
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(ascii->isChecked());
    d.OnOK();
    EXPECT_EQ(d.Ended(), 1);
  }
  CRMemView* v = view(0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Grid().format, 1);
  EXPECT_EQ(v->Grid().showAscii, 1);
  v->Grid().SetFormat(3, 0);
  v->Grid().caretAddress = v->Grid().top + 0x10;
  CRMemFormatDlg d;
  ASSERT_TRUE(d.OnInitDialog());
  auto* combo = d.findChild<QComboBox*>("2821");
  auto* ascii = d.findChild<QCheckBox*>("2822");
  ASSERT_TRUE(combo && ascii);
  EXPECT_EQ(combo->currentIndex(), 3);
  EXPECT_FALSE(ascii->isChecked());
  combo->setCurrentIndex(2);
  d.OnOK();
  EXPECT_EQ(v->Grid().format, 2);
  EXPECT_EQ(v->Grid().caretAddress, v->Grid().top);
  EXPECT_EQ(v->Grid().caretKind, 1);
}

TEST_F(RMemWndTest, Screenshots) {
  const char* dir = std::getenv("KZ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "only under Xvfb";
  ASSERT_EQ(update(3, 0x400000, 1), 1);
  monitor->changed[0][5] = 1;
  for (int i = 0x20; i < 0x28; ++i) monitor->valid[0][i] = 0;
  ASSERT_EQ(update(3, 0x500000, 2), 1);
  OpenRMemDoc()->FirstFrame()->resize(760, 420);
  QApplication::processEvents();
  update(36);
  QApplication::processEvents();
  EXPECT_TRUE(frame->grab().save(QString(dir) + "/rmem.png"));
  CRMemFormatDlg d;
  d.OnInitDialog();
  d.show();
  QApplication::processEvents();
  EXPECT_TRUE(d.grab().save(QString(dir) + "/rmem_format.png"));
}

}  // namespace rmemwnd
