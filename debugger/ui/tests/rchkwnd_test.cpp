// The RAM checker window on a session of simlink with a RAM checker of our
// own (the emulator's channels, reads and log settings in memory): the
// lines and their marks, drops, requests while logging, a monitored go run
// logged through the execution thread, and the three dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzdbg/error_sink.h"
#include "kzdbgui/rchk_dialogs.h"
#include "kzdbgui/rchkwnd.h"
#include "kzramlog/ramlog.h"
#include "kzui/dialog.h"
#include "kzui/strings.h"
#include "sim_windows.h"

namespace rchkwnd {

namespace fs = std::filesystem;

// What the fake emulator holds; every engine made shares it.
struct RChkState {
  bool enabled = false;
  int max = 4;
  struct Channel {
    uint32_t address, size, mode;
  };
  std::map<int, Channel> channels;
  std::map<uint32_t, uint8_t> memory;
  std::string logFile;
  int format = 0, saveMode = 0;
  uint32_t monitorInterval = 100;
  int sampling = 1;
  bool running = false;
  // One read per call: the banks' sample words of channel n are n + k.
  int readsLeft = 100;
  int reads = 0;
  bool endAfterReads = false;
  bool loggingActive = false;
};

class FakeRChk : public RChkEngine {
 public:
  explicit FakeRChk(RChkState& s) : s_(s) {}
  std::string LogFile() override { return s_.logFile; }
  void SetLogFile(const std::string& n) override { s_.logFile = n; }
  int LogFormat() override { return s_.format; }
  int SaveMode() override { return s_.saveMode; }
  int Channel(int n, uint32_t* a, uint32_t* size) override {
    auto it = s_.channels.find(n);
    if (it == s_.channels.end()) return -1;
    *a = it->second.address, *size = it->second.size;
    return 0;
  }
  int MaxChannel() override { return s_.max; }
  bool Enabled() override { return s_.enabled; }
  void Enable(bool on) override { s_.enabled = on; }
  int GetData(uint8_t* b, uint32_t capacity) override {
    if (s_.readsLeft-- <= 0) return -1;
    std::fill(b, b + capacity, 0);
    const uint32_t bank = ramlog::kInfoSize + uint32_t(s_.max) * 64;
    b[1] = 1;  // one bank a read
    if (s_.endAfterReads && s_.readsLeft == 0) b[0] = 0x80, b[3] = 16;
    uint8_t* values = b + 4 + ramlog::kInfoSize;
    for (int n = 0; n < s_.max; ++n)
      for (int k = 0; k < 16; ++k) {
        const uint32_t v = 0x11223300u + uint32_t(s_.reads * 16 + k) * 0x10 + uint32_t(n);
        uint8_t* w = values + n * 64 + k * 4;
        w[0] = uint8_t(v >> 24), w[1] = uint8_t(v >> 16), w[2] = uint8_t(v >> 8), w[3] = uint8_t(v);
      }
    (void)bank;
    ++s_.reads;
    return 0;
  }
  int LogState() override { return 0; }
  bool BigEndian() override { return true; }
  std::string Symbol(uint32_t a) override { return a == 0x400000 ? "data" : ""; }
  void LoggingActive(bool on) override {
    s_.loggingActive = on;
    if (CDebCore* core = GetDebCore()) core->execControl.ExecControlSetRamLogging(on ? 1 : 0);
  }
  int SamplingMode() override { return s_.sampling; }
  int SetSampling(uint32_t mode) override { return s_.sampling = int(mode), 0; }
  uint32_t MonitorInterval() override { return s_.monitorInterval; }
  void SetMonitorInterval(uint32_t ms) override { s_.monitorInterval = ms; }
  int SetChannel(int n, uint32_t a, uint32_t size) override {
    s_.channels[n] = {a, size, 3};
    return 0;
  }
  int GetAddress(int n, uint32_t* a, uint32_t* size, uint32_t* mode) override {
    auto it = s_.channels.find(n);
    if (it == s_.channels.end()) return -1;
    *a = it->second.address, *size = it->second.size, *mode = it->second.mode;
    return 0;
  }
  int SetAddress(int n, uint32_t a, uint32_t size, uint32_t mode) override {
    s_.channels[n] = {a, size, mode};
    return 0;
  }
  int CancelAddress(int n) override {
    s_.channels.erase(n);
    return 0;
  }
  int Switch(bool on) override { return s_.enabled = on, 0; }
  void SetLogFormat(int csv) override { s_.format = csv; }
  void SetSaveMode(int m) override { s_.saveMode = m; }
  std::string BitMode() override { return "01"; }
  int ReadValue(uint32_t a, uint32_t size, uint8_t out[4]) override {
    const uint32_t bytes = size == 0 ? 1 : size == 1 ? 2 : 4;
    for (uint32_t i = 0; i < bytes; ++i) {
      auto it = s_.memory.find(a + i);
      out[i] = it == s_.memory.end() ? 0 : it->second;
    }
    return 0;
  }
  bool CommandEnabled(uint32_t) override { return true; }
  bool Running() override { return s_.running; }

