// custbar: the custom bar of ten numbered buttons that run debugger command
// files or IDE commands. The button table lives in the "Custombar" section
// of the active project's debug setup file: loaded when a debug session
// starts, saved while it ends, edited in the settings dialog (12503).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzaddin/frame.h"
#include "kzshell/names.h"
#include "kzsys/wrap.h"
#include "kzui/strings.h"

class QToolBar;
class QWidget;

namespace custbar {

using kzshell::ModuleRef;

enum CustomButtonKind : int32_t { BatchFile = 0, MenuCommand = 1 };

struct CustomButtonRecord {
  int32_t Number = 0;
  std::string PRCFileName;
  std::string Parameter;
  int32_t DlgCheck = 0;
  int32_t IconCheck = 0;
  int32_t Kind = BatchFile;
  std::string Explain;
  // The key suffix it was read under (a number outside 1 to 10 is written
  // back under it, as read).
  int32_t suffix = 0;
  bool menu() const { return Kind != BatchFile; }
};

using ButtonTable = std::vector<CustomButtonRecord>;

#define CUSTBAR_CMN_NAMES(X) X(YciCmnGetDLLInstance, ModuleRef, (int32_t), nullptr)
#define CUSTBAR_MAN_NAMES(X)                               \
  X(YciManDLLGetProjectDir, int32_t, (char*, int32_t), 0) \
  X(YciManDLLGetDebsupfile, int32_t, (char*, int32_t), 0)
#define CUSTBAR_FRM_NAMES(X)                          \
  X(YciFrmGetDebugMode, int32_t, (), 0)               \
  X(YciFrmSetupToolbar, void, (char*, char*), )       \
  X(YciFrmFuncNameToMsg, uint32_t, (const char*), 0)  \
  X(YciFrmSendMsg, int32_t, (uint32_t), 0)            \
  X(YciDebExecCommand, int32_t, (const char*), -2)
KZ_WRAP_TABLE(CmnCalls, CUSTBAR_CMN_NAMES);
KZ_WRAP_TABLE(ManCalls, CUSTBAR_MAN_NAMES);
KZ_WRAP_TABLE(FrmCalls, CUSTBAR_FRM_NAMES);

// The binding: the frame and debugger names in cmnmod (its forwarders),
// the project manager's in slot 1.
struct CInterface {
  CmnCalls cmn;
  ManCalls man;
  FrmCalls frm;
  void bind(ModuleRef common);
};

class CDllManage {
 public:
  static constexpr uint32_t kFirstButton = 12535, kDisplay = 12590, kSettings = 12591, kBarId = 59440;
  static constexpr int kHiddenId = 12599;

  explicit CDllManage(ModuleRef common) : common_(common) {}
  ~CDllManage();

  bool create_window();
  void bind() { calls_.bind(common_); }
  void create_bar();
  void customise_menu();
  int32_t on_cmd_msg(uint32_t id, int32_t code, void* extra, void* info) { return window_.on_cmd_msg(id, code, extra, info); }
  void debugger_info(int32_t kind);

  void LoadCustomBar();
  void SaveCustomBar();
  void RunCustomButton(int n);
  // The settings dialog takes the table and gives it back.
  ButtonTable take_table();
  void set_table(ButtonTable table);
  // Tool-tip text of a button: its record's entry or explanation, "Nothing".
  std::string tip(int n) const;

  const CInterface& calls() const { return calls_; }
  bool debug_mode() const;
  std::string project_dir() const;
  std::vector<std::string> report(const std::string& item) const;

 private:
  std::string setup_file() const;
  void renew_tips();
  void enable_from_table();

  ModuleRef common_;
  CInterface calls_;
  ButtonTable table_;
  std::array<bool, 10> enabled_{};
  kzaddin::AddinWindow window_;
  QToolBar* bar_ = nullptr;
};

kzui::ModuleStrings& strings();
QString text(uint32_t id);
std::string text_local(uint32_t id);
// The English table of "EnuResFile", once, in InitDLL.
void load_english_table(uint16_t language);

// Dialog 12502: the parameter of a run; false on Cancel.
bool ask_parameter(const std::string& file, std::string& parameter, QWidget* parent);
// Dialog 12503 over the manager's table.
void run_settings(CDllManage& m);

}  // namespace custbar
