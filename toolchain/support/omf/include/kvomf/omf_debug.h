// KvOMF debug and note records: the decoded forms, decoders and writers of the
// debug part of a module (debug start, index and unit records, debug symbols,
// the type, scope and configuration records, the line table) and of the note
// record. Included by kvomf/omf.h.
//
// Decoded records are allocated with std::calloc and freed with
// omf_free_record and the same type code; debug names point into the
// debug-name area (format version 3) or the name area, generation-1 inline
// names into the string pool. Arrays and byte strings marked "owned" are
// freed with the record.
//
// Writers write the generation-2 form of the newest layout (format version 3:
// 4-byte counts, line positions, the type number of the debug unit), whatever
// version the last input had, and intern their names in the debug-name area.
#pragma once

#include <cstdint>
#include <cstdio>

// Record type codes of the debug part (generation 2; generation 1 in the
// comment where one exists).
enum : int {
  OMF_REC_DEBUG_START = 0xB0,      // 0x30
  OMF_REC_DEBUG_INDEX = 0xB1,
  OMF_REC_DEBUG_UNIT = 0xB2,       // 0x32
  OMF_REC_DEBUG_SYMBOL = 0xB4,     // 0x34
  OMF_REC_DEBUG_ACCESS = 0xC1,
  OMF_REC_DEBUG_BASIC_TYPE = 0xC2, // 0x42
  OMF_REC_DEBUG_MEMBER_TYPE = 0xC3, // 0x43
  OMF_REC_DEBUG_INHERIT = 0xC4,
  OMF_REC_DEBUG_USING = 0xC5,
  OMF_REC_DEBUG_ARRAY = 0xC6,      // 0x46
  OMF_REC_DEBUG_MPOINTER = 0xC7,
  OMF_REC_DEBUG_POINTER = 0xC8,    // 0x48
  OMF_REC_DEBUG_REFER = 0xC9,
  OMF_REC_DEBUG_QUALIFIER = 0xCA,  // 0x4A
  OMF_REC_DEBUG_INCLUDE = 0xCC,
  OMF_REC_DEBUG_DEFINE = 0xCD,
  OMF_REC_DEBUG_ACCESS_DECL = 0xCE,
  OMF_REC_DEBUG_FRIEND = 0xCF,
  OMF_REC_DEBUG_PARAMS = 0xD0,     // 0x50
  OMF_REC_DEBUG_CONFIG = 0xD2,     // 0x52
  OMF_REC_DEBUG_FUNCTION = 0xD4,   // 0x54
  OMF_REC_DEBUG_LINES = 0xD8,      // 0x58
  OMF_REC_NOTE = 0xF0,             // 0x70
};

// Type numbers below 16 are the basic types; generation-2 records carry them
// with this bit set (the decoder sets it on generation-1 records).
constexpr uint32_t OMF_BASIC_TYPE_BIT = 0x80000000u;

// ---- Debug index and unit ---------------------------------------------------

struct OmfDebugIndex {  // 0xB1
  uint32_t count;
  uint32_t* values;  // owned; file offset of each unit's 0xB2 record, or -1
};

struct OmfDebugUnit {  // 0xB2 / 0x32
  uint32_t unit;
  uint32_t marker;    // all ones in format version 3, else 0
  uint32_t max_type;  // largest type number of the unit (format version 3)
};

// ---- Debug symbol -----------------------------------------------------------

enum : uint8_t {
  OMF_DSYM_FUNCTION = 0, OMF_DSYM_VARIABLE = 1, OMF_DSYM_LABEL = 2, OMF_DSYM_KIND3 = 3,
  OMF_DSYM_GLOBAL = 4, OMF_DSYM_MEMBER = 5, OMF_DSYM_EXPRESSION = 6, OMF_DSYM_PARAMETER = 7,
  OMF_DSYM_TYPE = 8, OMF_DSYM_KIND9 = 9,
};

// Storage of functions, variables, labels and parameters.
enum : uint8_t {
  OMF_STORAGE_REGISTER = 1, OMF_STORAGE_EXTERNAL = 2, OMF_STORAGE_INTERNAL = 3,
  OMF_STORAGE_STATIC = 4, OMF_STORAGE_AUTO = 6, OMF_STORAGE_VALUE = 7, OMF_STORAGE_OTHER = 8,
};