 private:
  RChkState& s_;
};

class RChkWndTest : public SimWindowsTest {
 protected:
  void SetUp() override {
    SimWindowsTest::SetUp();
    SetRChkEngineFactory([this] { return std::make_unique<FakeRChk>(state); });
    core().winUpdater.CreateWindowClasses();
    t = DebWndTemplateOf(kWndRamChecker);
    ASSERT_NE(t, nullptr);
    folder = fs::current_path() / "ui_rchk";
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    if (CRChkDoc* d = OpenRChkDoc(); d && d->LogActive()) d->StopLogging();
    SetRChkEngineFactory(nullptr);
    SimWindowsTest::TearDown();
  }
  CRChkView* open() {
    DebWndRequest r;
    r.nCode = 0;
    if (!t->Update(&r)) return nullptr;
    CRChkDoc* doc = OpenRChkDoc();
    CRChkView* v = doc ? doc->GetView(0) : nullptr;
    if (v) v->OnSize(80 * v->m_nCharWidth, 12 * v->m_nCharHeight);
    return v;
  }
  void poke(uint32_t a, std::vector<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) state.memory[a + uint32_t(i)] = bytes[i];
  }
  RChkState state;
  CDebWndTemplateQt* t = nullptr;
  fs::path folder;
};

TEST_F(RChkWndTest, LinesBitsValuesAndTheirMarks) {
  CRChkView* v = open();
  ASSERT_NE(v, nullptr);
  std::vector<std::string> rows = v->Rows();
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows[0], "RAM Logging : disable");
  EXPECT_EQ(rows[1], "address   :F:E:D:C:B:A:9:8 :7:6:5:4:3:2:1:0 : +0+1 +2+3 : symbol");
  for (size_t i = 2; i < 10; ++i) EXPECT_EQ(rows[i], "") << i;

  // A 32-bit channel over 12 34 56 78: two lines; a byte channel one.
  poke(0x400000, {0x12, 0x34, 0x56, 0x78});
  poke(0x400010, {0xA5});
  state.channels[0] = {0x400000, 2, 3};
  state.channels[2] = {0x400010, 0, 3};
  DebWndRequest r;
  r.nCode = 0;
  ASSERT_EQ(t->Update(&r), 1);
  rows = v->Rows();
  EXPECT_EQ(rows[2], "00400000 : 0 0 0 1 0 0 1 0  0 0 1 1 0 1 0 0 : 1234      : data");
  EXPECT_EQ(rows[3], "         : 0 1 0 1 0 1 1 0  0 1 1 1 1 0 0 0 :      5678");
  EXPECT_EQ(rows[4], "00400010 :                  1 0 1 0 0 1 0 1 : A5");
  EXPECT_EQ(rows[5], "");
  // A changed value marks the characters that changed, not the rest.
  poke(0x400000, {0x12, 0x35});
  r.nCode = 11;
  ASSERT_EQ(t->Update(&r), 1);
  const std::vector<std::string> marks = v->Marks();
  ASSERT_GT(marks.size(), 2u);
  EXPECT_EQ(v->Rows()[2].substr(46, 4), "1235");
  EXPECT_EQ(marks[2].find('1'), 42u);  // the lowest bit
  EXPECT_EQ(marks[2][49], '1');
  EXPECT_EQ(marks[2].substr(0, 11).find('1'), std::string::npos);
  EXPECT_TRUE(marks[3].find('1') == std::string::npos);
}

