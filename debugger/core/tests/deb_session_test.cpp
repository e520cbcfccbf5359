// The session of the main object against the recording back-end: the
// calls and notices of a simulator start, an emulator start through the
// tgtboot fixture, the start-up batch behind the trust answer, the worker's
// requests, and the end.
#include "kzdbg/deb_core.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/errors.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/tool_dialogs.h"
#include "kzsettings/registry.h"
#include "setup_fixture.h"
#include "sim_program.h"

namespace fs = std::filesystem;

namespace {

// The main object with the recording back-end in place of a library.
class TestCore : public CDebCore {
 public:
  explicit TestCore(RecordingTarget* t) : target_(t) {}
  bool BindBackEnd(const std::string& path) override {
    bound = path;
    target_->Bind();
    return true;
  }
  std::string bound;

 private:
  RecordingTarget* target_;
};

std::string errorHead(uint16_t code) {
  char t[32];
  std::snprintf(t, sizeof t, "*** %s%03uS: ", dbgErrorKind(code), unsigned(dbgErrorDisplayNumber(code) % 1000));
  return t;
}

class SessionTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    SetCoreFrame(&frame);
    CoreForgetTrustAnswers();
    ::setenv("KZ_TGTBOOT_LOG", (dir + "/tgtboot.log").c_str(), 1);
  }
  void TearDown() override {
    core.reset();
    SetCoreFrame(nullptr);
    ::unsetenv("KZ_TGTBOOT_RESULT");
    SetupTest::TearDown();
  }
  TestCore& Core(int32_t debugType) {
    bindTarget(debugType);
    core = std::make_unique<TestCore>(target.get());
    core->SetModuleFolder(std::string(KZ_FAKE_MODULES) + "/tgtboot/");
    return *core;
  }
  // An emulator setup names the chip and the monitor version it was made
  // with.
  void WriteSup(int type, const std::string& extra = "", const char* monitorVersion = "10100") {
    std::string text = "[Debug Type]\r\nType=" + std::to_string(type) +
                       "\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
    if (type == 0) text += std::string("Mcu Name=QC44010\r\nMonitor Combination Version=") + monitorVersion + "\r\n";
    writeText(sup, text + extra);
  }
  // The index of the first log line that starts with the text, or -1.
  int At(const std::string& text, int from = 0) {
    for (size_t i = size_t(from); i < target->log.size(); ++i)
      if (target->log[i].rfind(text, 0) == 0) return int(i);
    return -1;
  }
  bool Shown(const std::string& text) {
    for (const std::string& l : ui.log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  QueuedHostFrame frame;
  std::unique_ptr<TestCore> core;
};

std::vector<std::string> g_toolDialogs;

TEST_F(SessionTest, SimulatorStartAndEnd) {
  WriteSup(1);
  g_toolDialogs.clear();
  DebToolDialogHooks hooks;
  hooks.membersOpened = [] { g_toolDialogs.push_back("members"); };
  hooks.sessionStarted = [] { g_toolDialogs.push_back("started"); };
  hooks.targetClosing = [] { g_toolDialogs.push_back("closing"); };
  hooks.sessionEnded = [] { g_toolDialogs.push_back("ended"); };
  SetToolDialogHooks(hooks);
  TestCore& c = Core(1);
  c.Panes().index[1] = 2;  // the kind pane
  ASSERT_EQ(c.StartDebugSession(0, sup.c_str()), 0) << target->Joined();
  EXPECT_TRUE(Shown("pane 2: SIM"));
  EXPECT_EQ(ui.log.back(), "bars on");
  EXPECT_EQ(c.bound, std::string(KZ_FAKE_MODULES) + "/tgtboot/simlink.so");
  EXPECT_EQ(c.State(), kSessionConnected);
  // Phase 0 once bound, the CPU check before the engine starts, phases 2,
  // 3 and 1 after it; a simulator opens no device.
  const int phase0 = At("PqdiEnvSendCommand 3 0 0");
  const int check = At("PqdiEnvSendCommand 4 1 0");
  const int open = At("PqdiInitOpen");
  ASSERT_GE(phase0, 0) << target->Joined();
  EXPECT_GT(check, phase0);
  EXPECT_GT(open, check);
  EXPECT_GT(At("PqdiEnvSendCommand 3 2 0"), open);
  EXPECT_GT(At("PqdiEnvSendCommand 3 1 0"), At("PqdiEnvSendCommand 3 3 0"));
  EXPECT_EQ(At("PqdiDeviceOpen"), -1);
  EXPECT_EQ(frame.pending(), (std::vector<HostMessage>{{kMsgNotice, 1, 0}, {kMsgNotice, 8, 0}}));

  target->Clear();
  ASSERT_EQ(c.EndDebugSession(), 0);
  EXPECT_EQ(c.State(), kSessionIdle);
  EXPECT_GE(At("PqdiInitClose"), 0) << target->Joined();
  EXPECT_EQ(IsPqdiBound(), 0);
  // The tool dialogs of the window framework follow the session.
  ASSERT_GE(g_toolDialogs.size(), 4u);
  EXPECT_EQ(g_toolDialogs.front(), "members");
  const std::vector<std::string> tail(g_toolDialogs.end() - 2, g_toolDialogs.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"closing", "ended"}));
  EXPECT_NE(std::find(g_toolDialogs.begin(), g_toolDialogs.end(), "started"), g_toolDialogs.end());
  SetToolDialogHooks({});
}

