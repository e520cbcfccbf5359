// The CPU module's option settings, their handlers, the core selection and
// the object tags.
#include "kzasm/cpu_options.h"

#include "kzasm/messages.h"
#include "kzasm/options.h"

namespace kzasm {

CpuSettings g_cpu;

void CPUinit_options() { g_cpu = CpuSettings{}; }

void CPUopt_cpu(CapArgNode*) {
  const char* name = CAPget_str();
  g_cpu.kind = kCpuKindKz;
  g_cpu.chip = CAPupper(name ? name : "");
  g_cpu.cpu_given = true;
  g_cpu.lookup_mode = 3;
  AMopt_setstr(kOptionTable, kOptCpu, g_cpu.chip.c_str());
}

void CPUopt_level(CapArgNode*) {
  g_cpu.opt_level = static_cast<uint8_t>(CAPget_num());
  g_cpu.opt_messages = true;
}

void CPUopt_no_outmsg(CapArgNode*) { g_cpu.opt_messages = false; }
void CPUopt_no_forward(CapArgNode*) { g_cpu.branch_opt = false; }
void CPUopt_hazard(CapArgNode*) { g_cpu.hazard = true; }
void CPUopt_chip(CapArgNode*) { g_cpu.chip_erratum = CAPget_key() != 0; }

void CPUopt_codetop(CapArgNode*) {
  if (const char* s = CAPget_str()) g_cpu.code_base_symbol = s;
}

void CPUopt_picreg(CapArgNode*) {
  const char* s = CAPget_str();
  if (!s) return;
  const std::string name = CAPupper(s);
  // The general registers R0-R15 and their other names AC, FP and SP.
  if (name == "AC") {
    g_cpu.code_base_register = 13;
  } else if (name == "FP") {
    g_cpu.code_base_register = 14;
  } else if (name == "SP") {
    g_cpu.code_base_register = 15;
  } else if (name.size() >= 2 && name.size() <= 3 && name[0] == 'R') {
    uint32_t n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9') return;
      n = n * 10 + static_cast<uint32_t>(name[i] - '0');
    }
    if ((name.size() == 3 && name[1] == '0') || n > 15) return;
    g_cpu.code_base_register = n;
  }
}

void CPUopt_fpu(CapArgNode*) { g_cpu.fpu_channel = CAPget_num(); }
void CPUopt_no_fpu(CapArgNode*) { g_cpu.fpu_channel = -1; }
void CPUopt_float(CapArgNode*) { g_cpu.fixed_point = false; }

void CPUopt_fixed(CapArgNode*) {
  g_cpu.fixed_point = true;
  g_cpu.fixed_fraction_bits = static_cast<uint32_t>(CAPget_num());
}

void CPUopt_hso(CapArgNode*) { g_cpu.hso = static_cast<uint32_t>(CAPget_num()); }

void CPUopt_code_width(CapArgNode*) {
  g_cpu.hso_code_width = static_cast<uint32_t>(CAPget_num());
  g_cpu.hso = 1;
}

void CPUopt_data_width(CapArgNode*) {
  g_cpu.hso_data_width = static_cast<uint32_t>(CAPget_num());
  g_cpu.hso = 1;
}

void CPUopt_code_file(CapArgNode*) {
  if (const char* s = CAPget_str()) g_cpu.hso_code_file = s;
  g_cpu.hso = 1;
}

void CPUopt_data_file(CapArgNode*) {
  if (const char* s = CAPget_str()) g_cpu.hso_data_file = s;
  g_cpu.hso = 1;
}

void CPUcheck_cpu_given() {
  if (!g_cpu.cpu_given) ERfatal(961);
}

void CPUselect_core(const char* core_name) {
  if (!core_name || !*core_name) ERfatal(860, g_cpu.chip.c_str());
  const std::string core = core_name;
  if (core != "KZ" && core != "KZ80") ERfatal(860);
  if (AMopt_given(kOptCommonObject)) {
    g_cpu.kind = kCpuKindCommon;
  } else {
    g_cpu.kind = core == "KZ" ? kCpuKindKz : kCpuKindKz80;
  }
}

void CPUset_tags() {
  g_cpu.tool_tag = "A_VA20";
  if (AMopt_given(kOptCommonObject)) {
    g_cpu.cpu_tag = g_cpu.kind == kCpuKindCommon ? "KZCOM" : "VA20";
  } else {
    g_cpu.cpu_tag = g_cpu.kind == kCpuKindKz80 ? "KZ80" : "VA20";
  }
}

}  // namespace kzasm
