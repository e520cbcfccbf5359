// lanset's window offscreen: the model list from the definition files,
// the form before and after a read over each protocol against emupeer's
// LAN model, the set's checks and messages, and its pictures.
#include "kzlanset/lanset_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>

#include <filesystem>
#include <fstream>

#include "kzcomm/trans.h"
#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "peer.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace kzlanset {
namespace {

namespace fs = std::filesystem;

constexpr const char* kState =
    "[Lanset]\nSys=SYS\\r\\nETHERNET address=Local-020000000009\\r\\nGlobal-0000870A0B0C\\r\\n"
    "Local-020000000009\\r\\nTCP/IP   address=C0A80A05\\r\\nPORT address=1388\\r\\n\n"
    "Ip=0A000001\nMask=FFFF0000\nMac=0000870A0B0C\nPort=8000\n";

// The window refers to texts and its message function writes to messages, so both are declared
// before it and destroyed after it.
struct LansetWindowTest : ::testing::Test {
  kzframe::testing::FakeHost host;
  LansetTexts texts;
  std::vector<std::string> messages;
  std::unique_ptr<LansetWindow> window;
  std::unique_ptr<kzcomm::testing::PeerProcess> peer;

  void SetUp() override {
    kzframe::InstallHostTables(host.Tables());
    kzcomm::TransSetPolicy(kzcomm::LansetPolicy());
    const fs::path root = fs::current_path() / "lanset_root";
    fs::create_directories(root / "604");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a test loads it. Its five entries carry two names, and the window is to list each
    // name once.
    std::ofstream(root / "604" / "Pd604.def")
        << "[DbgList]\nDebugger0=0,QE7210,RS/9600/19200/38400,1,0,0,1\nDebugger1=0,QE7210,LAN\n"
           "Debugger2=0,QE7320,RS/9600/115200,1,0,0,3\nDebugger3=0,QE7320,USB/8194\nDebugger4=0,QE7320,LAN\n";
    window = std::make_unique<LansetWindow>(texts, root.string(), "",
                                            [this](int id, const QString&) { messages.push_back(std::to_string(id)); });
  }
  // Undoes what outlives a test within the process: the open device, the transfer policy, the port
  // in the registry and the host tables. The window goes first, while all of these still stand.
  void TearDown() override {
    window.reset();
    kzcomm::TransCloseDevice();
    kzcomm::TransSetPolicy(kzcomm::BackEndPolicy());
    kzsettings::Registry::user().delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
    kzframe::ResetFrame();
  }
  template <class T>
  T* Control(int id) {
    return kzui::find_control_as<T>(window.get(), id);
  }
  // Starts the peer and points the window at it. The settings are written directly because the
  // dialog offers neither TCP nor a port beyond COM1 to COM4. A failed ASSERT_TRUE leaves just
  // this helper, not the test that called it.
  void Peer(const std::string& link, const std::string& model) {
    // Written anew for each peer and closed before the process starts, so a set in one test can't
    // change what the next one reads.
    std::ofstream("lanset_state.ini") << kState;
    peer = std::make_unique<kzcomm::testing::PeerProcess>(
        link, std::vector<std::string>{"--model", "lanset", "--state", "lanset_state.ini"});
    ASSERT_TRUE(peer->ok());
    // Selects an item that is already in the list, so without LoadModels before it this would
    // choose nothing.
    Control<QComboBox>(3031)->setCurrentText(QString::fromStdString(model));
    LanSettings& s = window->settings();
    if (link == "pty") {
      s.linkKind = kLinkSerial;
      s.serialPort = peer->where();
      s.baud = "115200";
    } else {
      s.linkKind = kLinkTcp;
      s.host = "127.0.0.1";
      // For TCP, where() gives a port number, which travels through the registry and not through
      // LanSettings; for a pseudo terminal it is the path used as serial port above.
      kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                       kzsettings::Value::dword(uint32_t(std::stoul(peer->where()))));
    }
  }
};

TEST_F(LansetWindowTest, ModelsAndTheFormBeforeARead) {
  ASSERT_TRUE(window->LoadModels());
  auto* models = Control<QComboBox>(3031);
  ASSERT_EQ(models->count(), 2);
  EXPECT_EQ(models->currentText(), "QE7320");  // the last one
  EXPECT_FALSE(Control<QPushButton>(3026)->isEnabled());  // no set before a read
  EXPECT_TRUE(Control<QPushButton>(3024)->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(3005)->isEnabled());
  // Calls Set directly, past the disabled button: its own check has to return without a message.
  window->Set();
  EXPECT_TRUE(messages.empty());
}