// Opening the members puts both settings objects back to their defaults;
// the session reset touches only the connection and the debug type mode.
TEST_F(SessionTest, OpeningTheMembersResetsTheSettings) {
  WriteSup(1);
  TestCore& c = Core(1);
  ASSERT_EQ(c.StartDebugSession(0, sup.c_str()), 0) << target->Joined();
  c.debSetting.commandEcho = 1;
  c.debSetting.stepUnit = 1;
  c.envSetting.rmemSize = 5;
  c.envSetting.debugTypeMode = 2;
  ASSERT_EQ(c.SettingsResetSession(), 0);
  EXPECT_EQ(c.debSetting.commandEcho, 1);
  EXPECT_EQ(c.envSetting.rmemSize, 5u);
  EXPECT_EQ(c.envSetting.debugTypeMode, -1);
  ASSERT_EQ(c.InitMembers(0), 0);
  EXPECT_EQ(c.debSetting.commandEcho, 0);
  EXPECT_EQ(c.debSetting.stepUnit, 3);
  EXPECT_EQ(c.envSetting.rmemSize, 0u);
  ASSERT_EQ(c.EndDebugSession(), 0);
}

// The session's bookmarks come from its setup file, stay through an
// initialised environment and leave the store empty at its end.
TEST_F(SessionTest, BookmarksLastOneSession) {
  WriteSup(1, "[Window]\r\nFlag=Enable\r\n[Book Mark]\r\nBookMarkSrc0=m,,3,/p/a.c\r\n");
  TestCore& c = Core(1);
  ASSERT_EQ(c.StartDebugSession(0, sup.c_str()), 0) << target->Joined();
  EXPECT_EQ(c.debSetting.GetSrcMarkCount("/p/a.c"), 1);
  c.debSetting.AddMemMark(PqdiRange{{0x100, 0, 0}, 0x10F}, "buf", "", 2, 1);
  ASSERT_EQ(c.InitMembers(0), 0);
  EXPECT_EQ(c.debSetting.GetMemMarkCount(), 1);
  ASSERT_EQ(c.EndDebugSession(), 0);
  EXPECT_EQ(c.debSetting.HasSrcMarks(), 0);
  EXPECT_EQ(c.debSetting.GetMemMarkCount(), 0);
}

TEST_F(SessionTest, EmulatorCheckThroughTgtboot) {
  struct Case {
    const char* result;
    int anlLine;           // the analysis request expected
    const char* anl;
    uint16_t error;        // or the mapped error shown
  } cases[] = {
      {"1005", 1, "PqdiOtherGetAnlError 0 {1 5 0 0 0 0 0 0}", 0},
      {"2007", 1, "PqdiOtherGetAnlError 7 {0 0 0 0 0 0 0 0}", 0},
      {"211", 0, "", 515},
      {"216", 0, "", 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.result);
    ::setenv("KZ_TGTBOOT_RESULT", k.result, 1);
    WriteSup(0, "[Device]\r\nCommunication=USB\r\n");
    TestCore& c = Core(0);
    ui.log.clear();
    EXPECT_EQ(c.StartDebugSession(0, sup.c_str()), -1);
    if (k.anlLine) {
      EXPECT_GE(At(k.anl), 0) << target->Joined();
    } else {
      EXPECT_TRUE(Shown(errorHead(k.error))) << errorHead(k.error);
    }
    // Nothing stays open: no device, no engine session, no binding.
    EXPECT_EQ(At("PqdiDeviceOpen"), -1);
    EXPECT_EQ(At("PqdiInitOpen"), -1);
    EXPECT_EQ(c.State(), kSessionIdle);
    EXPECT_EQ(IsPqdiBound(), 0);
    core.reset();
  }
  EXPECT_NE(readText(dir + "/tgtboot.log").find("tgtbootStartICECheck 0\nExitDLL 0\n"), std::string::npos);
}

TEST_F(SessionTest, EmulatorPassingTheCheckOpensTheDevice) {
  // A stored monitor version below 1.01 asks for the setup wizard first;
  // declined, the start ends.
  WriteSup(0, "[Device]\r\nCommunication=LAN kzhost\r\n", "10000");
  TestCore& c = Core(0);
  EXPECT_EQ(c.StartDebugSession(0, sup.c_str()), -1);
  EXPECT_TRUE(Shown(errorHead(6404)));
  EXPECT_EQ(At("PqdiEnvSendCommand 4"), -1);
  WriteSup(0, "[Device]\r\nCommunication=LAN kzhost\r\n");
  ASSERT_EQ(c.StartDebugSession(0, sup.c_str()), 0) << target->Joined();
  const int device = At("PqdiDeviceOpenLAN \"kzhost\"");
  EXPECT_GT(device, At("PqdiEnvSendCommand 4 1 0"));
  EXPECT_LT(device, At("PqdiInitOpen"));
  EXPECT_EQ(c.EndDebugSession(), 0);
  EXPECT_GE(At("PqdiDeviceClose"), 0);
}

