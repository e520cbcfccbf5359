// boardprog's window offscreen: the form's lists and rules from the
// definition files and the settings, Start without a file, a load over
// TCP to emupeer that writes the settings, and the pictures.
#include "kzboardprog/boardprog_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "board_texts.h"
#include "kztgtboot/boot_dialogs.h"
#include "kzcomm/trans.h"
#include "kzsettings/registry.h"
#include "kzsys/language.h"
#include "kztest/small_disk.h"
#include "kztest/tool_run.h"
#include "kzui/dialog.h"
#include "kzui/lockkeys.h"
#include "peer.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace kzboardprog {
namespace {

namespace fs = std::filesystem;

// Records each call as text in the order it came, such as "message 8003", so a test can compare
// the whole dialogue at once. The answers come from `yes` and `file`; an empty `file` stands for a
// dialog left without a choice.
struct Boxes : BoardUi {
  std::vector<std::string> seen;
  std::string file;
  void message(int id, const std::string&) override { seen.push_back("message " + std::to_string(id)); }
  bool yes = true;
  bool ask(int id, const std::string&) override {
    seen.push_back("ask " + std::to_string(id));
    return yes;
  }
  std::string openFile(const std::string&) override {
    seen.push_back("file dialog");
    return file;
  }
  void completed() override { seen.push_back("completed"); }
};
struct NoWait : kzsys::Sleeper {
  void sleep_ms(uint32_t) override {}
};

// Each test gets a fresh definition folder, English texts and a fake host. The window is declared
// last, so it is destroyed before the boxes and the sleeper that it was given.
struct BoardprogWindowTest : ::testing::Test {
  kzframe::testing::FakeHost host;
  std::map<int, std::string> texts = LoadBoardTexts(kztest::env_or_empty("KVTOOL") + "/lib/strings", false);
  Boxes boxes;
  NoWait wait;
  fs::path root = fs::current_path() / "boardprog_lib";
  std::unique_ptr<BoardprogWindow> window;

  // The definition file is written anew for each test, since a test may overwrite it. It lists
  // four ICEs, QE7210 first, and one monitor combination, for the QE7320.
  void SetUp() override {
    kzframe::InstallHostTables(host.Tables());
    kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kBoardprog));
    fs::remove_all(root);
    fs::create_directories(root / "604");
    std::ofstream(root / "604" / "Pd604.def")
        << "[DbgList]\nDebugger0=0,QE7210,RS/9600/19200/38400,1\nDebugger1=0,QE7330,RS/9600,1\n"
           "Debugger2=0,QE7250-05,RS/9600,1\nDebugger3=0,QE7320,RS/9600/115200,1\n"
           "[MONNameList]\nMON0=3,162,mon354.mhx\n[MONList]\nCOMBINATION0=QE7320,,1/2/3,,1\n";
  }
  // The window goes first, while the device and the settings are still there. The policy and both
  // settings entries are process-wide or stored on disk, so leaving them would change what the
  // next test starts from.
  void TearDown() override {
    window.reset();
    kzcomm::TransCloseDevice();
    kzcomm::TransSetPolicy(kzcomm::BackEndPolicy());
    kzsettings::Registry::user().delete_key(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\boardprog");
    kzsettings::Registry::user().delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
    kzframe::ResetFrame();
  }
  // On a second call the new window is built before the assignment destroys the old one. A test
  // that needs the old window gone first must reset it itself.
  void Open(const CommandLine& line = {}) {
    window = std::make_unique<BoardprogWindow>([this](int id) { return texts[id]; }, root.string(), line, boxes, wait);
  }
  template <class T>
  T* Control(int id) {
    return kzui::find_control_as<T>(window.get(), id);
  }
  // Asks isHidden and not isVisible: a child of a window that was never shown is not visible,
  // whatever the form's rules decided for it.
  bool Shown(int id) { return !kzui::find_control(window.get(), id)->isHidden(); }
};

