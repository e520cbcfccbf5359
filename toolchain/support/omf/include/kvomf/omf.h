// KvOMF: reads, decodes, encodes and frees the KV-OMF records of objects,
// libraries and load modules. One library state per process (generation,
// address width, bank mode, current name areas); every decoder and writer
// reads it. All numbers on disk are big-endian.
//
// Decoded records are heap structures allocated with std::calloc; the caller
// frees them with omf_free_record and the same type code. Name fields point
// into the current name area, the debug-name area or the string pool and are
// never freed by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Result codes of every operation.
enum : int {
  OMF_OK = 0,
  OMF_ERR_GENERAL = 1,     // work-file name, read-back, unresolved name, unknown type or kind
  OMF_ERR_DEBUG_NAME = 2,  // debug-name offset outside the debug-name area (or none loaded)
  OMF_ERR_CHECKSUM = 10,
  OMF_ERR_READ = 11,       // read error, or a file position that cannot be taken or restored
  OMF_ERR_WRITE = 12,
  OMF_ERR_WORK_FILE = 13,  // a work file cannot be opened
  OMF_ERR_EOF = 15,        // end of file before a record's type byte
  OMF_ERR_MALFORMED = 17,  // bad length, end of file inside a record, corrupt body, unknown type
  OMF_ERR_MEMORY = 20,
};

// Number of hash buckets of the name area; change before omf_init.
extern uint32_t omf_name_hash_size;

// ---- Library state, reading, writing -------------------------------------

int omf_init(int address_width, int bank_mode, int module_writing, int generation);
int omf_term();
const char* omf_get_version();

// Current generation (0 not yet known, 1, 2); a reader resets it to 0
// before each new input file.
int omf_get_generation();
void omf_set_generation(int generation);
int omf_get_address_width();
int omf_get_bank_mode();
int omf_get_bank_shift();
// Language of the unit last written by omf_write_unit_header (0 assembler
// or C, 1 C++), for the global symbol list.
int omf_get_unit_language();

// Reads the next logical record (generation 1: fragments joined, type with
// bit 7 cleared). The body stays valid until the next read unless a decoder
// adopted it.
int omf_read_record(std::FILE* f, const uint8_t** body, int* type, uint32_t* length);
// omf_read_record over bytes in memory, reading at *pos and advancing it as
// a read stream over the same bytes would. The body points into the bytes
// (joined fragments excepted) and stays valid as long as they do.
int omf_read_record_at(const uint8_t* data, size_t size, size_t* pos, const uint8_t** body, int* type,
                       uint32_t* length);
// Reads exactly one frame.
int omf_read_frame(std::FILE* f, const uint8_t** body, int* type, uint32_t* length);
// Positions the file at the start of the next record of the given type.
int omf_seek_record(std::FILE* f, int type);
// Frees the buffer in which generation-1 fragments are joined.
void omf_free_read_buffer();
// Frees the body buffer of the frame reader.
void omf_free_frame_buffer();
// omf_read_record, then omf_parse_record on what it read. On a read error
// nothing is decoded and *type is left as it was.
int omf_read_and_parse(std::FILE* f, int* type, void** out);
// Whole length of the last record omf_read_record read (type byte, length
// field, body and checksum; for joined fragments the body + 4); 0 after an
// error.
uint32_t omf_get_last_record_length();

// Decodes a body by its type code; *out is null for the empty types.
int omf_parse_record(int type, const uint8_t* body, uint32_t length, void** out);
// Frees a decoded record (null accepted); 1 for an unknown type code.
int omf_free_record(void* rec, int type);

// A decode arena. While one is selected, the decoders take the memory of the
// records they build from it instead of the heap: such a record is never
// given to omf_free_record, and all of them go at once when the arena is
// reset or freed. While an arena is selected, omf_free_record frees nothing
// (the decoders' own clean-up on a failure included). Name areas (0x82,
// 0xB3) always come from the heap, as the library keeps them current.
typedef struct OmfArena OmfArena;
// Null when memory runs out.
OmfArena* omf_arena_new();
// Every record decoded in the arena is gone; its memory is kept for reuse.
void omf_arena_reset(OmfArena* arena);
// Frees the arena (null accepted); it must not be selected.
void omf_arena_free(OmfArena* arena);
// Selects the arena the decoders use (null: the heap); returns the one
// selected before.
OmfArena* omf_arena_select(OmfArena* arena);

// Frames and writes one record (the library's writers use generation 2).
int omf_write_record(std::FILE* f, const uint8_t* body, uint32_t length, int type, int generation);

// ---- Name areas -----------------------------------------------------------

