// A headless debug session on the simulator back-end for engstep and the
// core's end-to-end tests: the back-end is bound through CreatePqdiWrap,
// the engine reaches it through CoreInstallEngineServices, the host tables
// answer the back-end's break and register questions from the engine's
// run control, and everything above the I/O area is mapped as memory the
// program may use.
#pragma once

#include <string>

namespace kzsys {
class ModuleHandle;
}

// Binds the opened module and initialises the target; false with the
// engine's error codes pushed (or none when the back-end did not bind).
bool SimSessionOpen(const kzsys::ModuleHandle& module);
// Loads a load module with its code; 0, the loader's result, or
// kSimNoFile when the file cannot be opened.
inline constexpr int kSimNoFile = -2;
int SimSessionLoad(const std::string& path);
// For the benchmarks: simlink of the tool root ($KVTOOL) opened into module,
// bound and the program loaded; "" or what failed.
std::string SimSessionStart(kzsys::ModuleHandle& module, const std::string& program);
// Closes the target and drops the binding.
void SimSessionClose();
