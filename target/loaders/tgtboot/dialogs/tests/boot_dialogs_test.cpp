// tgtboot's windows: the progress window's geometry, clamp and abort
// button; the pictures of every window in both languages; and
// bin/tgtboot.so in this Qt process showing its windows during a real
// check against emupeer.
#include "kztgtboot/boot_dialogs.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <set>

#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "kzui/dialog.h"
#include "peer.h"

namespace kztgtboot {
namespace {

namespace fs = std::filesystem;

TEST(BootDialogs, ProgressWindow) {
  BootStrings strings;
  ProgressDialog d(strings);
  const int w = d.width(), h = d.height();
  EXPECT_EQ(d.BarRect(), QRect(QPoint(w / 8, (h / 10) * 4), QPoint((w / 8) * 7, (h / 10) * 4 + (h / 8) * 2)));
  struct Case {
    int set, shown;
  } cases[] = {{0, 0}, {40, 40}, {100, 100}, {150, 100}, {-5, 0}};
  for (const Case& c : cases) {
    d.SetPercent(c.set);
    EXPECT_EQ(d.Percent(), c.shown) << c.set;
  }
  // Shown, it paints the changes of the percentage at the event loop's
  // next pass, once, and nothing for the same value again (a load sets it
  // every few dozen lines).
  struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++count;
      return false;
    }
  } paints;
  d.show();
  QApplication::processEvents();
  d.installEventFilter(&paints);
  for (int p : {40, 40, 40, 41, 41}) d.SetPercent(p);
  QApplication::processEvents();
  EXPECT_EQ(paints.count, 1);
  d.SetPercent(41);
  QApplication::processEvents();
  EXPECT_EQ(paints.count, 1);
  d.removeEventFilter(&paints);
  EXPECT_FALSE(d.TakeAbort());
  kzui::find_control_as<QPushButton>(&d, 13012)->click();
  EXPECT_TRUE(d.TakeAbort());
  EXPECT_FALSE(d.TakeAbort());  // the mark is taken once
}

// The loads ask for the abort once a record line or block: the check takes
// the window's events (here a click on Abort waiting in the queue) at most
// every 10 ms of its clock, and then sees the click.
TEST(BootDialogs, AbortCheckTakesTheWindowsEventsAtMostEvery10Ms) {
  BootStrings strings;
  kzsys::ManualClock clock(1000);
  QtBootUi ui(strings, clock);
  ui.openProgress("emlfw1.hex");
  QDialog* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && kzui::control_id(w) == 13003) window = qobject_cast<QDialog*>(w);
  ASSERT_NE(window, nullptr);
  auto* abort = kzui::find_control_as<QPushButton>(window, 13012);
  ASSERT_NE(abort, nullptr);
  const QPointF at(abort->width() / 2.0, abort->height() / 2.0);
  const QPointF global = abort->mapToGlobal(at);
  QCoreApplication::postEvent(abort, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                     Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(abort, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                     Qt::NoButton, Qt::NoModifier));
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(ui.abortPressed()) << i;
  clock.advance(9);
  EXPECT_FALSE(ui.abortPressed());
  clock.advance(1);
  EXPECT_TRUE(ui.abortPressed());
  EXPECT_FALSE(ui.abortPressed());  // taken once
  ui.closeProgress();
}

TEST(BootDialogs, PicturesInBothLanguages) {
  const fs::path dir = fs::current_path() / "shots";
  fs::create_directories(dir);
  const auto r = kztest::run({kztest::aid_path("bootshot"), dir.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* id : {"13002", "13003", "13004"})
    for (const char* language : {"ja", "en"}) {
      const std::string png = kztest::read_file(dir / (std::string(id) + "." + language + ".png"));
      EXPECT_EQ(png.rfind("\x89PNG", 0), 0u) << id << language;
    }
}

// A real check by bin/tgtboot.so in this process: it loads an FPGA image,
// so the progress and wait windows and the closing dialog come up; the
// closing dialog is answered by its OK button when it shows.
TEST(BootDialogs, ModuleShowsItsWindowsInAQtProcess) {
  const fs::path dir = fs::current_path() / "module";
  fs::remove_all(dir);
  fs::create_directories(dir / "lib" / "604");
  std::ofstream(dir / "lib" / "604" / "Pd604.def", std::ios::binary)
      << "[Ver]\r\nVersion=2.1.0.0\r\n[DbgList]\r\nDebugger0=0,QE7320,LAN,1\r\n[VCPUList]\r\n"
         "EML0=emulinkb.so,QE7320,KZ3/KZ4\r\n[MONNameList]\r\nMON0=1,8800,cmn.mhx\r\nMON1=2,F000,sub.mhx\r\n"
         "MON2=4,164,mon356.mhx\r\nMON3=5,,fpga.bin\r\n[MONList]\r\nCOMBINATION0=QE7320,1234,1/2/4,5,1,KZ4\r\n";
  std::ofstream(dir / "lib" / "604" / "fpga.bin", std::ios::binary) << std::string(1000, '\x21');
  std::ofstream(dir / "state.ini") << "[Loader]\nBoardId=1234\nCommon=8800,02.08.03\nSub=F000,01.00.00\n"
                                      "Status=FD FF 00\nMonitors=164,01.02.00,1\n";
  kzcomm::testing::PeerProcess peer("tcp", {"--model", "qe7320", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                   kzsettings::Value::dword(uint32_t(std::stoul(peer.where()))));
  kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\60\\Veltrix604",
                                   "Kvtool", kzsettings::Value::sz(dir.string()));
  std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinkb.so\r\nMonitor Load=0\r\n"
                                    "[Device]\r\nCommunication=LAN 127.0.0.1\r\n";
  const std::string standins = kztest::env_or_empty("KZ_AIDS") + "/standin/";
  void* cmnmod = dlopen((standins + "cmnmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  void* prjmod = dlopen((standins + "prjmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(cmnmod && prjmod);
  using Set = void (*)(const char*, const char*);
  reinterpret_cast<Set>(dlsym(cmnmod, "StandinSet"))("prjmod", (standins + "prjmod.so").c_str());
  const auto set = reinterpret_cast<Set>(dlsym(prjmod, "StandinSet"));
  set("sup", (dir / "emu.sup").string().c_str());
  set("chip1", "KZ");
  set("chip20", "4");
  void* boot = dlopen((kztest::env_or_empty("KVTOOL") + "/bin/tgtboot.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(boot, nullptr) << dlerror();
  using Init = void (*)(void*, const char*, uint32_t);
  using Instance = int (*)();
  using Check = int (*)(int);
  reinterpret_cast<Init>(dlsym(boot, "InitDLL"))(cmnmod, nullptr, 17);
  ASSERT_EQ(reinterpret_cast<Instance>(dlsym(boot, "InitInstance"))(), 1);

  std::set<int> seen;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      seen.insert(kzui::control_id(w));
      if (kzui::control_id(w) == 13002)
        if (auto* ok = kzui::find_control_as<QPushButton>(w, kzui::kIdOk)) ok->click();
    }
  });
  watch.start(0);
  const int result = reinterpret_cast<Check>(dlsym(boot, "tgtbootStartICECheck"))(0);
  watch.stop();
  reinterpret_cast<void (*)()>(dlsym(boot, "ExitDLL"))();
  dlclose(boot);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(seen.count(13003)) << "progress window";
  EXPECT_TRUE(seen.count(13004)) << "wait window";
  EXPECT_TRUE(seen.count(13002)) << "closing dialog";
  kzsettings::Registry::user().delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
}

}  // namespace
}  // namespace kztgtboot