TEST_F(BoardprogWindowTest, ListsAndIceRules) {
  Open();
  ASSERT_TRUE(window->FirstDisplay());
  auto* ice = Control<QComboBox>(2018);
  ASSERT_EQ(ice->count(), 4);
  EXPECT_EQ(ice->currentText(), "QE7210");
  // The speeds come from the ICE's own entry in the definition file: "9600/19200/38400" splits
  // into three.
  EXPECT_EQ(Control<QComboBox>(545)->count(), 3);  // 9600/19200/38400
  EXPECT_EQ(Control<QComboBox>(544)->count(), 4);
  // Other ICEs hide USB; QE7330 while LAN hides LAN and selects RS-232C.
  EXPECT_FALSE(Shown(2010));
  EXPECT_TRUE(Shown(2002));
  // LAN is chosen first so that the change to the QE7330, which hides it, has to move the link:
  // linkKind() goes from 1 to 0 and the RS-232C button 2001 becomes checked.
  window->ChangeLink(1);
  window->ChangeIce("QE7330");
  EXPECT_FALSE(Shown(2002));
  EXPECT_TRUE(Shown(2010));
  EXPECT_EQ(window->linkKind(), 0);
  EXPECT_TRUE(Control<QRadioButton>(2001)->isChecked());
  EXPECT_FALSE(Shown(2012));
  window->ChangeIce("QE7250-05");
  EXPECT_FALSE(Shown(2002));
  EXPECT_TRUE(Shown(2012));
  window->ChangeIce("QE7320");
  EXPECT_TRUE(Shown(2002));
  EXPECT_TRUE(Shown(2010));
  // An unknown load file leaves the port and area hidden.
  std::ofstream("other.mhx") << "S00600004844521B\n";
  // The definition file names only mon354.mhx, so other.mhx matches no known load file although it
  // exists.
  window->ChangeFile((fs::current_path() / "other.mhx").string().c_str());
  EXPECT_FALSE(Shown(2023));
  EXPECT_FALSE(Shown(2026));
}

TEST_F(BoardprogWindowTest, StartWithoutAFileAndNoIce) {
  Open();
  ASSERT_TRUE(window->FirstDisplay());
  window->Start();
  // The file dialog returned an empty name, so Start ends there: neither a question nor a
  // completion follows.
  EXPECT_EQ(boxes.seen, (std::vector<std::string>{"message 8003", "file dialog"}));
  // Replaces the file with one that has no [MONNameList] and no [MONList]. Tables with an empty
  // list are incomplete, so the next FirstDisplay fails with 8018.
  std::ofstream(root / "604" / "Pd604.def") << "[DbgList]\nDebugger0=1,SIM,RS/9600,1\n";
  // Drops what the first window reported, so the comparison below covers the second start alone.
  boxes.seen.clear();
  Open();
  EXPECT_FALSE(window->FirstDisplay());
  EXPECT_EQ(boxes.seen, std::vector<std::string>{"message 8018"});
}

TEST_F(BoardprogWindowTest, SettingsOnlyAfterALoadReturnedZero) {
  kzcomm::testing::PeerProcess peer("tcp", {"--model", "rammon"});
  ASSERT_TRUE(peer.ok());
  // The peer reports the port it listens on as text; the LAN link takes its port from this value,
  // so it must be set before Start.
  kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                   kzsettings::Value::dword(uint32_t(std::stoul(peer.where()))));
  std::ofstream("img.bin", std::ios::binary) << std::string(10, '\x01');
  CommandLine line;
  line.startFile = (fs::current_path() / "img.bin").string();
  Open(line);
  ASSERT_TRUE(window->FirstDisplay());
  window->ChangeLink(1);
  // Names under .invalid are reserved and never resolve, so this load fails at the link without
  // depending on the network.
  Control<QComboBox>(2004)->setCurrentText("nohost.invalid");
  window->Start();  // the link does not open
  kzsettings::Value v;
  // The value must still be absent: a load that failed may not store the form's choices.
  EXPECT_NE(kzsettings::Registry::user().get(kzsettings::Root::current_user,
                                             "Software\\Korvane\\Veltrix\\boardprog\\Commu Kind", "Kind", v),
            kzsettings::Status::ok);
  // The same window is started again with only the host changed, which also shows that a failed
  // load leaves it usable.
  Control<QComboBox>(2004)->setCurrentText("127.0.0.1");
  window->Start();
  EXPECT_EQ(boxes.seen.back(), "completed");
  ASSERT_EQ(kzsettings::Registry::user().get(kzsettings::Root::current_user,
                                             "Software\\Korvane\\Veltrix\\boardprog\\Commu Kind", "Kind", v),
            kzsettings::Status::ok);
  // Numbers are stored as text: link kind 1 (LAN) becomes "1".
  EXPECT_EQ(v.data, "1");
  ASSERT_EQ(kzsettings::Registry::user().get(kzsettings::Root::current_user,
                                             "Software\\Korvane\\Veltrix\\boardprog\\LAN Host Name", "HostName1", v),
            kzsettings::Status::ok);
  EXPECT_EQ(v.data, "127.0.0.1");
}