// Kinds 0 (function), 1 (variable), 2 (label) and 7 (parameter).
//   kinds 0, 2: storage 2, 4: section, value (the address); storage 2, 3:
//               name2; kind 0: function_flag (0 F, 1 I)
//   kinds 1, 7: storage 2, 4: section; storage 2, 4, 6, 7: value;
//               storage 1, 8: name (register or other text); storage 2, 3: name2
struct OmfDebugLocation {
  uint8_t storage;
  uint32_t section;
  uint32_t value;
  const char* name;
  const char* name2;
  uint8_t function_flag;
};

// Kind 3: sub-kind 1 a name; 2, 3, 4 a byte string (4 with one more byte);
// 5, 6, 7 a byte string.
struct OmfDebugKind3 {
  uint8_t byte;
  uint8_t sub_kind;
  const char* name;
  uint8_t count;
  uint8_t* bytes;  // owned, count bytes (null when count is 0)
  uint8_t extra;
};

// Kind 4: the global class (S 0, U 1, E 2, C 3, N 4).
struct OmfDebugGlobal {
  uint8_t global_class;
};

// Kind 5, by form (S 0, U 1, B 2, T 3, N 4, V 5, P 6, M 7):
//   value1 for forms 0, 1, 2, 7; value2 for forms 0, 1, 2, 3, 7; extra for
//   form 2; name for forms 3, 4, 5; value4 for forms 5, 6.
struct OmfDebugMember {
  uint8_t form;
  uint32_t value1;
  uint32_t value2;
  uint8_t extra;
  const char* name;
  uint32_t value4;
};

// Kind 6: the expression bytes.
struct OmfDebugExpression {
  uint8_t count;
  uint8_t* bytes;  // owned, count bytes (null when count is 0)
};

// Kind 9.
struct OmfDebugKind9 {
  uint8_t byte1;
  uint32_t number;
  uint32_t value;
  uint8_t byte2;
};

struct OmfDebugSymbol {  // 0xB4 / 0x34
  uint8_t kind;
  uint32_t type;
  const char* name;
  // The kind-specific part (owned; null for kind 8). The member that matches
  // the kind is the one in use.
  union {
    void* part;
    OmfDebugLocation* location;      // kinds 0, 1, 2, 7
    OmfDebugKind3* kind3;            // kind 3
    OmfDebugGlobal* global;          // kind 4
    OmfDebugMember* member;          // kind 5
    OmfDebugExpression* expression;  // kind 6
    OmfDebugKind9* kind9;            // kind 9
  };
};

// ---- Type, scope and configuration records ----------------------------------

struct OmfDebugAccess {  // 0xC1: PUB 0, PRO 1, PRI 2
  uint8_t access;
};

struct OmfDebugBasicType {  // 0xC2 / 0x42
  uint32_t type;
  uint8_t size;
};

struct OmfDebugMemberType {  // 0xC3 / 0x43; the rest only for kind 0
  uint8_t kind;  // 0 start, 1 end
  uint32_t type;
  uint32_t value;
  uint8_t member_class;
};

struct OmfDebugInherit {  // 0xC4
  uint32_t base_type;
  uint8_t keyword1;  // N 0, V 1
  uint8_t keyword2;  // F 0, T 1
  uint32_t value;    // only when keyword2 is 1
};

struct OmfDebugUsing {  // 0xC5
  uint8_t keyword;  // DIR 0, DEC_N 1, DEC_C 2
  const char* name;
  uint32_t value;
};

struct OmfDebugArrayBound {
  uint32_t first;
  uint32_t second;
};
struct OmfDebugArray {  // 0xC6 / 0x46
  uint8_t kind;
  uint32_t value;  // 0 when the kind is 1
  uint32_t count;
  OmfDebugArrayBound* pairs;  // owned, count pairs (null when count is 0)
};

struct OmfDebugMemberPointer {  // 0xC7
  uint32_t value;
};

struct OmfDebugQualifier {  // 0xCA / 0x4A: C 1, V 2, F 3, N 4, I 5, L 6, R 7, S 8
  uint8_t qualifier;
};

