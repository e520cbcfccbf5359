// The tiny "source language" of the pre-linker tests: a source file lists,
// one a line, the symbols its object defines and references. The tests
// compile a source into its first object with it, and the fake ccdrive
// does the same on a recompilation, adding the assigned instances.
//   def NAME    a definition in the code section
//   data NAME   a definition in an initialised data section
//   ref NAME    an external reference
// Other lines are left to the fake (exit, ignore, interrupt).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "kzobjbuild/objbuild.h"

namespace plfake {

inline kzobj::Module object_from_source(const std::string& module, const std::vector<std::string>& source,
                                        const std::vector<std::string>& instances) {
  kzobj::Module m = kzobj::object(module);
  kzobj::Unit& u = m.units[0];
  u.section("P", kzobj::kCode, 0x10);
  u.section("D", kzobj::kData, 0x10).init = 1;
  for (const std::string& line : source) {
    std::istringstream in(line);
    std::string verb, arg;
    in >> verb >> arg;
    if (verb == "def") u.define(arg, 0, 0);
    else if (verb == "data") u.define(arg, 1, 0);
    else if (verb == "ref") u.refer(arg);
  }
  for (const std::string& name : instances) u.define("_" + name, 0, 4);
  return m;
}

}  // namespace plfake