TEST_F(SessionTest, StartupBatchRunsOnlyForATrustedProject) {
  WriteSup(1, "[Start]\r\nBatch File=start.prc\r\n");
  writeText(dir + "/start.prc", "PRINTF \"from the batch\\n\"\n");
  // The question is asked once and answered No: skipped with a message.
  ui.boxAnswers = {kAnswerNo};
  {
    TestCore& c = Core(1);
    ASSERT_EQ(c.StartDebugSession(0, sup.c_str()), 0);
    EXPECT_TRUE(Shown(CoreString(kStrStartupSkipped)));
    EXPECT_FALSE(Shown("from the batch"));
    c.EndDebugSession();
    core.reset();
  }
  // The answer is kept per user: a new process asks no more.
  CoreForgetTrustAnswers();
  ui.log.clear();
  ui.lines.clear();
  {
    TestCore& c = Core(1);
    ASSERT_EQ(c.StartDebugSession(0, sup.c_str()), 0);
    // No question; the skip message alone.
    for (const std::string& l : ui.log) EXPECT_NE(l.rfind("box", 0), 0u) << l;
    EXPECT_TRUE(Shown(CoreString(kStrStartupSkipped)));
    c.EndDebugSession();
    core.reset();
  }
  // A project answered Yes runs its batch.
  fs::create_directories(dir + "/yes");
  const std::string yes = dir + "/yes/test.sup";
  fs::copy_file(sup, yes);
  writeText(dir + "/yes/start.prc", "PRINTF \"from the batch\\n\"\n");
  modules->projectDir = dir + "/yes";
  ui.boxAnswers = {kAnswerYes};
  TestCore& c = Core(1);
  ASSERT_EQ(c.StartDebugSession(0, yes.c_str()), 0);
  bool printed = false;
  for (const std::string& l : ui.lines) printed |= l.find("from the batch") != std::string::npos;
  EXPECT_TRUE(printed);
  c.EndDebugSession();
}

TEST_F(SessionTest, AnAbortedStartupBatchEndsTheSession) {
  WriteSup(1, "[Start]\r\nBatch File=start.prc\r\n");
  writeText(dir + "/start.prc", "PRINTF \"one\\n\"\nPRINTF \"two\\n\"\n");
  ui.boxAnswers = {kAnswerYes};
  const int32_t id = DebDispatcher().GetCommandIdOfLine("PRINTF \"x\"") - 1048576;
  ASSERT_GE(id, 0);
  const CmdHandler printf = DebDispatcher().HandlerOf(uint16_t(id));
  DebDispatcher().SetHandler(uint16_t(id), [](CmdParsed*) {
    DebDispatcher().RequestCommandAbort();
    return 0;
  });
  TestCore& c = Core(1);
  EXPECT_EQ(c.StartDebugSession(0, sup.c_str()), -1);
  DebDispatcher().SetHandler(uint16_t(id), printf);
  EXPECT_EQ(c.State(), kSessionIdle);
  EXPECT_GE(At("PqdiInitClose"), 0) << target->Joined();
  EXPECT_EQ(IsPqdiBound(), 0);
}

TEST_F(SessionTest, MissingOrUnknownBackEndEndsTheStart) {
  for (const char* library : {"", "other.so", "/tmp/simlink.so"}) {
    SCOPED_TRACE(library);
    writeText(sup, std::string("[Debug Type]\r\nType=1\r\nVirtual CPU File=") + library + "\r\nMonitor Load=0\r\n");
    TestCore& c = Core(1);
    ui.log.clear();
    EXPECT_EQ(c.StartDebugSession(0, sup.c_str()), -1);
    EXPECT_TRUE(c.bound.empty());
    EXPECT_EQ(c.State(), kSessionIdle);
    core.reset();
  }
}

TEST_F(SessionTest, NoSetupFileFailsSilently) {
  TestCore& c = Core(1);
  EXPECT_EQ(c.StartDebugSession(0, nullptr), -1);
  EXPECT_TRUE(ui.log.empty());
}

}  // namespace

// ---- A session on simlink through DebugSession ----------------------------------------------

#include "debug_session.h"
#include "kzdbg/session_project.h"
#include "run/breaks.h"
#include "run/registers.h"
#include "run/memory.h"
#include "expr/expr.h"
#include "kzdbg/var_engine.h"
#include "sim_program.h"