struct OmfNameArea {  // 0x82: adopts the reader's frame buffer when it can
  uint32_t size;
  const uint8_t* bytes;
  uint8_t* buffer;  // owned; null when the copy lies in the structure's own block
};
struct OmfDebugNameArea {  // 0xB3: a copy of the body
  uint32_t size;
  uint8_t* bytes;  // owned
};

int omf_open_name_area();
int omf_intern_name(const char* name, uint32_t* offset);
int omf_write_name_area(std::FILE* f);
void omf_close_name_area();
int omf_open_debug_name_area();
int omf_intern_debug_name(const char* name, uint32_t* offset);
int omf_write_debug_name_area(std::FILE* f);
void omf_close_debug_name_area();

int omf_parse_name_area(const uint8_t* body, uint32_t length, OmfNameArea** out);
// As omf_parse_name_area, but the area reads the body where it lies, without
// a copy: the body must stay in place as long as the area is used (a body in
// the reader's frame buffer is adopted as omf_parse_name_area does).
int omf_parse_name_area_in_place(const uint8_t* body, uint32_t length, OmfNameArea** out);
int omf_parse_debug_name_area(const uint8_t* body, uint32_t length, OmfDebugNameArea** out);
// Name at an offset of the current name area; 1 when no area is loaded or
// the offset is not inside it.
int omf_name_at(uint32_t offset, const char** name);
// Same for the debug-name area; 2 when none is loaded or the offset is not
// below its size.
int omf_debug_name_at(uint32_t offset, const char** name);

// ---- File, module, unit, section and symbol records -----------------------

struct OmfFileHeader {  // 0x81 (and 0x80 with zero numbers)
  uint32_t version;   // each number: (first digit - '0') * 256 + (second - '0')
  uint32_t level;
  uint32_t revision;
  uint8_t producer[6];
};

enum : uint8_t { OMF_MODULE_ABSOLUTE = 0, OMF_MODULE_RELOCATABLE = 1, OMF_MODULE_OBJECT = 2 };

struct OmfModuleHeader {  // 0x84 / 0x04
  uint8_t kind;
  uint8_t sub_kind;
  char stamp[15];  // 14 characters and a NUL
  uint32_t unit_count;
  uint8_t version_bytes[4];  // generation 1: unused
  uint32_t info_present;     // all ones when the kind is 0 or 1
  uint8_t info[5];           // load-module information block (generation 2)
  const char* info_name;     // generation 1: the inline name in its place
  uint8_t info_byte;         // generation 1: the byte after it
  // The nine module parameters.
  uint8_t param1;
  uint8_t bank_mode;
  uint8_t address_width;
  uint8_t address_bits;
  uint8_t param5;
  uint8_t bank_shift;
  uint8_t byte_order;
  uint8_t param8;
  uint8_t param9;
  uint8_t entry_flag;
  uint32_t entry_unit;
  uint32_t entry_section;
  uint32_t entry_offset;
  uint8_t further;
  const char* module_name;
  const char* cpu_name;
  // From the file header (0x84), or the body's own numbers (0x04).
  uint32_t format_version;
  uint32_t level;
  uint32_t revision;
};

struct OmfNameList {  // 0x85 / 0x05
  uint32_t count;
  const char** names;
};

struct OmfValuePair {
  uint32_t first;
  uint32_t second;
};
struct OmfNamedValueList {  // 0x86 / 0x06
  const char* name;
  uint8_t flag;
  uint32_t value;  // 0 when the flag is 1
  uint32_t count;
  OmfValuePair* pairs;
};

struct OmfUnitHeader {  // 0x90 / 0x10
  uint8_t kind;
  uint32_t section_count;
  uint32_t extref_count;
  uint32_t extdef_count;
  const char* unit_name;
  const char* tool_tag;  // "A_VA20" and the like
  char stamp[15];
  uint8_t byte35;
  uint8_t flag;    // bit 7 of byte 36
  uint8_t value7;  // bits 0-6 of byte 36
  uint8_t bytes5[5];
  uint32_t name_count;
  const char** names;  // the unit's file names; the first names its source
};

enum : uint8_t {
  OMF_SECT_CODE = 0, OMF_SECT_DATA = 1, OMF_SECT_STACK = 2, OMF_SECT_CONST = 3,
  OMF_SECT_IO = 4, OMF_SECT_DIR = 5, OMF_SECT_DIRC = 6,
};
enum : uint8_t { OMF_LINK_PUBLIC = 0, OMF_LINK_COMMON = 1, OMF_LINK_NOLINK = 2 };

struct OmfSectionDef {  // 0x92 / 0x12
  uint8_t kind;  // 0 absolute, nonzero relocatable
  uint32_t bank;
  uint32_t address;
  uint32_t full_address;  // address + (bank << bank shift)
  uint8_t open_size;
  uint32_t size;
  uint32_t alignment;
  uint8_t type;  // bits 7-4 of the type byte
  uint8_t link;  // bits 3-0
  uint8_t read, write, execute, init;  // 2-bit attributes
  const char* name;
};

