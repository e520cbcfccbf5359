// The assembler's options: the option table CAP reads (usage line, group
// headings, every option with its rule, help texts and handler), the option
// value table the handlers fill and every phase reads, the source setting
// table of values set by directives, text and list values, and the macro
// definitions given with -D.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzasm/cap.h"
#include "kzasm/text.h"

namespace kzasm {

// Option numbers (slots of the option value table).
enum AsmOption : uint32_t {
  kOptObjectOutput = 1,  // value 1: an object file is made (-o, -Xo)
  kOptObjectName = 2,    // -o text
  kOptDebugInfo = 3,     // -g
  kOptList = 4,          // -l
  kOptListName = 5,      // -lf text
  kOptPageLines = 6,     // -pl
  kOptPageWidth = 7,     // -pw
  kOptPreprocOnly = 8,   // -P
  kOptPreprocFile = 9,   // -Pf text
  kOptNoPreproc = 10,    // -p
  kOptBanner = 11,       // -V
  kOptBannerLibs = 12,   // -@V
  kOptDefine = 13,       // -D given
  kOptInclude = 14,      // -I list
  kOptUndefAll = 15,     // -undef
  kOptUndef = 16,        // -U list
  kOptShowInclude = 17,  // -H
  kOptIncludeFile = 18,  // -@Hf text
  kOptKeepComments = 19, // -C
  kOptNoFileNames = 21,  // -mfquit
  kOptTopOperation = 22, // -mtopop
  kOptNotOperator = 23,  // -mnotop
  kOptMultiOp = 24,      // -mmultiop
  kOptDatabLimit = 25,   // -mblimit
  kOptDefaultSection = 26,  // -mdefsec text
  kOptDefaultAlign = 27,    // -mdefalign
  kOptCheckAlign = 28,      // -mchkalign
  kOptSymUndefError = 29,   // -msymundef
  kOptPack = 30,            // -mpack
  kOptMsgCode = 31,         // -e (KVLANG)
  kOptWarningLevel = 32,    // -w
  kOptModuleName = 33,      // -name text
  kOptListInclude = 34,     // -linc
  kOptListCross = 35,       // -lcros
  kOptListSection = 36,     // -lsec
  kOptListInfo = 37,        // -linf
  kOptListSource = 38,      // -lsrc
  kOptListExpand = 39,      // -lexp
  kOptListLittle = 40,      // -llittle
  kOptListLline = 41,       // -llline
  kOptListLnest = 42,       // -llnest
  kOptListSline = 43,       // -lsline
  kOptListFn = 44,          // -lfn
  kOptListFnx = 45,         // -lfnx
  kOptListSn = 46,          // -lsn
  kOptListSnx = 47,         // -lsnx
  kOptListObjWidth = 48,    // -lobjwid
  kOptTab = 49,             // -tab
  kOptQuoteNames = 50,      // -dqerr
  kOptWarnStatus = 51,      // -cwno
  kOptCompletion = 52,      // -cmsg
  kOptCpu = 53,             // -cpu text
  kOptCpuInfoFile = 54,     // -cif text
  kOptKanji = 55,           // -kanji
  kOptHelp = 56,            // -help
  kOptHelpAll = 57,         // -HELP
  kOptOverflowWarn = 58,    // -OVFW
  kOptBranchOverflow = 59,  // -BRA_OVFW
  kOptNoRegListCheck = 60,  // -Xreglst_check
  kOptKeepTemp = 61,        // -@tmp
  kOptTestTime = 62,        // -@tt
  kOptCLine = 63,           // -@cline
  kOptNoCLine = 64,         // -@Xcline
  kOptBranchMode = 65,      // -@bra_opt_mode
  kOptCommonObject = 66,    // -CO
  kOptSnapObjasm = 67,      // -_OBJASM: phase timing
  kOptSnapFirst = 67,
  kOptSnapIn = 68,          // -_IN: trace of phase IN
  kOptSnapLast = 82,        // -_CPU
  kOptNoUndefWarning = 83,  // -XUDSW
};

inline constexpr int kOptionSlots = 84;
inline constexpr int kSourceSettingSlots = 15;
// Tables of AMopt_setstr and friends.
inline constexpr int kOptionTable = 0;
inline constexpr int kSourceSettingTable = 1;

struct OptionSlot {
  uint32_t specified = 0;
  uint32_t value = 0;
  TextObject text;                // string options
  bool has_text = false;
  std::vector<std::string> list;  // list options
};

extern OptionSlot g_opt[kOptionSlots];
extern OptionSlot g_src[kSourceSettingSlots];  // SourceSettingTable

// The option table, in help-listing order, ended by a row with a null name.
extern const CapOptionEntry kAsmOptionTable[];

// Seeds the tables from the option table's defaults (switches, numbers and
// keywords that are not immediate); option 1 := 1; the total line count 1.
void AMopt_init(const CapOptionEntry* table = kAsmOptionTable);
// The message-language variable is KVLANG; option 31 := its text code.
void AMopt_start();
void AMopt_setstr(int table, int slot, const char* text);
void AMopt_addlist(int table, int slot, const char* text);
uint32_t AMopt_count(int table, int slot);
const std::string* AMopt_item(int table, int slot, uint32_t n);
// Stores into a source setting item without touching its flag: kinds 0, 1
// and 5 the word at ptr, kind 2 a copy of the text object at ptr.
void AMopt_set(int item, int kind, const void* ptr);
void AMopt_clearstr(int slot);
void AMopt_define(const char* name, const char* value);
uint32_t AMopt_defcount();
int AMopt_defitem(uint32_t n, std::string& name, std::string& value);
void AMopt_debug(uint32_t value);
void AMopt_form(const uint32_t* lines, const uint32_t* columns);
void AMopt_listsw(uint32_t bits);

// Readers.
inline bool AMopt_given(uint32_t n) { return g_opt[n].specified != 0; }
inline uint32_t AMopt_value(uint32_t n) { return g_opt[n].value; }
// The text of a string option, or null when it has none.
const char* AMopt_text(uint32_t n);
inline uint32_t AMopt_undef_is_error() { return g_opt[kOptSymUndefError].value; }
inline uint32_t AMopt_debug_wanted() { return g_opt[kOptDebugInfo].specified; }
inline uint32_t AMopt_source_debug() { return g_src[2].value; }
inline uint32_t AMopt_warning_level() { return g_opt[kOptWarningLevel].value; }
inline bool AMopt_list_wanted() { return g_opt[kOptList].specified || g_opt[kOptListName].specified; }

// Marks an option not given and puts back its seeded default.
void AMopt_reset(uint32_t n);
// The seeded default of an option slot.
uint32_t AMopt_seed(uint32_t n);

// ---- Option handlers (read the current node through CAP) ----
void OPTswitch(CapArgNode* node);
void OPTnumber(CapArgNode* node);
void OPTkeyword(CapArgNode* node);
void OPTstring(CapArgNode* node);
void OPTworkdir(CapArgNode* node);
void OPTworkdir_reset(CapArgNode* node);
void OPTmsgcode(CapArgNode* node);
void OPToptfile(CapArgNode* node);
void OPTdefine(CapArgNode* node);
void OPTinclude(CapArgNode* node);
void OPTundefine(CapArgNode* node);
void OPTno_object(CapArgNode* node);
void OPTno_list(CapArgNode* node);
void OPTpreproc(CapArgNode* node);
void OPTpreproc_file(CapArgNode* node);
void OPTno_preproc(CapArgNode* node);
void OPTreset_banner(CapArgNode* node);  // options 11 and 12
// One-option handlers: option N back to not given with its seeded default,
// or option N := given, 0.
template <uint32_t N>
void OPTreset_n(CapArgNode*) {
  AMopt_reset(N);
}
template <uint32_t N>
void OPTset_n(CapArgNode*) {
  g_opt[N].specified = 1;
  g_opt[N].value = 0;
}
// Driver callbacks of CAP.
void OPTsource_file(CapArgNode* node);
void OPTno_args();
void OPTcap_error(int error, const char* text);

}  // namespace kzasm