// The window comes back where it was closed; a position with a value
// missing or not a number leaves the system's placement.
TEST_F(BoardprogWindowTest, PositionKeptAcrossStarts) {
  auto& reg = kzsettings::Registry::user();
  const std::string key = "Software\\Korvane\\Veltrix\\boardprog\\POSITION";
  // The position has to be in the settings before Open(), because the constructor is what applies
  // it.
  reg.set(kzsettings::Root::current_user, key, "X", kzsettings::Value::sz("123"));
  reg.set(kzsettings::Root::current_user, key, "Y", kzsettings::Value::sz("45"));
  Open();
  EXPECT_EQ(window->pos(), QPoint(123, 45));
  window->move(200, 150);
  // The class has a second close, that of the progress window; the qualified call closes the main
  // window, and this is what stores its position.
  window->QWidget::close();
  kzsettings::Value x, y;
  ASSERT_EQ(reg.get(kzsettings::Root::current_user, key, "X", x), kzsettings::Status::ok);
  ASSERT_EQ(reg.get(kzsettings::Root::current_user, key, "Y", y), kzsettings::Status::ok);
  // The stored point is the corner of the frame, with any title bar and border, and not that of
  // the client area.
  EXPECT_EQ(x.data + "," + y.data,
            std::to_string(window->frameGeometry().left()) + "," + std::to_string(window->frameGeometry().top()));
  // X stays a good 300 in both rounds and only Y is bad. An empty Y taken as 0 would put the
  // window at (300, 0), which is the point ruled out below.
  for (const char* bad : {"", "12a"}) {
    reg.set(kzsettings::Root::current_user, key, "X", kzsettings::Value::sz("300"));
    reg.set(kzsettings::Root::current_user, key, "Y", kzsettings::Value::sz(bad));
    window.reset();
    Open();
    EXPECT_NE(window->pos(), QPoint(300, 0)) << bad;
  }
}

// The status bar: the message, then KANA, CAP, NUM and SCRL at the right.
TEST_F(BoardprogWindowTest, StatusBarLockPanes) {
  Open();
  // The panes get their final places only when the window is shown and its layout has run.
  window->show();
  QStatusBar* bar = window->statusBar();
  // Starts at the middle of the bar, so the first pane must lie in the right half; each later pane
  // must then start to the right of the one before it.
  int left = bar->width() / 2;
  for (int id : {kzui::kPaneKana, kzui::kPaneCaps, kzui::kPaneNum, kzui::kPaneScroll}) {
    auto* pane = kzui::find_control_as<QLabel>(window.get(), id);
    ASSERT_NE(pane, nullptr) << id;
    EXPECT_EQ(pane->parentWidget(), bar) << id;
    EXPECT_GT(pane->geometry().left(), left) << id;
    left = pane->geometry().left();
  }
}

// The first argument that is not a switch is the document: {"/p", "a", "b"} gives "a", as "/p" is
// passed over like the dashed ones and "b" is ignored. With switches only, or no arguments at all,
// the result is empty.
TEST(BoardprogDocument, FirstArgumentWithoutADash) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-x7D0000=5", "f.hex"}, "f.hex"}, {{"-@P1", "f"}, "f"}, {{"/p", "a", "b"}, "a"}, {{"-tX=250"}, ""}, {{}, ""}};
  for (const auto& [args, document] : cases) EXPECT_EQ(DocumentArgument(args), document) << document;
}