namespace {

class SimSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::current_path() / "deb_session");
    fs::remove_all(*dir_);
    ASSERT_EQ(BuildSimProgram(*dir_, {{"spin", "\t.PROGRAM spin\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT mark\n"
                                               "main:\tLDI:8 #1,R0\nmark:\tLDI:8 #2,R0\nspin:\tBRA spin\n\t.END main\n"}},
                              "spin", "P=0x1000"),
              "");
    ASSERT_EQ(BuildSimProgram(*dir_, {{"cells", "\t.PROGRAM cells\n\t.SECTION P,CODE,ALIGN=2\n"
                                                "main:\tBRA main\n\t.SECTION D,DATA,ALIGN=4\n"
                                                "result:\t.RES.W 1\nhalf:\t.RES.H 1\nflag:\t.RES.B 1\n"
                                                "pad:\t.RES.B 1\ntable:\t.RES.W 3\n\t.END main\n"}},
                              "cells", "P=0x1000,D=0x200000"),
              "");
    for (const bool debugData : {true, false}) {
      const std::string name = debugData ? "kernel" : "tasks";
      ASSERT_EQ(BuildSimProgram(*dir_, {{name, KernelProgram(name, debugData)}}, name, "P=0x1000,D=0x200000"), "");
    }
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    DebugSessionOptions o;
    o.projectExports = DebugSessionProjectExport;
    o.out = nullptr;
    ASSERT_EQ(session.Start(o), 0);
    EngineLockGuard engine(EngineLock());
    ASSERT_EQ(session.Core().varEngine.VarEngineLoadProgram((*dir_ / "spin.abs").c_str(), 0, 0), 0);
    ASSERT_EQ(urWriteRegister(0x17, 0x1000), 0);
  }
  void TearDown() override { EXPECT_EQ(session.End(), 0); }
  HostMessage Next() {
    HostMessage m;
    EXPECT_TRUE(session.Frame().wait(&m, 60000));
    return m;
  }
  static fs::path* dir_;
  DebugSession session;
};
fs::path* SimSessionTest::dir_ = nullptr;

TEST_F(SimSessionTest, GoToABreakAndASecondRequestBeforeTheStopPath) {
  CDebCore& c = session.Core();
  for (HostMessage m; session.Frame().wait(&m, 0);) {
  }
  {
    EngineLockGuard engine(EngineLock());
    const TargetAddress mark{0x1002, 0, 0};
    ASSERT_EQ(ubSetBreakAt(&mark), 0);
  }
  ASSERT_EQ(c.StartExecutionAsync(1, 2, 1), 0);
  EXPECT_EQ(c.GetExecutingFlag(), 1);
  EXPECT_EQ(Next(), (HostMessage{kMsgNotice, 6, 0}));
  HostMessage m = Next();
  while (m.message == kMsgRunState) m = Next();
  EXPECT_EQ(m, (HostMessage{kMsgRunEnded, 0, 0}));
  // The worker waits for the stop path before it takes a request.
  EXPECT_EQ(c.StartExecutionAsync(2, 2, 1), -1);
  c.ProgramStopped(0);
  EXPECT_EQ(c.GetExecutingFlag(), 0);
  std::string stop;
  c.execControl.ExecGetStopMessage(&stop);
  EXPECT_EQ(stop, "Break at mark(H'00001002) by breakpoint");
  EXPECT_EQ(c.Panes().pc, "IP=00001002");
  EXPECT_EQ(c.Panes().kind, "SIM");
}

TEST_F(SimSessionTest, StopOfATightLoopAndTheEndWhileRunning) {
  CDebCore& c = session.Core();
  for (HostMessage m; session.Frame().wait(&m, 0);) {
  }
  ASSERT_EQ(c.StartExecutionAsync(1, 2, 1), 0);
  EXPECT_EQ(Next(), (HostMessage{kMsgNotice, 6, 0}));
  EXPECT_EQ(c.StopExecution(1), 0);
  HostMessage m = Next();
  while (m.message != kMsgRunEnded) m = Next();
  c.ProgramStopped(int(m.lParam));
  // A go left running is stopped by the end.
  ASSERT_EQ(c.StartExecutionAsync(1, 2, 1), 0);
}

// The dispatcher refuses a command that needs a stopped target while the
// worker runs the program, runs one allowed while running, and takes the
// refused one again once the run has stopped.
TEST_F(SimSessionTest, CommandsTypedWhileTheTargetRuns) {
  CDebCore& c = session.Core();
  for (HostMessage m; session.Frame().wait(&m, 0);) {
  }
  const TargetAddress mark{0x1002, 0, 0};
  ASSERT_EQ(c.StartExecutionAsync(1, 2, 1), 0);
  EXPECT_EQ(Next(), (HostMessage{kMsgNotice, 6, 0}));
  ASSERT_EQ(c.IsExecuting(), 1);
  struct Case {
    const char* line;
    uint16_t error;
  } const running[] = {
      {"SET BREAK 1002", 1028},
      {"GO", 1028},
      {"SET ALIAS A = \"DUMP 1000\"", 0},
      {"SHOW ALIAS", 0},
  };
  for (const Case& k : running) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(DebDispatcher().ExecuteCommandLine(k.line), 0);
    EXPECT_EQ(cmdGetErrNum(), k.error);
  }
  {
    EngineLockGuard engine(EngineLock());
    EXPECT_EQ(ubHasEnabledBreakAt(&mark), 0);
  }
  EXPECT_EQ(c.StopExecution(1), 0);
  HostMessage m = Next();
  while (m.message != kMsgRunEnded) m = Next();
  c.ProgramStopped(int(m.lParam));
  ASSERT_EQ(c.IsExecuting(), 0);
  EXPECT_EQ(DebDispatcher().ExecuteCommandLine("SET BREAK 1002"), 0);
  EXPECT_EQ(cmdGetErrNum(), 0);
  EngineLockGuard engine(EngineLock());
  EXPECT_NE(ubHasEnabledBreakAt(&mark), 0);
}

