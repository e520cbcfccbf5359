// The seams of the project model and the build engine that the module
// fills: the outside configurator, the debugger's type text, the setup
// chooser (installed from ReadyForInitInstance to ExitDLL) and, on every
// build engine made, the kernel steps' configurator and the event pump.
#pragma once

namespace kzbld {
class BuildEngine;
}

namespace kzprjmod {

void InstallEngineSeams();
void RemoveEngineSeams();
void ConfigureEngine(kzbld::BuildEngine& engine);

}  // namespace kzprjmod