// The recent-file list: newest first, no repeats, four at most; a file
// that cannot be read gives 9022 and changes nothing.
TEST_F(BoardprogWindowTest, RecentFileList) {
  Open();
  const fs::path dir = fs::current_path() / "recent";
  fs::create_directories(dir);
  // Reads File1 to File5, one more than the list may hold, so that a fifth entry left behind would
  // show up. Only the file names are kept, which makes the result independent of the test's
  // folder.
  auto recent = [] {
    std::vector<std::string> out;
    for (int i = 1; i <= 5; ++i) {
      kzsettings::Value v;
      if (kzsettings::Registry::user().get(kzsettings::Root::current_user,
                                           "Software\\Korvane\\Veltrix\\boardprog\\Recent File List",
                                           "File" + std::to_string(i), v) == kzsettings::Status::ok)
        out.push_back(fs::path(v.data).filename().string());
    }
    return out;
  };
  for (const char* name : {"1.hex", "2.hex", "3.hex", "4.hex", "5.hex", "F.hex"}) std::ofstream(dir / name) << "";
  // After 1, 2, 3 the list is 3 2 1. Opening 2 again moves it to the front (2 3 1) without a
  // second entry; 4 gives 4 2 3 1, and 5 pushes out the oldest: 5 4 2 3.
  for (const char* name : {"1.hex", "2.hex", "3.hex", "2.hex", "4.hex", "5.hex"})
    ASSERT_TRUE(window->OpenDocument((dir / name).string())) << name;
  EXPECT_EQ(recent(), (std::vector<std::string>{"5.hex", "4.hex", "2.hex", "3.hex"}));
  // Only F.hex exists, and file names are case-sensitive here, so f.hex cannot be opened. A folder
  // exists but cannot be read as a file, and gives the same message.
  EXPECT_FALSE(window->OpenDocument((dir / "f.hex").string()));
  EXPECT_FALSE(window->OpenDocument(dir.string()));
  EXPECT_EQ(boxes.seen, (std::vector<std::string>{"message 9022", "message 9022"}));
  ASSERT_TRUE(window->OpenDocument((dir / "F.hex").string()));
  // F.hex pushes out 3.hex and the other three keep their order, so the two failed opens left no
  // trace in the list.
  EXPECT_EQ(recent(), (std::vector<std::string>{"F.hex", "5.hex", "4.hex", "2.hex"}));
}

// The settings on a full disk (the settings folder on a small tmpfs): the
// failed write is told once with the settings file and its cause (9024),
// and the settings file keeps what it held.
TEST_F(BoardprogWindowTest, ASettingsWriteOntoAFullDiskIsToldAndKeepsTheFile) {
  auto& reg = kzsettings::Registry::user();
  kztest::SmallDisk small;
  // Mounting needs rights that not every machine grants; without them the test is skipped and not
  // failed.
  if (!small.mount(reg.folder(), 64 * 1024)) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  const std::string key = "Software\\Korvane\\Veltrix\\boardprog\\Recent File List";
  // Written while there is still room, so that the settings file has contents that the failed
  // write could damage.
  ASSERT_EQ(reg.set(kzsettings::Root::current_user, key, "File1", kzsettings::Value::sz("/old.hex")),
            kzsettings::Status::ok);
  const std::string file = reg.folder() + "/HKEY_CURRENT_USER";
  const std::string before = kztest::read_file(file);
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(small.fill(0));
  // Keeps the text as well as the number, since the file and the cause are only in the text.
  struct Told : Boxes {
    void message(int id, const std::string& text) override { seen.push_back(std::to_string(id) + " " + text); }
  } told;
  // Built here and not by Open(), which would hand the window the fixture's boxes.
  window = std::make_unique<BoardprogWindow>([this](int id) { return texts[id]; }, root.string(), CommandLine{}, told,
                                             wait);
  std::ofstream("full.hex") << "";
  // The document still counts as opened: only noting it in the recent list failed, and that is
  // told by the message.
  EXPECT_TRUE(window->OpenDocument((fs::current_path() / "full.hex").string()));
  ASSERT_EQ(told.seen.size(), 1u);
  EXPECT_EQ(told.seen[0], "9024 registry file " + file + " cannot be written (No space left on device)\n"
                          "The settings were not saved.");
  EXPECT_EQ(kztest::read_file(file), before);
  // Makes room again before the window goes. The window must go here and not in TearDown, because
  // it was given `told`, which ends with this function.
  small.empty();
  window.reset();
}

TEST(BoardprogHelp, EnglishSystemsGetTheFileWithE) {
  EXPECT_EQ(FrameworkHelpPath("/opt/kz/bin/boardprog"), "/opt/kz/bin/boardprog.HLP");
  EXPECT_EQ(FrameworkHelpPath("/opt/kz.1/bin/boardprog.exe"), "/opt/kz.1/bin/boardprog.HLP");
  EXPECT_EQ(HelpFilePath("/opt/kz/bin/boardprog.HLP", kzsys::kLangEnglish), "/opt/kz/bin/boardproge.HLP");
  EXPECT_EQ(HelpFilePath("/opt/kz/bin/boardprog.hlp", kzsys::kLangJapanese), "/opt/kz/bin/boardprog.hlp");
  EXPECT_EQ(HelpFilePath("/opt/kz/bin/boardprog.chm", kzsys::kLangEnglish), "/opt/kz/bin/boardprog.chm");
}

