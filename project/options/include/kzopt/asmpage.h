// CTolOptAsmPageData: the assembler option pages' merged view of several
// assembler option objects, the changes the user made, and their
// application back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kzopt/asm.h"
#include "kzopt/pagedata.h"

namespace kzopt {

class CTolOptAsmPageData : public CTolOptPageData {
 public:
  enum : uint32_t { kGroupBasic = 0x10000, kGroupDefines = 0x20000, kGroupIncludes = 0x40000,
                    kGroupList = 0x80000, kGroupCode = 0x100000 };
  void Reset();
  void ClearChanges();
  void AddDefineChange(const DefineEntry& entry, int32_t kind);
  void Load(const CTolOptAsm& object);
  void Merge(const CTolOptAsm& object);
  std::string GetPreviewText() const;

  int flag[26] = {};
  std::string cpu_name, cpu_file;
  int32_t dialog1 = 0, dialog2 = 0, abi = -1;
  uint8_t V = 0, g = 0;
  int32_t w = 0;
  uint8_t xdof = 0, lf2 = 0;
  std::string extra;
  std::vector<DefineEntry> macros;
  std::vector<std::string> includes;
  uint8_t lf = 0, linf = 0, lsrc = 0, lsec = 0, lcros = 0, linc = 0, pl_zero = 0;
  int32_t lexp = 0;
  std::string pl, pw, tab;
  int32_t sa = 0, O = 0, fpu = 0;
};

void ApplyPageData(CTolOptAsm& object, const CTolOptAsmPageData* page);

}  // namespace kzopt