struct OmfDebugInclude {  // 0xCC; the values only for kind 0
  uint8_t kind;  // 0 start, 1 end
  uint32_t value1;
  uint32_t value2;
};

struct OmfDebugDefine {  // 0xCD
  uint8_t kind;  // D 0, U 1
  uint32_t value;
  const char* name;
  const char* name2;  // only for kind 0
};

struct OmfDebugAccessDecl {  // 0xCE
  const char* name;
  uint32_t value;
};

struct OmfDebugFriend {  // 0xCF
  uint8_t kind;    // C 0, F 1
  uint32_t value;  // kind 0
  const char* name;  // kind 1
};

struct OmfDebugParams {  // 0xD0 / 0x50; the rest only for kind 0
  uint8_t kind;  // 0 start, 1 end
  uint32_t value;
  uint8_t form;  // F 0, V 1
};

struct OmfDebugConfig {  // 0xD2 / 0x52; the rest only for kind 0
  uint8_t kind;  // 0 block start, 1 end
  uint8_t form;  // 1 F, 2 B
  uint32_t value;
  uint32_t address;
  uint32_t count;        // form 1
  uint32_t* addresses;   // owned, form 1 (null when count is 0)
  uint8_t byte;
  uint32_t last_address;
};

struct OmfDebugFunction {  // 0xD4 / 0x54
  const char* name1;
  const char* name2;
  uint32_t address;
};

// ---- Line table -------------------------------------------------------------

struct OmfLineEntry {
  uint32_t file;     // the file number of its group
  uint32_t line;
  uint32_t section;
  uint32_t offset;
  uint8_t flag;      // 1 when the further byte is present
  uint8_t kind;      // bits 6-0 of the flag byte (0 from the assembler)
  uint8_t high;      // the two 4-bit values of the further byte
  uint8_t low;
  uint32_t position; // rank in offset order (format version 3)
};
struct OmfLineGroup {
  uint32_t file;
  uint32_t count;
};
struct OmfLineTable {  // 0xD8 / 0x58
  uint32_t count;        // N, the number of entries
  uint32_t group_count;
  uint32_t marker;       // all ones in format version 3, else 0
  OmfLineEntry* entries; // owned, N entries in the order of the groups
  OmfLineGroup* groups;  // owned
};

// ---- Note record ------------------------------------------------------------

struct OmfNote {  // 0xF0 / 0x70
  uint8_t high;
  uint8_t low;
  uint32_t count;
  uint8_t* bytes;  // owned copy (null when count is 0)
};

// ---- Decoders ---------------------------------------------------------------
// Results: 0; 1 a debug name that does not resolve (or a configuration start
// form 3 or 4); 17 a kind the layout does not allow or a body too short for
// its counts; 20 no memory. On failure *out is null.

