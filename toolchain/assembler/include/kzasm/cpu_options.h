// The CPU module's settings that the options set: the chip and CPU kind, the
// optimisation level and its switches, the chip-erratum mode, the
// position-independent code base, the floating-point unit channel, the real
// constant representation and the hard-simulator output; with the option
// handlers, the -cpu check, the core selection from the CPU information and
// the object tags.
#pragma once

#include <cstdint>
#include <string>

#include "kzasm/cap.h"

namespace kzasm {

inline constexpr uint32_t kCpuKindKz = 1;         // the KZ (VA20) core
inline constexpr uint32_t kCpuKindKz80 = 16;      // the KZ80 core
inline constexpr uint32_t kCpuKindCommon = 256;   // common object (-CO)

struct CpuSettings {
  uint32_t kind = kCpuKindKz;
  bool cpu_given = false;
  std::string chip;  // upper case
  uint32_t lookup_mode = 0;
  uint8_t opt_level = 0;
  bool opt_messages = true;
  bool branch_opt = true;
  bool hazard = false;
  bool chip_erratum = false;
  std::string code_base_symbol = "__CODE_TOP";
  uint32_t code_base_register = 11;
  int32_t fpu_channel = -1;
  bool fixed_point = false;
  uint32_t fixed_fraction_bits = 16;
  uint32_t hso = 0;
  uint32_t hso_code_width = 16;
  uint32_t hso_data_width = 32;
  std::string hso_code_file;
  std::string hso_data_file;
  std::string tool_tag;
  std::string cpu_tag;
};

extern CpuSettings g_cpu;

// Handlers of the target options.
void CPUopt_cpu(CapArgNode* node);
void CPUopt_level(CapArgNode* node);       // -O
void CPUopt_no_outmsg(CapArgNode* node);   // -XOoutmsg
void CPUopt_no_forward(CapArgNode* node);  // -XOforward
void CPUopt_hazard(CapArgNode* node);
void CPUopt_chip(CapArgNode* node);
void CPUopt_codetop(CapArgNode* node);
void CPUopt_picreg(CapArgNode* node);
void CPUopt_fpu(CapArgNode* node);
void CPUopt_no_fpu(CapArgNode* node);
void CPUopt_float(CapArgNode* node);
void CPUopt_fixed(CapArgNode* node);
void CPUopt_hso(CapArgNode* node);
void CPUopt_code_width(CapArgNode* node);
void CPUopt_data_width(CapArgNode* node);
void CPUopt_code_file(CapArgNode* node);
void CPUopt_data_file(CapArgNode* node);

// Defaults before the options are read.
void CPUinit_options();
// Fatal 961 when -cpu was not given.
void CPUcheck_cpu_given();
// The CPU kind from the core name of the chip's CPU information (null when
// the row gives none): fatal 860 for no core or an unknown one.
void CPUselect_core(const char* core_name);
// The tool tag and the CPU tag of the object.
void CPUset_tags();

}  // namespace kzasm