TEST_F(RChkWndTest, DropsTakeAChannelOrReplaceItsSize) {
  CRChkView* v = open();
  ASSERT_NE(v, nullptr);
  state.channels[0] = {0x400000, 2, 3};
  // An address already watched keeps its channel and takes the new size
  // (an expression has no size: 32 bits).
  EXPECT_EQ(v->OnDrop("  H'400004 "), 1);
  EXPECT_EQ(state.channels.size(), 2u);
  EXPECT_EQ(state.channels[1].address, 0x400004u);
  state.channels[0].size = 0;
  EXPECT_EQ(v->OnDrop("H'400000"), 1);
  EXPECT_EQ(state.channels[0].address, 0x400000u);
  EXPECT_EQ(state.channels[0].size, 2u);
  EXPECT_EQ(state.channels.size(), 2u);
  // A symbol the variable engine holds as a plain scalar has no address to
  // watch.
  EXPECT_EQ(v->OnDrop("data"), 0);
  EXPECT_EQ(boxes(35), 1);
  // A full table.
  state.channels[2] = {0x400008, 2, 3};
  state.channels[3] = {0x40000C, 2, 3};
  EXPECT_EQ(v->OnDrop("H'400020"), 0);
  EXPECT_EQ(boxes(295), 1);
  EXPECT_EQ(v->OnDrop("no_such_name"), 0);
  EXPECT_EQ(boxes(17), 1);
  EXPECT_EQ(v->OnDrop("   "), 0);
}

