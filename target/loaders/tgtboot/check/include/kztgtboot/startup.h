// The start-up check as a whole: the debug setup and definition file
// read, the link, the environment reads, the combination, the program
// loads, the FPGA images, the select and the monitor start, with one
// result code (see check.h). tgtboot's module entries run it over the
// host's prjmod binding; bootprobe runs it over stand-ins.
#pragma once

#include <optional>
#include <string>

#include "kzsys/clock.h"
#include "kztgtboot/loads.h"

namespace kztgtboot {

// What the check asks of the project manager.
class CheckHost {
 public:
  virtual ~CheckHost() = default;
  // Every prjmod name is bound (else the check gives 258).
  virtual bool bindingComplete() = 0;
  // The project's debug setup file; empty: none.
  virtual std::string debugSetupFile() = 0;
  // Chip information item n; none when it cannot be read.
  virtual std::optional<std::string> chipInfo(int item) = 0;
};

// Values that outlive one check while the module stays loaded.
struct ModuleValues {
  bool loadDone = false;
  int chipVariant = -1;
  int familyKind = -1;
  // The file the last check needed and did not find, for the caller's
  // "not found": the definition file (result 519) or a program or FPGA
  // image to load (529); else empty.
  std::string missingFile;
};

struct CheckContext {
  CheckHost& host;
  BootUi& ui;
  kzsys::Sleeper& sleeper;
  BootTextOf text;
  ModuleValues& values;
  std::string kvtool;      // the "Kvtool" value; empty: from modulePath
  std::string modulePath;  // tgtboot's own file
  std::string usbLibrary;  // absolute path of usbxfer.so
};

// The check's steps up to the monitor start; the result code.
int RunStartupCheck(CheckContext& context);
// tgtbootStartICECheck: the frame log, the check, the link closed, the
// closing dialog after a load and the final wait.
int StartIceCheck(CheckContext& context, int logToOutput);

}  // namespace kztgtboot