struct OmfExtRef {
  uint8_t kind;  // 0xFF accepts any
  const char* name;
};
struct OmfExtRefList {  // 0x94 / 0x14; count from the last unit header
  uint32_t count;
  OmfExtRef* entries;
};

struct OmfExtDef {
  uint8_t kind;
  uint32_t section;
  uint32_t value;
  uint8_t byte;
  uint8_t length;
  const uint8_t* bytes;  // length bytes, in the record's own pool
  const char* name;
};
struct OmfExtDefList {  // 0x96 / 0x16; count from the last unit header
  uint32_t count;
  OmfExtDef* entries;
  void* pool;  // names and byte strings; released with the record
};

struct OmfGlobalSymbol {
  const char* name;
  uint8_t scope;     // 1 external, 2 static, 3 global
  uint8_t language;  // 0 assembler or C, 1 C++
};
struct OmfGlobalSymbolList {  // 0x97
  uint32_t count;
  OmfGlobalSymbol* entries;  // null when the count is 0
};

// Records this library has no decoder for but can free (0x87/0x07, 0xE2/0x62,
// 0xE4/0x64): one structure with one buffer allocated with std::malloc.
struct OmfOwnedBuffer {
  uint32_t size;
  uint8_t* bytes;
};

int omf_parse_file_header_v1(const uint8_t* body, uint32_t length, OmfFileHeader** out);
int omf_parse_file_header_v2(const uint8_t* body, uint32_t length, OmfFileHeader** out);
int omf_parse_module_header(const uint8_t* body, uint32_t length, OmfModuleHeader** out);
int omf_parse_module_header_v1(const uint8_t* body, uint32_t length, OmfModuleHeader** out);
int omf_parse_record_85(const uint8_t* body, uint32_t length, OmfNameList** out);
int omf_parse_record_05(const uint8_t* body, uint32_t length, OmfNameList** out);
int omf_parse_record_86(const uint8_t* body, uint32_t length, OmfNamedValueList** out);
int omf_parse_record_06(const uint8_t* body, uint32_t length, OmfNamedValueList** out);
int omf_parse_unit_header(const uint8_t* body, uint32_t length, OmfUnitHeader** out);
int omf_parse_unit_header_v1(const uint8_t* body, uint32_t length, OmfUnitHeader** out);
int omf_parse_section_def(const uint8_t* body, uint32_t length, OmfSectionDef** out);
int omf_parse_section_def_v1(const uint8_t* body, uint32_t length, OmfSectionDef** out);
int omf_parse_extref_list(const uint8_t* body, uint32_t length, OmfExtRefList** out);
int omf_parse_extref_list_v1(const uint8_t* body, uint32_t length, OmfExtRefList** out);
int omf_parse_extdef_list(const uint8_t* body, uint32_t length, OmfExtDefList** out);
int omf_parse_extdef_list_v1(const uint8_t* body, uint32_t length, OmfExtDefList** out);
int omf_parse_record_97(const uint8_t* body, uint32_t length, OmfGlobalSymbolList** out);

int omf_write_file_header_v2(std::FILE* f, const OmfFileHeader* h);
int omf_write_module_header(std::FILE* f, const OmfModuleHeader* h);
int omf_write_record_85(std::FILE* f, const OmfNameList* list);
int omf_write_record_86(std::FILE* f, const OmfNamedValueList* list);
int omf_write_unit_header(std::FILE* f, const OmfUnitHeader* h);
int omf_write_section_def(std::FILE* f, const OmfSectionDef* s);
int omf_write_extref_list(std::FILE* f, const OmfExtRefList* list);
int omf_write_extdef_list(std::FILE* f, const OmfExtDefList* list);
int omf_write_record_97(std::FILE* f, const OmfGlobalSymbolList* list);
int omf_write_end(std::FILE* f);

// ---- Text, fixup and section selector records -----------------------------

struct OmfSectionSelector {  // 0xA0 / 0x20
  uint32_t unit;
  uint32_t section;  // index within the unit, from 0
  uint32_t source;   // position of the source file in the unit's name list
};

struct OmfTextRecord {  // 0xA2 / 0x22
  uint32_t address;
  uint32_t count;
  const uint8_t* bytes;
  uint8_t* buffer;  // owned: the adopted frame buffer or a copy
};