// A monitored go run: prepared before it starts (the window opens), the
// channel records at its start, one bank a tick, the last read at its end;
// while it logs requests change nothing and Close is greyed.
TEST_F(RChkWndTest, AMonitoredGoRunIsLogged) {
  state.enabled = true;
  state.logFile = (folder / "run.ZRL").string();
  state.channels[0] = {0x400000, 2, 3};
  state.channels[1] = {0x400006, 1, 3};
  CDebCore& c = core();
  for (HostMessage m; session.Frame().wait(&m, 0);) {
  }
  c.execControl.ExecSetMonitoring(1);
  ASSERT_EQ(c.StartExecutionAsync(1, 2, 1), 0);
  HostMessage m;
  ASSERT_TRUE(session.Frame().wait(&m, 60000));
  EXPECT_EQ(m, (HostMessage{kMsgNotice, 6, 0}));
  // The monitored run's state report comes after its start was logged.
  ASSERT_TRUE(session.Frame().wait(&m, 60000));
  EXPECT_EQ(m.message, kMsgRunState);
  CRChkDoc* doc = OpenRChkDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->LogActive());
  EXPECT_EQ(c.execControl.ExecIsRamLogging(), 1);
  QApplication::processEvents();
  auto* frame = dynamic_cast<CCmnFrame*>(doc->FirstFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->CloseEnabled());
  for (int i = 0; i < 3; ++i) c.winUpdater.MonitorTick();
  QApplication::processEvents();
  // Sample 15 of the last bank: reads 0 (prepare), 1-3 (ticks).
  CRChkView* v = doc->GetView(0);
  ASSERT_NE(v, nullptr);
  v->OnSize(80 * v->m_nCharWidth, 12 * v->m_nCharHeight);
  v->OnUpdate();
  // Channel 0 all of its word, channel 1 (at an address with bit 1) the
  // word's second halfword.
  const uint32_t last = 0x11223300u + uint32_t(3 * 16 + 15) * 0x10;
  char expect[16];
  std::snprintf(expect, sizeof expect, "%04X", last & 0xFFFF);
  EXPECT_EQ(v->Rows()[3].substr(51, 4), expect);
  std::snprintf(expect, sizeof expect, "%04X", (last + 1) & 0xFFFF);
  EXPECT_EQ(v->Rows()[4].substr(46, 4), expect);
  const std::vector<std::string> before = v->Rows();
  DebWndRequest r;
  r.nCode = 6;
  EXPECT_EQ(t->Update(&r), 1);
  EXPECT_EQ(v->Rows(), before);

  EXPECT_EQ(c.StopExecution(1), 0);
  do ASSERT_TRUE(session.Frame().wait(&m, 60000));
  while (m.message != kMsgRunEnded);
  c.ProgramStopped(int(m.lParam));
  QApplication::processEvents();
  EXPECT_FALSE(doc->LogActive());
  EXPECT_EQ(c.execControl.ExecIsRamLogging(), 0);
  EXPECT_TRUE(frame->CloseEnabled());
  // The log: the three ticks' banks and the run's last read.
  ramlog::LogFile log;
  std::string reason;
  ASSERT_TRUE(ramlog::ReadLog(state.logFile, &log, &reason)) << reason;
  ASSERT_EQ(log.channels.size(), 2u);
  EXPECT_EQ(log.channels[0].address, 0x400000u);
  EXPECT_EQ(log.channels[0].name, "data");
  EXPECT_EQ(log.samples, 4u * 16u);
  c.execControl.ExecSetMonitoring(0);
}

TEST_F(RChkWndTest, ThePreparationRefusesTheRunWhenTheFirstReadFails) {
  state.enabled = true;
  state.logFile = (folder / "no.ZRL").string();
  state.readsLeft = 0;
  core().execControl.ExecSetMonitoring(1);
  EXPECT_EQ(core().StartExecutionAsync(1, 2, 1), 0);
  EXPECT_FALSE(core().IsExecuting());
  EXPECT_FALSE(fs::exists(folder / "no.ZRL"));
  // The RAM checker off: a run starts without the window.
  core().execControl.ExecSetMonitoring(0);
}

TEST_F(RChkWndTest, ChannelListDialog) {
  state.channels[0] = {0x1000, 2, 1};
  FakeRChk engine(state);
  CRChkSetDlg dlg(engine);
  ASSERT_TRUE(dlg.OnInitDialog());
  auto* list = dlg.findChild<QTreeWidget*>("3070");
  auto* address = dlg.findChild<QLineEdit*>("3071");
  auto* size = dlg.findChild<QComboBox*>("3072");
  auto* read = dlg.findChild<QCheckBox*>("3098");
  auto* write = dlg.findChild<QCheckBox*>("3099");
  auto* add = dlg.findChild<QPushButton*>("3073");
  auto* up = dlg.findChild<QPushButton*>("3075");
  auto* down = dlg.findChild<QPushButton*>("3076");
  ASSERT_TRUE(list && address && size && read && write && add && up && down);
  EXPECT_EQ(address->text().toStdString(), "H'00000000");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(3).toStdString(), "Read");
  // 0x1003 as a word is 0x1000; again as a byte and write only replaces it.
  address->setText("H'1003");
  size->setCurrentIndex(2);
  dlg.OnAdd();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "H'00001000");
  address->setText("H'1000");
  size->setCurrentIndex(0);
  read->setChecked(false);
  dlg.OnAdd();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(3).toStdString(), "Write");
  EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 0);
  // Unchecking the last checked access keeps it checked.
  write->setChecked(false);
  dlg.OnAccessCheck(false);
  EXPECT_TRUE(write->isChecked());
  // A full list takes only a listed address.
  for (uint32_t a : {0x2000u, 0x3000u, 0x4000u}) {
    address->setText(QString::asprintf("H'%X", a));
    size->setCurrentIndex(2);
    dlg.OnAdd();
  }
  ASSERT_EQ(list->topLevelItemCount(), 4);
  address->setText("H'5000");
  dlg.UpdateButtons();
  EXPECT_FALSE(add->isEnabled());
  address->setText("H'2000");
  dlg.UpdateButtons();
  EXPECT_TRUE(add->isEnabled());
  // Two rows selected grey Up and Down.
  list->topLevelItem(1)->setSelected(true);
  list->topLevelItem(2)->setSelected(true);
  EXPECT_FALSE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());
  dlg.OnDelete();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  // Two rows on four channels: 0 and 1 set, 2 and 3 cancelled.
  state.channels[3] = {0x9000, 2, 3};
  dlg.OnOK();
  EXPECT_EQ(dlg.Ended(), 1);
  ASSERT_EQ(state.channels.size(), 2u);
  EXPECT_EQ(state.channels[0].address, 0x1000u);
  EXPECT_EQ(state.channels[1].address, 0x4000u);
}

