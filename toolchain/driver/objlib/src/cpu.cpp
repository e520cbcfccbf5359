// The librarian's target chip: -cpu looks the chip up in the CPU
// information files (KZ family first, then KZ-V), classifies its core, and
// the checks that refuse libraries and objects made for another family or
// an incompatible core. Also the banner, which names the library versions.
#include <cstdio>
#include <cstring>

#include "kvomf/omf.h"
#include "kzcpuinfo/cpuinfo.h"
#include "librarian.h"

namespace kzobjlib {

using kzumsg::umsg_num;
using kzumsg::umsg_str;

namespace {
// The CPU information release the librarian is built for: it reads only
// the core name, the file number and the file name of a chip's row.
const char* const kCpuInfoRelease = "ROZe Library V02L01R04";
}  // namespace

bool Librarian::select_cpu(const std::string& operand, bool default_file_read) {
  if (operand.size() >= 40) {
    report_str(100, "-cpu option", true);
    return false;
  }
  opt.cpu.clear();
  for (char c : operand) opt.cpu += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  opt.flags2 |= kCpuGiven;
  roze_free_cpu_info();
  cpu_class = CpuClass::none;
  expected_core.clear();

  const char* file = opt.cif.empty() ? nullptr : opt.cif.c_str();
  int rc = roze_load_cpu_info(kCpuFamilyKz, opt.cpu.c_str(), root.c_str(), file);
  if (rc == -1 || rc == -3) {
    int first = rc;
    rc = roze_load_cpu_info(kCpuFamilyKzV, opt.cpu.c_str(), root.c_str(), file);
    // No KZ-V files at all does not hide that the KZ files lack the chip.
    if (rc == -1 && first == -3) rc = -3;
  }
  const char* core = rc == 0 ? roze_get_core_name() : nullptr;
  if (rc == 0 && (!core || !*core)) rc = -3;
  if (rc == 0) {
    if (roze_get_file_number() == 0) report(9056);
    std::string c = core;
    if (c == "KZ") {
      cpu_class = CpuClass::kz;
      expected_core = "VA20";
      opt.compat_level = 1;
    } else if (c == "KZ80") {
      cpu_class = CpuClass::kz;
      expected_core = "KZ80";
    } else {
      cpu_class = CpuClass::kzv;
      expected_core = c;
    }
    ++cpu_loads;
    return true;
  }
  if (file && default_file_read && cpu_loads == 0) {
    ++cpu_loads;  // forgiven once: the chip stays unclassified
    return true;
  }
  switch (rc) {
    case -1:
      if (file) report_str(4470, opt.cif);
      else report(4472);
      break;
    case -4:
      report(111, {umsg_num(4)});
      break;
    case -5:
      report(936);
      break;
    case -6:
      if (file) report_str(123, opt.cif);
      else report(1478, {}, true);
      break;
    default:
      if (file) report_str(4471, opt.cif);
      else report(4473);
      break;
  }
  return false;
}

bool Librarian::check_library_cpu(const std::string& text, bool old_tag, const std::string& library) {
  if (opt.flags2 & kNoFamilyCheck) return true;
  std::string prefix = text.substr(0, 4);
  if (old_tag) {
    if (text == "U_HALD-8L") prefix = "QC21";
    else if (text == "U_HALD-16") prefix = "QC32";
    else if (text == "U_VA20") prefix = "QC44";
    else prefix = "    ";
  }
  std::string mine = opt.cpu.substr(0, 4);
  auto family = [](const std::string& p) { return p == "QC44" || p == "QC47"; };
  if (mine != prefix && family(mine) && family(prefix)) {
    report_str(107, library);
    return false;
  }
  return true;
}

bool Librarian::check_object_cpu(const std::string& cpu, const std::string& file, bool family_step) {
  bool nctk = opt.flags2 & kNoFamilyCheck;
  if (family_step && !nctk && cpu_class != CpuClass::none) {
    bool ok = cpu_class == CpuClass::kz ? (cpu == "KZCOM" || cpu == "VA20" || cpu == "KZ80")
                                        : cpu.compare(0, 2, "KZ") == 0;
    if (!ok) {
      report_str(107, file);
      return false;
    }
  }
  if (cpu_class == CpuClass::none) {
    report(111, {umsg_num(4)});
    return false;
  }
  if (cpu == expected_core) return true;
  if (cpu_class == CpuClass::kzv) {
    static const struct {
      const char* expected;
      const char* accepted;
    } kCompatible[] = {{"KZ550", "KZ500"}, {"KZ550", "KZ400"}, {"KZ450", "KZ400"},
                       {"KZ450", "KZ405"}, {"KZ405", "KZ400"}};
    for (const auto& c : kCompatible)
      if (expected_core == c.expected && cpu == c.accepted) {
        report_str(133, file);
        return true;
      }
    if (nctk) return true;
    report_str(107, file);
    return false;
  }
  if (nctk || cpu == "KZCOM") return true;
  if (cpu == "VA20" && expected_core == "KZ80") {
    if (opt.compat_level == 0) return true;
    if (opt.compat_level == 1) {
      report_str(1412, file);
      return true;
    }
  }
  report_str(4412, file);
  return false;
}

void Librarian::print_banner() const {
  std::FILE* out = msg.out;
  std::fputs("VELTRIX Librarian V60L04\n", out);
  std::fputs("Copyright (C) VELTRIX Corporation. All rights reserved.\n", out);
  std::fputs("Licensed for use with the KZ family tool chain.\n", out);
  if (opt.extended_banner) {
    std::fprintf(out, "%s\n", omf_get_version());
    std::fprintf(out, "%s\n", kCpuInfoRelease);
  }
}

}  // namespace kzobjlib