// A watch in automatic mode on a data label of an assembler program: its
// size follows from the label's extent in its data section (.RES.W 1 a
// word, .RES.H 1 a half-word, .RES.B 1 a byte), with its address as the
// location.
TEST_F(SimSessionTest, AssemblerDataLabelsTakeTheirSize) {
  CVarEngine& v = session.Core().varEngine;
  EngineLockGuard engine(EngineLock());
  ASSERT_EQ(v.VarEngineLoadProgram((*dir_ / "cells.abs").c_str(), 0, 0), 0);
  const struct {
    const char* name;
    uint32_t address;
    std::vector<uint8_t> bytes;
    std::string text;
    int format;
  } cases[] = {
      {"result", 0x200000, {0, 0, 0, 4}, "4 (00200000)", 2},
      {"half", 0x200004, {0x12, 0x34}, "1234 (00200004)", 1},
      {"flag", 0x200006, {0x7F}, "7F (00200006)", 0},
      {"table", 0x200008, {0xAB}, "AB (00200008)", 0},  // a longer area: by bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      const TargetAddress at{uint32_t(c.address + i), 0, 0};
      ExprValue b{};
      b.kind = EXPR_KIND_INTEGER;
      b.size = 1;
      b.value.integer.low = c.bytes[i];
      ASSERT_EQ(umWriteValue(&at, &b), 0);
    }
    uint32_t flags = 0;
    const int n = v.VarEngineAddItem(c.name, &flags, nullptr);
    std::string text, location;
    EXPECT_EQ(v.VarEngineValueText(n, flags, &text, 16, 0, 1, -1, -1, nullptr, nullptr), c.format);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(v.VarEngineGetLocationText(n, flags, &location), 1);
    char want[16];
    std::snprintf(want, sizeof want, "%08X", unsigned(c.address));
    EXPECT_EQ(location, want);
    v.VarEngineFreeItem(n);
  }
}

// The engine services of the settings round-trip through the core:
// source-window switches, source size, procedure step, communication log;
// request 31 without a command window answers 0; the value-type test and
// the empty command.
TEST_F(SimSessionTest, SettingsServices) {
  CDebCore& c = session.Core();
  for (const int v : {0, 1}) {
    SCOPED_TRACE(v);
    SvcSetSourceWindowOptions(v, !v, v);
    int empty = -1, multi = -1, search = -1;
    SvcGetSourceWindowOptions(&empty, &multi, &search);
    EXPECT_EQ(empty, v);
    EXPECT_EQ(multi, !v);
    EXPECT_EQ(search, v);
    SvcSetSourceSize(v);
    EXPECT_EQ(SvcGetSourceSize(), v);
    SvcSetProcStep(v);
    EXPECT_EQ(SvcGetProcStep(), v);
    SvcSetCommLog(v);
    EXPECT_EQ(c.commLog, v);
  }
  EXPECT_EQ(SvcCmdWndRequest31(5), 0);
  const uint32_t records[][2] = {{0, 0}, {5, 4}, {5, 3}, {1, 0}};
  const int hidden[] = {1, 1, 0, 0};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(SvcIsValueType(records[i]), hidden[i]) << i;
  EXPECT_EQ(SvcIsValueType(nullptr), 0);
  EXPECT_EQ(SvcNoCommand(), 0);
}

TEST_F(SimSessionTest, ElementLabelsAndHiddenMembers) {
  CVarEngine& v = session.Core().varEngine;
  EngineLockGuard engine(EngineLock());
  uint32_t flags = 0;
  const int n = v.VarEngineAddItem("mark", &flags, nullptr);
  ASSERT_NE(v.Item(n), nullptr);
  std::vector<std::string> labels;
  std::string label;
  for (uint32_t cursor = 0; v.VarEngineNextElement(n, &cursor, &label, 3, 5);) labels.push_back(label);
  EXPECT_EQ(labels, (std::vector<std::string>{"[D'3]", "[D'4]", "[D'5]"}));
  v.VarEngineFreeItem(n);
  uint32_t missing = 0;
  const int m = v.VarEngineAddItem("no_such_name", &missing, nullptr);
  EXPECT_EQ(missing & kVarKindMask, kVarNotFound);
  EXPECT_EQ(v.Item(m), nullptr);
  v.VarEngineFreeItem(m);

  const std::vector<std::pair<std::string, int>> bases = {{"Base", 0}, {"Shared", 1}};
  struct Case {
    const char* name;
    bool hidden;
  } cases[] = {{"__vptr", true},     {"__vptr_Base", true}, {"__bitfield1", true}, {"__SO", true},
               {"__v_Base", false},  {"__v_Shared", true},  {"__p_Shared", false}, {"__b_Base", true},
               {"count", false},     {"__x", false}};
  for (const Case& k : cases) EXPECT_EQ(CVarEngine::VarEngineIsHiddenMember(k.name, bases), k.hidden) << k.name;
  uint64_t address = 0;
  EXPECT_EQ(CVarEngine::EvalAddress("mark + 2", &address), 0);
  EXPECT_EQ(address, 0x1004u);
  EXPECT_EQ(CVarEngine::EvalAddress("no_such_name", &address), -1);
  dbgClearErrors();
  v.VarEngineSaveScope();
  EXPECT_EQ(v.VarEngineSameScope(), 1);
  EXPECT_EQ(CVarEngine::VarEngineStripScope("A::B::f(int)"), "f(int)");
  EXPECT_EQ(CVarEngine::VarEngineStripScope("f(A::B)"), "f(A::B)");
}

}  // namespace

