// The KZ family layer of the option model: the option-object factory with
// the family's availability flags, the default option texts, the address
// width, the tool programs and the family library directory.
#pragma once
#include <memory>
#include <string>

namespace kzopt {

class CTolOpt;

struct KzFamily {
  static constexpr int kAddressBits = 32;
  static constexpr const char* kFamilyCode = "604";
  // 0 compiler, 1 assembler (family classes), 3 librarian, 4 converter,
  // 5 debug; null for another index (and for the linker until it exists).
  static std::unique_ptr<CTolOpt> CreateToolOption(int tool);
  static std::string GetDefaultOptionText(int tool);
  // ccdrive, objasm, objlink, objlib, or the converter of the kind; searched
  // along the tool environment's PATH (native path when found, in double
  // quotes when it holds a blank), else the bare name; "" for converter
  // kind -1 or an unknown tool.
  static std::string GetToolExecutablePath(int tool, int converter_kind = -1);
  // The tool root followed by "lib\604\" (a path text ending with "\").
  static std::string GetFamilyLibDir();
  // The family's CPU series names ("KZ", "KZ80"), matched exactly.
  static bool IsCpuSeries(const std::string& series);
  // GetFamilyLibDir() + "604.csv".
  static std::string DefaultCpuInfoFile();
};

}  // namespace kzopt
