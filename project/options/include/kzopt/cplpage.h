// CTolOptCplPageData: the compiler option pages' merged view of several
// compiler option objects (tri-states 2 and numbers -2 where the targets
// disagree), the changes the user made, and their application back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kzopt/cpl.h"
#include "kzopt/pagedata.h"

namespace kzopt {

struct FunctionEntry {
  std::string name;
  uint8_t flag = 1;  // 1 in every target
};

class CTolOptCplPageData : public CTolOptPageData {
 public:
  void Reset();
  void ClearChanges();
  void AddDefineChange(const DefineEntry& entry, int32_t kind);
  void AddFunctionChange(const std::string& name, int32_t kind);
  // Takes back the journalled function changes: an added entry goes, one
  // enabled again is disabled; the journal is emptied.
  void UndoFunctionChanges();
  void Load(const CTolOptCpl& object);
  void Merge(const CTolOptCpl& object);
  std::string GetPreviewText() const;

  int flag[51] = {};
  std::string cpu_name, cpu_file;
  std::vector<std::pair<std::string, int32_t>> function_changes;
  int32_t page_value[3] = {0, 0, -1};
  uint8_t verbose = 0, debug = 0;
  int32_t warning = 0;
  uint8_t stack = 0, list = 0, xdof = 0;
  std::string extra;
  std::vector<DefineEntry> macros;
  std::vector<std::string> includes;
  int32_t level = 0, code_long = 0, data_long = 0;
  uint8_t unroll = 0, lib = 0, eopt = 0, sched_text = 0, sched_index = 0, gs = 0, addsp = 0, alias = 0;
  uint8_t xauto = 0;
  std::string xauto_size;
  std::vector<FunctionEntry> functions;
  int32_t align = 0, arg = 0;
  uint8_t swpl = 0, pred = 0;
  int32_t ne = 0;
  uint8_t fconst = 0, nointlib = 0, novolatile = 0, schar = 0, kerniva = 0, sbit = 0, varorder = 0, b = 0;
  int32_t j = 0;
  uint8_t no_auto = 0;
  int32_t t = 0;
  uint8_t old_for_init = 0, alt_tokens = 0;
  int32_t model = -1;
  uint8_t ramconst = 0;

  // Group and value bits of the change mask.
  enum : uint32_t {
    kGroupBasic = 0x10000, kGroupDefines = 0x20000, kGroupIncludes = 0x40000, kGroupLevel = 0x80000,
    kGroupOpt = 0x100000, kGroupCode = 0x200000, kGroupCpp = 0x400000, kGroupModel = 0x800000,
  };

 private:
  struct Values;
  void read(const CTolOptCpl& o, Values& v) const;
};

// Applies the page data's changes to a compiler option object.
void ApplyPageData(CTolOptCpl& object, const CTolOptCplPageData* page);

}  // namespace kzopt