namespace {

// The project's target file loads at the start between its batch files,
// which run only for a trusted project.
TEST_F(SessionTest, AutoLoadBetweenTheLoadBatchFiles) {
  ASSERT_EQ(BuildSimProgram(dir, {{"prog", "\t.PROGRAM prog\n\t.SECTION P,CODE,ALIGN=2\nmain:\tBRA main\n\t.END main\n"}},
                            "prog", "P=0x1000"),
            "");
  WriteSup(1, "[Target]\r\nAutoLoad=Enable\r\nBefore Batch File=before.prc\r\nAfter Batch File=after.prc\r\n");
  writeText(dir + "/before.prc", "PRINTF \"before\\n\"\n");
  writeText(dir + "/after.prc", "PRINTF \"after\\n\"\n");
  modules->targetFile = dir + "/prog.abs";
  for (int answer : {kAnswerNo, kAnswerYes}) {
    SCOPED_TRACE(answer);
    CoreForgetTrustAnswers();
    kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\debugger\\TrustedProjects",
                                     fs::canonical(dir).string(), kzsettings::Value::dword(answer == kAnswerYes));
    ui.lines.clear();
    TestCore& c = Core(1);
    ASSERT_EQ(c.StartDebugSession(0, sup.c_str()), 0);
    EXPECT_EQ(c.varEngine.GetLoadModuleName(), dir + "/prog.abs");
    std::string text;
    for (const std::string& l : ui.lines) text += l + "\n";
    EXPECT_EQ(text.find("before\n") != std::string::npos, answer == kAnswerYes) << text;
    EXPECT_EQ(text.find("after\n") != std::string::npos, answer == kAnswerYes) << text;
    c.EndDebugSession();
    core.reset();
  }
}

}  // namespace

namespace {

// The symbol defined at an address, and the item classes the memory
// window's drops and marks ask about.
TEST_F(SimSessionTest, SymbolAtAnAddressAndItemClasses) {
  CVarEngine& v = session.Core().varEngine;
  EngineLockGuard engine(EngineLock());
  std::string name;
  EXPECT_EQ(v.VarEngineAddressToSymbol(TargetAddress{0x1002, 0, 0}, &name), 0);
  EXPECT_EQ(name, "mark");
  dbgClearErrors();
  EXPECT_EQ(v.VarEngineAddressToSymbol(TargetAddress{0x1003, 0, 0}, &name), 17);
  EXPECT_EQ(name, "");
  EXPECT_EQ(dbgGetErrorCount(), 1);
  dbgClearErrors();
  // A label is no variable: neither a scalar nor a plain object.
  uint32_t flags = kVarModeObject;
  const int n = v.VarEngineAddItem("mark", &flags, nullptr);
  EXPECT_EQ(v.VarEngineIsScalar(n), 0);
  EXPECT_EQ(v.VarEngineIsPlainSymbol(n), 0);
  v.VarEngineFreeItem(n);
  // A program with a C variable: a plain scalar object, of no counted size.
  ASSERT_EQ(BuildSimProgram(*dir_, {{"vars", "\t._LANGUAGE C_VA20, W, L, F\n\t.SECTION D,DATA,ALIGN=4\n"
                                             "\t.EXPORT _count\n_count:\t.DATA.W 0\n\t._BTYPE 4,4\n"
                                             "\t._SYMBOL \"count\",V,4,E,\"_count\"\n"
                                             "\t.SECTION P,CODE,ALIGN=2\nstart:\tNOP\n\tRET\n\t.END start\n"}},
                            "vars", "P=0x1000,D=0x200000"),
            "");
  ASSERT_EQ(v.VarEngineLoadProgram((*dir_ / "vars.abs").c_str(), 0, 0), 0);
  uint32_t f = kVarModeObject;
  const int c = v.VarEngineAddItem("count", &f, nullptr);
  EXPECT_EQ(f & kVarKindMask, kVarScalar);
  EXPECT_EQ(v.VarEngineIsScalar(c), 1);
  EXPECT_EQ(v.VarEngineIsPlainSymbol(c), 1);
  EXPECT_EQ(v.VarEngineGetCount(c), 0u);
  v.VarEngineFreeItem(c);
  EXPECT_EQ(v.VarEngineAddressToSymbol(TargetAddress{0x200000, 0, 0}, &name), 0);
  EXPECT_NE(name.find("count"), std::string::npos) << name;
  EXPECT_EQ(v.VarEngineIsScalar(-1), 0);
  EXPECT_EQ(v.VarEngineIsPlainSymbol(-1), 0);
  EXPECT_EQ(v.VarEngineGetCount(-1), 0u);
}

TEST_F(SimSessionTest, AStepEndingOnAUserBreakSaysBreakpoint) {
  CDebCore& c = session.Core();
  {
    EngineLockGuard engine(EngineLock());
    const TargetAddress mark{0x1002, 0, 0};
    ASSERT_EQ(ubSetBreakAt(&mark), 0);
  }
  for (HostMessage m; session.Frame().wait(&m, 0);) {
  }
  ASSERT_EQ(c.StartExecutionAsync(2, 2, 1), 0);
  HostMessage m = Next();
  while (m.message != kMsgRunEnded) m = Next();
  c.ProgramStopped(int(m.lParam));
  std::string stop;
  c.execControl.ExecGetStopMessage(&stop);
  EXPECT_EQ(stop, "Break at mark(H'00001002) by breakpoint");
}

}  // namespace

