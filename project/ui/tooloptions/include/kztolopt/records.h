// The page records of the tool option dialog under the names the dialog
// uses: the General and MCU records are the dialog's own; the tool records
// are the option model's page data (Fill = Merge, Apply = ApplyPageData,
// Build...OptionText = the record's preview text), with the own-settings
// flag and the back-to-common bit that the member targets need.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kzopt/asm.h"
#include "kzopt/asmpage.h"
#include "kzopt/cnv.h"
#include "kzopt/cpl.h"
#include "kzopt/cplpage.h"
#include "kzopt/dbg.h"
#include "kzopt/lib.h"
#include "kzopt/lnk.h"
#include "kzopt/lnkpage.h"

namespace kzprj {
class CPrjConfig;
}

namespace kztolopt {

// Page numbers (the sheet's order and the number a commit names).
enum Page : int { kPageGeneral = 0, kPageMcu, kPageCompiler, kPageAssembler, kPageLinker, kPageLibrarian,
                  kPageConverter, kPageDebug, kPageCount };
// The option objects' tool index of a page (-1: General, MCU).
int ToolOfPage(int page);

// The General page's record.
struct GeneralData {
  enum : uint32_t { kGroup = 0x10000, kType = 1, kTargetName = 2, kTargetDir = 4, kObjectDir = 8, kListDir = 16,
                    kCallInterface = 32, kGroupBuild = 0x20000, kBuild = 1 };
  int excludeAvailable = 0;
  uint32_t changeMask = 0;
  int merged = 0;
  std::string projectFile;
  int32_t projectType = 0;  // 1..4, 0 empty, -2 mixed
  uint8_t build = 0;        // 1 built, 0 excluded, 2 mixed
  std::string targetName, targetDir, objectDir, listDir;
  int32_t callInterface = -1;  // -1 empty, -2 mixed
  void Reset();
};

// The MCU page's record.
struct McuData {
  enum : uint32_t { kGroup = 0x10000, kCpu = 1, kBus = 2, kChipReloaded = 4, kCpuInfoChanged = 8, kModePin = 16,
                    kCsvFile = 32 };
  uint32_t changeMask = 0;
  int merged = 0;
  std::string chipKind, targetMcu;
  int32_t busMode = 0, busWidth = 0, modePin = 0;
  std::string cpuInfoFile;
  std::vector<kzprj::CPrjConfig*> targetConfigs;
  void Reset();
};

struct AsmData : kzopt::CTolOptAsmPageData {
  static constexpr uint32_t kBackToCommon = 0x200000;
  int own = 0;
};
struct CplData : kzopt::CTolOptCplPageData {
  static constexpr uint32_t kBackToCommon = 0x1000000;
  int own = 0;
};
using LnkData = kzopt::CTolOptLnkPageData;
using LibData = kzopt::CTolOptLibPageData;
// The converter selection is its second group (item 1); the options the
// first.
struct CnvData : kzopt::CTolOptCnvPageData {
  static constexpr uint32_t kSelectionGroup = 0x20000, kSelection = 1;
};
// The debug page: the option text (0x10000 item 1) and alias file (item 2),
// the current setup file (0x20000 item 1) and the registered list (item 2).
struct DbgData : kzopt::CTolOptDbgPageData {
  enum : uint32_t { kGroupOptions = 0x10000, kOptions = 1, kAlias = 2, kGroupSetup = 0x20000, kCurrent = 1,
                    kRegistered = 2 };
  std::string configDir;
  kzprj::CPrjConfig* config = nullptr;
  std::vector<std::string>* removed = nullptr;
};

// Fill (merge one more target), apply (the marked items into an object)
// and the option texts, under the dialog's names.
inline void FillAsmData(AsmData& r, const kzopt::CTolOptAsm& o) { r.Merge(o); }
inline void FillCplData(CplData& r, const kzopt::CTolOptCpl& o) { r.Merge(o); }
inline void FillLnkData(LnkData& r, const kzopt::CTolOptLnk& o) { r.Merge(o); }
inline void FillLibData(LibData& r, const kzopt::CTolOptLib& o) { r.MergePageData(o); }
inline void FillCnvData(CnvData& r, const kzopt::CTolOptCnv& o) { r.MergePageData(o); }
inline void FillCnvSelection(CnvData& r, int selection) { r.MergeConvertFlag(static_cast<uint8_t>(selection)); }
void FillDbgData(DbgData& r, const kzopt::CTolOptDbg& o, const std::string& alias, const std::string& current,
                 const std::vector<std::string>& registered, std::vector<std::string>* removed);
inline void ApplyAsmData(kzopt::CTolOptAsm& o, const AsmData& r) { kzopt::ApplyPageData(o, &r); }
inline void ApplyCplData(kzopt::CTolOptCpl& o, const CplData& r) { kzopt::ApplyPageData(o, &r); }
inline void ApplyLnkData(kzopt::CTolOptLnk& o, const LnkData& r) { o.ApplyPageData(&r); }
inline void ApplyLibData(kzopt::CTolOptLib& o, const LibData& r) { o.ApplyPageData(&r); }
inline void ApplyCnvData(kzopt::CTolOptCnv& o, const CnvData& r) { o.ApplyPageData(&r); }
inline void ApplyDbgData(kzopt::CTolOptDbg& o, const DbgData& r) { o.ApplyPageData(&r); }
inline std::string BuildAsmOptionText(const AsmData& r) { return r.GetPreviewText(); }
inline std::string BuildCplOptionText(const CplData& r) { return r.GetPreviewText(); }
inline std::string BuildLnkOptionText(const LnkData& r) { return r.GetPreviewText(1); }
inline std::string BuildLibOptionText(const LibData& r) { return r.GetPageDataText(1); }
inline std::string BuildCnvOptionText(const CnvData& r) { return r.GetPageDataText(); }

}  // namespace kztolopt
