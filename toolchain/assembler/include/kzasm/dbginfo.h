// The compiler's debug-information directives (._LANGUAGE, ._LINE,
// ._SYMBOL, ...): their operand parsers, which build the debug nodes of the
// statement list, the lists and counters they keep, and the output of the
// nodes as KV-OMF debug records.
//
// How the other phases call this module:
//  - Front end: DBGreset() at the start of the phase. For an operation name
//    (upper-cased, with its dot) DBGfind_directive(name) gives the handler
//    or null. When there is one, define the statement's label first (525 on
//    failure) as for other directives, then call the handler with the reader
//    right after the directive name (blank skipping off); the handler reads
//    the rest of the line, builds the node and reports its messages.
//  - Object output: with -g (kOptDebugInfo) call
//    DBGwrite_debug_records(file, unit) after the text records, outside any
//    other statement walk (it makes two walks of its own over the
//    statement list) and writes 0xB0/0xB2, the symbol, type and configuration
//    records and the 0xD8 line table, and interns their names in the
//    debug-name area; then write the area (omf_write_debug_name_area). It
//    returns 0, or ends the run (903 "obj-file" for KvOMF result 12, 901
//    "obj-output" for 20, 902 "KvOMF-Lib" otherwise). Without -g it writes
//    nothing. DBGsymbols() then lists the external, static and global debug
//    symbols for the global symbol list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kzasm {

struct ExprRecord;

using DbgDirectiveFn = void (*)();

// The handler of a debug directive name ("._LINE"), or null.
DbgDirectiveFn DBGfind_directive(const char* upper_name);
// The row number of the name in the directive table (0-20), or -1.
int DBGdirective_row(const char* upper_name);

// Clears the directive state (once per front-end phase) and frees what the
// nodes' descriptions own.
void DBGreset();

// What a ._SYMBOL node points at (DebugNode::pointer).
struct DbgSymbolDesc {
  uint8_t kind = 0;   // F 0, V 1, L 2, G 4, M 5, E 6, P 7, Y 8
  uint32_t type = 0;
  std::string name;
  // F, V, L, P
  uint8_t storage = 0;
  std::string text;
  uint8_t function_flag = 0;
  ExprRecord* expr = nullptr;  // storage A, V; kind E
  // G
  uint8_t global_class = 0;
  // M
  uint8_t form = 0;
  uint32_t first = 0, second = 0, fourth = 0;
  uint8_t extra = 0;
};

// ._ARRAY nodes: v[0] the dimension count, v[1] the first int, pointer the
// count x 2 bound values (std::vector<uint32_t>).

// The state the directives keep, read by the output and the listing.
struct DbgState {
  bool language_given = false;
  std::string language;
  uint8_t attribute1 = 255;
  uint8_t attributes23 = 127;
  int cplusplus = -1;  // -1 unchanged, else the C++ source flag
  struct File { uint32_t number; std::string name; };
  std::vector<File> files;
  struct LineRun { uint32_t file; uint32_t count; };
  std::vector<LineRun> line_runs;
  uint32_t line_total = 0;
  uint32_t file_changes = 0;
  bool first_line = true;
  uint32_t last_file = 0xFFFFFFFFu;
  std::string debug_file_name;
  bool has_debug_file = false;
  uint32_t c_line = 0;
  bool c_line_known = false;
  bool line_info = false;
  uint32_t max_member_type = 0;
  uint32_t named_ext_static = 0;
  struct BasicType { uint8_t size; uint32_t type; };
  std::vector<BasicType> types;
};
const DbgState& DBGstate();

// The name of the first ._FILE with that number, or null.
const char* DBGfind_file(uint32_t number);
// The size of the first ._BTYPE of the type number, or 0.
uint32_t DBGtype_size(uint32_t type);
void DBGfree_types();

// ---- Output ----
struct DbgSymbolEntry {
  std::string name;
  uint8_t scope;        // 1 external, 2 static, 3 global
  uint8_t module_flag;  // copied from the module's language flag
};
int DBGwrite_debug_records(std::FILE* f, uint32_t unit);
const std::vector<DbgSymbolEntry>& DBGsymbols();

}  // namespace kzasm