struct OmfFixupTerm {
  OmfFixupTerm* next;
  uint8_t offset;  // bit offset from the first byte (bit 0 = its top bit)
  uint8_t width;
};
struct OmfFixup {
  OmfFixup* next;
  uint8_t terms_minus1;  // number of terms - 1 (bits 7-4 of the control byte)
  uint8_t flag3;         // bit 3
  uint8_t flag2;         // bit 2
  uint8_t check_mode;    // bits 1-0; nonzero marks the entry signed
  uint32_t address;
  OmfFixupTerm* terms;
  uint32_t line;
  uint32_t expr_length;
  const uint8_t* expr;
};
struct OmfFixupRecord {  // 0xA4 / 0x24
  uint32_t count;
  OmfFixup* entries;
  void* pool;  // entry and term nodes; released with the record
};

// Fixup expression codes.
enum : uint8_t {
  OMF_FX_SECTION_ADDR = 0x00, OMF_FX_FIELD_ADDR = 0x01, OMF_FX_EXTREF = 0x02,
  OMF_FX_CONSTANT = 0x03, OMF_FX_OUT_SECTION_SIZE = 0x04, OMF_FX_OUT_SECTION_ADDR = 0x05,
  OMF_FX_CUR_SECTION_SIZE = 0x06, OMF_FX_CUR_SECTION_ADDR = 0x07, OMF_FX_GROUP_SIZE = 0x08,
  OMF_FX_GROUP_ADDR = 0x09, OMF_FX_BIT_ADDR = 0x0A,
  OMF_FX_ADD = 0x20, OMF_FX_SUB, OMF_FX_MUL, OMF_FX_DIV, OMF_FX_REM, OMF_FX_NEG, OMF_FX_LNOT,
  OMF_FX_NOT, OMF_FX_SHL, OMF_FX_SHR, OMF_FX_EQ, OMF_FX_NE, OMF_FX_AND, OMF_FX_OR, OMF_FX_XOR,
  OMF_FX_LAND, OMF_FX_LOR, OMF_FX_LT, OMF_FX_LE, OMF_FX_GT, OMF_FX_GE,  // up to 0x34
  OMF_FX_HIGH_BITS = 0x40, OMF_FX_LOW_BITS = 0x41, OMF_FX_VALUE = 0x50, OMF_FX_BIT_NUMBER = 0x51,
  OMF_FX_BYTE1 = 0x52, OMF_FX_BYTE0 = 0x53, OMF_FX_BYTE0_ALT = 0x54, OMF_FX_END = 0xFF,
};

// Value of a constant token's bytes: sign-extended when signed is nonzero and
// the top bit is set; more than 4 bytes keep the low 32 bits.
int32_t omf_fixup_constant(uint8_t is_signed, uint8_t n, const uint8_t* bytes);

int omf_parse_record_a0(const uint8_t* body, uint32_t length, OmfSectionSelector** out);
int omf_parse_record_20(const uint8_t* body, uint32_t length, OmfSectionSelector** out);
int omf_parse_text(const uint8_t* body, uint32_t length, OmfTextRecord** out);
int omf_parse_text_v1(const uint8_t* body, uint32_t length, OmfTextRecord** out);
// Checks a text record (type 0xA2 or 0x22) as omf_parse_record does and
// gives its address, count and bytes where they lie in body (no copy: for
// a reader that keeps the body while it uses the bytes).
int omf_view_text(int type, const uint8_t* body, uint32_t length, uint32_t* address, uint32_t* count,
                  const uint8_t** bytes);
int omf_parse_fixups(const uint8_t* body, uint32_t length, OmfFixupRecord** out);
int omf_parse_fixups_v1(const uint8_t* body, uint32_t length, OmfFixupRecord** out);

int omf_write_record_a0(std::FILE* f, uint32_t unit, uint32_t section, uint32_t source);
int omf_write_text(std::FILE* f, uint32_t address, uint32_t count, const uint8_t* bytes);
// A text record written as its bytes come, for a writer that does not hold
// them: omf_text_begin writes the frame with room for the lengths,
// omf_text_put appends bytes and omf_text_end fills in the lengths and the
// check sum. The file must be seekable and take nothing else in between;
// the record is byte for byte the one omf_write_text writes.
struct OmfTextStream {
  long head = -1;       // file position of the record type; -1 none open
  uint32_t address = 0;
  uint32_t count = 0;   // bytes put
  uint8_t sum = 0;      // of the bytes put
};
int omf_text_begin(std::FILE* f, OmfTextStream* t, uint32_t address);
int omf_text_put(std::FILE* f, OmfTextStream* t, const uint8_t* bytes, uint32_t n);
int omf_text_end(std::FILE* f, OmfTextStream* t);
// Writes the first count entries of the list (following next).
int omf_write_fixups(std::FILE* f, const OmfFixup* list, uint32_t count);

// Debug and note records.
#include "kvomf/omf_debug.h"
