// The shell's declarations of prjmod's exports against prjmod's own lists
// (kzprjmod/exports.h, kzprjmod/services.h), and a call through the shell's
// wrapper into bin/prjmod.so.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kzprjmod/exports.h"
#include "kzprjmod/services.h"
#include "kzshell/names.h"
#include "kzsys/module.h"
#include "kztest/tool_run.h"
#include "signature.h"

namespace {

using kzshell::ModuleRef;

#define PRJ_SIG_(name, result, args) {#name, shellsig::key<result(*) args>()},
#define SHELL_SIG_(name, result, args, ...) {#name, shellsig::key<result(*) args>()},

using Sigs = std::vector<std::pair<std::string, shellsig::Key>>;

TEST(ShellInterface, PrjmodNamesAreDeclaredAsPrjmodDeclaresThem) {
  std::map<std::string, shellsig::Key> module;
  for (const auto& [n, k] : Sigs{KZ_PRJMOD_EXPORTS(PRJ_SIG_) KZ_PRJMOD_WINDOW_EXPORTS(PRJ_SIG_) KZ_PRJMOD_SERVICE_EXPORTS(PRJ_SIG_)}) module.emplace(n, k);
  kzsys::ModuleHandle prjmod;
  ASSERT_TRUE(prjmod.open(kztest::env_or_empty("KVTOOL") + "/bin/prjmod.so")) << prjmod.error();
  std::vector<std::string> faults;
  for (const Sigs& list : {Sigs{KZ_MAN_NAMES(SHELL_SIG_)}, Sigs{KZ_CMNMAN_EXTRA_NAMES(SHELL_SIG_)},
                           Sigs{KZ_ADDIN_EXPORTS(SHELL_SIG_)}}) {
    for (const auto& [name, shell] : list) {
      auto it = module.find(name);
      if (it == module.end()) {
        // Not declared by prjmod: then it must not be exported either.
        if (prjmod.symbol(name.c_str())) faults.push_back(name + ": exported, but prjmod's header lacks it");
        continue;
      }
      if (shell != it->second) faults.push_back(name + ": shell " + shell.text + ", prjmod " + it->second.text);
    }
  }
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