TEST_F(RChkWndTest, LogFileAndViewerDialogs) {
  // The format rewrites the extension of the file-name part only.
  EXPECT_EQ(RChkReplaceExtension("log\\run.ZRL", ".CSV"), "log\\run.CSV");
  EXPECT_EQ(RChkReplaceExtension("log.d/run", ".CSV"), "log.d/run.CSV");
  EXPECT_EQ(RChkReplaceExtension("", ".ZRL"), ".ZRL");
  FakeRChk engine(state);
  {
    CRChkFileDlg d(engine);
    d.m_name = "run.ZRL";
    ASSERT_TRUE(d.OnInitDialog());
    auto* name = d.findChild<QLineEdit*>("3083");
    ASSERT_NE(name, nullptr);
    d.OnFormat(1);
    EXPECT_EQ(name->text().toStdString(), "run.CSV");
    d.OnFormat(0);
    EXPECT_EQ(name->text().toStdString(), "run.ZRL");
    d.OnFormat(1);
    name->clear();
    d.OnOK();
    EXPECT_EQ(d.Ended(), 0);
    EXPECT_EQ(boxes(5), 1);
    EXPECT_EQ(state.format, 1);
    name->setText("log.d/run");
    d.OnOK();
    EXPECT_EQ(d.Ended(), 1);
  }
  // The viewer's list: the log, its continuations, the numbered logs and
  // theirs; a gap ends each series.
  for (const char* f : {"run.ZRL", "run#01.ZRL", "run#02.ZRL", "run#04.ZRL", "run_001.ZRL", "run_001#01.ZRL",
                        "run_002.ZRL", "run_004.ZRL"})
    std::ofstream(folder / f) << "x";
  const std::string base = (folder / "run.ZRL").string();
  std::vector<std::string> files = RChkLogFiles(base, "");
  for (std::string& f : files) f = fs::path(f).filename().string();
  EXPECT_EQ(files, (std::vector<std::string>{"run.ZRL", "run#01.ZRL", "run#02.ZRL", "run_001.ZRL", "run_001#01.ZRL",
                                             "run_002.ZRL"}));
  fs::remove(folder / "run.ZRL");
  files = RChkLogFiles(base, "");
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(fs::path(files[0]).filename().string(), "run#01.ZRL");
  CRChkViewerDlg v;
  v.m_logName = (folder / "run_001.ZRL").string();
  ASSERT_TRUE(v.OnInitDialog());
  auto* list = v.findChild<QListWidget*>("3090");
  auto* start = v.findChild<QPushButton*>("1");
  ASSERT_TRUE(list && start);
  EXPECT_EQ(list->count(), 2);
  EXPECT_FALSE(start->isEnabled());
  v.OnOK();
  EXPECT_EQ(v.Ended(), 0);
  list->item(1)->setSelected(true);
  EXPECT_TRUE(start->isEnabled());
  v.OnOK();
  EXPECT_EQ(v.Ended(), 1);
  EXPECT_EQ(fs::path(v.m_chosen).filename().string(), "run_001#01.ZRL");
}

