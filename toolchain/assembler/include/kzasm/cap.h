// CAP, the assembler's table-driven command-argument parser. It reads an
// argument vector and the option files it names (nested up to nine deep),
// checks each option's value against its table entry, reads the default
// option file, and then runs each entry's handler in list order; handlers
// read the parsed value back through the CAPget_ accessors. It also prints
// the option help listing from the same table, in English or in Japanese
// (Shift_JIS or EUC-JP) as the text code says.
//
// Texts of the table are two-language texts: the English part, the byte
// 0x01, the Japanese part (UTF-8 in the sources, converted when printed).
// One parser per process; not reentrant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzasm {

enum CapKind : uint8_t {
  CAP_ARG = 0,
  CAP_USAGE = 1,
  CAP_HEADING = 2,
  CAP_SWITCH = 3,
  CAP_NUM = 4,
  CAP_NUM_OPT = 5,
  CAP_KEY = 6,
  CAP_KEY_OPT = 7,
  CAP_SYMBOL = 8,
  CAP_STR = 9,
  CAP_STR_OPT = 10,
  CAP_LIST = 11,
  CAP_DEFINE = 12,
  CAP_OPTFILE = 13,
  CAP_XOPTFILES = 14,   // cancel the option files named before it
  CAP_XDEFOPT = 15,     // do not read the default option file
  CAP_DEFOPTFILE = 16,  // node only: the default option file
  CAP_BADOPTFILE = 17,  // node only: an option file that was not read
};

// Help groups (the high byte of the help word).
inline constexpr uint8_t kCapGroupOrdinary = 1;
inline constexpr uint8_t kCapGroupPreproc = 2;
inline constexpr uint8_t kCapGroupSnap = 8;
inline constexpr uint8_t kCapGroupHidden = 16;

// Range rule: type 1 accepts low only, type 2 low to high (signed); a type
// 0 row ends the list and its low field is an optional number's value when
// its argument is left out.
struct CapRangeRule {
  uint32_t type;
  int32_t low;
  int32_t high;
};

// Keyword (upper case) and its value; a row with a null text ends the list
// and its value is an optional keyword's value when left out.
struct CapKeyword {
  const char* text;
  uint32_t value;
};

struct CapArgNode;
using CapHandler = void (*)(CapArgNode* node);

struct CapOptionEntry {
  const char* name;  // without the leading "-"; null ends the table
  uint8_t immediate;
  uint8_t kind;
  uint8_t number;
  uint8_t group;
  uint32_t defval;
  const CapRangeRule* ranges;
  const CapKeyword* keywords;
  CapHandler handler;
  const char* arg_text;
  const char* desc_text;
  const char* default_text;
};

struct CapArgNode {
  uint8_t kind = CAP_ARG;
  bool pending = true;
  bool enabled = true;
  uint8_t level = 0;  // option-file nodes: 1 plus the files enclosing it
  const CapOptionEntry* entry = nullptr;
  bool has_text = false;
  std::string text;   // kinds 0, 8, 9, 10, 12 (the name), 13, 16
  bool has_text2 = false;
  std::string text2;  // kind 12: the text after "="
  int32_t number = 0;  // kinds 4, 5
  uint32_t key = 0;    // kinds 6, 7
  std::vector<std::string> list;  // kind 11
  size_t list_cursor = 0;
};

// Error numbers the parser raises (1 is for callers).
inline constexpr int kCapErrNoSource = 1;
inline constexpr int kCapErrBadName = 2;
inline constexpr int kCapErrBadValue = 3;
inline constexpr int kCapErrBadKeyword = 4;
inline constexpr int kCapErrBadForm = 5;
inline constexpr int kCapErrOpenFile = 6;
inline constexpr int kCapErrNesting = 7;
inline constexpr int kCapErrMemory = 8;

using CapErrorReporter = void (*)(int error, const char* text);

// Parses argv from start_index (0 or 1). argc counts the vector elements;
// an empty element ends the arguments. Returns 0, or -1 when memory ran out.
int CAPmain(int argc, char** argv, int start_index, const char* default_optfile,
            const char* home_env, const CapOptionEntry* table, CapHandler plain_handler,
            void (*no_arg_handler)(), CapErrorReporter reporter, char comment_char,
            const char* optfile_ext);
void CAPfree();
// Vector elements from first on, joined with one blank.
std::string CAPget_cmdline(int first);
const char* CAPget_errmsg(int error);
void CAPset_langenv(const char* name);
int CAPget_msgcode();
void CAPset_msgcode(int code);
int CAPtext_code();
const char* CAPget_defoptfile();

// Accessors of the current node (0 or null for another kind).
const char* CAPget_str();
uint32_t CAPget_strlen();
int32_t CAPget_num();
uint32_t CAPget_key();
const char* CAPget_defname();
uint32_t CAPget_defnamelen();
const char* CAPget_defval();
uint32_t CAPget_defvallen();
int CAPget_optfile_nest();
uint32_t CAPget_optno();
uint32_t CAPget_optdef();
// The node the handler pass is at (null outside it).
CapArgNode* CAPcurrent_node();

// Help listing of the entries whose help word shares a bit with mask (0:
// every entry), to the run's output.
void CAPhelp(const CapOptionEntry* table, uint32_t mask);
// The part of a two-language text for the current text code, converted.
const char* CAPmsg(const char* text);
// The same for an explicit text code.
std::string CAPmsg_for(const char* text, int code);

// Converts a text between Shift_JIS and EUC-JP in place through the JIS X
// 0208 row and cell: to code 1 every EUC-JP pair becomes Shift_JIS, to code
// 2 every Shift_JIS pair becomes EUC-JP; other bytes are copied.
void CAPconvert_kanji(std::string& text, int code);
// Upper-cases ASCII letters.
std::string CAPupper(const std::string& text);

}  // namespace kzasm