namespace {

TEST_F(SessionTest, ProgressWindowOfTheMainObject) {
  TestCore& c = Core(1);
  c.ProgressSetTotal(0);
  EXPECT_EQ(c.progressTotal, 1u);
  // A total of 25 shows tenths: the position over 2.
  c.ProgressSetTotal(25);
  EXPECT_EQ(c.ProgressStep(4), 0);
  EXPECT_EQ(c.ProgressStep(3), 0);
  EXPECT_EQ(ui.progressHigh, 10u);
  EXPECT_EQ(ui.progressPos, 3u);
  // Made on first use (notice 1), closed again (notice 1).
  EXPECT_EQ(frame.pending(), (std::vector<HostMessage>{{kMsgNotice, 1, 0}}));
  ui.abortPressed = true;
  EXPECT_EQ(c.ProgressStep(1), 1);
  c.ProgressEnd();
  EXPECT_EQ(frame.pending().size(), 2u);
  // A close request is reported once at the next check.
  c.ProgressRequestClose();
  ui.abortPressed = false;
  EXPECT_EQ(c.ProgressCheckAbort(0), 1);
  EXPECT_EQ(c.ProgressCheckAbort(0), 0);
  c.ProgressEnd();
}

}  // namespace

// ---- Runs in wait mode over the engine's fake back-end ----------------------------------------

#include "fake_backend.h"
#include "run/go_step.h"

namespace {

class WaitTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    SetCoreFrame(&frame);
    core = std::make_unique<CDebCore>();
    // The fake's tables replace the main object's binding.
    fake = std::make_unique<kzfake::FakeBackend>();
    fake->Map(0, 0xFFFF);
    fake->reg[23] = 0x100;
    ugInitExecution();
    core->connected = 1;
    ASSERT_EQ(core->execControl.StartExecThread(&frame), 0);
  }
  void TearDown() override {
    core.reset();
    fake.reset();
    SetCoreFrame(nullptr);
    CoreTest::TearDown();
  }
  bool Logged(const std::string& text) {
    for (const std::string& l : ui.log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  QueuedHostFrame frame;
  std::unique_ptr<CDebCore> core;
  std::unique_ptr<kzfake::FakeBackend> fake;
};

// A target that does not stop: ten checks after the unanswered stop request
// the window says the MCU will be reset, the next abort resets it, the one
// after it forces the end of the run (0x501 with -1, error 1043).
TEST_F(WaitTest, AStopThatIsNotAnsweredEscalatesToAResetAndAForcedEnd) {
  PqdiExecStatus executing = kzfake::FakeBackend::Stopped(0x100, 0);
  executing.runState = 10;
  fake->script = {executing};
  fake->status = executing;
  ui.abortPressed = true;
  EXPECT_EQ(core->RunAndWait(1, 2, 1), 0);
  EXPECT_EQ(core->GetExecutingFlag(), 0);
  EXPECT_TRUE(Logged("progress text: " + CoreString(9099))) << ui.log.size();
  HostMessage m;
  while (frame.wait(&m, 60000) && m.message != kMsgRunEnded) {
  }
  EXPECT_EQ(m, (HostMessage{kMsgRunEnded, uint32_t(-1), 0}));
}

TEST_F(WaitTest, AStepInWaitModeReturnsWithTheStop) {
  fake->script = {kzfake::FakeBackend::Stopped(0x102, 11)};
  EXPECT_EQ(core->RunAndWait(2, 2, 1), 0);
  EXPECT_EQ(core->GetExecutingFlag(), 0);
  EXPECT_EQ(core->currentPc, 0x102u);
  // The worker takes the next request at once.
  fake->script = {kzfake::FakeBackend::Stopped(0x104, 11)};
  EXPECT_EQ(core->RunAndWait(2, 2, 1), 0);
}

TEST_F(SimSessionTest, KernelCommandsFollowTheLoadedProgramsKernelSymbols) {
  CDebCore& c = session.Core();
  struct Case {
    const char* program;
    int objects, trace, dispatch, sysCall;
  } const cases[] = {
      {"kernel", 1, 1, 1, 1},
      {"tasks", 1, 0, 0, 0},
      {"spin", 0, 0, 0, 0},
      {"kernel", 1, 1, 1, 1},  // asked afresh after another program
  };
  // Each command needs kernel objects, the last three also their feature.
  const char* const commands[] = {"SHOW OBJECT /TSK 1", "SHOW TTRACE", "SHOW XBREAK", "SHOW SBREAK"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.program);
    EngineLockGuard engine(EngineLock());
    ASSERT_EQ(c.varEngine.VarEngineLoadProgram((*dir_ / (std::string(k.program) + ".abs")).c_str(), 0, 0), 0);
    EXPECT_EQ(c.varEngine.HasKernelObjects(), k.objects);
    EXPECT_EQ(c.varEngine.HasKernelTaskTrace(), k.trace);
    EXPECT_EQ(c.varEngine.HasDispatchBreak(), k.dispatch);
    EXPECT_EQ(c.varEngine.HasSysCallBreak(), k.sysCall);
    const int available[] = {k.objects, k.trace, k.dispatch, k.sysCall};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(commands[i]);
      DebDispatcher().ExecuteCommandLine(commands[i]);
      // (an available command may still fail for reasons of its own)
      if (available[i]) {
        EXPECT_NE(cmdGetErrNum(), 287);
      } else {
        EXPECT_EQ(cmdGetErrNum(), 287);
      }
    }
  }
}

