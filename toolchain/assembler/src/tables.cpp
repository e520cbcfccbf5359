// Run tables: sources, option files, work-file slots, run texts, the file
// table with its include stack, and the line counters.
#include "kzasm/tables.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzsys/files.h"

namespace kzasm {

namespace tables_detail {
std::vector<FileEntry*> file_at;
int32_t current_file = -1;
uint32_t total_lines = 0;
}  // namespace tables_detail

namespace {

std::vector<std::string> g_sources;
std::vector<OptionFileRecord> g_optfiles;

// A slot is open while stream is set. When output is set too, stream is borrowed from it, so the
// slot ends through commit or discard and the stream is not passed to FILclose.
struct WorkFileSlot {
  bool has_name = false;
  std::string name;
  std::FILE* stream = nullptr;
  std::unique_ptr<kzsys::OutputFile> output;  // object and list files
  bool has_text = false;
  std::vector<TextBlock> text;  // kept in memory instead of the file
};
WorkFileSlot g_work[kWorkSlots];

std::string g_run_time;
std::string g_run_date;

// A deque, because g_file_at keeps pointers to the entries: growth at the end leaves the existing
// ones where they are. Both grow together in AMfile_add, so an index means the same entry in
// either.
std::deque<FileEntry> g_files;
std::vector<FileEntry*>& g_file_at = tables_detail::file_at;  // the entries by index, for quick lookups
int32_t& g_current_file = tables_detail::current_file;
// File index by include level. g_level is the number of levels entered, so the innermost file sits
// at g_level - 1.
uint32_t g_include_stack[kIncludeLevels];
uint32_t g_level = 0;
// A name and line held by AMfile_setname2 until AMfile_apply2 takes them; a second call before
// that replaces the first.
bool g_pending2 = false;
uint32_t g_pending2_line = 0;
std::string g_pending2_name;

uint32_t& g_total_lines = tables_detail::total_lines;
uint32_t g_last_file_lines = 0;
// Set by the ending call of AMline_count, which then counts nothing until AMtables_reset.
// AMline_countn does not look at it.
bool g_counting_stopped = false;
uint32_t (*g_c_line)() = nullptr;

bool valid_slot(int slot) { return slot >= 0 && slot < kWorkSlots; }
bool is_output_slot(int slot) { return slot == kSlotObject || slot == kSlotList; }

FileEntry* current_entry() {
  return g_current_file >= 0 ? g_file_at[static_cast<size_t>(g_current_file)] : nullptr;
}

// Runs after the entry's own line was advanced, so a nonzero answer replaces that count and zero
// leaves it standing.
void apply_c_line(FileEntry& f) {
  if (!g_c_line || AMopt_given(kOptNoCLine)) return;
  const uint32_t c = g_c_line();
  if (c != 0) f.line = c;
}

}  // namespace

void AMsrc_add(const char* name) { g_sources.emplace_back(name ? name : ""); }

// Sources are numbered from 1: n = 1 gives g_sources[0], while 0 or a number past the count gives
// null. A later AMsrc_add may move the strings, so the pointer should not be kept across one.
const std::string* AMsrc_get(uint32_t n) {
  return n >= 1 && n <= g_sources.size() ? &g_sources[n - 1] : nullptr;
}

uint32_t AMsrc_count() { return static_cast<uint32_t>(g_sources.size()); }

void AMoptfile_add(const char* name, uint32_t level) {
  g_optfiles.push_back({level, name ? name : ""});
}

const std::vector<OptionFileRecord>& AMoptfile_list() { return g_optfiles; }

// A null name takes the slot's name away, so that AMwork_ensure_name makes a new one; an empty
// string still counts as a name.
void AMwork_setname(int slot, const char* name) {
  if (!valid_slot(slot)) return;
  g_work[slot].has_name = name != nullptr;
  g_work[slot].name = name ? name : "";
}

const char* AMwork_name(int slot) {
  if (!valid_slot(slot) || !g_work[slot].has_name) return nullptr;
  return g_work[slot].name.c_str();
}

std::FILE* AMwork_open(int slot, const char* mode) {
  if (!valid_slot(slot)) ERfatal(902, "AMwork_open");
  WorkFileSlot& w = g_work[slot];
  // Opening an open slot closes it first, which for an object or list output commits what was
  // written so far.
  if (w.stream) AMwork_close(slot);
  const char* name = w.has_name ? w.name.c_str() : "";
  const bool writing = mode && (mode[0] == 'w' || mode[0] == 'a');
  // Only a fresh write to a named object or list slot goes through OutputFile, which takes effect
  // at commit. Mode "wb" comes here with binary set; "a", "r" and a slot without a name go to
  // FILopen.
  if (is_output_slot(slot) && writing && mode[0] == 'w' && *name) {
    auto out = std::make_unique<kzsys::OutputFile>();
    const bool binary = std::string(mode).find('b') != std::string::npos;
    if (!out->open(name, binary)) ERfatal(952, name);
    w.stream = out->fp();
    w.output = std::move(out);
    return w.stream;
  }
  w.stream = FILopen(name, mode);
  if (!w.stream) ERfatal(952, name);
  return w.stream;
}

std::FILE* AMwork_stream(int slot) { return valid_slot(slot) ? g_work[slot].stream : nullptr; }

void AMwork_close(int slot) {
  if (!valid_slot(slot)) return;
  WorkFileSlot& w = g_work[slot];
  if (!w.stream) return;
  if (w.output) {
    // The slot is emptied before the commit, so if that fails, a later AMwork_discard finds
    // nothing left to close.
    std::unique_ptr<kzsys::OutputFile> out = std::move(w.output);
    w.stream = nullptr;
    if (!out->commit()) ERfatal(903, w.name.c_str());
    return;
  }
  std::FILE* fp = w.stream;
  w.stream = nullptr;
  if (FILclose(fp) != 0) ERfatal(903, w.name.c_str());
}

// Ends the slot without a commit and ignores the result of FILclose. The name and any kept text
// stay.
void AMwork_discard(int slot) {
  if (!valid_slot(slot)) return;
  WorkFileSlot& w = g_work[slot];
  if (w.output) {
    w.output->discard();
    w.output.reset();
    w.stream = nullptr;
  } else if (w.stream) {
    FILclose(w.stream);
    w.stream = nullptr;
  }
}

void AMwork_keep_text(int slot, std::vector<TextBlock> blocks) {
  if (!valid_slot(slot)) return;
  g_work[slot].has_text = true;
  g_work[slot].text = std::move(blocks);
}

// The text can be taken once: a second call returns false and leaves blocks as it was.
bool AMwork_take_text(int slot, std::vector<TextBlock>& blocks) {
  if (!valid_slot(slot) || !g_work[slot].has_text) return false;
  blocks = std::move(g_work[slot].text);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  g_work[slot].text.clear();
  g_work[slot].has_text = false;
  return true;
}

const char* AMwork_ensure_name(int slot, const char* ext) {
  if (!valid_slot(slot)) return nullptr;
  if (!g_work[slot].has_name) {
    const std::string name = FILwork_name(g_run.work_dir, ext);
    if (name.empty()) ERfatal(952, "temporary file");
    AMwork_setname(slot, name.c_str());
  }
  return AMwork_name(slot);
}

const char* AMwork_name_macro() { return AMwork_ensure_name(kSlotMacroExpand, ".mac"); }
const char* AMwork_name_9() { return AMwork_ensure_name(kSlotWork9, ".wrk"); }
const char* AMwork_name_preproc() { return AMwork_ensure_name(kSlotPreprocOut, ".pur"); }
const char* AMwork_name_struct() { return AMwork_ensure_name(kSlotStructExpand, ".str"); }
const char* AMwork_name_include() { return AMwork_ensure_name(kSlotIncludeList, ".inc"); }
const char* AMwork_name_objwork() { return AMwork_ensure_name(kSlotObjectWork, ".obw"); }

void AMtext_set(std::string& slot, const char* text) { slot = text ? text : ""; }

void AMrun_texts() {
  if (AMopt_given(kOptTestTime) || g_run.no_timing || g_run.fixed_clock) {
    g_run_time = kFixedTimeText;
  } else {
    g_run_time = FILnow_text();
  }
  // Cut from the time text rather than read from the clock again, so date and time agree and a
  // fixed time gives a fixed date.
  g_run_date = FILdate_text(g_run_time);
}

const std::string& AMrun_time() { return g_run_time; }
const std::string& AMrun_date() { return g_run_date; }

FileEntry& AMsch_filetbl(uint32_t index) {
  if (index >= g_file_at.size()) ERfatal(902, "AMsch_filetbl");
  return *g_file_at[index];
}

// Mode 0 enters a file one level deeper; any other mode replaces the current file at its level,
// and mode 2 also leaves the name unset. With g_level 1, mode 0 stores the entry at level 1 and
// makes g_level 2; mode 1 then steps back to 1, overwrites that stack place and returns to 2. A
// full table gives -1 with nothing changed.
int32_t AMfile_add(const char* name, int mode) {
  if (g_files.size() >= kMaxFileEntries) return -1;
  if (mode != 0 && g_level > 0) --g_level;
  g_files.emplace_back();
  FileEntry& f = g_files.back();
  g_file_at.push_back(&f);
  if (mode != 2 && name) TXTset(f.name, 0, name);
  f.level = g_level;
  const auto index = static_cast<uint32_t>(g_files.size() - 1);
  // Beyond the ninth level the deepest slot of the include stack is reused.
  g_include_stack[g_level < kIncludeLevels ? g_level : kIncludeLevels - 1] = index;
  if (g_level < kIncludeLevels) ++g_level;
  g_current_file = static_cast<int32_t>(index);
  return static_cast<int32_t>(index);
}

// Only the level and the current index move; the entry stays in the table, so its index remains
// valid. From g_level 2, the file at stack place 0 becomes current again.
void AMfile_pop() {
  if (g_level == 0) return;
  --g_level;
  // Leaving the outermost file keeps it current: there is none around it.
  if (g_level >= 1) g_current_file = static_cast<int32_t>(g_include_stack[g_level - 1]);
}

void AMfile_setname2(uint32_t line, const char* name) {
  g_pending2 = true;
  g_pending2_line = line;
  g_pending2_name = name ? name : "";
}

// A name that differs from the current one gets an entry of its own at the same level, so lines
// already counted keep their old name. The same name only moves the line. If the table is full,
// the pending name is dropped.
void AMfile_apply2() {
  if (!g_pending2) return;
  g_pending2 = false;
  FileEntry* f = current_entry();
  const char* cur = f ? (f->name2.data ? TXTstr(f->name2) : TXTstr(f->name)) : nullptr;
  if (!f || g_pending2_name != cur) {
    if (AMfile_add(nullptr, 2) >= 0) {
      FileEntry& fresh = g_files.back();
      fresh.line = g_pending2_line;
      TXTset(fresh.name2, 0, g_pending2_name.c_str());
    }
  } else {
    f->line = g_pending2_line;
  }
  g_pending2_name.clear();
}

const char* AMfile_name(uint32_t index) { return TXTstr(AMsch_filetbl(index).name); }

const char* AMfile_name2(uint32_t index) {
  FileEntry& f = AMsch_filetbl(index);
  return f.name2.data ? TXTstr(f.name2) : TXTstr(f.name);
}

uint32_t AMfile_level(uint32_t index) { return AMsch_filetbl(index).level; }
uint32_t AMfile_count() { return static_cast<uint32_t>(g_file_at.size()); }
int32_t AMfile_current() { return g_current_file; }
uint32_t AMinclude_level() { return g_level; }

void AMinclude_reset() {
  for (uint32_t& i : g_include_stack) i = 0;
  g_level = 0;
}

void AMfile_set_flag1(uint8_t v) {
  if (FileEntry* f = current_entry()) f->flag1 = v;
}
void AMfile_set_flag2(uint8_t v) {
  if (FileEntry* f = current_entry()) f->flag2 = v;
}
void AMfile_set_flag3(uint8_t v) {
  if (FileEntry* f = current_entry()) f->flag3 = v;
}

// With flag2 or flag3 set the line stands still, but the file's count and the total go on. The
// ending call is itself counted: three calls, the last with end, leave a last file count of 3.
void AMline_count(bool end) {
  if (g_counting_stopped) return;
  if (FileEntry* f = current_entry()) {
    if (!f->flag2 && !f->flag3) {
      ++f->line;
      apply_c_line(*f);
    }
    ++f->count;
    if (end) {
      g_last_file_lines = f->count;
      f->count = 0;
      g_counting_stopped = true;
    }
  }
  ++g_total_lines;
}

// Adds n lines in one step. Here flag2 alone holds the line back, and the totals are updated even
// with no current file.
void AMline_countn(uint32_t n, bool advance) {
  if (FileEntry* f = current_entry()) {
    if (advance && !f->flag2) {
      f->line += n;
      apply_c_line(*f);
    }
    f->count = 0;
  }
  g_last_file_lines = n;
  g_total_lines += n;
}

uint32_t AMline_total() { return g_total_lines; }
void AMline_set_total(uint32_t n) { g_total_lines = n; }
uint32_t AMline_last_file_count() { return g_last_file_lines; }
void AMset_c_line_source(uint32_t (*fn)()) { g_c_line = fn; }

void AMtables_reset() {
  g_sources.clear();
  g_optfiles.clear();
  for (int i = 0; i < kWorkSlots; ++i) {
    // Discarding comes first, since overwriting the slot would lose a stream still open; the
    // assignment then clears the name and kept text.
    AMwork_discard(i);
    g_work[i] = WorkFileSlot{};
  }
  for (FileEntry& f : g_files) {
    TXTfree(f.name);
    TXTfree(f.name2);
  }
  g_files.clear();
  g_file_at.clear();
  g_current_file = -1;
  AMinclude_reset();
  g_pending2 = false;
  g_pending2_name.clear();
  g_total_lines = 0;
  g_last_file_lines = 0;
  g_counting_stopped = false;
}

}  // namespace kzasm
