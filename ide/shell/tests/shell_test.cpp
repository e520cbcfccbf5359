// The host's rules that need no module: the pending-message format in both
// languages, version texts and numbers, the history lists, the command line
// and the slot names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "kzsettings/registry.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzui/strings.h"

namespace {

using kzshell::ShellApp;

// A host with a registry and a forced language but no add-ins started: the tests call its methods
// without init_instance. KVTOOL must be set, as the string tables are read from its lib/strings
// folder.
struct AppFixture {
  explicit AppFixture(int lang) : reg("registry") {
    kzui::set_string_table_folder(std::getenv("KVTOOL") + std::string("/lib/strings/"));
    kzshell::ShellConfig c;
    c.registry = &reg;
    c.language_override = lang;
    c.held_keys = "none";
    c.keyboard = false;
    app = std::make_unique<ShellApp>(c);
  }
  // Declared before app because the app is given a pointer to it: members are destroyed in reverse
  // order, so the registry outlives its user.
  kzsettings::Registry reg;
  std::unique_ptr<ShellApp> app;
};

TEST(PendingMessage, FormatsKindNumberTextAndArgumentInBothLanguages) {
  struct Case {
    int lang;
    uint32_t code;
    const char* arg;
    const char* text;
    // The id is the code plus 50000 in English and 40000 in Japanese: 10499 gives 60499 and 50499.
    // The last three digits of the printed number are the code's low three hex digits: 6403 is
    // 0x1903 and prints W1903, 10499 is 0x2903 and prints F9903. The last row shows a code with an
    // empty text, which keeps its number and both blanks.
    uint32_t id;
  } cases[] = {
      {0x409, 2, "-m", "*** E4002S: Command qualifier error. \"-m\"", 50002},
      {0x411, 2, "-m", "*** E4002S: コマンド修飾子名に誤りがあります。 \"-m\"", 40002},
      {0x409, 10499, "Manager", "*** F9903S: A necessary DLL file was not found. \"Manager\"", 60499},
      {0x411, 10499, "Manager", "*** F9903S: 必要なDLLファイルが見つかりませんでした。 \"Manager\"", 50499},
      {0x409, 6403, "", "*** W1903S: There is a possibility with an old version of DLL. ", 56403},
      {0x411, 6403, "", "*** W1903S: DLLのバージョンが古い可能性があります。 ", 46403},
      {0x409, 0x108, "", "*** E4108S:  ", 50264},
  };
  for (const Case& c : cases) {
    AppFixture f(c.lang);
    f.app->set_pending(c.code, c.arg);
    uint32_t id = 0;
    EXPECT_EQ(f.app->format_pending(false, &id), c.text) << c.code;
    EXPECT_EQ(id, c.id) << c.code;
    // Formatting consumes the message: the code is back to 0, so the same message is not given
    // twice.
    EXPECT_EQ(f.app->pending_code(), 0u);
  }
  // A warning is dropped, and cleared, when warnings are suppressed.
  AppFixture f(0x409);
  f.app->set_pending(6403);
  EXPECT_EQ(f.app->format_pending(true), "");
  // Formatting with suppression yields an empty text but leaves the code pending; it is
  // show_pending that clears it, returning -1 as nothing was answered.
  EXPECT_EQ(f.app->pending_code(), 6403u);
  EXPECT_EQ(f.app->show_pending(), -1);
  EXPECT_EQ(f.app->pending_code(), 0u);
}

TEST(VersionTexts, ReleaseOnlyWhenTheFourthNumberIsZero) {
  AppFixture f(0x409);
  kzshell::VersionRecord r;
  r.v[0] = 1, r.v[1] = 6, r.v[2] = 0, r.v[3] = 0;
  EXPECT_EQ(kzshell::version_text(r), "V01L06R00");
  // The fourth number is 5, so the release part R00 is left out altogether, not printed as zero.
  r.v[0] = 3, r.v[1] = 0, r.v[2] = 0, r.v[3] = 5;
  EXPECT_EQ(kzshell::version_text(r), "V03L00");
  int32_t n[4];
  // The result counts the numbers found, and the places without one are set to -1. The call with
  // "none" reuses n on purpose: n[0] must go from 2 to -1, so no value of an earlier scan
  // survives.
  EXPECT_EQ(kzshell::scan_version_numbers("2, 1", n), 2);
  EXPECT_EQ(n[0], 2);
  EXPECT_EQ(n[1], 1);
  EXPECT_EQ(n[2], -1);
  EXPECT_EQ(n[3], -1);
  EXPECT_EQ(kzshell::scan_version_numbers("none", n), 0);
  EXPECT_EQ(n[0], -1);
}

TEST(History, MruKeepsFiveOldestFirstIgnoringCase) {
  // With false, true the list runs oldest first and ignores case; the second list below, with
  // true, false, runs newest first and keeps "x" and "X" apart. The sixth file pushes out the
  // oldest, a.c.
  kzshell::HistoryList mru(5, false, true);
  for (const char* p : {"a.c", "b.c", "c.c", "d.c", "e.c", "f.c"}) mru.add(p);
  EXPECT_EQ(mru.items(), (std::vector<std::string>{"b.c", "c.c", "d.c", "e.c", "f.c"}));
  // A repeated name moves to the newest place and takes the new spelling: c.c goes, C.C is added
  // at the end, and the length stays 5.
  mru.add("C.C");
  EXPECT_EQ(mru.items(), (std::vector<std::string>{"b.c", "d.c", "e.c", "f.c", "C.C"}));
  kzshell::HistoryList strings(16, true, false);
  strings.add("x");
  strings.add("X");
  EXPECT_EQ(strings.items(), (std::vector<std::string>{"X", "x"}));
}

TEST(CommandLine, OptionsApplyInOrderAndFilesAreSorted) {
  AppFixture f(0x409);
  EXPECT_EQ(f.app->parse_command_line({"benchshell", "-@E", "-@XE", "/@J", "-@KE", "-@KS", "-T2", "-I", "a.PRJ", "b"}),
            0);
  const kzshell::StartOptions& o = f.app->options();
  // What counts is the state after the whole line: -@E came first, yet english ends false. The
  // name a.PRJ counts as a project although its extension is in capitals.
  EXPECT_FALSE(o.english);
  EXPECT_TRUE(o.japanese);
  EXPECT_FALSE(o.euc);
  EXPECT_EQ(o.debugger_suffix, "2");
  EXPECT_TRUE(o.project_argument);
  // Option letters are case-sensitive: -@J is known, -@j is not. The failure returns -1 and leaves
  // a pending message whose argument is the option as it was typed.
  EXPECT_EQ(f.app->parse_command_line({"benchshell", "-@j"}), -1);
  EXPECT_EQ(f.app->format_pending(false), "*** E4002S: Command qualifier error. \"-@j\"");
}

// On this platform "/" also begins an absolute path: "/" and an option name
// is the option, "/NAME" that names no file is an unknown option, any other
// "/..." a file argument; "@" options also stand without their "-".
TEST(CommandLine, SlashIsAnOptionOnlyBeforeAnOptionName) {
  // The rows /Q and /m hold only where the file system's root has no file of that name. In /tmp/M
  // the last part looks like the option M, but the whole is a file argument and must not set
  // minimised.
  struct Case {
    std::vector<std::string> args;
    int result;
    bool minimised, build_after_open, project_argument;
    const char* pending;
  } cases[] = {
      {{"/M"}, 0, true, false, false, ""},
      {{"/home/me/p/x.wsp"}, 0, false, false, true, ""},
      {{"/tmp/M"}, 0, false, false, false, ""},
      {{"/Q"}, -1, false, false, false, "*** E4002S: Command qualifier error. \"/Q\""},
      {{"-Q"}, -1, false, false, false, "*** E4002S: Command qualifier error. \"-Q\""},
      {{"/m"}, -1, false, false, false, "*** E4002S: Command qualifier error. \"/m\""},
      {{"@SB", "kzdemo.wsp"}, 0, false, true, true, ""},
      {{"-@SB", "/x/kzdemo.prj"}, 0, false, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // A new host for each row, so that an option or a pending message of one row cannot show up in
    // the next.
    AppFixture f(0x409);
    std::vector<std::string> line = {"benchshell"};
    line.insert(line.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(f.app->parse_command_line(line), c.result);
    EXPECT_EQ(f.app->options().minimised, c.minimised);
    EXPECT_EQ(f.app->options().build_after_open, c.build_after_open);
    EXPECT_EQ(f.app->options().project_argument, c.project_argument);
    EXPECT_EQ(f.app->format_pending(false), c.pending);
  }
}

// slot_of_name is static and needs no host. A name outside the fixed ones gives -1, which must be
// checked before it is used as an index.
TEST(Slots, FixedNamesIgnoreCase) {
  EXPECT_EQ(ShellApp::slot_of_name("common"), 0);
  EXPECT_EQ(ShellApp::slot_of_name("DEBUGGER"), 6);
  EXPECT_EQ(ShellApp::slot_of_name("Reserve9"), 9);
  EXPECT_EQ(ShellApp::slot_of_name("rconfig"), -1);
}

TEST(StartUp, HooksRunInTheirStepsAndTheEntryTablesAnswerInProcess) {
  kzsettings::Registry reg("hooks-registry");
  const std::string fake = std::getenv("KZ_AIDS") + std::string("/fakemods/fake20.so");
  const std::string key = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";
  // The three add-ins share one fake module; their paths must be in the registry before
  // init_instance reads them.
  for (const char* name : {"Common", "Manager", "Debugger"})
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, key + name, "PathName", kzsettings::Value::sz(fake)),
              kzsettings::Status::ok);
  kzui::set_string_table_folder(std::getenv("KVTOOL") + std::string("/lib/strings/"));
  // The hooks hold this list by reference, so it is declared before the app and outlives it.
  std::vector<std::string> steps;
  kzshell::ShellConfig c;
  c.registry = &reg;
  c.program_path = std::getenv("KVTOOL") + std::string("/bin/benchshell");
  c.keyboard = false;
  c.held_keys = "none";
  c.hooks.splash = [&](ShellApp&, bool on) { steps.push_back(on ? "splash on" : "splash off"); };
  c.hooks.build_menus = [&](ShellApp& a) { steps.push_back("menus " + std::to_string(a.count())); };
  c.hooks.default_keys = [&](ShellApp&) { steps.push_back("keys"); };
  c.hooks.start_dde = [&](ShellApp&) { steps.push_back("dde"); };
  c.hooks.load_key_assignments = [&](ShellApp&) { steps.push_back("load keys"); };
  c.hooks.stop_dde = [&](ShellApp&) { steps.push_back("stop dde"); };
  c.hooks.save_key_assignments = [&](ShellApp&) { steps.push_back("save keys"); };
  c.hooks.dde_output = [&](ShellApp&, const char* t) { steps.push_back(std::string("dde output ") + t); };
  c.hooks.dde_status = [&](ShellApp&, const char* t) { steps.push_back(std::string("dde status ") + t); };
  c.hooks.dde_execute = [&](ShellApp&) { steps.push_back("dde execute"); };
  {
    // The inner block ends the app's life before the steps are compared, so a hook run by its
    // destructor would be seen too.
    ShellApp app(c);
    ASSERT_TRUE(app.init_instance({c.program_path}));
    EXPECT_TRUE(app.main_window_shown());
    int32_t major = 0, minor = 0;
    ShellApp::frame_entries().YciFrmGetVersion(&major, &minor);
    EXPECT_EQ(major * 10 + minor, 16);
    EXPECT_EQ(ShellApp::frame_entries().YciFrmGetKindOfChip(), 0);
    EXPECT_EQ(app.program_title(), "KZ Family VELTRIX V60L07");
    // The DDE server's requests and message reach its hooks.
    const char* output = "R0=1";
    // The text travels as an address in an integer argument, so it must stay valid during the
    // call. Request 12 with 0 in its place reaches the status hook as "^C".
    EXPECT_EQ(app.handle_request(11, reinterpret_cast<intptr_t>(output)), 0);
    EXPECT_EQ(app.handle_request(12, 0), 0);
    EXPECT_EQ(app.frame()->send_message(kzshell::kWmDdeExecute, 0, 0), 0);
    app.exit_instance();
  }
  // The whole list is compared, so a hook that is missing, repeated or out of order fails, and so
  // does a "splash off". The menus are built when count() is already 10, although only three paths
  // were registered.
  EXPECT_EQ(steps, (std::vector<std::string>{"splash on", "menus 10", "keys", "dde", "load keys", "dde output R0=1",
                                             "dde status ^C", "dde execute", "stop dde", "save keys"}));
}

TEST(Frame, DisplayChangeRenewsTheMaximisedSizeAndFloatingBarsRise) {
  kzsettings::Registry reg("display-registry");
  const std::string key = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\";
  // A stored size no real screen is likely to have, so that the change made by the display message
  // can be told from the value read at start.
  ASSERT_EQ(reg.set(kzsettings::Root::current_user, key + "Debugger\\Device", "Resolution",
                    kzsettings::Value::sz("100 100")),
            kzsettings::Status::ok);
  const std::string fake = std::getenv("KZ_AIDS") + std::string("/fakemods/fake20.so");
  for (const char* name : {"Common", "Manager", "Debugger"})
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, key + "AddinDLL\\" + name, "PathName", kzsettings::Value::sz(fake)),
              kzsettings::Status::ok);
  kzui::set_string_table_folder(std::getenv("KVTOOL") + std::string("/lib/strings/"));
  kzshell::ShellConfig c;
  c.registry = &reg;
  c.program_path = std::getenv("KVTOOL") + std::string("/bin/benchshell");
  c.keyboard = false;
  c.held_keys = "none";
  ShellApp app(c);
  ASSERT_TRUE(app.init_instance({c.program_path}));
  ASSERT_NE(app.frame(), nullptr);
  EXPECT_EQ(app.resolution()[0], 100);
  EXPECT_EQ(app.frame()->send_message(kzshell::kWmDisplayChange, 0, 0), 0);
  // The available area leaves out what the desktop reserves, such as a task bar, so it can be
  // smaller than the screen.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(app.resolution()[0], screen.width());
  EXPECT_EQ(app.resolution()[1], screen.height());
  // Only a floating bar's own frame raises it: not a docked bar, not a
  // widget inside the bar, not a window of someone else.
  auto* dock = new QDockWidget(app.frame());
  auto* inside = new QLabel("x", dock);
  dock->setWidget(inside);
  app.frame()->addDockWidget(Qt::LeftDockWidgetArea, dock);
  dock->show();
  EXPECT_FALSE(app.frame()->raise_floating_bar(dock));
  dock->setFloating(true);
  // Hidden first, so that the visibility checked below can only come from raise_floating_bar.
  dock->hide();
  EXPECT_TRUE(app.frame()->raise_floating_bar(dock));
  EXPECT_TRUE(dock->isVisible());
  EXPECT_FALSE(app.frame()->raise_floating_bar(inside));
  // Floating but without the frame as parent: being afloat is not enough, the bar must belong to
  // this frame. A null pointer is refused as well.
  QDockWidget other;
  other.setFloating(true);
  EXPECT_FALSE(app.frame()->raise_floating_bar(&other));
  EXPECT_FALSE(app.frame()->raise_floating_bar(nullptr));
  app.exit_instance();
}

}  // namespace

int main(int argc, char** argv) {
  // The tests make widgets and ask for the screen, which needs a QApplication that lives until the
  // last test has ended. It also takes Qt's own options out of argc and argv before GoogleTest
  // reads the rest.
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
