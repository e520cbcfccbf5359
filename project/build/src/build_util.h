// Helpers shared by the build kernel and the tool runs.
#pragma once

#include "kzbld/build.h"
#include "kzprj/project.h"

namespace kzbld {

// The project of a configuration (null without one).
inline kzprj::CPrjProject* project_of(kzprj::CPrjConfig* c) {
  return c ? dynamic_cast<kzprj::CPrjProject*>(c->GetProject()) : nullptr;
}

// Worst so far: a larger or a negative result replaces the combined one.
inline void combine(BuildResult& combined, BuildResult r) {
  if (r > combined || r < 0) combined = r;
}

}  // namespace kzbld
