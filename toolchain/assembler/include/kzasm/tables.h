// Run tables of the assembler: the source files named on the command line,
// the option files read, the work-file slots with their names and streams,
// the run's date texts, the file table of source and include files with
// their line counters, and the include stack.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kzasm/runtime.h"
#include "kzasm/text.h"

namespace kzasm {

// ---- Sources and option files ----
void AMsrc_add(const char* name);
const std::string* AMsrc_get(uint32_t n);  // 1-based
uint32_t AMsrc_count();

struct OptionFileRecord {
  uint32_t level = 0;
  std::string name;
};
void AMoptfile_add(const char* name, uint32_t level);
const std::vector<OptionFileRecord>& AMoptfile_list();

// ---- Work-file slots ----
inline constexpr int kWorkSlots = 16;
enum WorkSlot : int {
  kSlotObject = 2,        // the object file (written through a temporary file)
  kSlotList = 3,          // the list file (likewise)
  kSlotIntermediate = 4,  // the preprocessor's output that the front end reads
  kSlotPreprocOut = 5,    // the intermediate file as the preprocessor writes it
  kSlotDebugInfo = 6,     // compiler debug-information work file
  kSlotLineInfo = 7,      // compiler line-information work file
  kSlotMacroExpand = 8,   // macro expansion file
  kSlotWork9 = 9,
  kSlotStructExpand = 10, // structure expansion file
  kSlotIncludeList = 11,  // -@Hf include-path list
  kSlotObjectWork = 12,   // the object output's work file
  kSlotNameArea = 13,     // name-area work file of the object-format library
  kSlotDebugNameArea = 14,
};

void AMwork_setname(int slot, const char* name);
const char* AMwork_name(int slot);  // null when the slot has no name
// Opens the slot's file in mode and keeps the stream; a file that cannot
// be opened is fatal 952 with its name. The object and list slots opened
// for writing write a temporary file beside the target, which takes the
// target's name only when the slot is closed.
std::FILE* AMwork_open(int slot, const char* mode);
std::FILE* AMwork_stream(int slot);
// Closes the stream when there is one; a failing close is fatal 903.
void AMwork_close(int slot);
// Drops an output slot's unfinished temporary file (the target is left as
// it was); other slots are just closed.
void AMwork_discard(int slot);
// A slot's text kept in memory from the phase that writes it to the one
// that reads it, in blocks (the preprocessed text when no option asks for
// its file); taking it leaves the slot without.
void AMwork_keep_text(int slot, std::vector<TextBlock> blocks);
bool AMwork_take_text(int slot, std::vector<TextBlock>& blocks);
// Gives the slot a unique work-file name in the work directory with the
// extension's first two letters, only when it has no name yet.
const char* AMwork_ensure_name(int slot, const char* ext);
// The usual names of slots 8, 9, 5, 10, 11 and 12.
const char* AMwork_name_macro();
const char* AMwork_name_9();
const char* AMwork_name_preproc();
const char* AMwork_name_struct();
const char* AMwork_name_include();
const char* AMwork_name_objwork();

// Frees a kept character copy and keeps a copy of text (or none).
void AMtext_set(std::string& slot, const char* text);

// ---- Run texts ----
// Takes the run's time text ("Www Mmm dd hh:mm:ss yyyy", the fixed text with
// -@tt or the no-timing flag) and its "yyyy-mm-dd hh:mm:ss" form.
void AMrun_texts();
const std::string& AMrun_time();
const std::string& AMrun_date();

// ---- File table ----
inline constexpr uint32_t kMaxFileEntries = 32767;
inline constexpr int kIncludeLevels = 9;

struct FileEntry {
  TextObject name;
  TextObject name2;  // from a file directive
  uint32_t line = 1;
  uint32_t count = 0;  // lines read since the last reset
  uint32_t level = 0;
  uint8_t flag1 = 0;   // kept for the front end
  uint8_t flag2 = 0;   // stops line numbering in both counters
  uint8_t flag3 = 0;   // stops it in AMline_count only
};

// The entry of index (0 = first); an index beyond the table is fatal 902.
FileEntry& AMsch_filetbl(uint32_t index);
// Mode 0 opens an include level; 1 and 2 replace the current file at its
// level (2 gives no name). Returns the index, or -1 when the table is full.
int32_t AMfile_add(const char* name, int mode);
void AMfile_pop();
void AMfile_setname2(uint32_t line, const char* name);
void AMfile_apply2();
const char* AMfile_name(uint32_t index);
const char* AMfile_name2(uint32_t index);  // the second name, else the name
uint32_t AMfile_level(uint32_t index);
uint32_t AMfile_count();
int32_t AMfile_current();  // -1 before the first file
uint32_t AMinclude_level();
void AMinclude_reset();
void AMfile_set_flag1(uint8_t v);
void AMfile_set_flag2(uint8_t v);
void AMfile_set_flag3(uint8_t v);

// ---- Line counters ----
void AMline_count(bool end);
void AMline_countn(uint32_t n, bool advance);
uint32_t AMline_total();
// The file table's current index, its entries by index and the run's line
// total, kept by the file table and the line counters (read here inline,
// once for every token).
namespace tables_detail {
extern std::vector<FileEntry*> file_at;
extern int32_t current_file;
extern uint32_t total_lines;
}  // namespace tables_detail
// The current file (-1 before the first), its line and the total line
// count, as a token takes them.
inline void AMline_position(int32_t& file, uint32_t& line, uint32_t& total) {
  file = tables_detail::current_file;
  // The current index is always one of the table's.
  line = file >= 0 ? tables_detail::file_at[static_cast<size_t>(file)]->line : 0;
  total = tables_detail::total_lines;
}
void AMline_set_total(uint32_t n);
uint32_t AMline_last_file_count();
// The line number of an active C source line record (0 for none); the
// front end installs it.
void AMset_c_line_source(uint32_t (*fn)());

// Empties every run table (for a new run in tests).
void AMtables_reset();

}  // namespace kzasm