// Pointing at a tool-bar button shows its command's prompt, not its
// caption, in the status bar; in both languages.
TEST_F(LansetWindowTest, ToolBarPromptsInTheStatusBar) {
  LansetTexts english;
  ASSERT_TRUE(english.LoadEnglish(kztest::env_or_empty("KVTOOL") + "/lib/strings/lanset.en.txt"));
  using Prompts = std::vector<std::pair<int, std::string>>;
  const Prompts ja = {
      {3023, "通信の設定を行います"}, {3024, "現在の設定状態をｴﾐｭﾚｰﾀから読み出します"}, {3026, "ｴﾐｭﾚｰﾀへ設定します"}};
  const Prompts en = {{3023, "Make the communication settings."},
                                            {3024, "Read the current settings from the emulator."},
                                            {3026, "Set the values in the emulator."}};
  for (const auto& [table, prompts] : {std::pair{&texts, &ja}, {&english, &en}}) {
    // The empty root does no harm, as SetModels supplies the model and no definition file is read.
    LansetWindow w(*table, "", "", [](int, const QString&) {});
    w.SetModels({{"QE7320", "9600", 8194, 3, true, true, true}});
    w.show();
    QToolBar* bar = w.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    for (const auto& [id, prompt] : *prompts) {
      QAction* command = nullptr;
      for (QAction* a : bar->actions())
        if (a->data().toInt() == id) command = a;
      ASSERT_NE(command, nullptr) << id;
      // Sent straight to the button, so the prompt appears without a real pointer, offscreen too.
      QEvent enter(QEvent::Enter);
      QApplication::sendEvent(bar->widgetForAction(command), &enter);
      EXPECT_EQ(w.statusBar()->currentMessage().toStdString(), prompt) << id;
    }
  }
}

// The frame fits its form exactly and cannot be resized.
TEST_F(LansetWindowTest, FrameFitsTheForm) {
  ASSERT_TRUE(window->LoadModels());
  window->show();
  // Lets the pending layout and show events run, so that the sizes compared below are final.
  QApplication::processEvents();
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->size(), window->sizeHint());
  const QWidget* form = window->centralWidget();
  // Shrinking the frame must not squeeze the form below the least size its controls need.
  EXPECT_GE(form->width(), form->minimumSizeHint().width());
  EXPECT_GE(form->height(), form->minimumSizeHint().height());
}

// No definition file at all is named as not found (8010); a file without
// an emulator is 8009.
TEST_F(LansetWindowTest, NoFileGives8010AndNoModel8009) {
  // The first folder is not created, so the file is missing; the second has a file whose one entry
  // is no emulator, so reading it gives an empty list.
  const fs::path none = fs::current_path() / "nothing", bare = fs::current_path() / "bare";
  fs::create_directories(bare / "604");
  std::ofstream(bare / "604" / "Pd604.def") << "[DbgList]\nDebugger0=1,SIM,RS/9600,1\n";
  const struct {
    fs::path root;
    const char* id;
    std::string text;
  } cases[] = {{none, "8010", (none / "604" / "Pd604.def").string() + "\nThe file was not found."},
               {bare, "8009", "Reading the debug environment definition file failed."}};
  LansetTexts english;
  ASSERT_TRUE(english.LoadEnglish(kztest::env_or_empty("KVTOOL") + "/lib/strings/lanset.en.txt"));
  for (const auto& c : cases) {
    std::vector<std::string> got;
    // A window of its own for each case, since the fixture's recorder keeps ids alone and here the
    // text counts as well.
    LansetWindow window(english, c.root.string(), "",
                        [&](int id, const QString& text) { got.push_back(std::to_string(id) + " " + text.toStdString()); });
    EXPECT_FALSE(window.LoadModels());
    // Comparing the whole vector also proves that one failure sends exactly one message.
    EXPECT_EQ(got, std::vector<std::string>{std::string(c.id) + " " + c.text});
    EXPECT_EQ(window.startFailure().toStdString(), c.text);
  }
}

TEST_F(LansetWindowTest, BinaryReadThenSet) {
  ASSERT_TRUE(window->LoadModels());
  Peer("tcp", "QE7320");
  window->Read();
  ASSERT_TRUE(messages.empty());
  EXPECT_EQ(Control<QLineEdit>(3005)->text(), "10.0.0.1");
  EXPECT_EQ(Control<QLineEdit>(3022)->text(), "255.255.0.0");
  EXPECT_EQ(Control<QLineEdit>(3006)->text(), "8000");
  // After a kind 3 read the local field is empty and disabled, "Universal" checked.
  EXPECT_EQ(Control<QLineEdit>(3003)->text(), "");
  EXPECT_FALSE(Control<QLineEdit>(3003)->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(3008)->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(3010)->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(3026)->isEnabled());
  Control<QLineEdit>(3006)->setText("12x");
  window->Set();
  EXPECT_EQ(messages, std::vector<std::string>{"8004"});
  Control<QLineEdit>(3006)->setText("12");
  window->Set();
  EXPECT_EQ(messages, (std::vector<std::string>{"8004", "8005"}));
  const auto requests = peer->Log("REQ");
  // One request for the read and one for the good set: the port "12x" was refused before anything
  // was sent.
  ASSERT_EQ(requests.size(), 2u);
  // The substr drops the log line's prefix. In the bytes, 0A 00 00 01 and FF FF 00 00 are the
  // address and mask as read, and 00 0C is the new port 12, high byte first.
  EXPECT_EQ(requests[1].substr(requests[1].find(' ', 4) + 1), "D0 00 0A 00 00 01 FF FF 00 00 00 0C 00 00 00 00 00 00 00");
}