// The viewer is started from the module's folder on the chosen log; a
// program that cannot be started shows 515 with its path.
TEST_F(RChkWndTest, AViewerThatCannotStartShowsItsPath) {
  std::ofstream(folder / "run log.ZRL") << "x";
  state.logFile = (folder / "run log.ZRL").string();
  CRChkView* v = open();
  ASSERT_NE(v, nullptr);
  const std::string before = core().ModuleFolder();
  core().SetModuleFolder((folder / "no_such_folder").string());
  bool seen = false;
  kzui::push_modal_hook([&](QDialog* d) {
    seen = true;
    auto* list = d->findChild<QListWidget*>("3090");
    ASSERT_TRUE(list && list->count() == 1);
    list->item(0)->setSelected(true);
    if (auto* start = d->findChild<QPushButton*>("1")) start->click();
  });
  EXPECT_TRUE(v->OnViewCommand(kCmdRChkViewer));
  EXPECT_TRUE(seen);
  core().SetModuleFolder(before);
  EXPECT_EQ(boxes(515), 1);
  bool named = false;
  for (const std::string& l : ui.log) named = named || l.find("no_such_folder/ramlens") != std::string::npos;
  EXPECT_TRUE(named);
}

// Under Xvfb (KZ_SCREENSHOT_DIR): the window with two channels and a
// changed value, the three dialogs, the viewer's also in English.
TEST_F(RChkWndTest, Screenshots) {
  const char* dir = std::getenv("KZ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "only under Xvfb";
  poke(0x400000, {0x12, 0x34, 0x56, 0x78});
  state.channels[0] = {0x400000, 2, 3};
  state.channels[1] = {0x400010, 0, 1};
  CRChkView* v = open();
  ASSERT_NE(v, nullptr);
  OpenRChkDoc()->FirstFrame()->resize(640, 300);
  QApplication::processEvents();
  poke(0x400002, {0x57});
  DebWndRequest r;
  r.nCode = 11;
  t->Update(&r);
  QApplication::processEvents();
  EXPECT_TRUE(frame->grab().save(QString(dir) + "/rchk.png"));
  std::printf("ROW [%s]\nMRK [%s]\n", v->Rows()[3].c_str(), v->Marks()[3].c_str());
  FakeRChk engine(state);
  auto shoot = [&](QDialog& d, const char* name) {
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(QString(dir) + "/" + name));
    d.hide();
  };
  {
    CRChkSetDlg d(engine);
    d.m_sampling = 1, d.m_monitoring = 100;
    d.OnInitDialog();
    shoot(d, "rchk_set.png");
  }
  {
    CRChkFileDlg d(engine);
    d.m_name = "run.ZRL";
    d.OnInitDialog();
    shoot(d, "rchk_file.png");
  }
  for (const char* f : {"run.ZRL", "run#01.ZRL", "run_001.ZRL"}) std::ofstream(folder / f) << "x";
  for (int english = 0; english < 2; ++english) {
    kzui::set_ui_language_override(english ? kzui::Language::english : kzui::Language::japanese);
    CRChkViewerDlg d;
    d.m_logName = (folder / "run.ZRL").string();
    d.OnInitDialog();
    shoot(d, english ? "rchk_viewer_en.png" : "rchk_viewer.png");
  }
  kzui::set_ui_language_override(kzui::Language::japanese);
}

}  // namespace rchkwnd