TEST_F(BoardprogWindowTest, DetailedDialog) {
  // The state the peer answers from: board id 0088 and one registered monitor, id 140, version
  // 01.00.00, in area 12. These values come back in the MON row below.
  std::ofstream("detail.ini") << "[Loader]\nBoardId=0088\nMonitors=140,01.00.00,12\n";
  kzcomm::testing::PeerProcess peer("tcp", {"--model", "qe7320", "--state", "detail.ini"});
  ASSERT_TRUE(peer.ok());
  kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                   kzsettings::Value::dword(uint32_t(std::stoul(peer.where()))));
  std::ofstream("mon.mhx") << "S00600004844521B\n";
  CommandLine line;
  line.startFile = (fs::current_path() / "mon.mhx").string();
  Open(line);
  ASSERT_TRUE(window->FirstDisplay());
  // The ICE is chosen before the lists are read, because the rows depend on it: this one adds the
  // SUB row after the monitors.
  window->ChangeIce("QE7250-05");
  window->ChangeLink(1);
  Control<QComboBox>(2004)->setCurrentText("127.0.0.1");
  DetailDialog d(*window, [this](int id) { return texts[id]; });
  d.GetEntryInformation();
  const auto rows = d.Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][0], "LDR");
  // The id is padded to four digits: 140 in the peer's state is shown as 0140.
  EXPECT_EQ(rows[2], (DetailRow{"MON", "12", "0140", "01.00.00"}));
  EXPECT_EQ(rows[3][0], "SUB");  // last on the QE7250-05
  // A MON row of area 12 sets the area; the menu offers the change.
  d.Select(2);
  EXPECT_EQ(window->area(), 12);
  EXPECT_TRUE(d.MenuState().changeMonitor);
  EXPECT_FALSE(d.MenuState().configuration);
  // A CMN row double-clicked and answered No: nothing erased, the list read again.
  boxes.yes = false;
  // Clears the earlier entries so that only the double click's question is compared.
  boxes.seen.clear();
  d.DoubleClick(1);
  EXPECT_EQ(boxes.seen, std::vector<std::string>{"ask 9009"});
  std::vector<std::string> commands;
  // Cuts the command byte out of a logged request: the search from index 4 skips the three-letter
  // tag and its space, finds the space after the next field, and takes the two hexadecimal digits
  // behind it.
  for (const auto& l : peer.Log("REQ")) commands.push_back(l.substr(l.find(' ', 4) + 1, 2));
  // F4 reads the registration lists and F6 the FPGA areas. The first pair is from
  // GetEntryInformation and the second from the double click; an erase would have put another
  // command between them.
  EXPECT_EQ(commands, (std::vector<std::string>{"F4", "F6", "F4", "F6"}));
}

TEST(BoardprogProgress, GeometryAndClamp) {
  kztgtboot::ProgressDialog d("Load of monitor program", "&Abort", nullptr);
  const int w = d.width(), h = d.height();
  // The size is divided by 8 before it is multiplied, so the rounding matters: a width of 330
  // gives 41 on the left and 41 * 7 = 287 on the right, where 330 * 7 / 8 would be 288. QRect
  // includes both corner points.
  EXPECT_EQ(d.BarRect(), QRect(QPoint(w / 8, (h / 8) * 3), QPoint((w / 8) * 7, (h / 8) * 3 + (h / 8) * 2)));
  d.SetPercent(150);
  EXPECT_EQ(d.Percent(), 100);  // drawn as 100
  EXPECT_NE(kzui::find_control(&d, 2011), nullptr);
}

TEST(BoardprogPictures, MainWindowAndAboutInBothLanguages) {
  const fs::path dir = fs::current_path() / "boardprog_shots";
  fs::create_directories(dir);
  // Runs the picture program as its own process, as it needs its own QApplication. Status 0 means
  // that no save failed.
  const auto r = kztest::run({kztest::aid_path("boardshot"), dir.string()}, {});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* id : {"1000", "1002", "1004", "1005", "1006"})
    for (const char* language : {"ja", "en"})
      EXPECT_EQ(kztest::read_file(dir / (std::string(id) + "." + language + ".png")).rfind("\x89PNG", 0), 0u)
          << id << language;
}

}  // namespace
}  // namespace kzboardprog
