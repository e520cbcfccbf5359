// A debug session on simlink for the window tests: a program with code at
// 0x1000 and two words of data at the start of RAM (0x400000), loaded, the
// PC on main, the window framework on a main frame.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "debug_session.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/session_project.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"
#include "run/registers.h"
#include "sim_program.h"

class SimWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(std::filesystem::current_path() / "ui_sim_windows");
    std::filesystem::remove_all(*dir_);
    ASSERT_EQ(BuildSimProgram(*dir_, {{"regs", "\t.PROGRAM regs\n\t.SECTION P,CODE,ALIGN=2\n"
                                               "main:\tLDI:8 #1,R0\nspin:\tBRA spin\n"
                                               "\t.SECTION D,DATA,ALIGN=4\n"
                                               "data:\t.WORD H'12345678,H'9ABCDEF0\n\t.END main\n"}},
                              "regs", "P=0x1000,D=0x400000"),
              "");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    // The templates are made with the framework's factory.
    InstallDebWindows();
    DebugSessionOptions o;
    o.projectExports = DebugSessionProjectExport;
    o.out = nullptr;
    o.ui = &ui;
    ASSERT_EQ(session.Start(o), 0) << session.StartError();
    {
      EngineLockGuard engine(EngineLock());
      ASSERT_EQ(session.Core().varEngine.VarEngineLoadProgram((*dir_ / "regs.abs").c_str(), 0, 0), 0);
      ASSERT_EQ(urWriteRegister(0x17, 0x1000), 0);
      urResetRegisterDisplay();
    }
    // The program's source lies elsewhere: a stop there asks for no folder.
    session.Core().debSetting.srcAskMode = 0;
    SetCoreLanguage(0x411);
    frame = std::make_unique<kzui::MainFrame>();
    frame->set_tab_mode(false);
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    frame.reset();
    QApplication::processEvents();
    EXPECT_EQ(session.End(), 0);
    SetWndTemplateFactory(nullptr);
  }
  CDebCore& core() { return session.Core(); }
  // The message boxes shown that hold the text of an error code.
  int boxes(uint16_t code) {
    int n = 0;
    const std::string text = CoreErrorText(code);
    for (const std::string& l : ui.log)
      if (l.rfind("box ", 0) == 0 && l.find(text) != std::string::npos) ++n;
    return n;
  }

  static inline std::filesystem::path* dir_ = nullptr;
  RecordingCoreUi ui;
  DebugSession session;
  std::unique_ptr<kzui::MainFrame> frame;
};
