// The project manager module's core: its start-up and tear-down, the tool
// root, the About lines, the controller's family information and tool
// paths, and the project queries that the exports forward to. The module
// file (bin/prjmod.so) and the probe both drive it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzbld/build.h"
#include "kzprj/workspace.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/wrap.h"

namespace kzsettings {
class Profile;
}

namespace kzprjmod {

class CManagerModule {
 public:
  static CManagerModule& instance();

  // Where the module was loaded from (its own file), the application's
  // profile and the services' resolvers: set before InitDLL.
  void SetModuleFile(const std::string& path) { module_file_ = path; }
  void SetProfile(kzsettings::Profile* p) { profile_ = p; }
  const std::string& module_file() const { return module_file_; }
  kzsettings::Profile* profile() const { return profile_; }
  // Resolvers given beforehand (the probe's stand-ins) instead of the
  // common services' module handles.
  void PresetResolvers(const WrapResolvers& r) { preset_ = r, preset_set_ = true; }
  bool resolvers_set() const { return preset_set_; }
  const WrapResolvers& preset_resolvers() const { return preset_; }

  void InitDLL(const std::string& product, uint16_t language);
  int32_t InitInstance() { return 1; }
  void ReadyForInitInstance(const WrapResolvers& r);
  int32_t CanCloseModule();
  int32_t ExitInstance() { return 1; }
  void ExitDLL();
  bool started() const { return adapter_ != nullptr; }

  // The tool root (native, ending with "/"): the registry's Kvtool, else
  // the folder above the module's bin/.
  std::string GetToolRoot() const;
  // The tool root's family library folder ("lib/604/").
  std::string GetFamilyLibDir() const;
  // The executable of a tool (4 with a converter kind 0 to 7) found along
  // the tool environment's PATH, else its bare name; "" for tool 5 and for
  // converter kind -1.
  std::string GetToolExecutablePath(int tool, int converter_kind) const;
  // The families: the definition file's "FAMILY%d" keys, else the adapter's.
  const std::vector<std::string>& families() const { return families_; }
  std::string definition_file() const;
  std::vector<std::string> ReadChipListFiles() const;
  // The registered chip-list files (Windows form, full): read when the
  // cross-module table is ready, written back when the manager window goes.
  std::vector<std::string>& chip_list_files() { return chipLists_; }
  // Writes "Manager" "csvfile" (the family's default chip-list file) and
  // the registered files relative to the tool root, no stale numbers
  // behind them (when the manager window goes, and at module exit).
  void StoreChipListFiles();

  // The About lines (rebuilt by the count).
  int32_t GetAboutMsgCount();
  int32_t GetAboutHideMsgCount();
  // Line n cut to 2,047 bytes; nothing outside the list.
  void GetAboutMsg(int32_t n, char* out) const;

  CFamilyAdapter* adapter() const { return adapter_.get(); }
  // The family adapter everything asks from here on, the project files'
  // call interface count included (InitDLL gives the family's own); the
  // module owns it.
  void SetAdapter(std::unique_ptr<CFamilyAdapter> adapter);
  kzprj::CPrjModel& model() { return model_; }
  kzbld::ExecutionState& execution() { return exec_; }
  const std::string& product() const { return product_; }
  int language() const { return language_; }

  // Reads the tool data file into the adapter.
  void LoadToolDataFile();

  // The member of the include enumeration and the configuration it was
  // started for (a walk of another configuration yields nothing).
  kzprj::CPrjFileItem* include_member_ = nullptr;
  kzprj::CPrjConfig* include_config_ = nullptr;

  // The new-project sheet for a converted earliest-layout project, until
  // the sheet exists: 1 accepted, 0 cancelled (the answer when unset).
  std::function<int(const std::string& name, const std::string& target, const std::string& dir)> new_project_sheet;
  // The sheet itself (the module file's): its results go into the project.
  std::function<int(kzprj::CPrjProject* project, const std::string& name, const std::string& target,
                    const std::string& dir)>
      new_project_sheet_for;

 private:
  std::string module_file_;
  WrapResolvers preset_;
  bool preset_set_ = false;
  kzsettings::Profile* profile_ = nullptr;
  std::string product_ = "604";
  int language_ = 17;
  std::unique_ptr<CFamilyAdapter> adapter_;
  std::unique_ptr<CDLLFuncWrap> wrap_;
  std::vector<std::string> families_;
  std::vector<std::string> chipLists_;
  std::vector<std::string> about_;
  kzprj::CPrjModel model_;
  kzbld::ExecutionState exec_;
};

// The manager settings (the tool environment); null before
// ReadyForInitInstance.
kzbld::CManSetting* ManagerSettings();
inline kzbld::CManSetting* S() { return ManagerSettings(); }
// The open workspace (null without one).
inline kzprj::CPrjWorkspace* workspace() { return CManagerModule::instance().model().GetWorkspace(); }

// Text results in the export forms: L+1 (query false) and L+1q (query true).
int32_t CopyLPlus1(const std::string& text, char* buf, int32_t size, bool query);

// The queries of the exports (0 when nothing is open).
int32_t QueryProject(char* buf, int32_t size);
int32_t QueryProjectDir(char* buf, int32_t size);
int32_t QueryProjectFilename(char* buf, int32_t size);
int32_t QueryWorkspace(char* buf, int32_t size);
int32_t QueryWorkspaceFilename(char* buf, int32_t size);
int32_t QueryCheckCpuInfoVersion(int32_t required);
int32_t QueryFileKindOfName(const char* path);
int32_t QueryProjectType();
int32_t QueryIsDebugProject();
int32_t QueryTargetFilename(char* buf, int32_t size);
int32_t QueryDir(int32_t n, char* buf, int32_t size);
int32_t QueryActiveConstructDir(char* buf, int32_t size);
int32_t QueryAbiType(const char* project, const char* config);
intptr_t QueryKernivaProject();
int32_t QueryFirstEditState();
const char* QueryNextEditState(int32_t* pos);
const char* QueryProjectNameList(int32_t* index);
const char* QueryProjectFilenameList(int32_t* counter);
// The file queries: paths in the native or the stored Windows form.
int32_t QueryFileType(const char* path);
int32_t QueryOutFilename(const char* path, char* buf, int32_t size);
int32_t QueryFullpathName(const char* name, char* buf, int32_t size, int32_t kind);
intptr_t QueryFirstFilename(int32_t kind);
int32_t QueryNextFilename(int32_t kind, intptr_t* pos, char* buf, int32_t size);
intptr_t QueryFirstIncFilename(const char* path);
int32_t QueryNextIncFilename(intptr_t* pos, char* buf, int32_t size);

}  // namespace kzprjmod
