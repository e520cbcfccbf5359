// The shell's declarations of dbgmod's exports against dbgmod's own header
// (kzdbgmod/exports.h): the forwarders the shell binds, the debugger entry
// table (cmnmod's YciDeb exports take the arguments dbgmod's exports of the
// same name take) and the module entries the host calls in dbgmod.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kzdbgmod/exports.h"
#include "kzshell/names.h"
#include "kzsys/module.h"
#include "kztest/tool_run.h"
#include "signature.h"

// Two names the shell binds that no module of the suite exports (the test
// below makes sure dbgmod does not): declared here with the shell's types so
// that the list can be walked whole.
extern "C" int32_t YiDebGetSysInfoCount();
extern "C" void YiDebGetSysInfo(int32_t, char*);

namespace {

using kzshell::ModuleRef;

// The run-control entries of the host's table answer the pending message's
// display (dbgmod's exports of the same names answer nothing): only their
// arguments are compared.
template <class F>
struct ArgsOnly;
template <class R, class... A>
struct ArgsOnly<R (*)(A...)> {
  using type = void (*)(A...);
};
template <class Shell, class Module>
bool entry_agrees(const std::string& name) {
  static const std::set<std::string> run = {"YciDebGo",    "YciDebStepInto", "YciDebStepOver",
                                            "YciDebStepOut", "YciDebReset",   "YciDebStop"};
  if (run.count(name))
    return shellsig::key<typename ArgsOnly<Shell>::type>() == shellsig::key<typename ArgsOnly<Module>::type>();
  return shellsig::key<Shell>() == shellsig::key<Module>();
}
#define DEB_ENTRY_CHECK_(name, result, args, ...)                                                    \
  if (!entry_agrees<result(*) args, decltype(&::name)>(#name))                                      \
    faults.push_back(std::string(#name) + ": shell " + shellsig::key<result(*) args>().text + ", dbgmod " + \
                     shellsig::key<decltype(&::name)>().text);
#define DEB_CHECK_(name, result, args, ...)                                                          \
  if (shellsig::key<result(*) args>() != shellsig::key<decltype(&::name)>())                        \
    faults.push_back(std::string(#name) + ": shell " + shellsig::key<result(*) args>().text + ", dbgmod " + \
                     shellsig::key<decltype(&::name)>().text);

// The host's module entries, by name.
#define DEB_ADDIN_KEY_(name, result, args) {#name, shellsig::key<result(*) args>()},
const std::map<std::string, shellsig::Key>& host_entries() {
  static const std::map<std::string, shellsig::Key> m = {KZ_ADDIN_EXPORTS(DEB_ADDIN_KEY_)};
  return m;
}
#define DEB_ADDIN_CHECK_(name)                                                                       \
  if (host_entries().at(#name) != shellsig::key<decltype(&::name)>())                               \
    faults.push_back(std::string(#name) + ": host " + host_entries().at(#name).text + ", dbgmod " +  \
                     shellsig::key<decltype(&::name)>().text);

TEST(ShellInterface, DbgmodNamesAreDeclaredAsDbgmodDeclaresThem) {
  std::vector<std::string> faults;
  KZ_DEB_NAMES(DEB_CHECK_)
  KZ_DEBE_ENTRIES(DEB_ENTRY_CHECK_)
  // The host's entries that dbgmod exports.
  DEB_ADDIN_CHECK_(InitDLL) DEB_ADDIN_CHECK_(InitInstance) DEB_ADDIN_CHECK_(ExitInstance) DEB_ADDIN_CHECK_(ExitDLL)
  DEB_ADDIN_CHECK_(OnCmdMsg) DEB_ADDIN_CHECK_(OnClose) DEB_ADDIN_CHECK_(CanCloseModule)
  DEB_ADDIN_CHECK_(ReadyForInitInstance) DEB_ADDIN_CHECK_(EditUndo) DEB_ADDIN_CHECK_(EditRedo)
  DEB_ADDIN_CHECK_(EditCut) DEB_ADDIN_CHECK_(EditCopy) DEB_ADDIN_CHECK_(EditPaste) DEB_ADDIN_CHECK_(EditDelete)
  DEB_ADDIN_CHECK_(EditAllSelect) DEB_ADDIN_CHECK_(EditJump) DEB_ADDIN_CHECK_(EditProperty)
  DEB_ADDIN_CHECK_(FindReplaceCmd) DEB_ADDIN_CHECK_(DisposeFileParameter) DEB_ADDIN_CHECK_(SetStatusbar)
  DEB_ADDIN_CHECK_(SetStatusbarPON) DEB_ADDIN_CHECK_(RefreshStatusbar)
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

TEST(ShellInterface, DbgmodLacksTheTwoNamesNoModuleExports) {
  kzsys::ModuleHandle dbgmod;
  ASSERT_TRUE(dbgmod.open(kztest::env_or_empty("KVTOOL") + "/bin/dbgmod.so")) << dbgmod.error();
  EXPECT_EQ(dbgmod.symbol("YiDebGetSysInfoCount"), nullptr);
  EXPECT_EQ(dbgmod.symbol("YiDebGetSysInfo"), nullptr);
  EXPECT_NE(dbgmod.symbol("YiDebCheckDebug"), nullptr);
}

}  // namespace