int omf_parse_record_b1(const uint8_t* body, uint32_t length, OmfDebugIndex** out);
int omf_parse_record_b2(const uint8_t* body, uint32_t length, OmfDebugUnit** out);
int omf_parse_record_32(const uint8_t* body, uint32_t length, OmfDebugUnit** out);
int omf_parse_debug_info(const uint8_t* body, uint32_t length, OmfDebugSymbol** out);
int omf_parse_debug_info_v1(const uint8_t* body, uint32_t length, OmfDebugSymbol** out);
int omf_parse_record_c1(const uint8_t* body, uint32_t length, OmfDebugAccess** out);
int omf_parse_record_c2(const uint8_t* body, uint32_t length, OmfDebugBasicType** out);
int omf_parse_record_42(const uint8_t* body, uint32_t length, OmfDebugBasicType** out);
int omf_parse_record_c3(const uint8_t* body, uint32_t length, OmfDebugMemberType** out);
int omf_parse_record_43(const uint8_t* body, uint32_t length, OmfDebugMemberType** out);
int omf_parse_record_c4(const uint8_t* body, uint32_t length, OmfDebugInherit** out);
int omf_parse_record_c5(const uint8_t* body, uint32_t length, OmfDebugUsing** out);
int omf_parse_record_c6(const uint8_t* body, uint32_t length, OmfDebugArray** out);
int omf_parse_record_46(const uint8_t* body, uint32_t length, OmfDebugArray** out);
int omf_parse_record_c7(const uint8_t* body, uint32_t length, OmfDebugMemberPointer** out);
int omf_parse_record_ca(const uint8_t* body, uint32_t length, OmfDebugQualifier** out);
int omf_parse_record_4a(const uint8_t* body, uint32_t length, OmfDebugQualifier** out);
int omf_parse_record_cc(const uint8_t* body, uint32_t length, OmfDebugInclude** out);
int omf_parse_record_cd(const uint8_t* body, uint32_t length, OmfDebugDefine** out);
int omf_parse_record_ce(const uint8_t* body, uint32_t length, OmfDebugAccessDecl** out);
int omf_parse_record_cf(const uint8_t* body, uint32_t length, OmfDebugFriend** out);
int omf_parse_record_d0(const uint8_t* body, uint32_t length, OmfDebugParams** out);
int omf_parse_record_50(const uint8_t* body, uint32_t length, OmfDebugParams** out);
int omf_parse_record_d2(const uint8_t* body, uint32_t length, OmfDebugConfig** out);
int omf_parse_record_52(const uint8_t* body, uint32_t length, OmfDebugConfig** out);
int omf_parse_record_d4(const uint8_t* body, uint32_t length, OmfDebugFunction** out);
int omf_parse_record_54(const uint8_t* body, uint32_t length, OmfDebugFunction** out);
int omf_parse_record_d8(const uint8_t* body, uint32_t length, OmfLineTable** out);
int omf_parse_record_58(const uint8_t* body, uint32_t length, OmfLineTable** out);
int omf_parse_record_f0(const uint8_t* body, uint32_t length, OmfNote** out);
int omf_parse_record_70(const uint8_t* body, uint32_t length, OmfNote** out);

// ---- Writers (generation 2) -------------------------------------------------
// Results: 0; 1 a kind or form the layout does not allow; 12 write error;
// 20 no memory; or the debug-name area's error. Null names are written as
// the empty name.

int omf_write_record_b0(std::FILE* f);
int omf_write_record_b1(std::FILE* f, uint32_t count, const uint32_t* values);
// Always the 8-byte body: unit number and largest type number.
int omf_write_record_b2(std::FILE* f, uint32_t unit, uint32_t max_type);
int omf_write_debug_info(std::FILE* f, const OmfDebugSymbol* sym);
int omf_write_record_c1(std::FILE* f, const OmfDebugAccess* rec);
int omf_write_record_c2(std::FILE* f, const OmfDebugBasicType* rec);
int omf_write_record_c3(std::FILE* f, const OmfDebugMemberType* rec);
int omf_write_record_c4(std::FILE* f, const OmfDebugInherit* rec);
int omf_write_record_c5(std::FILE* f, const OmfDebugUsing* rec);
int omf_write_record_c6(std::FILE* f, const OmfDebugArray* rec);
int omf_write_record_c7(std::FILE* f, const OmfDebugMemberPointer* rec);
int omf_write_record_c8(std::FILE* f);
int omf_write_record_c9(std::FILE* f);
int omf_write_record_ca(std::FILE* f, const OmfDebugQualifier* rec);
int omf_write_record_cc(std::FILE* f, const OmfDebugInclude* rec);
int omf_write_record_cd(std::FILE* f, const OmfDebugDefine* rec);
int omf_write_record_ce(std::FILE* f, const OmfDebugAccessDecl* rec);
int omf_write_record_cf(std::FILE* f, const OmfDebugFriend* rec);
int omf_write_record_d0(std::FILE* f, const OmfDebugParams* rec);
int omf_write_record_d2(std::FILE* f, const OmfDebugConfig* rec);
int omf_write_record_d4(std::FILE* f, const OmfDebugFunction* rec);
// Groups sorted by file number; entries numbered by (offset, file, line) as
// their positions and written sorted by (file, line, offset), each group
// taking the next count entries. The table itself is left unchanged; its
// group counts must add up to its entry count (else 1).
int omf_write_record_d8(std::FILE* f, const OmfLineTable* table);
int omf_write_record_f0(std::FILE* f, const OmfNote* note);
