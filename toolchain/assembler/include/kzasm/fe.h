// The statement front end (phase FE): reads the preprocessed source one
// statement at a time, splits label, operation and operand fields, looks
// the operation up in the operation table and hands the statement to the
// instruction parser or to the directive handlers, reading the directives'
// size suffixes and acting on the intermediate file's line records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kzasm/stmt.h"

namespace kzasm {

struct ExprRecord;

// Size kinds of data directives, one bit each.
inline constexpr uint32_t kSizeB = 0x2, kSizeH = 0x4, kSizeExt = 0x8, kSizeL = 0x10, kSizeW = 0x20;
inline constexpr uint32_t kSizeS = 0x100, kSizeD = 0x200, kSizeX = 0x400;
// Bytes of one unit of a size kind (1 for any other value).
uint32_t FEsize_bytes(uint32_t size_kind);

// Operation kinds of the operation table.
inline constexpr uint32_t kOpInstruction = 1, kOpDirective = 2, kOpDebug = 3, kOpRegList = 4,
                          kOpStructure = 5;

// A directive row: its handler runs with the reader on the operand field.
struct DirectiveRow {
  const char* name;
  uint8_t code;
  uint8_t label_rule;  // 0 no label, 1 label defined first, 3 the directive defines it
  uint32_t size_word;  // low half accepted suffixes, high half default size kind
  uint8_t needs_section;
  uint16_t register_kind;
  void (*handler)();
};
// The main directive table and the .REG row.
const DirectiveRow* FEdirectives(uint32_t& count);
const DirectiveRow& FEreg_row();

// The operation table: kind and index of an upper-cased name, false when
// it is not entered.
bool FElookup(const char* name, uint32_t& kind, uint32_t& index);
void FEinsert(const char* name, uint32_t kind, uint32_t index);

// The whole phase (set-up, statement loop, end).
void FEphase();
// The same, reading from a stream the caller owns (tests).
void FEphase_stream(std::FILE* fp);

// State the directive handlers share.
uint8_t FEdirective_code();
uint32_t FEsize_kind();
uint16_t FEregister_kind();
// The label holder's text, "" for none.
const char* FElabel();
bool FEend_seen();
ExprRecord* FEstart_expression();
void FEset_end(ExprRecord* start);

// Messages for the current statement.
void FEreport(uint32_t number, int level, const char* arg);
void FEreport_operand(uint32_t number, int level, uint32_t operand);
// Parses one operand expression and positions the reader (flags 0x22,
// 0x11, 0x21); 0 on success, -2 for an empty operand, else failure.
int FEoperand_value(ExprRecord** result, uint32_t flags);

// A value of a data or string list (pool memory, lives with the list).
struct FeValue {
  FeValue* next = nullptr;
  ExprRecord* expr = nullptr;  // data lists
  uint8_t* bytes = nullptr;    // string lists
  uint32_t length = 0;
};
// A data record (code 12) whose values are all plain constants keeps them
// packed, four bytes each, in place of a list of expressions: in the record
// itself from its third field on (the record is made large enough), with
// kDataPacked and the count above the unit size in its second field.
inline constexpr uintptr_t kDataPacked = uintptr_t{1} << 32;
inline constexpr size_t kDataPackedAt = offsetof(DirectiveRecord, field) + 2 * sizeof(uintptr_t);
inline size_t FEpacked_record_size(uint32_t count) {
  const size_t n = kDataPackedAt + sizeof(uint32_t) * static_cast<size_t>(count);
  return n > sizeof(DirectiveRecord) ? n : sizeof(DirectiveRecord);
}
inline uintptr_t FEpacked_mark(uint32_t count) { return kDataPacked | static_cast<uintptr_t>(count) << 33; }
inline uint32_t* FEpacked_slots(DirectiveRecord* d) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(d) + kDataPackedAt);
}
inline const uint32_t* FEpacked_values(const DirectiveRecord* d, uint32_t& count) {
  if (!(d->field[1] & kDataPacked)) return nullptr;
  count = static_cast<uint32_t>(d->field[1] >> 33);
  return reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(d) + kDataPackedAt);
}
// A symbol of an .EXPORT list.
struct FeSymbolList {
  FeSymbolList* next = nullptr;
  struct AsmSymbol* symbol = nullptr;
};

// Fields of the directive records the handlers make:
//   1 .END                 field[0] start expression or null
//   3 section switch       field[0] section, field[1] placement expression or null
//   4 .ALIGN 5 .ORG 6 .SKIP field[0] expression, field[1] its value (statement pass)
//   7 .EXPORT              field[0] FeSymbolList
//  10 .EQU                 field[0] symbol, field[1] expression
//  12 data                 field[0] size kind, field[1] unit bytes, field[2] FeValue list, or
//                          with field[3] kDataPacked the values themselves (FEpacked_values)
//  13 .DATAB               field[0] size kind, field[1] unit bytes, field[2] count, field[3] value
//  14 float data         field[0] size kind, field[1] unit bytes, field[2] FeValue list (bytes)
//  15 .FDATAB              field[0] size kind, field[1] unit bytes, field[2] count, field[3] FeValue
//  16 .RES                 field[0] size kind, field[1] unit bytes, field[2] count expression
//  18 .SDATA .ASCII        field[0] FeValue list of strings
//  19 .SDATAB              field[0] count expression, field[1] FeValue string
inline constexpr uint32_t kSectionPlacementLocate = 0, kSectionPlacementAlign = 1;

// Directive handlers.
void DIRsection();
void DIRequ();
void DIRdeclare();
void DIRreg();      // .REG  // .EXPORT, .IMPORT, .GLOBAL
void DIRlocation(); // .ORG, .ALIGN, .SKIP, .RES, .FRES
void DIRdata();
void DIRfdata();  // .FDATA, .FLOAT, .DOUBLE
void DIRdatab();
void DIRsdata();
void DIRsdatab();
void DIRprogram();
void DIRlisting();  // titles, .FORM, .LIST, .PAGE, .SPACE, .DEBUG, .LIBRARY

}  // namespace kzasm