TEST_F(LansetWindowTest, CommandLineReadThenSet) {
  ASSERT_TRUE(window->LoadModels());
  Peer("pty", "QE7210");
  window->Read();
  ASSERT_TRUE(messages.empty());
  EXPECT_TRUE(Control<QRadioButton>(3010)->isChecked());
  EXPECT_EQ(Control<QLineEdit>(3003)->text(), "02:00:00:00:00:09");
  EXPECT_TRUE(Control<QLineEdit>(3003)->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(3001)->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(3022)->isEnabled());
  EXPECT_EQ(Control<QLineEdit>(3005)->text(), "192.168.10.5");
  // A bad local address is refused with the focus on it; 02 passes.
  Control<QLineEdit>(3003)->setText("03:00:00:00:00:01");
  window->Set();
  EXPECT_EQ(messages, std::vector<std::string>{"8002"});
  // Differs from the refused address just in the lowest bit of the first byte, the multicast bit
  // of a MAC address.
  Control<QLineEdit>(3003)->setText("02:00:00:00:00:01");
  window->Set();
  EXPECT_EQ(messages, (std::vector<std::string>{"8002", "8005"}));
  std::vector<std::string> texts;
  for (const auto& l : peer->Log("TXT")) texts.push_back(l.substr(4));
  // Guards the end() - 4 below, which would be out of range for a shorter log.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
            (std::vector<std::string>{"\"LA Local\"", "\"LAN 020000000001\"", "\"IP C0A80A05\"", "\"PORT 1388\""}));
}

// The definition file gives QE7210 no USB entry and no peer runs. The failure has to come out as
// 8006 and leave readDone false, so that Set stays locked.
TEST_F(LansetWindowTest, UsbReadOfTheCommandLineFails) {
  ASSERT_TRUE(window->LoadModels());
  Control<QComboBox>(3031)->setCurrentText("QE7210");
  window->settings().linkKind = kLinkUsb;
  window->Read();
  EXPECT_EQ(messages, std::vector<std::string>{"8006"});
  EXPECT_FALSE(window->readDone());
}

TEST(LansetHelp, FileByLanguage) {
  EXPECT_EQ(LansetHelpFile("/opt/kv/bin/lanset", false), "/opt/kv/bin/lanset.HLP");
  EXPECT_EQ(LansetHelpFile("/opt/kv/bin/lanset", true), "/opt/kv/bin/lansetE.HLP");
}

// Help contents asks the help service.
TEST_F(LansetWindowTest, HelpContentsAsksTheHelpService) {
  struct Service : kzui::HelpService {
    std::vector<uint32_t> asked;
    void show(uint32_t context) override { asked.push_back(context); }
  } service;
  // The old service is kept and put back, because this one is a local object and the pointer would
  // dangle after the test.
  kzui::HelpService* old = kzui::set_help_service(&service);
  // The command is found by the number stored as its data. Context 0 is what the window passes for
  // the contents.
  for (QAction* a : window->findChildren<QAction*>())
    if (a->data().toInt() == 57667) a->trigger();
  kzui::set_help_service(old);
  EXPECT_EQ(service.asked, std::vector<uint32_t>{0});
}

TEST(LansetPictures, EveryWindowInBothLanguages) {
  const fs::path dir = fs::current_path() / "lanset_shots";
  fs::create_directories(dir);
  // Run as a program of its own, since it creates a QApplication and a process can have just one.
  const auto r = kztest::run({kztest::aid_path("lansetshot"), dir.string()}, {});
  ASSERT_EQ(r.status, 0) << r.err;
  // Looks at the PNG signature at the start of each of the six files, so it proves that a picture
  // was written, not what it shows.
  for (const char* id : {"1000", "1001", "1002"})
    for (const char* language : {"ja", "en"})
      EXPECT_EQ(kztest::read_file(dir / (std::string(id) + "." + language + ".png")).rfind("\x89PNG", 0), 0u)
          << id << language;
}

}  // namespace
}  // namespace kzlanset