// A reload of the loaded program keeps its breaks, also one never saved,
// through the settings' image (the setup file untouched); another program
// gets none of them.
TEST_F(SimSessionTest, AReloadKeepsTheBreaksAnotherProgramGetsNone) {
  CDebCore& c = session.Core();
  const fs::path sup = *dir_ / "reload.sup";
  const std::string text = "[Break Environment]\r\nFlag=Enable\r\n";
  std::ofstream(sup, std::ios::binary) << text;
  c.envSetting.SetSetupFile(sup.c_str());
  EngineLockGuard engine(EngineLock());
  const TargetAddress mark{0x1002, 0, 0};
  ASSERT_EQ(ubSetBreakAt(&mark), 0);
  ASSERT_EQ(c.varEngine.VarEngineLoadProgram((*dir_ / "spin.abs").c_str(), 0, 0), 0);
  UbBreakRecord r{};
  ASSERT_EQ(ubGetBreakCount(), 1);
  ASSERT_EQ(ubGetBreak(0, &r), 0);
  EXPECT_EQ(r.address.offset, 0x1002u);
  EXPECT_EQ(c.envSetting.IsDirectMode(), 1);
  EXPECT_EQ(c.debSetting.IsDirectMode(), 1);
  ASSERT_EQ(c.varEngine.VarEngineLoadProgram((*dir_ / "cells.abs").c_str(), 0, 0), 0);
  EXPECT_EQ(ubGetBreakCount(), 0);
  std::ifstream in(sup, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

// The monitoring switch's settings phases: the breaks go into the
// settings' image before the switch and come back from it after, the
// setup file untouched, both settings objects on the file again after
// each phase.
TEST_F(SimSessionTest, MonitoringSwitchPhasesKeepTheBreaksInTheImage) {
  CDebCore& c = session.Core();
  const fs::path sup = *dir_ / "switch.sup";
  const std::string text = "[Break Environment]\r\nFlag=Enable\r\n";
  std::ofstream(sup, std::ios::binary) << text;
  c.envSetting.SetSetupFile(sup.c_str());
  {
    EngineLockGuard engine(EngineLock());
    const TargetAddress mark{0x1002, 0, 0};
    ASSERT_EQ(ubSetBreakAt(&mark), 0);
  }
  ASSERT_EQ(c.SettingsRefreshMeasure(), 0);
  EXPECT_EQ(c.envSetting.IsDirectMode(), 1);
  EXPECT_EQ(c.debSetting.IsDirectMode(), 1);
  {
    EngineLockGuard engine(EngineLock());
    ubResetBreaks();
    ASSERT_EQ(ubGetBreakCount(), 0);
  }
  ASSERT_EQ(c.SettingsRefreshAnalysis(), 0);
  EXPECT_EQ(c.envSetting.IsDirectMode(), 1);
  EXPECT_EQ(c.debSetting.IsDirectMode(), 1);
  {
    EngineLockGuard engine(EngineLock());
    UbBreakRecord r{};
    ASSERT_EQ(ubGetBreak(0, &r), 0);
    EXPECT_EQ(r.address.offset, 0x1002u);
  }
  std::ifstream in(sup, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

}  // namespace
